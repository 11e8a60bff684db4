// A tile's sound: the simulated recorder sends an audio track beside the
// video, the control plays the chosen tile through the audio output, and
// SDL's disk driver writes what it plays to a file, which must hold the
// plain library's decoding of the units sent. Also the one-tile-at-a-time
// status table, a missing sound device and garbage audio.
#include "tests/streaming/StreamingFixture.h"

#include <QTemporaryDir>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "player/engine/AudioPlay.h"
#include "player/engine/FrameTag.h"
#include "tools/testclips/TestAudio.h"

namespace streamtest {
namespace {

// A 440 Hz tone whose units never start at a zero sample.
std::vector<int16_t> Tone(int rate, int samples) {
    std::vector<int16_t> pcm(static_cast<std::size_t>(samples));
    for (int i = 0; i < samples; ++i)
        pcm[std::size_t(i)] =
            static_cast<int16_t>(std::lround(12000 * std::sin(2 * M_PI * 440 * i / rate + 0.9)));
    return pcm;
}

struct Track {
    simrec::AudioTrack track;
    const char* decoder;  // the plain library's decoder of the units
    int rate;
    testaudio::Encoded encoded;
};

// 8 kHz sound of a byte-stream codec, cut into 60 ms units of `unitBytes`.
Track Sliced(const char* codecName, uint32_t codec, int samples, int64_t bitRate,
             const std::vector<std::pair<std::string, std::string>>& options, std::size_t unitBytes) {
    Track t;
    t.encoded = testaudio::Encode(codecName, 8000, 1, Tone(8000, samples), bitRate, options);
    std::vector<uint8_t> all;
    for (const auto& p : t.encoded.packets) all.insert(all.end(), p.begin(), p.end());
    for (std::size_t at = 0; at + unitBytes <= all.size(); at += unitBytes)
        t.track.units.emplace_back(all.begin() + std::ptrdiff_t(at),
                                   all.begin() + std::ptrdiff_t(at + unitBytes));
    t.track.codec = codec;
    t.track.unit = 60ms;
    t.decoder = codecName;
    t.rate = 8000;
    return t;
}

Track MulawTrack() {
    return Sliced("pcm_mulaw", 129, 8000, 0, {}, 480);
}

// Eight seconds: the track does not loop within a test. At a loop the coded
// stream jumps, and a reconstructed sample can overshoot the 16-bit range,
// which our decoder limits and the library's wraps.
Track G726Track() {
    return Sliced("g726le", 134, 8 * 8192, 32000, {{"code_size", "4"}}, 240);
}

// AAC units with a frame tag header carrying the configuration.
Track AacTrack() {
    Track t;
    t.encoded = testaudio::Encode("aac", 16000, 1, Tone(16000, 16000), 48000);
    for (const auto& p : t.encoded.packets) {
        FrameTagItems items;
        items.value = 138;
        items.channels = 1;
        items.sampleRate = 16000;
        items.config = t.encoded.extradata.data();
        items.configLength = static_cast<int16_t>(std::min<std::size_t>(4, t.encoded.extradata.size()));
        std::vector<uint8_t> unit(64 + p.size());
        if (ComposeFrameTagHeader(items, unit.data(), unit.size()) != 0) continue;
        unit.resize(std::size_t(items.headerLength));
        unit.insert(unit.end(), p.begin(), p.end());
        t.track.units.push_back(std::move(unit));
    }
    t.track.codec = FRAME_TAG_CODEC;
    t.track.unit = 64ms;
    t.decoder = "aac";
    t.rate = 16000;
    return t;
}

// The plain library's decoding of the units from `first` on, a fresh
// decoder, as 16-bit samples (float output rounded as a sound device takes it).
std::vector<int16_t> Reference(const Track& t, std::size_t first, std::size_t count) {
    const AVCodec* codec = avcodec_find_decoder_by_name(t.decoder);
    AVCodecContext* c = avcodec_alloc_context3(codec);
    c->sample_rate = t.rate;
    av_channel_layout_default(&c->ch_layout, 1);
    c->bits_per_coded_sample = t.encoded.bitsPerCodedSample;
    if (!t.encoded.extradata.empty()) {
        c->extradata =
            static_cast<uint8_t*>(av_mallocz(t.encoded.extradata.size() + AV_INPUT_BUFFER_PADDING_SIZE));
        std::memcpy(c->extradata, t.encoded.extradata.data(), t.encoded.extradata.size());
        c->extradata_size = int(t.encoded.extradata.size());
    }
    std::vector<int16_t> out;
    if (avcodec_open2(c, codec, nullptr) == 0) {
        AVPacket* p = av_packet_alloc();
        AVFrame* f = av_frame_alloc();
        for (std::size_t k = 0; k < count; ++k) {
            const auto& unit = t.track.units[(first + k) % t.track.units.size()];
            FrameTagItems items;
            const std::size_t header = ParseFrameTagHeader(items, unit.data(), unit.size()) == 0
                                           ? std::size_t(items.headerLength)
                                           : 0;
            av_new_packet(p, int(unit.size() - header));
            std::memcpy(p->data, unit.data() + header, unit.size() - header);
            avcodec_send_packet(c, p);
            av_packet_unref(p);
            while (avcodec_receive_frame(c, f) == 0) {
                for (int i = 0; i < f->nb_samples; ++i) {
                    if (f->format == AV_SAMPLE_FMT_FLTP || f->format == AV_SAMPLE_FMT_FLT)
                        out.push_back(int16_t(std::clamp(
                            lrintf(reinterpret_cast<float*>(f->data[0])[i] * 32768.0f), -32768L, 32767L)));
                    else
                        out.push_back(reinterpret_cast<int16_t*>(f->data[0])[i]);
                }
                av_frame_unref(f);
            }
        }
        av_frame_free(&f);
        av_packet_free(&p);
    }
    avcodec_free_context(&c);
    return out;
}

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
        setenv("SDL_DISKAUDIODELAY", std::to_string(512 * 900 / c.track.rate).c_str(), 1);
        auto* tile = Tile();
        const int key = c.mode ? 2114 : 10 + channel;
        ASSERT_EQ(Connect(tile, key, channel, c.mode, c.mode ? 1 : 0), 1);
        ASSERT_TRUE(Pump([&] { return tile->PicturesTaken() >= 2; }));
        // The stream's cache fills with its four newest units: the output
        // takes them at once and plays them as one stretch.
        Run(400ms, 20ms, Pace::RealTime);
        dravik->PlayAudio(tile, true);
        EXPECT_EQ(dravik->AudioStatus(), key);
        Run(1200ms, 20ms, Pace::RealTime);
        const std::size_t unitSamples =
            std::size_t(c.track.rate) * std::size_t(c.track.track.unit.count()) / 1000;
        EXPECT_TRUE(PlayedTrack(c.track, 4 * unitSamples - 64, c.tolerance));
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
