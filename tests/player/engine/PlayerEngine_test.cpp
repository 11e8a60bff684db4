// The playback engine on the player's real modules (started by the
// application object), a clock the test steps and a sink that records every
// picture: AVI exports written from the committed clips play at their due
// times, fast either way, step, seek and end; event images open or say why
// not; a media database's frames come through the playback time control.
#include "player/engine/PlayerEngine.h"

#include <gsm.h>
#include <gtest/gtest.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/MPM.h"
#include "core/MediaWords.h"
#include "platform/rt/Clock.h"
#include "player/app/CPlayerApp.h"
#include "player/engine/COD.h"
#include "player/engine/EventImageFile.h"
#include "player/engine/FrameTag.h"
#include "player/engine/MDBM.h"
#include "tests/player/engine/AviTestFiles.h"
#include "tests/player/engine/MdbFixture.h"
#include "tests/player/engine/MdbTestSupport.h"
#include "tools/testclips/ClipReference.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// One composed picture, held by value so a test can look at it after the engine has gone on. frame
// starts at -1, which no file frame uses as its index.
struct ShownPicture {
    int64_t frame = -1;
    uint32_t seconds = 0, milliseconds = 0;
    int width = 0, height = 0;
    std::vector<uint8_t> bgr;
};

// Stands in for the window. The engine may hand over pictures from its own threads while the test
// thread reads the list, so each access takes the lock and the getters return copies, not
// references into a vector that can still grow.
class PictureRecorder final : public FrameSink {
public:
    void ComposePicture(const PlayerPicture& p) override {
        std::lock_guard lock(m_m);
        // Copies width * height * 3 bytes, three per pixel with no row padding, because the record
        // must not depend on how long p.bgr stays valid. The cast makes the product a std::size_t
        // before it is used as an offset.
        m_shown.push_back(
            {p.frame, p.seconds, p.milliseconds, p.width, p.height,
             std::vector<uint8_t>(p.bgr, p.bgr + static_cast<std::size_t>(p.width) * p.height * 3)});
    }
    // Painting adds nothing to the record, so the counts in the tests are counts of composed
    // pictures.
    void PaintPicture() override {}
    std::vector<ShownPicture> Shown() const {
        std::lock_guard lock(m_m);
        return m_shown;
    }
    std::size_t Count() const {
        std::lock_guard lock(m_m);
        return m_shown.size();
    }
    std::vector<int64_t> Frames() const {
        std::lock_guard lock(m_m);
        std::vector<int64_t> f;
        for (const ShownPicture& s : m_shown) f.push_back(s.frame);
        return f;
    }

private:
    mutable std::mutex m_m;
    std::vector<ShownPicture> m_shown;
};

// Polls in real time on steady_clock, not on the stepped clock, which stands still while a test
// waits. The condition is tested before the limit, so it runs at least once; it may run many
// times, so one with side effects must bear repeating. Returns false when the limit passes.
bool WaitForPlayer(const std::function<bool()>& done, std::chrono::milliseconds limit = 3s) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// The player's modules on a stepped clock, with a recording sink.
struct PlayerRig {
    PlayerRig() {
        // The process id keeps parallel test processes apart and the counter keeps the rigs of one
        // process apart: the loops below build a new rig for each case and each needs its own
        // folder.
        static std::atomic<int> n{0};
        folder = fs::temp_directory_path() /
                 ("player-engine-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
        fs::create_directories(folder);
        ::setenv("SDL_AUDIODRIVER", "dummy", 0);  // no sound card needed
        // Installed before the application object exists, so that the modules it starts find the
        // stepped clock from their first look at the time.
        rt::SetClock(&clock);
        app = std::make_unique<CPlayerApp>();
        Engine().SetFrameSink(&sink);
    }
    // Takes things down in reverse: the sink is detached, then the application goes while the
    // stepped clock is still installed, and the folder goes last, when no reader can have a file
    // of it open. app may already be null, since the database test releases it itself.
    ~PlayerRig() {
        if (app) Engine().SetFrameSink(nullptr);
        app.reset();
        rt::SetClock(nullptr);
        fs::remove_all(folder);
    }
    PlayerEngine& Engine() { return app->Engine(); }

    // Moves the clock to `ms` after the last transport change, then lets the
    // reader look at it twice.
    void At(int64_t ms) {
        // Advances by the difference, so times must rise between two transport changes: At(33) and
        // then At(34) moves the clock by 1 ms.
        clock.Advance(std::chrono::milliseconds(ms - elapsed));
        elapsed = ms;
        Turns(2);
    }
    // Lets the reader look at the clock `n` more times.
    void Turns(uint64_t n) {
        // The first turn counted may have begun before the clock moved and still have used the old
        // time. The second began after it, which is why At() asks for two.
        const uint64_t turns = Engine().ReaderTurns();
        EXPECT_TRUE(WaitForPlayer([&] { return Engine().ReaderTurns() >= turns + n; }));
    }
    // The clock itself runs on; only the count used by At() starts again, because the engine paces
    // a file from the last transport change.
    void Transport(TransportState state, int speed) {
        Engine().SetTransport(state, speed);
        elapsed = 0;
    }

    fs::path folder;
    rt::ManualClock clock;
    PictureRecorder sink;
    std::unique_ptr<CPlayerApp> app;
    // Milliseconds the clock has moved since that change. A test that restarts the pacing in
    // another way, as a seek does, must set it to 0 itself.
    int64_t elapsed = 0;
};

constexpr uint32_t kPlayerRate = avitest::kCycleRate;
constexpr uint16_t kFileZone = avitest::kCycleZone;

// When frame `d` of a file at 30 frames a second is due at `speed`.
int64_t DueMs(int64_t d, int speed) {
    // Whole milliseconds, rounded down at each division: frame 1 is due at 33 and frame 2 at 66 at
    // normal speed; frame 10 at 4x gives 333 / 4 = 83.
    return d * 1000 / kPlayerRate / speed;
}

// The member order matters: reference is decoded from clip, so clip has to be initialised first.
struct Clips {
    testclips::Clip clip = avitest::LoadClip(testclips::kClipH264);
    std::vector<testclips::Picture> reference = testclips::DecodeReference(clip);

    // The shown picture is frame `index` of the file.
    void ExpectPicture(const ShownPicture& shown, int64_t index) const {
        // Also keeps the modulo below from dividing by zero. A failed ASSERT leaves just this
        // function, and the calling test goes on.
        ASSERT_FALSE(reference.empty());
        // An export longer than the clip repeats it, so the index wraps round at the clip's
        // length.
        const testclips::Picture& ref = reference[static_cast<std::size_t>(index) % reference.size()];
        ASSERT_EQ(shown.width, ref.width);
        ASSERT_EQ(shown.height, ref.height);
        // Compares by mean difference and not byte for byte, which leaves room for small rounding
        // differences between two decoding paths while a wrong frame should still stand out.
        EXPECT_LT(testclips::MeanAbsDiff(shown.bgr.data(), ref.bgr.data(), ref.bgr.size()), 2.0) << index;
    }
};

TEST(PlayerEngine, PlaysFramesAtTheirDueTimesWithTheirStamps) {
    Clips clips;
    PlayerRig rig;
    ASSERT_TRUE(
        rig.Engine().OpenAviFile(avitest::WriteCycleExport(rig.folder, clips.clip, 60, false).string()));
    EXPECT_EQ(rig.Engine().TotalFrames(), 60u);
    EXPECT_EQ(rig.Engine().FrameRate(), kPlayerRate);
    EXPECT_FALSE(rig.Engine().AudioReaderRunning());
    EXPECT_EQ(rig.Engine().AudioInstance(), -1);
    rig.At(100);
    EXPECT_EQ(rig.Engine().VideoPosition(), 0) << "nothing is read while stopped";
    rig.Transport(TransportState::Playing, 1);
    // Each frame is checked on both sides of its due time. For d = 1, at 33 ms the position is
    // still 1, as only frame 0 has been read; at 34 ms frame 1 is read and shown. The position is
    // thus the index of the next frame to read.
    for (int64_t d = 0; d < 4; ++d) {
        SCOPED_TRACE(d);
        rig.At(DueMs(d, 1));
        EXPECT_EQ(rig.Engine().VideoPosition(), d) << "not before its time";
        rig.At(DueMs(d, 1) + 1);
        ASSERT_TRUE(WaitForPlayer([&] { return rig.sink.Count() == static_cast<std::size_t>(d + 1); }));
        const ShownPicture shown = rig.sink.Shown().back();
        EXPECT_EQ(shown.frame, d);
        // The stamp follows from the index: frame 1 carries 33 ms and frame 3 carries 100 ms after
        // the base second.
        const uint32_t ms = static_cast<uint32_t>(d) * 1000 / kPlayerRate;
        EXPECT_EQ(shown.seconds, avitest::kBaseSeconds + ms / 1000);
        EXPECT_EQ(shown.milliseconds, ms % 1000);
        clips.ExpectPicture(shown, d);
    }
    // shownTime holds whole seconds, and the last frame shown is just 100 ms into the first one.
    EXPECT_EQ(rig.Engine().State().shownTime.load(), avitest::kBaseSeconds);
}

TEST(PlayerEngine, TheFileZoneShowsOnlyWhenNoZoneWasChosen) {
    Clips clips;
    // 0 stands for no zone chosen. With 0 the file's zone and summer time are taken over; with 5
    // they are still noted as the file's own, but the zone in use stays 5 and its summer time
    // stays 0.
    for (const uint16_t chosen : {uint16_t{0}, uint16_t{5}}) {
        SCOPED_TRACE(chosen);
        PlayerRig rig;
        // Set before the file is opened, since opening is the moment at which the file's zone is
        // taken over or left aside.
        rig.Engine().State().timeZone = chosen;
        ASSERT_TRUE(
            rig.Engine().OpenAviFile(avitest::WriteCycleExport(rig.folder, clips.clip, 10, false).string()));
        EXPECT_EQ(rig.Engine().State().fileTimeZone.load(), kFileZone);
        EXPECT_EQ(rig.Engine().State().fileSummerTime.load(), 1);
        EXPECT_EQ(rig.Engine().State().timeZone.load(), chosen ? chosen : kFileZone);
        EXPECT_EQ(rig.Engine().State().summerTime.load(), chosen ? 0 : 1);
    }
}

TEST(PlayerEngine, FastForwardShowsKeyFramesOnly) {
    Clips clips;
    // At 4x every entry is read, only key frames decoded; above 4x the reader
    // jumps by the speed to the next key frame.
    const struct {
        int speed;
        int64_t readPast;  // entries read past the key frame shown
    } cases[] = {{4, 1}, {8, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.speed);
        PlayerRig rig;
        ASSERT_TRUE(
            rig.Engine().OpenAviFile(avitest::WriteCycleExport(rig.folder, clips.clip, 60, false).string()));
        rig.Transport(TransportState::FastForward, c.speed);
        // Key frames stand at every tenth entry of the export. With key = 10 the clock goes to 84
        // ms at 4x and the position becomes 11; at 8x it goes to 42 ms and the position becomes
        // 20, already on the next key frame. At key = 50 the 8x jump ends at the file's 60
        // entries.
        for (int64_t key = 0; key < 60; key += 10) {
            SCOPED_TRACE(key);
            rig.At(DueMs(key, c.speed) + 1);
            // The reader takes one entry a turn: once it has caught up, more
            // turns take it no further than what is due.
            const int64_t due = std::min<int64_t>(60, key + c.readPast);
            // First waits until the reader has got far enough, then gives it two more turns: the
            // equality afterwards would catch a reader that runs ahead of the clock.
            EXPECT_TRUE(WaitForPlayer([&] { return rig.Engine().VideoPosition() >= due; }));
            rig.Turns(2);
            EXPECT_EQ(rig.Engine().VideoPosition(), due);
            // Reading an entry and showing its picture are separate steps, so the shown frame and
            // the sink are each waited for after the position is right.
            ASSERT_TRUE(WaitForPlayer([&] { return rig.Engine().State().shownFrame.load() == key; }));
            ASSERT_TRUE(
                WaitForPlayer([&] { return !rig.sink.Frames().empty() && rig.sink.Frames().back() == key; }));
            clips.ExpectPicture(rig.sink.Shown().back(), key);
        }
        // The whole list is compared, so a frame between two key frames, or a key frame shown
        // twice, fails here even if the checks in the loop missed it.
        EXPECT_EQ(rig.sink.Frames(), (std::vector<int64_t>{0, 10, 20, 30, 40, 50}));
    }
}

TEST(PlayerEngine, BackwardFromTheStartEndsAfterASecondAtPositionZero) {
    Clips clips;
    PlayerRig rig;
    ASSERT_TRUE(
        rig.Engine().OpenAviFile(avitest::WriteCycleExport(rig.folder, clips.clip, 20, false).string()));
    rig.Transport(TransportState::FastBackward, 2);
    rig.At(1);
    ASSERT_TRUE(WaitForPlayer([&] { return rig.sink.Count() == 1; }));
    EXPECT_EQ(rig.sink.Frames().back(), 0);
    // The end is seen 10 ms after the last read frame, at 1 ms; a second later it counts.
    rig.At(1010);
    // The sum is 1 + 10 + 1000 = 1011 ms, so 1010 is just before the end counts and 1012 just
    // after.
    EXPECT_FALSE(rig.Engine().State().endReached.load());
    rig.At(1012);
    ASSERT_TRUE(WaitForPlayer([&] { return rig.Engine().State().endReached.load(); }));
    // The window stops at the end; the file then rests at its start.
    rig.Transport(TransportState::Stopped, 1);
    EXPECT_TRUE(WaitForPlayer([&] { return rig.Engine().VideoPosition() == 0; }));
    // Two more seconds on the clock must not move a stopped file away from its start.
    rig.At(2000);
    EXPECT_EQ(rig.Engine().VideoPosition(), 0);
}

TEST(PlayerEngine, AStepWhilePausedShowsTheNextFrame) {
    Clips clips;
    PlayerRig rig;
    ASSERT_TRUE(
        rig.Engine().OpenAviFile(avitest::WriteCycleExport(rig.folder, clips.clip, 20, false).string()));
    rig.Transport(TransportState::Playing, 1);
    // One jump to 67 ms makes frames 0, 1 and 2 due together. The test therefore waits for the
    // last picture to be frame 2 and does not rely on how many were shown on the way.
    rig.At(DueMs(2, 1) + 1);
    ASSERT_TRUE(WaitForPlayer([&] { return rig.sink.Count() >= 1 && rig.sink.Frames().back() == 2; }));
    rig.Transport(TransportState::Paused, 1);
    rig.At(500);
    // Frames 0 to 2 have been read, so 3 is the next one and the one the step must show.
    EXPECT_EQ(rig.Engine().VideoPosition(), 3) << "a paused file does not move";
    rig.Engine().RequestStep();
    ASSERT_TRUE(WaitForPlayer([&] { return rig.sink.Frames().back() == 3; }));
    clips.ExpectPicture(rig.sink.Shown().back(), 3);
    // Another 500 ms in pause: the step must not have set the file playing again. The request is
    // cleared once served, or each later turn would step once more.
    rig.At(1000);
    EXPECT_EQ(rig.Engine().VideoPosition(), 4) << "one step, one frame";
    EXPECT_FALSE(rig.Engine().State().stepRequest.load());
}

TEST(PlayerEngine, ASeekToHalfTheSliderContinuesAtTheMiddleFrame) {
    Clips clips;
    PlayerRig rig;
    ASSERT_TRUE(
        rig.Engine().OpenAviFile(avitest::WriteCycleExport(rig.folder, clips.clip, 1000, false).string()));
    rig.Transport(TransportState::Playing, 1);
    rig.At(1);
    ASSERT_TRUE(WaitForPlayer([&] { return rig.sink.Count() == 1; }));
    // The slider's full range is 10000, so 5000 of a file with 1000 frames is frame 5000 * 1000 /
    // 10000 = 500.
    rig.Engine().RequestSeek(5000);
    // The reader serves the request on its own thread; the cleared flag tells that the new
    // position can be looked at.
    ASSERT_TRUE(WaitForPlayer([&] { return !rig.Engine().State().seekRequest.load(); }));
    EXPECT_EQ(rig.Engine().State().shownFrame.load(), 500);
    EXPECT_EQ(rig.Engine().VideoPosition(), 500);
    rig.elapsed = 0;  // the seek restarted the pacing
    // Frame 500 is now the first of a new count and is due at once, not after the 500 frames
    // before it.
    rig.At(1);
    ASSERT_TRUE(WaitForPlayer([&] { return rig.sink.Frames().back() == 500; }));
    clips.ExpectPicture(rig.sink.Shown().back(), 500);
}

TEST(PlayerEngine, AudioIsReadFourChunksAheadOnlyWhenTheFileHasIt) {
    Clips clips;
    PlayerRig rig;
    ASSERT_TRUE(
        rig.Engine().OpenAviFile(avitest::WriteCycleExport(rig.folder, clips.clip, 60, true).string()));
    ASSERT_TRUE(rig.Engine().AudioReaderRunning());
    EXPECT_GE(rig.Engine().AudioInstance(), 0) << "the output plays the file's sound";
    EXPECT_EQ(rig.Engine().AudioChunks(), 60u);
    // Sound has a reader of its own with its own turn counter, so the turns waited for in At() say
    // nothing about it. Again two turns are needed, as the first may have begun before the clock
    // moved.
    auto audioAt = [&](int64_t ms) {
        rig.At(ms);
        const uint64_t turns = rig.Engine().AudioTurns();
        EXPECT_TRUE(WaitForPlayer([&] { return rig.Engine().AudioTurns() >= turns + 2; }));
        return rig.Engine().AudioPosition();
    };
    EXPECT_EQ(audioAt(0), 0) << "no sound while stopped";
    rig.Transport(TransportState::Playing, 1);
    // Four chunks are read at once as a lead. At 1 ms the first chunk's time has passed and a
    // fifth follows; the sixth has to wait for one chunk period more.
    EXPECT_EQ(audioAt(0), 4);
    EXPECT_EQ(audioAt(1), 5);
    // The file's length shared among its chunks: 60 frames at 30 a second are 2000 ms, and 2000 /
    // 60 gives 33 ms for each of the 60 chunks.
    const int64_t period = 60 * 1000 / kPlayerRate / 60;
    EXPECT_EQ(audioAt(period + 1), 6);
    rig.Transport(TransportState::FastForward, 2);
    EXPECT_EQ(audioAt(1000), 6) << "no sound in fast forward";

    // The window's switch off holds for the next file with sound.
    rig.Engine().SetAudioOutput(false, 0);
    EXPECT_EQ(rig.Engine().AudioInstance(), -1);
    ASSERT_TRUE(
        rig.Engine().OpenAviFile(avitest::WriteCycleExport(rig.folder, clips.clip, 60, true).string()));
    EXPECT_EQ(rig.Engine().AudioInstance(), -1) << "the button shows the sound off";
    rig.Engine().SetAudioOutput(true, 1000);
    EXPECT_GE(rig.Engine().AudioInstance(), 0);
}

// Two GSM 06.10 frames of a tone, as one block of a file holds them.
avitest::Bytes GsmPair() {
    gsm encoder = gsm_create();
    gsm_signal pcm[320];
    for (int i = 0; i < 320; ++i) pcm[i] = static_cast<gsm_signal>(8000 * std::sin(i * 0.05));
    avitest::Bytes pair(2 * AVI_GSM_FRAME_BYTES);
    gsm_encode(encoder, pcm, pair.data());
    gsm_encode(encoder, pcm + 160, pair.data() + AVI_GSM_FRAME_BYTES);
    gsm_destroy(encoder);
    return pair;
}

// "audio.avi" in `folder`: ten frames of the H.264 clip, each followed by
// `chunk` as an audio chunk of `codec`.
void WriteAudioFile(const fs::path& folder, const avitest::Bytes& chunk, uint16_t codec, uint16_t bits,
                    const avitest::Bytes& config = {}) {
    // Called for its effect on the folder, and it uses ASSERT, which returns from here alone.
    // Callers wrap it in ASSERT_NO_FATAL_FAILURE so that a half-written file ends their test too.
    const testclips::Clip clip = avitest::LoadClip(testclips::kClipH264);
    AviExportOptions o = avitest::Options(folder, "audio");
    AviExportFile file(o);
    ASSERT_EQ(file.Create(), AVI_WRITTEN);
    for (int i = 0; i < 10; ++i) {
        const testclips::Frame& f = clip.frames[static_cast<std::size_t>(i)];
        const uint32_t ms = static_cast<uint32_t>(i) * 1000 / kPlayerRate;
        ASSERT_EQ(file.WriteVideo(f.data.data(), static_cast<uint32_t>(f.data.size()), f.key, 260,
                                  avitest::kBaseSeconds, ms),
                  AVI_WRITTEN);
        ASSERT_EQ(
            file.WriteAudio(chunk.data(), static_cast<uint32_t>(chunk.size()), codec, 1, 8000, bits,
                            config.empty() ? nullptr : config.data(), static_cast<uint32_t>(config.size())),
            AVI_WRITTEN);
    }
    ASSERT_EQ(file.Close(), AVI_WRITTEN);
}

// What the audio reader puts into the cache for the output: formats that
// need their parameters in a tagged header (MS ADPCM as 148), GSM blocks as
// their two frames, others as stored.
TEST(PlayerEngine, AudioGoesIntoTheCacheInTheFormTheOutputReads) {
    const avitest::Bytes gsmPair = GsmPair();
    const avitest::Bytes aacConfig{0x15, 0x88};
    const struct {
        uint16_t codec;
        uint16_t bits;
        // The value expected in the tagged header, which differs from the file's codec for 144
        // alone: there it is 148.
        int tagValue;  // -1: no tagged header
    } cases[] = {{145, 16, 145}, {144, 4, 148}, {143, 4, 143}, {138, 16, 138}, {129, 8, -1}, {150, 0, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codec);
        PlayerRig rig;
        // Filler is enough for the other formats because the test compares stored bytes and not
        // sound. Codec 150 gets a real pair, as its block is split into two frames.
        const avitest::Bytes chunk = c.codec == 150 ? gsmPair : avitest::Bytes(256, 0x5A);
        ASSERT_NO_FATAL_FAILURE(WriteAudioFile(rig.folder, chunk, c.codec, c.bits,
                                               c.codec == 138 ? aacConfig : avitest::Bytes{}));
        // A listener of the cache's audio beside the output's own.
        const int listener = MPM_RegisterAudioSession(rig.Engine().Media().cacheA, 0, 1, 2, 1, 0);
        ASSERT_GT(listener, 0);
        ASSERT_TRUE(rig.Engine().OpenAviFile((rig.folder / "audio.avi").string()));
        rig.Transport(TransportState::Playing, 1);
        rig.At(2000);
        std::vector<std::pair<uint32_t, avitest::Bytes>> got;  // codec, bytes
        // Ten chunks were written; a GSM chunk arrives as two blocks, which makes 20.
        const std::size_t want = c.codec == 150 ? 20 : 10;
        // The condition itself empties the cache, and it must: blocks the listener leaves there
        // would hold up the reader. The result is not checked here, so that playback and listener
        // are ended before the count is asserted, also after a timeout.
        WaitForPlayer(
            [&] {
                AudioBlock* b = nullptr;
                while (MPM_GetAudioBuffer(listener, &b) == 0 && b) {
                    // Copied while the block is still held; after MPM_RetAudioBuffer its memory
                    // belongs to the cache again.
                    got.emplace_back(b->mediaWord[MPM_BLOCK_WORD_CODEC],
                                     avitest::Bytes(b->dataStart, b->dataStart + b->used));
                    MPM_RetAudioBuffer(listener, b);
                }
                return got.size() >= want;
            },
            10s);
        rig.Engine().StopFilePlayback();
        MPM_UnregisterAudioSession(listener);
        ASSERT_EQ(got.size(), want);
        if (c.codec == 150) {
            EXPECT_EQ(got[0],
                      std::make_pair(uint32_t{150}, avitest::Bytes(gsmPair.begin(), gsmPair.begin() + 33)));
            EXPECT_EQ(got[1],
                      std::make_pair(uint32_t{150}, avitest::Bytes(gsmPair.begin() + 33, gsmPair.end())));
        } else if (c.tagValue < 0) {
            EXPECT_EQ(got[0], std::make_pair(uint32_t{c.codec}, chunk));
        } else {
            ASSERT_EQ(got[0].first, uint32_t{FRAME_TAG_CODEC});
            FrameTagItems items;
            ASSERT_EQ(ParseFrameTagHeader(items, got[0].second.data(), got[0].second.size()), 0);
            EXPECT_EQ(items.value, c.tagValue);
            EXPECT_EQ(items.channels, 1);
            EXPECT_EQ(items.sampleRate, 8000);
            if (c.codec == 138) {
                // The header may hold more configuration than was written, so just its first two
                // bytes are compared.
                ASSERT_GE(items.configLength, 2);
                EXPECT_EQ(avitest::Bytes(items.config, items.config + 2), aacConfig);
            }
            // Behind the header the chunk must follow unchanged.
            EXPECT_EQ(avitest::Bytes(got[0].second.begin() + items.headerLength, got[0].second.end()), chunk);
        }
    }
}

// A GSM block whose first frame takes the cache's last free node keeps its
// second until there is room again: none is lost, and they stay in order.
// The listener reads nothing until the reader waits on a full cache (16
// nodes: eight blocks), then makes room for exactly one frame.
TEST(PlayerEngine, AGsmBlockMeetingAFullCacheKeepsItsSecondFrame) {
    const avitest::Bytes pair = GsmPair();
    PlayerRig rig;
    ASSERT_NO_FATAL_FAILURE(WriteAudioFile(rig.folder, pair, 150, 0));
    const int listener = MPM_RegisterAudioSession(rig.Engine().Media().cacheA, 0, 1, 2, 1, 0);
    ASSERT_GT(listener, 0);
    ASSERT_TRUE(rig.Engine().OpenAviFile((rig.folder / "audio.avi").string()));
    rig.Transport(TransportState::Playing, 1);
    rig.At(2000);
    // Eight blocks of two frames fill the 16 nodes. At 2000 ms all ten chunks are due, so it is
    // the full cache and not the clock that holds the reader at 8.
    ASSERT_TRUE(WaitForPlayer([&] { return rig.Engine().AudioPosition() == 8; }));
    const uint64_t turns = rig.Engine().AudioTurns();
    // Three more turns give the reader the chance to go wrong: a ninth block read now would have
    // nowhere to put its frames.
    ASSERT_TRUE(WaitForPlayer([&] { return rig.Engine().AudioTurns() >= turns + 3; }));
    EXPECT_EQ(rig.Engine().AudioPosition(), 8) << "the cache is full";
    std::vector<avitest::Bytes> got;
    // Takes one block if there is one and returns false otherwise, so it serves both as a
    // condition to wait on and as a loop that empties the cache.
    auto take = [&] {
        AudioBlock* b = nullptr;
        if (MPM_GetAudioBuffer(listener, &b) != 0 || !b) return false;
        got.emplace_back(b->dataStart, b->dataStart + b->used);
        MPM_RetAudioBuffer(listener, b);
        return true;
    };
    ASSERT_TRUE(WaitForPlayer(take));
    // Room for one frame once the output played the first too.
    EXPECT_TRUE(WaitForPlayer([&] { return rig.Engine().AudioPosition() == 9; }));
    WaitForPlayer([&] {
        while (take()) {
        }
        return got.size() >= 20;
    });
    rig.Engine().StopFilePlayback();
    MPM_UnregisterAudioSession(listener);
    ASSERT_EQ(got.size(), 20u);
    const avitest::Bytes first(pair.begin(), pair.begin() + AVI_GSM_FRAME_BYTES),
        second(pair.begin() + AVI_GSM_FRAME_BYTES, pair.end());
    // Even entries must be first frames and odd ones second frames. A lost or repeated frame would
    // shift all that come after it.
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], i % 2 ? second : first) << "frame " << i;
}

// Event images: the clips' first key frames as ".p4i", ".h4i" and a JPEG.
TEST(PlayerEngine, EventImagesShowTheirPicture) {
    PlayerRig rig;
    // The kind comes from the name alone, so the upper-case entry checks that the case of the
    // extension does not matter.
    const struct {
        const char* clip;
        const char* name;
    } cases[] = {{testclips::kClipMpeg4, "event.p4i"},
                 {testclips::kClipMpeg4, "EVENT.P4I"},
                 {testclips::kClipH264, "event.h4i"},
                 {testclips::kClipMjpeg, "snap.jpg"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const testclips::Clip clip = avitest::LoadClip(c.clip);
        const auto reference = testclips::DecodeReference(clip);
        ASSERT_FALSE(reference.empty());
        avitest::WriteBytes(rig.folder / c.name, clip.frames.front().data);
        const PlayerFileKind kind = PlayerFileKindOf(c.name);
        ASSERT_EQ(kind.openMode, PLAYER_OPEN_IMAGE);
        // All cases share one rig and its sink keeps the earlier pictures, so each case counts
        // from where the last one ended.
        const std::size_t before = rig.sink.Count();
        std::string error;
        EXPECT_TRUE(rig.Engine().OpenImageFile((rig.folder / c.name).string(), kind.imageCodec, &error));
        EXPECT_EQ(error, "");
        ASSERT_EQ(rig.sink.Count(), before + 1) << "composed at once on the caller's thread";
        const ShownPicture shown = rig.sink.Shown().back();
        ASSERT_EQ(shown.width, reference.front().width);
        EXPECT_LT(testclips::MeanAbsDiff(shown.bgr.data(), reference.front().bgr.data(), shown.bgr.size()),
                  2.0);
        EXPECT_EQ(rig.Engine().State().sourceKind.load(), SourceKind::EventImage);
    }
    // A width that is no multiple of 4 shows too.
    const int16_t encoder = COD_OpenJpegEncoder(COD_ENCODE_JPEG, 1278, 16);
    ASSERT_GE(encoder, 0);
    const std::vector<uint8_t> grey(1278 * 16 * 3, 128);
    std::vector<uint8_t> jpeg(1 << 20);
    // Goes in as the room in the buffer and comes back as the length of the JPEG, to which the
    // buffer is then cut.
    int length = static_cast<int>(jpeg.size());
    ASSERT_TRUE(
        COD_EncodeJpeg(encoder, grey.data(), static_cast<int>(grey.size()), 1278, 16, jpeg.data(), &length));
    COD_CloseJpegEncoder(encoder);
    jpeg.resize(static_cast<std::size_t>(length));
    avitest::WriteBytes(rig.folder / "wide.jpeg", jpeg);
    EXPECT_TRUE(rig.Engine().OpenImageFile((rig.folder / "wide.jpeg").string(), 257));
    EXPECT_EQ(rig.sink.Shown().back().width, 1278);
}

TEST(PlayerEngine, ImagesThatCannotShowSaySoWithoutHarm) {
    PlayerRig rig;
    const testclips::Clip clip = avitest::LoadClip(testclips::kClipH264);
    avitest::WriteBytes(rig.folder / "empty.h4i", {});
    // The first 40 bytes of a key frame: the file reads well but gives no picture.
    avitest::WriteBytes(rig.folder / "cut.h4i",
                        avitest::Bytes(clip.frames[0].data.begin(), clip.frames[0].data.begin() + 40));
    { std::ofstream big(rig.folder / "big.h4i", std::ios::binary); }
    fs::resize_file(rig.folder / "big.h4i", 100ull << 20);  // sparse: nothing is written
    const struct {
        const char* name;
        // This is also what OpenImageFile returns. True does not mean that a picture was shown, so
        // the error text is checked in every case.
        bool read;  // the file could be read (it only did not decode)
    } cases[] = {{"empty.h4i", false}, {"cut.h4i", true}, {"big.h4i", false}, {"missing.h4i", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_EQ(rig.Engine().OpenImageFile((rig.folder / c.name).string(), 260, &error), c.read);
        EXPECT_NE(error.find(c.name), std::string::npos) << error;
        EXPECT_EQ(rig.sink.Count(), 0u) << "nothing is drawn";
    }
}

// Channel 1 of a copied database holds the H.264 clip from 5000 s.
TEST(PlayerEngine, ADatabasePlaysThroughThePlaybackTimeControlAndStopsWithoutItsManager) {
    Clips clips;
    mdbtest::Env env;
    mdbfix::Store store(env.Dir("db"), 3, 0, false);
    std::vector<mdbfix::FrameSpec> video;
    // Taken by reference on purpose: each entry keeps a pointer to the frame's data in clips,
    // which outlives the store's use of it. A frame at 1200 ms is stored as second 5001 with 200
    // ms.
    for (const auto& f : clips.clip.frames)
        video.push_back({f.timeMs % 1000, 5000 + f.timeMs / 1000, static_cast<uint32_t>(f.data.size()),
                         static_cast<uint8_t>(f.key ? 1 : 17), &f.data});
    store.WriteTree(1, MDB_MEDIA_VIDEO, 4, store.WriteData(video));
    store.SaveStart();

    PlayerRig rig;
    // Paired with MDB_PlayerRelease at the end, which comes after the application object is gone.
    MDB_PlayerInit();
    const uint16_t sessions = 1;
    const uint16_t manager = MDB_Open(env.Path("db").c_str(), 0, false, nullptr, &sessions, nullptr);
    ASSERT_NE(manager, 0);
    ASSERT_TRUE(rig.Engine().StartDatabasePlayback(manager, 1, 5000, 0));
    EXPECT_EQ(rig.Engine().State().sourceKind.load(), SourceKind::MediaDatabase);
    // The clip runs 4 s at 5 pictures a second.
    for (int step = 0; step < 100 && rig.sink.Count() < 6; ++step) {
        rig.clock.Advance(50ms);
        std::this_thread::sleep_for(5ms);
    }
    const std::vector<ShownPicture> shown = rig.sink.Shown();
    ASSERT_GE(shown.size(), 6u);
    for (const ShownPicture& s : shown) {
        // Seconds are unsigned: a stamp before 5000 would wrap to a huge value in the subtraction
        // below.
        ASSERT_GE(s.seconds, 5000u);
        const int64_t ms = int64_t{s.seconds - 5000} * 1000 + s.milliseconds;
        // The expected frame is derived from the stamp: at 5 pictures a second, 1200 ms is frame
        // 1200 * 5 / 1000 = 6.
        clips.ExpectPicture(s, ms * clips.clip.fps / 1000);
    }
    EXPECT_GE(rig.Engine().State().playTime.load(), 5000u);

    // A seek back to the start plays the first picture again.
    const std::size_t before = rig.sink.Count();
    rig.Engine().RequestDatabaseSeek(5000);
    auto restarted = [&] {
        const std::vector<ShownPicture> now = rig.sink.Shown();
        for (std::size_t i = before; i < now.size(); ++i)
            if (now[i].seconds == 5000 && now[i].milliseconds == 0) return true;
        return false;
    };
    for (int step = 0; step < 100 && !restarted(); ++step) {
        rig.clock.Advance(50ms);
        std::this_thread::sleep_for(5ms);
    }
    ASSERT_TRUE(restarted());
    clips.ExpectPicture(rig.sink.Shown().back(), (int64_t{rig.sink.Shown().back().seconds - 5000} * 1000 +
                                                  rig.sink.Shown().back().milliseconds) *
                                                     clips.clip.fps / 1000);

    // Closed while playback is still set up, so the stop that follows has to manage without its
    // manager: the group must be given up and the decoding ended all the same.
    MDB_Close(manager);
    rig.Engine().StopDatabasePlayback();
    EXPECT_EQ(rig.Engine().Group(), -1);
    EXPECT_FALSE(rig.Engine().DecodeRunning());
    // Released here and not in the rig's destructor, because the application object has to go
    // before MDB_PlayerRelease. The destructor then finds app null and leaves the sink alone.
    rig.app.reset();
    MDB_PlayerRelease();
}

}  // namespace
