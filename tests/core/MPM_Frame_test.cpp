#include "core/MPM_Frame.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/MP.h"

namespace {

class FrameHelperTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(MPM_InitMemPoolMedia(8, 8, 8), 0);
        source_ = MPM_Create_Media_Cache(4, 4);
        target_ = MPM_Create_Media_Cache(4, 4);
        srcWriter_ = MPM_RegisterSession(source_, MP_WRITER_PRIORITY, MP_WRITER, 0, 0);
        dstWriter_ = MPM_RegisterSession(target_, MP_WRITER_PRIORITY, MP_WRITER, 0, 0);
        ASSERT_GT(srcWriter_, 0);
        ASSERT_GT(dstWriter_, 0);
    }
    void TearDown() override { MPM_ReleaseMemPoolMedia(); }

    // A frame of the source writer whose block i holds `sizes[i]` bytes of
    // value i + 1 and media word 100 + i.
    VideoFrameRecord* SourceFrame(const std::vector<uint32_t>& sizes) {
        VideoFrameRecord* f = nullptr;
        EXPECT_EQ(MPM_GetVideoFrame(srcWriter_, &f), 0);
        VideoBlock* tail = nullptr;
        for (size_t i = 0; i < sizes.size(); ++i) {
            VideoBlock* b = nullptr;
            EXPECT_EQ(MPM_GetVideoBuffer(srcWriter_, &b), 0);
            std::memset(b->data, int(i + 1), sizes[i]);
            b->used = sizes[i];
            b->mediaWord[0] = 100 + uint32_t(i);
            b->prev = tail;
            (tail ? tail->next : f->firstBlock) = b;
            tail = b;
        }
        f->blockCount = uint32_t(sizes.size());
        return f;
    }

    static void ExpectCopy(const VideoFrameRecord* dst, const std::vector<uint32_t>& sizes) {
        ASSERT_EQ(dst->blockCount, sizes.size());
        const VideoBlock* b = dst->firstBlock;
        for (size_t i = 0; i < sizes.size(); ++i, b = b->next) {
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(b->used, sizes[i]);
            EXPECT_EQ(b->dataStart, b->data);
            EXPECT_EQ(b->mediaWord[0], 100 + i);
            EXPECT_EQ(b->dataStart[sizes[i] - 1], i + 1);
        }
        EXPECT_EQ(b, nullptr);
    }

    int source_ = 0, target_ = 0, srcWriter_ = 0, dstWriter_ = 0;
};

TEST_F(FrameHelperTest, ACopyHoldsEveryBlockAndIsContinuedWhereItStopped) {
    const std::vector<uint32_t> sizes = {1600, 10, 700};
    VideoFrameRecord* src = SourceFrame(sizes);
    VideoFrameRecord* dst = nullptr;
    ASSERT_EQ(MPM_GetVideoFrame(dstWriter_, &dst), 0);
    // Of 8 blocks, 3 are the source's; leave the destination only one.
    std::vector<VideoBlock*> hog(4);
    for (auto& b : hog) ASSERT_EQ(MPM_GetVideoBuffer(dstWriter_, &b), 0);
    EXPECT_EQ(MPM_CopyVideoFrame(src, dst, dstWriter_), -1);
    EXPECT_EQ(dst->blockCount, 1u);
    for (auto* b : hog) ASSERT_EQ(MPM_RetVideoBuffer(dstWriter_, b), 0);
    EXPECT_EQ(MPM_CopyVideoFrame(src, dst, dstWriter_), 0);
    ExpectCopy(dst, sizes);

    MPM_PoolCounts c{};
    MPM_GetPoolCounts(&c);
    EXPECT_EQ(c.videoFree, 8u - 6u) << "no block was copied twice";
    EXPECT_EQ(MPM_FreeVideoFrameBuffers(dstWriter_, dst), 0);
    EXPECT_EQ(MPM_FreeVideoFrameBuffers(srcWriter_, src), 0);
    MPM_GetPoolCounts(&c);
    EXPECT_EQ(c.videoFree, 8u);
    EXPECT_EQ(c.framesFree, 8u);
    EXPECT_EQ(MPM_UnregisterSession(srcWriter_), 0);
    EXPECT_EQ(MPM_UnregisterSession(dstWriter_), 0);
}

TEST_F(FrameHelperTest, ASourceWithoutBlocksOrWithAShortChainIsRefused) {
    VideoFrameRecord* src = SourceFrame({5, 5});
    VideoFrameRecord* dst = nullptr;
    ASSERT_EQ(MPM_GetVideoFrame(dstWriter_, &dst), 0);
    src->blockCount = 3;
    EXPECT_EQ(MPM_CopyVideoFrame(src, dst, dstWriter_), -2);
    EXPECT_EQ(dst->blockCount, 2u) << "what was copied stays counted, so it can be given back";
    VideoFrameRecord empty{};
    VideoFrameRecord* dst2 = nullptr;
    ASSERT_EQ(MPM_GetVideoFrame(dstWriter_, &dst2), 0);
    EXPECT_EQ(MPM_CopyVideoFrame(&empty, dst2, dstWriter_), -2);
    EXPECT_EQ(MPM_FreeVideoFrameBuffers(dstWriter_, dst), 0);
}

TEST_F(FrameHelperTest, FlushingAReaderGivesBackEverythingItCouldStillTake) {
    int reader = MPM_RegisterSession(source_, MP_READER_PRIORITY, MP_READER, 0, 0);
    for (int i = 0; i < 2; ++i) {
        VideoFrameRecord* f = SourceFrame({50});
        f->frameType = MPM_KEY_FRAME;
        ASSERT_EQ(MPM_RetVideoFrame(srcWriter_, f), 0);
        AudioBlock* a = nullptr;
        ASSERT_EQ(MPM_GetAudioBuffer(srcWriter_, &a), 0);
        ASSERT_EQ(MPM_RetAudioBuffer(srcWriter_, a), 0);
    }
    MPM_FlushReaderSession(reader);
    MPM_PoolCounts c{};
    MPM_GetPoolCounts(&c);
    EXPECT_EQ(c.videoFree, c.videoTotal);
    EXPECT_EQ(c.audioFree, c.audioTotal);
    EXPECT_EQ(c.framesFree, c.framesTotal);
}

}  // namespace
