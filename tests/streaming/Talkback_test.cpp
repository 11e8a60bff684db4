// Talk-back end to end: SDL's disk driver reads a 300 Hz tone file as the
// microphone, a live tile of a channel with a speaker turns talk-back on,
// and the simulated recorder receives audio units that the plain library
// decodes back to the tone; turning it off, a disconnect and Shutdown each
// stop the units and close the capture. Without a microphone the tile's
// sound plays on.
#include "tests/streaming/StreamingFixture.h"

#include <QTemporaryDir>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "player/engine/AudioPlay.h"
#include "session/control/APC.h"
#include "session/media/AudioIn.h"
#include "session/media/AudioPost.h"
#include "tests/session/media/FakeMicrophone.h"
#include "tools/testclips/TestAudio.h"

namespace streamtest {
namespace {

constexpr int kToneHz = 300;

// The signal-to-noise ratio (dB) of `x` against the best fit of a `hz` sine
// (any amplitude and phase, plus an offset).
double SineSnr(const std::vector<int16_t>& x, int rate, int hz) {
    double ss = 0, sc = 0, cc = 0, s1 = 0, c1 = 0, xs = 0, xc = 0, x1 = 0;
    const double n = double(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double w = 2 * M_PI * hz * double(i) / rate, s = std::sin(w), c = std::cos(w), v = x[i];
        ss += s * s, sc += s * c, cc += c * c, s1 += s, c1 += c, xs += v * s, xc += v * c, x1 += v;
    }
    // Normal equations of (a sin + b cos + d), solved by Cramer's rule.
    const double m[3][3] = {{ss, sc, s1}, {sc, cc, c1}, {s1, c1, n}};
    const double r[3] = {xs, xc, x1};
    auto det = [](const double a[3][3]) {
        return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
               a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
               a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    };
    const double d = det(m);
    double coef[3];
    for (int k = 0; k < 3; ++k) {
        double t[3][3];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) t[i][j] = j == k ? r[i] : m[i][j];
        coef[k] = det(t) / d;
    }
    double sig = 0, noise = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double w = 2 * M_PI * hz * double(i) / rate;
        const double fit = coef[0] * std::sin(w) + coef[1] * std::cos(w) + coef[2];
        sig += fit * fit;
        noise += (x[i] - fit) * (x[i] - fit);
    }
    return 10 * std::log10(sig / std::max(noise, 1e-9));
}

void WriteWav(const std::filesystem::path& path, const std::vector<int16_t>& pcm, int rate) {
    std::ofstream f(path, std::ios::binary);
    auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    const uint32_t bytes = uint32_t(pcm.size() * 2);
    f.write("RIFF", 4), u32(36 + bytes), f.write("WAVEfmt ", 8), u32(16), u16(1), u16(1), u32(uint32_t(rate)),
        u32(uint32_t(rate) * 2), u16(2), u16(16), f.write("data", 4), u32(bytes);
    f.write(reinterpret_cast<const char*>(pcm.data()), std::streamsize(bytes));
}

class Talkback : public StreamingTest {
protected:
    void SetUp() override {
        StreamingTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        const std::string tone = dir.filePath("microphone.raw").toStdString();
        const std::vector<int16_t> pcm = testaudio::Sine(8000, 1, 8000 * 30, 12000, kToneHz);
        std::ofstream(tone, std::ios::binary)
            .write(reinterpret_cast<const char*>(pcm.data()), std::streamsize(pcm.size() * 2));
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILEIN", tone.c_str(), 1);
        setenv("SDL_DISKAUDIOFILE", dir.filePath("speaker.raw").toStdString().c_str(), 1);
    }
    void TearDown() override {
        StreamingTest::TearDown();
        AudioIn_SetCaptureFactory({});
        unsetenv("SDL_DISKAUDIOFILEIN");
        unsetenv("SDL_DISKAUDIOFILE");
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }

    std::size_t Units() const { return recorder->TalkbackUnits(1).size(); }

    // A live tile (key 11) of channel 1, whose camera sends a µ-law tone,
    // with its sound on; null when it shows no pictures.
    pellion::CPellionCtrl* ListeningTile() {
        Start(1);
        recorder->SetAudioTrack(1, simrec::ToneTrack("mulaw"));
        auto* tile = Tile();
        if (Connect(tile, 11, 1) != 1 || !Pump([&] { return tile->PicturesTaken() >= 2; })) return nullptr;
        dravik->PlayAudio(tile, true);
        return tile;
    }

    // Talk-back on for `tile`: units arrive; → the capture cache it reads.
    int TalkOn(pellion::CPellionCtrl* tile, std::size_t units) {
        dravik->PlayAudio2(tile, true);
        const std::size_t before = Units();
        if (!Pump([&] { return Units() >= before + units; }, 20ms, 8000ms)) return -1;
        const int slot = dravik->TalkbackSlot();
        return slot >= 0 ? AudioPost_CaptureOf(APC_GetSlot(slot).post) : -1;
    }

    // After `stop`: within a second no more units come and the capture is closed.
    ::testing::AssertionResult StopsWithin1s(int capture, const std::function<void()>& stop) {
        stop();
        if (dravik) dravik->TalkbackSettled(2000ms);
        Run(300ms, 20ms, Pace::RealTime);
        const std::size_t settled = Units();
        Run(700ms, 20ms, Pace::RealTime);
        if (Units() != settled) return ::testing::AssertionFailure() << "units still come";
        if (AudioIn_Users(capture) != 0) return ::testing::AssertionFailure() << "the capture is open";
        return ::testing::AssertionSuccess();
    }

    QTemporaryDir dir;
};

TEST_F(Talkback, TheRecorderHearsTheMicrophoneUntilTalkbackEnds) {
    auto* tile = ListeningTile();
    ASSERT_NE(tile, nullptr);
    const int capture = TalkOn(tile, 12);
    ASSERT_GE(capture, 0);

    // µ-law units (the channel's own codec) with rising times, the tone in each.
    const std::vector<simrec::TalkbackUnit> units = recorder->TalkbackUnits(1);
    testaudio::Decoder decoder("pcm_mulaw", 8000, 1, {});
    ASSERT_TRUE(decoder.Ok());
    std::vector<int16_t> heard;
    for (std::size_t i = 0; i < units.size(); ++i) {
        EXPECT_EQ(units[i].codec, 129u);
        EXPECT_EQ(units[i].bytes.size(), 480u);
        if (i > 0) {
            EXPECT_GE(uint64_t(units[i].seconds) * 1000 + units[i].milliseconds,
                      uint64_t(units[i - 1].seconds) * 1000 + units[i - 1].milliseconds);
        }
        std::vector<int16_t> samples;
        decoder.Decode(units[i].bytes, samples);
        EXPECT_GE(SineSnr(samples, 8000, kToneHz), 30.0) << "unit " << i;
        heard.insert(heard.end(), samples.begin(), samples.end());
    }
    EXPECT_GT(uint64_t(units.back().seconds) * 1000 + units.back().milliseconds,
              uint64_t(units.front().seconds) * 1000 + units.front().milliseconds);
    WriteWav(std::filesystem::current_path() / "Talkback-received.wav", heard, 8000);
    // The recorder's own decoding of what it heard is the library's.
    const std::vector<int16_t> ours = recorder->TalkbackPcm(1);
    ASSERT_GE(ours.size(), heard.size());
    EXPECT_TRUE(std::equal(heard.begin(), heard.end(), ours.begin()));
    EXPECT_EQ(dravik->AudioStatus(), 11);  // listening goes on beside

    EXPECT_TRUE(StopsWithin1s(capture, [&] { dravik->PlayAudio2(tile, false); }));
    EXPECT_EQ(dravik->TalkbackSlot(), -1);

    const int again = TalkOn(tile, 3);
    ASSERT_GE(again, 0);
    EXPECT_TRUE(StopsWithin1s(again, [&] { dravik->DisconnectVideo(tile); }));

    ASSERT_EQ(Connect(tile, 11, 1), 1);
    const int last = TalkOn(tile, 3);
    ASSERT_GE(last, 0);
    EXPECT_TRUE(StopsWithin1s(last, [&] { dravik->Shutdown(); }));
}

// The sound moved to another tile, as the tile's headphone does it (talk-back
// off for the new tile, its sound on): the old tile's talk-back ends with
// its sound, so no microphone stays open behind an icon that shows it off.
TEST_F(Talkback, MovingTheSoundToAnotherTileEndsTheOldTilesTalkback) {
    Start(2);
    recorder->SetAudioTrack(1, simrec::ToneTrack("mulaw"));
    recorder->SetAudioTrack(2, simrec::ToneTrack("mulaw"));
    auto* one = Tile();
    auto* two = Tile();
    ASSERT_EQ(Connect(one, 11, 1), 1);
    ASSERT_EQ(Connect(two, 12, 2), 1);
    ASSERT_TRUE(Pump([&] { return one->PicturesTaken() >= 2 && two->PicturesTaken() >= 2; }));
    dravik->PlayAudio(one, true);
    const int capture = TalkOn(one, 3);
    ASSERT_GE(capture, 0);

    EXPECT_TRUE(StopsWithin1s(capture, [&] {
        dravik->PlayAudio2(two, false);
        dravik->PlayAudio(two, true);
    }));
    EXPECT_EQ(dravik->TalkbackSlot(), -1);
    EXPECT_EQ(dravik->AudioStatus(), 12);
    EXPECT_TRUE(recorder->TalkbackUnits(2).empty()) << "the new tile talks only when asked";
}

TEST_F(Talkback, ARecorderThatRefusesTheMediaStreamEndsTheTalkback) {
    auto* tile = ListeningTile();
    ASSERT_NE(tile, nullptr);
    recorder->SetRefuseTalkback(true);
    dravik->PlayAudio2(tile, true);
    ASSERT_TRUE(Pump([&] { return dravik->TalkbackSlot() >= 0; }, 20ms));
    const int slot = dravik->TalkbackSlot();
    const int capture = AudioPost_CaptureOf(APC_GetSlot(slot).post);
    ASSERT_GE(capture, 0);
    // Asked for once (the first packet), refused: the slot and the microphone
    // close (the slot is marked closed first, the microphone stops after).
    ASSERT_TRUE(Pump([&] { return dravik->TalkbackSlot() == -1; }, 20ms));
    EXPECT_TRUE(Pump([&] { return AudioIn_Users(capture) == 0; }, 20ms));
    EXPECT_FALSE(APC_GetSlot(slot).active);
    EXPECT_EQ(Units(), 0u);
    dravik->PlayAudio2(tile, false);  // nothing of ours left to close
    EXPECT_TRUE(dravik->TalkbackSettled(2000ms));
    EXPECT_EQ(dravik->AudioStatus(), 11);
}

TEST_F(Talkback, WithoutAMicrophoneTheTilesSoundPlaysOn) {
    mediatest::FakeMicrophone mic;
    mic.refuseOpen = true;
    AudioIn_SetCaptureFactory(mic.Factory());
    auto* tile = ListeningTile();
    ASSERT_NE(tile, nullptr);
    ASSERT_TRUE(Pump([] { return Audio_PlayInstancesInUse() == 1; }));
    dravik->PlayAudio2(tile, true);
    ASSERT_TRUE(dravik->TalkbackSettled(3000ms));
    Run(200ms);
    EXPECT_EQ(dravik->TalkbackSlot(), -1);
    EXPECT_EQ(std::count_if(
                  traces.begin(), traces.end(),
                  [](const std::string& l) { return l.find("talk-back to channel 1") != std::string::npos; }),
              1);
    EXPECT_EQ(dravik->AudioStatus(), 11);
    EXPECT_EQ(Audio_PlayInstancesInUse(), 1);
    const uint64_t before = tile->PicturesTaken();
    Run(600ms, 20ms, Pace::RealTime);
    EXPECT_GT(tile->PicturesTaken(), before);
    EXPECT_EQ(recorder->TalkbackStreams(), 0u);
}

}  // namespace
}  // namespace streamtest
