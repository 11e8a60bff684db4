// The AVI file writer's table: entries taken and freed, the refusals of
// its create call, an odd count of GSM frames, and close versus abort.
#include "session/media/AviFile.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "player/engine/AviExportReader.h"
#include "tests/support/TempAppPath.h"
#include "tools/testclips/TestClip.h"

namespace {

namespace fs = std::filesystem;

// The table has two entries, few enough for a test to fill. The folder is joined to file names as
// it stands, so it must end in a slash, and it is built from the directory member, which therefore
// has to be declared first.
struct AviFileTable : ::testing::Test {
    void SetUp() override { AviFile_Init(2); }
    void TearDown() override { AviFile_Shutdown(); }
    testsupport::TempDir dir;
    std::string folder = dir.path().string() + "/";
};

TEST_F(AviFileTable, CreateRefusesAndTheTableFills) {
    struct Case {
        const char* what;
        int codec, width, height;
        std::string folder;
        int result;
    };
    const Case cases[] = {
        {"width 0", 257, 0, 144, folder, -1},
        {"height 0", 257, 176, 0, folder, -1},
        {"audio codec as video", 129, 176, 144, folder, -1},
        {"a folder that is not there", 257, 176, 144, folder + "missing/", -3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AviFile_Create(c.folder.c_str(), "a", c.codec, 30, c.width, c.height, 0, 0, 0), c.result)
            << c.what;
    // A video codec of -1 is accepted, unlike the audio codec refused above. Getting index 0 also
    // shows that the refused calls kept no entry.
    const int first = AviFile_Create(folder.c_str(), "a", -1, 30, 176, 144, 0, 0, 0);
    const int second = AviFile_Create(folder.c_str(), "b", 260, 30, 176, 144, 0, 0, 0);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(AviFile_Create(folder.c_str(), "c", 260, 30, 176, 144, 0, 0, 0), -1);  // no entry free
    EXPECT_EQ(AviFile_Close(first), 0);
    EXPECT_EQ(AviFile_Close(first), -1);
    // The entry freed by the close is handed out again, so an index is only good until its file is
    // closed.
    EXPECT_EQ(AviFile_Create(folder.c_str(), "c", 260, 30, 176, 144, 0, 0, 0), 0);
    // Both indexes lie outside the table of two and are refused.
    EXPECT_EQ(AviFile_WriteVideo(5, nullptr, 0, 1, 260, 0, 0, 0, 0), -1);
    EXPECT_EQ(AviFile_StopFill(-1), -1);
}

TEST_F(AviFileTable, AnOddCountOfGsmFramesLeavesTheLastUnwrittenAndAbortDeletes) {
    const auto clip = testclips::ReadClip(testclips::ClipPath(testclips::kClipMjpeg));
    ASSERT_TRUE(clip);
    const auto& key = clip->frames[0].data;
    const int index = AviFile_Create(folder.c_str(), "gsm", 257, 30, 176, 144, 0, 0, 0);
    ASSERT_GE(index, 0);
    ASSERT_EQ(
        AviFile_WriteVideo(index, key.data(), static_cast<uint32_t>(key.size()), 1, 257, 176, 144, 1000, 0),
        0);
    std::vector<uint8_t> frame(33, 0xD5);
    // Two 33-byte GSM frames are packed into one 65-byte block. Of the three written, the first
    // two make that block and the third has no partner when the file closes, so the index shows
    // one chunk of 65 bytes, although each write returned 0.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(AviFile_WriteAudio(frame.data(), index, 33, 150, 1, 8000, 16, nullptr, 0), 0);
    ASSERT_EQ(AviFile_Close(index), 0);
    AviExportReader r;
    ASSERT_TRUE(r.Open(folder + "gsm.avi"));
    ASSERT_EQ(r.AudioIndex().size(), 1u);
    EXPECT_EQ(r.AudioIndex()[0].size, 65u);
    EXPECT_EQ(r.AudioCodec(), 150);

    // The second file gets a picture before the abort, so it is given up while in use. The file
    // closed earlier in the same folder must survive.
    const int aborted = AviFile_Create(folder.c_str(), "gone", 257, 30, 176, 144, 0, 0, 0);
    ASSERT_EQ(
        AviFile_WriteVideo(aborted, key.data(), static_cast<uint32_t>(key.size()), 1, 257, 176, 144, 1000, 0),
        0);
    EXPECT_EQ(AviFile_Abort(aborted), 0);
    EXPECT_FALSE(fs::exists(folder + "gone.avi"));
    EXPECT_TRUE(fs::exists(folder + "gsm.avi"));
}

}  // namespace
