// A tile's sound: the simulated recorder sends an audio track beside the
// video, the control plays the chosen tile through the audio output, and
// SDL's disk driver writes what it plays to a file, which must hold the
// plain library's decoding of the units sent, and the units' times advance
// by their samples from the video's clock. Also the one-tile-at-a-time
// status table, a missing sound device and garbage audio.
#include "tests/streaming/StreamingFixture.h"

#include <QTemporaryDir>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "core/MP.h"
#include "core/MPM.h"
#include "core/MediaWords.h"
#include "player/engine/AudioPlay.h"
#include "session/media/MEDR.h"
#include "session/media/MPR.h"
#include "tests/streaming/AudioTracks.h"

namespace streamtest {
namespace {

class TileAudio : public StreamingTest {
protected:
    void SetUp() override {
        StreamingTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        sound = dir.filePath("sound.raw").toStdString();
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", sound.c_str(), 1);
    }
    void TearDown() override {
        StreamingTest::TearDown();
        unsetenv("SDL_DISKAUDIOFILE");
        unsetenv("SDL_DISKAUDIODELAY");
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }

    std::vector<int16_t> Played() const {
        std::ifstream f(sound, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(f)), {});
        std::vector<int16_t> samples(bytes.size() / 2);
        std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
        return samples;
    }

    // The played sound from its first non-silent sample equals the
    // reference decoding of the units from one of them on, for `length`
    // samples, within `tolerance`.
    ::testing::AssertionResult PlayedTrack(const Track& t, std::size_t length, int tolerance = 0) const {
        const std::vector<int16_t> played = Played();
        std::size_t at = 0;
        while (at < played.size() && played[at] == 0) ++at;
        if (played.size() < at + length)
            return ::testing::AssertionFailure() << "only " << played.size() - std::min(at, played.size())
                                                 << " samples of sound were played";
        for (std::size_t first = 0; first < t.track.units.size(); ++first) {
            const std::vector<int16_t> ref = Reference(t, first, 2 * length / 480 + 4);
            std::size_t r = 0;
            while (r < ref.size() && ref[r] == 0) ++r;
            if (ref.size() < r + length) continue;
            bool same = true;
            for (std::size_t i = 0; i < length && same; ++i)
                same = std::abs(played[at + i] - ref[r + i]) <= tolerance;
            if (same) return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "the sound played is no run of the units sent";
    }

    // A reader of its own beside the tile's sound on the stream the client
    // receives for (channel, group): the times of the audio units.
    class AudioTimes {
    public:
        AudioTimes(const simrec::SimRecorder& rec, int channel, int group) {
            const int server = MEDR_FindServer(rec.Address().c_str(), rec.VtcPort());
            if (server < 0) return;
            m_link = MPR_LinkBuffer(uint32_t(server), uint16_t(channel), uint16_t(channel), uint32_t(group));
            const int stream = m_link ? MPR_StreamOf(m_link) : -1;
            if (stream >= 0) m_session = MPM_RegisterAudioSession(stream, 0, 2, 1, MP_READER, 0);
        }
        ~AudioTimes() {
            if (m_session > 0) MPM_UnregisterAudioSession(m_session);
            if (m_link) MPR_UnlinkBuffer(m_link);
        }
        bool Ok() const { return m_session > 0; }
        // Takes what came since the last call.
        void Take() {
            AudioBlock* b = nullptr;
            while (MPM_GetAudioBuffer(m_session, &b) == 0 && b) {
                times.push_back(int64_t(b->mediaWord[MPM_AUDIO_WORD_SECONDS]) * 1000 +
                                b->mediaWord[MPM_AUDIO_WORD_MILLIS]);
                MPM_RetAudioBuffer(m_session, b);
            }
        }
        std::vector<int64_t> times;  // ms since 1970

    private:
        BfcCache* m_link = nullptr;
        int m_session = -1;
    };

    QTemporaryDir dir;
    std::string sound;
};

TEST_F(TileAudio, LiveAndPlaybackSoundIsTheLibrarysDecodingOfTheUnitsSent) {
    Start(3);
    struct Case {
        const char* what;
        Track track;
        int mode;
        int tolerance;
    } cases[] = {{"mu-law live", MulawTrack(), 0, 0},
                 {"G.726-32 live", G726Track(), 0, 0},
                 {"AAC live", AacTrack(), 0, 1},
                 {"mu-law playback", MulawTrack(), 1, 0}};
    const std::string open =
        PostCommand(*recorder, R"(<CMD ID="20481"><UserData>1</UserData><Param></Param></CMD>)");
    ASSERT_NE(open.find("<GroupID>1</GroupID>"), std::string::npos) << open;
    PostCommand(*recorder,
                "<CMD ID=\"20491\"><Param><GroupID>1</GroupID><Action>2</Action><Direction>1</Direction>"
                "<Speed>1</Speed><Time>" +
                    std::to_string(kRecordingBegin + 100) + "</Time></Param></CMD>");
    int channel = 0;
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.track.track.units.empty());
        channel = channel % 3 + 1;
        recorder->SetAudioTrack(uint16_t(channel), c.track.track);
        // The disk "device" plays a little faster than the recorder sends
        // (on its own it runs slower than real time): live sound then
        // never overruns the caches and drops a unit; an underrun only
        // pauses it, after the stretch compared.
        setenv("SDL_DISKAUDIODELAY",
               std::to_string(SdlAudioSinkFrames(c.track.rate) * 900 / c.track.rate).c_str(), 1);
        auto* tile = Tile();
        const int key = c.mode ? 2114 : 10 + channel;
        ASSERT_EQ(Connect(tile, key, channel, c.mode, c.mode ? 1 : 0), 1);
        ASSERT_TRUE(Pump([&] { return tile->PicturesTaken() >= 2; }));
        AudioTimes received(*recorder, channel, c.mode ? 1 : 0);
        ASSERT_TRUE(received.Ok());
        // The stream's cache fills with its four newest units: the output
        // takes them at once and plays them as one stretch.
        Run(400ms, 20ms, Pace::RealTime);
        received.Take();
        dravik->PlayAudio(tile, true);
        EXPECT_EQ(dravik->AudioStatus(), key);
        for (int i = 0; i < 12; ++i) {
            Run(100ms, 20ms, Pace::RealTime);
            received.Take();
        }
        const std::size_t unitSamples =
            std::size_t(c.track.rate) * std::size_t(c.track.track.unit.count()) / 1000;
        EXPECT_TRUE(PlayedTrack(c.track, 4 * unitSamples - 64, c.tolerance));
        // The units' times start at the video's clock (live: the time now;
        // playback: the position asked for) and advance by their samples.
        ASSERT_GE(received.times.size(), 12u);
        const int64_t videoMs =
            c.mode ? (kRecordingBegin + 100) * 1000 : clock.Now().sec * 1000 + clock.Now().msec - 1600;
        EXPECT_NEAR(double(received.times.front()), double(videoMs), 2000.0);
        for (std::size_t i = 1; i < received.times.size(); ++i)
            ASSERT_EQ(received.times[i] - received.times[i - 1], c.track.track.unit.count()) << "unit " << i;
        dravik->DisconnectVideo(tile);
        EXPECT_EQ(dravik->AudioStatus(), -1);
        EXPECT_EQ(Audio_PlayInstancesInUse(), 0);
    }
}

TEST_F(TileAudio, OneTileAtATime) {
    Start(2);
    recorder->SetAudioTrack(1, MulawTrack().track);
    recorder->SetAudioTrack(2, MulawTrack().track);
    auto* a = Tile();
    auto* b = Tile();
    ASSERT_EQ(Connect(a, 7, 1), 1);
    ASSERT_EQ(Connect(b, 8, 2), 1);
    ASSERT_TRUE(Pump([&] { return a->PicturesTaken() >= 1 && b->PicturesTaken() >= 1; }));
    struct Step {
        const char* what;
        std::function<void()> act;
        int status, instances;
    } steps[] = {
        {"A on", [&] { dravik->PlayAudio(a, true); }, 7, 1},
        {"A on again", [&] { dravik->PlayAudio(a, true); }, 7, 1},
        {"B on: A stops", [&] { dravik->PlayAudio(b, true); }, 8, 1},
        {"A off while B plays", [&] { dravik->PlayAudio(a, false); }, 8, 1},
        {"B disconnected", [&] { dravik->DisconnectVideo(b); }, -1, 0},
        {"A on once more", [&] { dravik->PlayAudio(a, true); }, 7, 1},
        {"A off", [&] { dravik->PlayAudio(a, false); }, -1, 0},
    };
    for (const Step& s : steps) {
        s.act();
        Run(100ms);
        EXPECT_EQ(dravik->AudioStatus(), s.status) << s.what;
        EXPECT_EQ(Audio_PlayInstancesInUse(), s.instances) << s.what;
    }
}

TEST_F(TileAudio, NoSoundDeviceOrGarbageAudioLeavesTheVideoAndTheStatus) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    Start(2);
    recorder->SetAudioTrack(1, MulawTrack().track);
    simrec::AudioTrack garbage;
    garbage.codec = 138;  // AAC, but no frame in it
    for (int i = 0; i < 8; ++i) garbage.units.push_back(std::vector<uint8_t>(200, uint8_t(0x37 + i)));
    recorder->SetAudioTrack(2, garbage);
    auto* a = Tile();
    ASSERT_EQ(Connect(a, 7, 1), 1);
    ASSERT_TRUE(Pump([&] { return a->PicturesTaken() >= 1; }));
    dravik->PlayAudio(a, true);
    Run(300ms);
    EXPECT_EQ(dravik->AudioStatus(), 7);
    EXPECT_EQ(Audio_PlayInstancesInUse(), 0);
    EXPECT_TRUE(std::any_of(traces.begin(), traces.end(), [](const std::string& l) {
        return l.find("no sound for tile 7") != std::string::npos;
    }));
    dravik->PlayAudio(a, false);
    EXPECT_EQ(dravik->AudioStatus(), -1);

    // Garbage units on a working device: nothing plays, the video goes on.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    auto* b = Tile();
    ASSERT_EQ(Connect(b, 8, 2), 1);
    ASSERT_TRUE(Pump([&] { return b->PicturesTaken() >= 1; }));
    dravik->PlayAudio(b, true);
    const uint64_t before = b->PicturesTaken();
    Run(1000ms, 20ms, Pace::RealTime);
    EXPECT_EQ(dravik->AudioStatus(), 8);
    EXPECT_GE(b->PicturesTaken(), before + 3);  // the clip runs at 5 pictures a second
    for (int16_t v : Played()) ASSERT_EQ(v, 0);
    EXPECT_EQ(std::count_if(traces.begin(), traces.end(),
                            [](const std::string& l) {
                                return l.find("sound of tile 8: audio frames") != std::string::npos;
                            }),
              1);
}

}  // namespace
}  // namespace streamtest
