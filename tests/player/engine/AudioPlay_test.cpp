// The audio output's rules on a recording sink whose buffers play as an
// injected clock moves (instances, the 60 ms rule, underrun and resume,
// format changes, volume, sessions), with audio written into a real media
// cache; and one run of the process-wide output on SDL's dummy driver.
#include "player/engine/AudioPlay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <deque>
#include <thread>
#include <vector>

#include "core/MCT.h"
#include "core/MP.h"
#include "core/MPM.h"
#include "core/MediaWords.h"
#include "platform/rt/Clock.h"
#include "tools/testclips/TestAudio.h"

namespace {

using namespace std::chrono_literals;

// Everything every sink of a player did, and the sound device's time.
struct Studio {
    struct Write {
        int channels, rate;
        std::vector<int16_t> samples;
    };
    std::vector<std::pair<int, int>> opened;  // channels, rate of each opening
    std::vector<Write> writes;
    int pauses = 0, restarts = 0;

    struct Pending {
        int index;
        std::chrono::microseconds length;
    };
    std::deque<Pending> queue;
    bool paused = false;
    std::chrono::microseconds budget{0};
    AudioSink::Done done;

    // Plays for `d`: each queued buffer whose sound fits the time is done.
    void Play(std::chrono::microseconds d) {
        if (paused) return;
        budget += d;
        while (!queue.empty() && queue.front().length <= budget) {
            budget -= queue.front().length;
            const int index = queue.front().index;
            queue.pop_front();
            done(index);
        }
        if (queue.empty()) budget = 0us;
    }
};

class RecordingSink final : public AudioSink {
public:
    explicit RecordingSink(Studio& s) : s_(s) {}
    bool Open(int channels, int sampleRate, Done done) override {
        s_.opened.emplace_back(channels, sampleRate);
        s_.done = std::move(done);
        s_.queue.clear();
        s_.paused = false;
        channels_ = channels;
        rate_ = sampleRate;
        return true;
    }
    void Close() override { s_.queue.clear(); }
    bool Write(int index, const uint8_t* data, uint32_t bytes) override {
        Studio::Write w{channels_, rate_, std::vector<int16_t>(bytes / 2)};
        std::memcpy(w.samples.data(), data, bytes / 2 * 2);
        s_.writes.push_back(std::move(w));
        s_.queue.push_back(
            {index, std::chrono::microseconds(int64_t(bytes) * 1'000'000 / (2 * channels_ * rate_))});
        return true;
    }
    void Pause() override {
        ++s_.pauses;
        s_.paused = true;
    }
    void Restart() override {
        ++s_.restarts;
        s_.paused = false;
    }

private:
    Studio& s_;
    int channels_ = 0, rate_ = 0;
};

class AudioOutput : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(MPM_InitMemPoolMedia(256, 8, 8), 0);
        cache_ = MPM_Create_Media_Cache(128, 4);
        ASSERT_GT(cache_, 0);
        writer_ = MPM_RegisterSession(cache_, MP_WRITER_PRIORITY, MP_WRITER, 0, 0);
        ASSERT_GT(writer_, 0);
        player_ = std::make_unique<AudioPlayer>([this] { return std::make_unique<RecordingSink>(studio_); });
        ASSERT_NE(player_->ModuleId(), MCT_NO_MODULE);
    }
    void TearDown() override {
        player_.reset();
        MPM_UnregisterSession(writer_);
        mpm_DestroyCache(cache_);
        MPM_ReleaseMemPoolMedia();
    }

    void Put(int kind, const std::vector<uint8_t>& bytes) {
        AudioBlock* b = nullptr;
        ASSERT_EQ(MPM_GetAudioBuffer(writer_, &b), 0);
        ASSERT_LE(bytes.size(), b->capacity);
        b->dataStart = b->data;
        std::memcpy(b->dataStart, bytes.data(), bytes.size());
        b->used = static_cast<uint32_t>(bytes.size());
        b->next = b->prev = nullptr;
        b->mediaWord[MPM_BLOCK_WORD_CODEC] = static_cast<uint32_t>(kind);
        ASSERT_EQ(MPM_RetAudioBuffer(writer_, b), 0);
    }
    static std::vector<uint8_t> Pcm(const std::vector<int16_t>& samples) {
        std::vector<uint8_t> out(samples.size() * 2);
        std::memcpy(out.data(), samples.data(), out.size());
        return out;
    }
    // The device plays for `d`, then the output thread does its passes.
    void Run(std::chrono::microseconds d = 0us) {
        studio_.Play(d);
        for (int i = 0; i < 50 && player_->Step(); ++i) {
        }
    }
    int Open() { return player_->Open(cache_, MP_READER_PRIORITY, false); }

    Studio studio_;
    int cache_ = 0, writer_ = 0;
    std::unique_ptr<AudioPlayer> player_;
};

TEST_F(AudioOutput, FortyEightInstancesAtMost) {
    // A cache serves 16 readers: the instances play sessions of their callers.
    for (int i = 0; i < AUDIO_PLAY_INSTANCES; ++i)
        ASSERT_EQ(player_->Open(100 + i, MP_READER_PRIORITY, true), i);
    EXPECT_EQ(Open(), -1);
    EXPECT_EQ(player_->Close(17), 0);
    EXPECT_EQ(Open(), 17);
    EXPECT_EQ(player_->Open(-1, MP_READER_PRIORITY, false), -1);
    for (int bad : {-1, AUDIO_PLAY_INSTANCES}) {
        EXPECT_EQ(player_->Close(bad), AUDIO_PLAY_REFUSED);
        EXPECT_EQ(player_->SetVolume(bad, 1), AUDIO_PLAY_REFUSED);
    }
}

TEST_F(AudioOutput, ABufferGoesAtSixtyMillisecondsAndALoneFrameIsHeld) {
    const int n = Open();
    ASSERT_EQ(n, 0);
    Run();
    // 20 ms of 8 kHz mono PCM (320 bytes) is held, 40 ms too.
    Put(145, std::vector<uint8_t>(320, 1));
    Run();
    EXPECT_TRUE(studio_.writes.empty());
    EXPECT_EQ(player_->Inspect(n).fill, 320u);
    Put(145, std::vector<uint8_t>(320, 1));
    Run();
    EXPECT_TRUE(studio_.writes.empty());
    // The third makes 60 ms (480 samples): one buffer goes.
    Put(145, std::vector<uint8_t>(320, 1));
    Run();
    ASSERT_EQ(studio_.writes.size(), 1u);
    EXPECT_EQ(studio_.writes[0].samples.size(), 480u);
    // 480 mu-law bytes are 480 samples: a buffer at once.
    Put(129, std::vector<uint8_t>(480, 0xFF));
    Run();
    ASSERT_EQ(studio_.writes.size(), 2u);
    EXPECT_EQ(studio_.writes[1].samples.size(), 480u);
}

TEST_F(AudioOutput, UnderrunPausesAndOnlyFourQueuedBuffersResume) {
    const int n = Open();
    EXPECT_TRUE(player_->Inspect(n).paused);  // a device starts as one that resumes
    Run();
    EXPECT_TRUE(player_->Inspect(n).paused);
    const std::vector<uint8_t> sixty(960, 3);  // 60 ms of PCM
    for (int i = 0; i < 3; ++i) Put(145, sixty);
    Run(100ms);
    EXPECT_EQ(player_->Inspect(n).queued, 3);
    EXPECT_TRUE(player_->Inspect(n).paused);
    Put(145, sixty);
    Run();
    EXPECT_EQ(player_->Inspect(n).queued, 4);
    EXPECT_FALSE(player_->Inspect(n).paused);
    Run(130ms);  // two of the four played
    EXPECT_EQ(player_->Inspect(n).queued, 2);
    EXPECT_FALSE(player_->Inspect(n).paused);
    Run(130ms);  // all played, nothing new: paused again
    EXPECT_EQ(player_->Inspect(n).queued, 0);
    EXPECT_TRUE(player_->Inspect(n).paused);
    EXPECT_EQ(studio_.restarts, 1);
    Put(145, sixty);
    Run(500ms);
    EXPECT_TRUE(player_->Inspect(n).paused);
    EXPECT_EQ(player_->Inspect(n).queued, 1);
}

TEST_F(AudioOutput, APlayingDeviceTakesItsInputInBatchesOfHalfItsBuffers) {
    const int n = Open();
    const std::vector<uint8_t> sixty(960, 3);
    for (int i = 0; i < 6; ++i) Put(145, sixty);
    Run();
    ASSERT_EQ(player_->Inspect(n).queued, 4);
    ASSERT_FALSE(player_->Inspect(n).paused);
    // One buffer played: the two units left wait in the cache.
    Run(70ms);
    EXPECT_EQ(player_->Inspect(n).queued, 3);
    EXPECT_EQ(studio_.writes.size(), 4u);
    // Half free: both go in one pass.
    Run(60ms);
    EXPECT_EQ(player_->Inspect(n).queued, 4);
    EXPECT_EQ(studio_.writes.size(), 6u);
}

TEST_F(AudioOutput, ANewFormatReopensTheDeviceOnceAndBothPartsPlay) {
    const int n = Open();
    Run();
    // 300 ms of 8 kHz mu-law, then 16 kHz MPEG audio.
    for (int i = 0; i < 5; ++i) Put(129, std::vector<uint8_t>(480, 0x80));
    const testaudio::Encoded mp2 =
        testaudio::Encode("mp2", 16000, 1, testaudio::Sine(16000, 1, 16000), 64000);
    ASSERT_GT(mp2.packets.size(), 8u);
    for (int i = 0; i < 8; ++i) Put(146, mp2.packets[i]);
    for (int i = 0; i < 40; ++i) Run(20ms);
    EXPECT_EQ(studio_.opened, (std::vector<std::pair<int, int>>{{1, 8000}, {1, 16000}}));
    EXPECT_EQ(player_->Inspect(n).deviceOpenings, 2);
    std::size_t at8k = 0, at16k = 0;
    for (const Studio::Write& w : studio_.writes) {
        (w.rate == 8000 ? at8k : at16k) += w.samples.size();
        if (w.rate == 8000) {
            for (int16_t v : w.samples) ASSERT_EQ(v, 32124);
        }
    }
    EXPECT_EQ(at8k, 5u * 480u);  // every mu-law sample, none lost at the switch
    EXPECT_GE(at16k, 6u * 1152u);
}

TEST_F(AudioOutput, FramesThatCannotBeParsedOrDecodedAreDroppedAndCounted) {
    const int n = Open();
    Put(200, std::vector<uint8_t>(100, 1));     // no audio kind
    Put(254, std::vector<uint8_t>(100, 1));     // no tag in it
    Put(131, std::vector<uint8_t>(100, 1));     // a codec without decoder
    Put(146, std::vector<uint8_t>(300, 0x5A));  // MPEG audio that is none
    Put(143, std::vector<uint8_t>(100, 1));     // IMA blocks without a channel count
    Put(129, std::vector<uint8_t>(480, 0xFF));  // then good mu-law
    Run();
    EXPECT_EQ(player_->Inspect(n).dropped, 5u);
    ASSERT_EQ(studio_.writes.size(), 1u);
    EXPECT_EQ(studio_.writes[0].samples.size(), 480u);
}

TEST_F(AudioOutput, VolumeIsAGainOnEveryChannel) {
    const int n = Open();
    EXPECT_EQ(player_->SetVolume(n, 0x8000), 0);
    std::vector<int16_t> samples(480);
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = i % 2 ? int16_t(-1000) : int16_t(32767);
    Put(145, Pcm(samples));
    Run();
    ASSERT_EQ(studio_.writes.size(), 1u);
    EXPECT_EQ(studio_.writes[0].samples[0], 16383);
    EXPECT_EQ(studio_.writes[0].samples[1], -500);
}

TEST_F(AudioOutput, ClosingLeavesACallersSessionAndEndsItsOwn) {
    const int session =
        MPM_RegisterAudioSession(cache_, player_->ModuleId(), MP_READER_PRIORITY, 2, MP_READER, 0);
    ASSERT_GT(session, 0);
    const int n = player_->Open(session, MP_READER_PRIORITY, true);
    ASSERT_GE(n, 0);
    Put(145, std::vector<uint8_t>(320, 1));
    Run();
    EXPECT_EQ(player_->Close(n), 0);
    EXPECT_FALSE(player_->Inspect(n).inUse);
    AudioBlock* b = nullptr;
    EXPECT_EQ(MPM_GetAudioBuffer(session, &b), 1);  // still registered, its entry was read
    EXPECT_EQ(MPM_UnregisterAudioSession(session), 0);
    MPM_PoolCounts counts{};
    MPM_GetPoolCounts(&counts);
    EXPECT_EQ(counts.audioFree, counts.audioTotal);  // the held entry went back
}

TEST(AudioOutputOnSdl, PlaysThroughTheDummyDriver) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_EQ(MPM_InitMemPoolMedia(64, 8, 8), 0);
    const int cache = MPM_Create_Media_Cache(32, 4);
    const int writer = MPM_RegisterSession(cache, MP_WRITER_PRIORITY, MP_WRITER, 0, 0);
    ASSERT_NE(Audio_PlayInit(), MCT_NO_MODULE);
    const int n = Audio_PlayOpen(cache, MP_READER_PRIORITY, 0);
    ASSERT_EQ(n, 0);
    // 600 ms of mu-law: more than the four buffers hold, so it all goes
    // through only as the device plays.
    for (int i = 0; i < 10; ++i) {
        AudioBlock* b = nullptr;
        ASSERT_EQ(MPM_GetAudioBuffer(writer, &b), 0);
        b->dataStart = b->data;
        std::memset(b->dataStart, 0x90, 480);
        b->used = 480;
        b->next = b->prev = nullptr;
        b->mediaWord[MPM_BLOCK_WORD_CODEC] = 129;
        ASSERT_EQ(MPM_RetAudioBuffer(writer, b), 0);
    }
    MPM_PoolCounts counts{};
    for (int i = 0; i < 100; ++i) {
        MPM_GetPoolCounts(&counts);
        if (counts.audioFree == counts.audioTotal) break;
        std::this_thread::sleep_for(50ms);
    }
    EXPECT_EQ(counts.audioFree, counts.audioTotal);
    EXPECT_EQ(Audio_PlayClose(n), 0);
    Audio_PlayExit();
    EXPECT_EQ(Audio_PlayOpen(cache, MP_READER_PRIORITY, 0), -1);
    EXPECT_EQ(Audio_PlayClose(0), AUDIO_PLAY_REFUSED);
    MPM_UnregisterSession(writer);
    mpm_DestroyCache(cache);
    MPM_ReleaseMemPoolMedia();
}

}  // namespace
