// Talk-back posting from a fake microphone: the packets of each format
// (sizes, codec fields, frame tag headers, the plain library's µ-law
// byte for byte), one capture and one encoding shared by slots of a
// format, and the refusals.
#include "session/media/AudioPost.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/MCT.h"
#include "core/MP.h"
#include "core/MPM.h"
#include "core/MediaWords.h"
#include "player/engine/FrameTag.h"
#include "session/media/AudioIn.h"
#include "tests/session/media/FakeMicrophone.h"
#include "tests/session/media/MediaTestSupport.h"
#include "tools/testclips/TestAudio.h"

using namespace mediatest;

namespace {

// A copy of what the checks need from a block, so that the block itself can go back to its cache
// at once.
struct Packet {
    uint32_t codec = 0;
    uint64_t timeMs = 0;
    std::vector<uint8_t> bytes;
};

// User values must stay below 256 or they would run into the codec bits. Codec 129 with user value
// 1 is stored as 33025.
std::vector<uint32_t> g_started;  // (codec << 8 | user value) of each first-packet call
std::mutex g_startedLock;

void OnFirstPacket(uint32_t codec, int userValue) {
    std::lock_guard lk(g_startedLock);
    g_started.push_back(codec << 8 | static_cast<uint32_t>(userValue));
}

class AudioPostTest : public ::testing::Test {
protected:
    // The fake microphone is installed before AudioPost_Init, and no slot is started before both
    // are in place. The list of first packets is global and outlives a test, so it is emptied
    // here.
    void SetUp() override {
        MCT_Create();
        MP_SetTableSizes(MP_DEFAULT_CACHES, MP_DEFAULT_SESSIONS);
        MPM_SetTableSizes(MPM_DEFAULT_MEDIA_CACHES, MPM_DEFAULT_MEDIA_SESSIONS);
        ASSERT_EQ(MPM_InitMemPoolMedia(512, 64, 64), 0);
        AudioIn_SetCaptureFactory(mic.Factory());
        ASSERT_EQ(AudioPost_Init(), 0);
        AudioPost_SetSlotCallback(OnFirstPacket);
        std::lock_guard lk(g_startedLock);
        g_started.clear();
    }
    // Posting is shut down before the caches go, so that no slot is left writing into a destroyed
    // cache. The capture factory came from a member of this fixture and is cleared before that
    // member dies.
    void TearDown() override {
        for (int r : readers) MPM_UnregisterAudioSession(r);
        AudioPost_SetSlotCallback(nullptr);
        AudioPost_Shutdown();
        for (int c : caches) mpm_DestroyCache(c);
        AudioIn_SetCaptureFactory({});
        MPM_ReleaseMemPoolMedia();
        MCT_Destroy();
    }

    // An output cache with a reader of its own → the reader session.
    int Output(int* cache) {
        *cache = MPM_Create_Media_Cache(64, 1);
        caches.push_back(*cache);
        const int r = MPM_RegisterAudioSession(*cache, 0, 1, 2, 1, 0);
        readers.push_back(r);
        return r;
    }

    // Empties the reader without waiting, and appends to what was taken before.
    static void Take(int reader, std::vector<Packet>& into) {
        AudioBlock* b = nullptr;
        while (MPM_GetAudioBuffer(reader, &b) == 0 && b) {
            Packet p;
            p.codec = b->mediaWord[MPM_BLOCK_WORD_CODEC];
            // The seconds are widened before the multiplication: a 32-bit product would wrap after
            // 4,294,967 seconds, about 49 days.
            p.timeMs =
                uint64_t(b->mediaWord[kAudioPostWordSeconds]) * 1000 + b->mediaWord[kAudioPostWordMillis];
            p.bytes.assign(b->dataStart, b->dataStart + b->used);
            into.push_back(std::move(p));
            // The bytes are copied above because the block must not be read once it has been
            // returned.
            MPM_RetAudioBuffer(reader, b);
            b = nullptr;
        }
    }

    // Feeds `frames` PCM frames of `frameBytes` from `pcm`, one at a time,
    // each once the last has come out of every reader.
    bool FeedFrames(const std::vector<int16_t>& pcm, int frameBytes, int frames, std::vector<int> outputs,
                    std::vector<std::vector<Packet>>& got) {
        // The lists must come in empty: frame k is taken as delivered once a list holds k + 1
        // packets, so older entries would end the wait too early.
        got.resize(outputs.size());
        // PCM is 16-bit, so a 640-byte frame is 320 samples and frame 1 covers samples 320 to 639.
        // The caller must supply at least frames * samples values.
        const std::size_t samples = std::size_t(frameBytes) / 2;
        for (int k = 0; k < frames; ++k) {
            mic.Feed(
                {pcm.begin() + std::ptrdiff_t(k * samples), pcm.begin() + std::ptrdiff_t((k + 1) * samples)});
            // The condition does work of its own: each poll drains every output, even when an
            // earlier one is still behind, and the packets add up across polls.
            const bool ok = Eventually([&] {
                bool all = true;
                for (std::size_t i = 0; i < outputs.size(); ++i) {
                    Take(outputs[i], got[i]);
                    all &= got[i].size() >= std::size_t(k + 1);
                }
                return all;
            });
            if (!ok) return false;
        }
        return true;
    }

    FakeMicrophone mic;
    std::vector<int> caches, readers;
};

std::vector<int16_t> Tone(int samples) {
    return testaudio::Sine(8000, 1, samples, 12000, 300);
}

// Each case runs a slot from start to stop on a cache of its own, with four captures in and four
// packets out. The PCM size follows from the packet: no packet size at 8000 Hz means 1600 samples,
// or 3200 bytes, and a 256-byte IMA block takes 498.
TEST_F(AudioPostTest, EachFormatMakesPacketsOfItsSizeFromCapturesOfItsFrame) {
    struct Case {
        const char* what;
        uint32_t codec;
        uint16_t mode, packetBytes;
        bool tagged;
        int frameBytes;    // PCM per packet: the capture's buffer size
        int payloadBytes;  // encoded bytes per packet (behind a header when tagged)
    } cases[] = {
        {"G.711 u-law, 320-byte packets", 129, 1, 320, false, 640, 320},
        {"G.711 u-law, no packet size: a fifth of a second", 129, 1, 0, false, 1600 * 2, 1600},
        {"G.711 A-law", 130, 1, 160, false, 320, 160},
        {"G.726-32 low nibble first", 134, 1, 80, false, 320, 80},
        {"GSM, 33-byte frames", 150, 1, 33, false, 320, 33},
        {"IMA ADPCM two-channel blocks, tagged", 143, 2, 256, true, 2 * 256 - 14, 256},
        {"MS ADPCM two-channel blocks", 144, 2, 512, false, 2 * 512 - 24, 512},
        {"headerless IMA", 155, 1, 128, false, 512, 128},
    };
    int user = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int cache = 0;
        const int reader = Output(&cache);
        // Counts from 1, so case i carries user value i + 1; the check after the loop relies on
        // this.
        ++user;
        const int slot = AudioPost_Start(cache, c.codec, c.mode, 8000, c.packetBytes, 3, 4, c.tagged, user);
        ASSERT_GE(slot, 0);
        EXPECT_EQ(AudioPost_PcmFrameBytes(c.codec, 8000, c.packetBytes), c.frameBytes);
        // Exactly four frames of samples: for 640-byte frames, 4 * 640 / 2 = 1280.
        const std::vector<int16_t> pcm = Tone(4 * c.frameBytes / 2);
        std::vector<std::vector<Packet>> got;
        ASSERT_TRUE(FeedFrames(pcm, c.frameBytes, 4, {reader}, got));
        ASSERT_EQ(got[0].size(), 4u);
        for (std::size_t k = 0; k < got[0].size(); ++k) {
            const Packet& p = got[0][k];
            std::size_t header = 0;
            // In a tagged packet the real codec and the two parameters given to AudioPost_Start
            // travel in the header, while the block's codec word holds FRAME_TAG_CODEC. The header
            // length varies with what is parsed, so it is subtracted before the payload is
            // measured.
            if (c.tagged) {
                FrameTagItems items;
                ASSERT_EQ(ParseFrameTagHeader(items, p.bytes.data(), p.bytes.size()), 0);
                EXPECT_EQ(items.value, int(c.codec));
                EXPECT_EQ(items.channels, c.mode);
                EXPECT_EQ(items.sampleRate, 8000);
                EXPECT_EQ(items.bitsPerSample, 16);
                EXPECT_EQ(items.paramA, 3);
                EXPECT_EQ(items.paramB, 4);
                header = std::size_t(items.headerLength);
            }
            EXPECT_EQ(p.codec, c.tagged ? uint32_t(FRAME_TAG_CODEC) : c.codec);
            EXPECT_EQ(p.bytes.size() - header, std::size_t(c.payloadBytes));
            // Equal times are accepted, since two frames fed in quick succession may fall into the
            // same millisecond.
            if (k > 0) {
                EXPECT_GE(p.timeMs, got[0][k - 1].timeMs);
            }
        }
        if (c.codec == 129) {
            // The plain library's µ-law of the same samples, byte for byte.
            const testaudio::Encoded ref = testaudio::Encode("pcm_mulaw", 8000, 1, pcm);
            std::vector<uint8_t> refBytes, ours;
            for (const auto& p : ref.packets) refBytes.insert(refBytes.end(), p.begin(), p.end());
            for (const Packet& p : got[0]) ours.insert(ours.end(), p.bytes.begin(), p.bytes.end());
            ASSERT_FALSE(refBytes.empty());  // the library encodes whole frames of 1024 samples only
            // With 1280 samples the reference has one whole frame, 1024 bytes, against 1280
            // posted, so only the common beginning is compared.
            ASSERT_GE(ours.size(), refBytes.size());
            EXPECT_TRUE(std::equal(refBytes.begin(), refBytes.end(), ours.begin()));
        }
        EXPECT_EQ(AudioPost_Stop(slot), 0);
        EXPECT_EQ(mic.Recording(), 0u);  // the microphone is open only while a slot runs
    }
    // Each slot told its first packet once, with its codec field and user value.
    std::lock_guard lk(g_startedLock);
    // Four packets per slot must still give one call per slot. The tagged IMA case, the sixth, is
    // expected as 254 << 8 | 6 = 65030.
    ASSERT_EQ(g_started.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(g_started[i], (cases[i].tagged ? 254u : cases[i].codec) << 8 | uint32_t(i + 1));
}

// The three slots differ only in cache and user value, which is what lets them share.
TEST_F(AudioPostTest, SlotsOfOneFormatShareOneCaptureAndOneEncoding) {
    int cacheA = 0, cacheB = 0, cacheC = 0;
    const int readerA = Output(&cacheA), readerB = Output(&cacheB), readerC = Output(&cacheC);
    const int a = AudioPost_Start(cacheA, 129, 1, 8000, 320, 0, 0, false, 1);
    const int b = AudioPost_Start(cacheB, 129, 1, 8000, 320, 0, 0, false, 2);
    const int c = AudioPost_Start(cacheC, 129, 1, 8000, 320, 0, 0, false, 3);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    ASSERT_GE(c, 0);
    EXPECT_EQ(AudioPost_CaptureOf(a), AudioPost_CaptureOf(b));
    EXPECT_EQ(AudioIn_Users(AudioPost_CaptureOf(a)), 3);
    EXPECT_EQ(mic.Opened(), 1);
    // A source of -1 means that the slot encodes from the capture itself; otherwise it names the
    // slot whose packets are copied. Both copies point straight at the first slot, not at each
    // other.
    EXPECT_EQ(AudioPost_SourceOf(a), -1);
    EXPECT_EQ(AudioPost_SourceOf(b), a);
    EXPECT_EQ(AudioPost_SourceOf(c), a);

    // Eight frames of 320 samples: the first four are fed with all slots running, the last four
    // after the encoding slot has stopped.
    const std::vector<int16_t> pcm = Tone(8 * 320);
    std::vector<std::vector<Packet>> got;
    ASSERT_TRUE(FeedFrames(pcm, 640, 4, {readerA, readerB, readerC}, got));
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(got[1][k].bytes, got[0][k].bytes);
        EXPECT_EQ(got[2][k].timeMs, got[0][k].timeMs);
    }

    // Stopping the encoding slot: the next encodes from the capture itself,
    // the last copies it, and the sound goes on where it was.
    ASSERT_EQ(AudioPost_Stop(a), 0);
    EXPECT_EQ(AudioPost_SourceOf(b), -1);
    EXPECT_EQ(AudioPost_SourceOf(c), b);
    EXPECT_EQ(AudioIn_Users(AudioPost_CaptureOf(b)), 2);
    // A fresh list, because FeedFrames counts packets from zero. The first reader is left out, as
    // its slot no longer posts and the wait would fail.
    std::vector<std::vector<Packet>> after;
    ASSERT_TRUE(FeedFrames({pcm.begin() + 4 * 320, pcm.end()}, 640, 4, {readerB, readerC}, after));
    // µ-law codes each sample by itself, so the second half can be encoded alone and must still
    // match. A sample lost or repeated at the handover would shift the comparison.
    const testaudio::Encoded ref =
        testaudio::Encode("pcm_mulaw", 8000, 1, {pcm.begin() + 4 * 320, pcm.end()});
    std::vector<uint8_t> refBytes, ours;
    for (const auto& p : ref.packets) refBytes.insert(refBytes.end(), p.begin(), p.end());
    for (const Packet& p : after[0]) ours.insert(ours.end(), p.bytes.begin(), p.bytes.end());
    ASSERT_FALSE(refBytes.empty());
    ASSERT_GE(ours.size(), refBytes.size());
    EXPECT_TRUE(std::equal(refBytes.begin(), refBytes.end(), ours.begin()));
    EXPECT_EQ(after[1].back().bytes, after[0].back().bytes);
    ASSERT_EQ(AudioPost_Stop(b), 0);
    ASSERT_EQ(AudioPost_Stop(c), 0);
    EXPECT_EQ(mic.Recording(), 0u);
}

// A format that cannot be posted gives -1 and a device that will not open gives -2; after either,
// the microphone must not be left recording.
TEST_F(AudioPostTest, RefusalsLeaveNothingOpen) {
    int cache = 0;
    Output(&cache);
    struct Case {
        const char* what;
        uint32_t codec;
        uint16_t mode;
        bool refuseDevice;
        int want;
    } cases[] = {
        {"IMA blocks need two channels", 143, 1, false, -1},
        {"no encoder for G.729", 137, 1, false, -1},
        {"AAC", 138, 1, false, -1},
        {"no recording device", 129, 1, true, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mic.refuseOpen = c.refuseDevice;
        EXPECT_EQ(AudioPost_Start(cache, c.codec, c.mode, 8000, 320, 0, 0, false, 0), c.want);
        EXPECT_EQ(mic.Recording(), 0u);
    }
    // The refusal switch is cleared so that the calls below fail for their own reasons.
    mic.refuseOpen = false;
    EXPECT_EQ(AudioPost_Stop(0), -1);   // not running
    EXPECT_EQ(AudioPost_Stop(48), -1);  // no such slot
    EXPECT_EQ(AudioIn_Close(-1), -1);
}

}  // namespace
