// Stores of real coded video (the committed H.264 and MJPEG clips) beside
// G.711 audio, as a recorder's disk holds them: every frame comes back as it
// was recorded, in time order, and the video decodes.
#include <gtest/gtest.h>

#include "player/engine/COD.h"
#include "tests/player/engine/MdbFixture.h"
#include "tests/player/engine/MdbTestSupport.h"
#include "tools/testclips/TestClip.h"

namespace {

using namespace mdbtest;

TEST(MdbClips, RecordedVideoAndAudioComeBackAsRecorded) {
    // Each clip is tied to two codes that must agree: the format byte stored in the tree and the
    // decoder opened for it. Adding a clip means supplying both.
    const struct {
        const char* clip;
        uint8_t format;  // the writer's format byte: 1 MJPEG, 4 H.264
        uint16_t decoder;
    } cases[] = {{testclips::kClipH264, 4, COD_VIDEO_H264}, {testclips::kClipMjpeg, 1, COD_VIDEO_JPEG}};
    COD_Init(0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clip);
        const auto clip = testclips::ReadClip(testclips::ClipPath(c.clip));
        ASSERT_TRUE(clip);
        Env env;
        mdbfix::Store st(env.Dir("s"), 3, 0, false);
        std::vector<mdbfix::FrameSpec> video;
        // A clip's times start near zero and are moved to 5000 s, split into milliseconds and
        // seconds: a frame at 1040 ms becomes 40 ms and 5001 s. Type 1 marks a key frame, 17 a
        // dependent one. The spec points at the clip's own bytes, so the clip must outlive
        // WriteData.
        for (const auto& f : clip->frames)
            video.push_back({f.timeMs % 1000, 5000 + f.timeMs / 1000, static_cast<uint32_t>(f.data.size()),
                             static_cast<uint8_t>(f.key ? 1 : 17), &f.data});
        st.WriteTree(1, MDB_MEDIA_VIDEO, c.format, st.WriteData(video));
        // 20-ms packets of mu-law (codec 129) beside it.
        std::vector<std::vector<uint8_t>> packets;
        // Each packet repeats a single value, 0x80 for the first up to 0xE3 for the last, so a
        // swapped or repeated packet is noticed. At 8 kHz, 160 bytes are 20 ms.
        for (int i = 0; i < 100; ++i) packets.emplace_back(160, static_cast<uint8_t>(0x80 + i));
        // All packets exist before their addresses are taken; growing the vector afterwards would
        // leave these pointers dangling.
        std::vector<mdbfix::FrameSpec> audio;
        for (int i = 0; i < 100; ++i)
            audio.push_back({static_cast<uint32_t>(i * 20 % 1000),
                             static_cast<uint32_t>(5000 + i * 20 / 1000), 160, 1,
                             &packets[static_cast<std::size_t>(i)]});
        st.WriteTree(1, MDB_MEDIA_AUDIO, 129, st.WriteData(audio));
        st.SaveStart();

        MDB* e = Player();
        ASSERT_EQ(MDB_AddStorePath(e, st.Path().c_str()), MDB_RET_OK);
        // Two sessions on one engine, each with its own position: the video is read to its end
        // first, and the audio still starts at its first packet.
        const int v = MDB_OpenReadChannel(e, 1, MDB_MEDIA_VIDEO, true);
        const int a = MDB_OpenReadChannel(e, 1, MDB_MEDIA_AUDIO, true);
        uint16_t ch = 0;
        uint8_t media = 0, format = 0;
        ASSERT_EQ(MDB_GetChannelFormat(e, v, &ch, &media, &format), MDB_RET_OK);
        EXPECT_EQ(format, c.format);
        const int16_t slot = COD_OpenVideoDecoder(c.decoder);
        ASSERT_GE(slot, 0);
        std::vector<uint8_t> buf(256 * 1024), picture(clip->width * clip->height * 3);
        int pictures = 0;
        for (const auto& f : clip->frames) {
            // The length is room on the way in and frame size on the way out, so it is reset
            // before each read.
            uint32_t len = static_cast<uint32_t>(buf.size());
            MDB_FrameInfo info;
            ASSERT_EQ(MDB_ReadFrame(e, v, buf.data(), &len, 1, &info), MDB_RET_OK);
            ASSERT_EQ(std::vector<uint8_t>(buf.begin(), buf.begin() + len), f.data);
            EXPECT_EQ(info.time.sec * 1000 + info.time.msec, 5'000'000 + f.timeMs);
            int size = static_cast<int>(picture.size()), w = 0, h = 0;
            // A frame that yields no picture is accepted here; the bytes were already compared.
            // The check after the loop demands at least one picture.
            if (COD_DecodeVideo(slot, buf.data(), static_cast<int>(len), picture.data(), &size, &w, &h, 0) ==
                COD_DECODED) {
                ++pictures;
                EXPECT_EQ(w, clip->width);
            }
        }
        EXPECT_GT(pictures, 0);
        uint32_t len = static_cast<uint32_t>(buf.size());
        // The last frame itself was read successfully; the end is reported by the read after it.
        EXPECT_EQ(MDB_ReadFrame(e, v, buf.data(), &len, 1), MDB_RET_END_FORWARD);
        COD_CloseVideoDecoder(slot);
        for (const auto& p : packets) {
            len = static_cast<uint32_t>(buf.size());
            ASSERT_EQ(MDB_ReadFrame(e, a, buf.data(), &len, 1), MDB_RET_OK);
            ASSERT_EQ(std::vector<uint8_t>(buf.begin(), buf.begin() + len), p);
        }
        MDB_Destroy(e);
    }
    COD_Shutdown();
}

}  // namespace
