// Recording a tile's stream into AVI files: the simulated recorder's clips
// recorded and read back by the plain libraries, the digest, the ends of a
// recording (stop, disconnect, a deleted tile, shutdown) each leaving a
// closed file, and the refusals.
#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <filesystem>
#include <fstream>
#include <functional>

#include "player/engine/AviExportReader.h"
#include "player/engine/FCC.h"
#include "tests/streaming/AudioTracks.h"
#include "tests/streaming/StreamingFixture.h"
#include "tests/support/TempAppPath.h"
#include "tools/testclips/ClipEncoder.h"

namespace {

using namespace streamtest;
namespace fs = std::filesystem;

// Decodes the file's best stream of `type` with the plain libraries: its
// codec parameters to `opened`, each decoded frame to `decoded` → the
// packets the decoder refused, or -1 when there is no such stream.
int DecodePlain(const std::string& path, AVMediaType type,
                const std::function<void(const AVCodecParameters&)>& opened,
                const std::function<void(const AVFrame&)>& decoded) {
    AVFormatContext* fmt = nullptr;
    if (avformat_open_input(&fmt, path.c_str(), nullptr, nullptr) != 0) return -1;
    avformat_find_stream_info(fmt, nullptr);
    const int v = av_find_best_stream(fmt, type, -1, -1, nullptr, 0);
    int errors = -1;
    if (v >= 0) {
        errors = 0;
        const AVCodecParameters* par = fmt->streams[v]->codecpar;
        opened(*par);
        const AVCodec* codec = avcodec_find_decoder(par->codec_id);
        AVCodecContext* ctx = avcodec_alloc_context3(codec);
        avcodec_parameters_to_context(ctx, par);
        avcodec_open2(ctx, codec, nullptr);
        AVPacket* packet = av_packet_alloc();
        AVFrame* frame = av_frame_alloc();
        auto take = [&] {
            while (avcodec_receive_frame(ctx, frame) == 0) {
                decoded(*frame);
                av_frame_unref(frame);
            }
        };
        while (av_read_frame(fmt, packet) == 0) {
            if (packet->stream_index == v && packet->size > 0) {
                errors += avcodec_send_packet(ctx, packet) < 0;
                take();
            }
            av_packet_unref(packet);
        }
        avcodec_send_packet(ctx, nullptr);
        take();
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&ctx);
    }
    avformat_close_input(&fmt);
    return errors;
}

// What the plain libraries make of a file's video: codec, size, pictures
// decoded and decode errors.
struct PlainRead {
    AVCodecID codec = AV_CODEC_ID_NONE;
    int width = 0, height = 0;
    int pictures = 0, errors = 0;
};
PlainRead ReadPlain(const std::string& path) {
    PlainRead out;
    out.errors = DecodePlain(
        path, AVMEDIA_TYPE_VIDEO,
        [&](const AVCodecParameters& par) {
            out.codec = par.codec_id;
            out.width = par.width;
            out.height = par.height;
        },
        [&](const AVFrame&) { ++out.pictures; });
    return out;
}

// The file's sound as the plain libraries decode it.
struct PlainSound {
    AVCodecID codec = AV_CODEC_ID_NONE;
    std::vector<int16_t> samples;
    int errors = 0;
};
PlainSound ReadPlainSound(const std::string& path) {
    PlainSound out;
    out.errors = DecodePlain(
        path, AVMEDIA_TYPE_AUDIO, [&](const AVCodecParameters& par) { out.codec = par.codec_id; },
        [&](const AVFrame& f) { AppendSamples(f, out.samples); });
    return out;
}

// The samples equal the library's decoding of the units sent from one of
// them on, within `tolerance`: the recording lost, added or changed none.
::testing::AssertionResult SoundOfUnitsSent(const std::vector<int16_t>& got, const Track& t, int tolerance) {
    const std::size_t unitSamples = std::size_t(t.rate) * std::size_t(t.track.unit.count()) / 1000;
    for (std::size_t first = 0; first < t.track.units.size(); ++first) {
        const std::vector<int16_t> ref = Reference(t, first, got.size() / unitSamples + 2);
        if (ref.size() < got.size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < got.size() && same; ++i) same = std::abs(got[i] - ref[i]) <= tolerance;
        if (same) return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "the " << got.size() << " samples are no run of the units sent";
}

int CheckFile(const std::string& path) {
    int result = 1;
    FCC_Free(FCC_Start(
        path.c_str(), [](int r, void* u) { *static_cast<int*>(u) = r; }, &result,
        std::chrono::milliseconds(0)));
    return result;
}

class AviRecordingTest : public StreamingTest {
protected:
    // A tile showing channel 1 of the recorder, recording into the folder.
    pellion::CPellionCtrl* RecordingTile(const std::string& clip, const simrec::AudioTrack* sound = nullptr) {
        Start(1, clip);
        if (sound) recorder->SetAudioTrack(1, *sound);
        auto* tile = Tile(176, 144);
        EXPECT_EQ(Connect(tile, 3), 1);
        EXPECT_TRUE(Pump([&] { return tile->PicturesTaken() >= 2; }));
        EXPECT_EQ(dravik->StartRecordAVI(tile, folder, "Rec_Zelm1_CH1", 650), 1);
        return tile;
    }
    // Waits until no recording of the tile runs and the maker let its file go.
    std::string Finished(pellion::CPellionCtrl* tile) {
        EXPECT_TRUE(Pump([&] { return !dravik->Recording(tile); }));
        EXPECT_EQ(dravik->RecordingFileCount(), 1);
        const std::string path = dravik->RecordingFile(0);
        // The file is closed once its header is there.
        EXPECT_TRUE(Pump([&] {
            std::ifstream in(path, std::ios::binary);
            char riff[4] = {};
            in.read(riff, 4);
            return std::string(riff, 4) == "RIFF";
        }));
        return path;
    }

    testsupport::TempDir dir;
    QString folder = QString::fromStdString(dir.path().string() + "/AVI/Zelm1/CH1/");
};

TEST_F(AviRecordingTest, EachClipRecordedPlaysInThePlainLibrariesAndProvesItself) {
    struct Case {
        const char* clip;
        AVCodecID codec;
    };
    const Case cases[] = {{testclips::kClipH264, AV_CODEC_ID_H264},
                          {testclips::kClipMpeg4, AV_CODEC_ID_MPEG4},
                          {testclips::kClipMjpeg, AV_CODEC_ID_MJPEG}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clip);
        auto* tile = RecordingTile(c.clip);
        const int64_t from = clock.Now().sec;
        Run(3000ms, 40ms, Pace::RealTime);
        EXPECT_EQ(dravik->StopRecordAVI(tile), 0);
        const std::string path = Finished(tile);
        EXPECT_EQ(fs::path(path).parent_path(), fs::path(folder.toStdString()).parent_path());
        EXPECT_EQ(fs::path(path).filename().string().rfind("Rec_Zelm1_CH1_", 0), 0u);

        const PlainRead plain = ReadPlain(path);
        EXPECT_EQ(plain.codec, c.codec);
        EXPECT_EQ(plain.width, 176);
        EXPECT_EQ(plain.height, 144);
        EXPECT_GE(plain.pictures, 5);  // about 15 pictures in 3 s at 5 a second
        EXPECT_EQ(plain.errors, 0);

        // Stamps: the recorder's times of the frames, within the recording.
        AviExportReader r;
        std::string reason;
        ASSERT_TRUE(r.Open(path, &reason)) << reason;
        uint32_t previous = 0;
        std::vector<uint8_t> data;
        for (size_t i = 0; i < r.VideoIndex().size(); ++i) {
            uint32_t s = 0, ms = 0;
            ASSERT_TRUE(r.ReadVideo(i, data, &s, &ms));
            if (data.empty()) continue;
            const uint32_t t = s * 1000 + ms % 1000;
            EXPECT_GE(t, previous);
            EXPECT_GE(int64_t(s), from - 2);
            EXPECT_LE(int64_t(s), clock.Now().sec + 1);
            previous = t;
        }
        EXPECT_EQ(CheckFile(path), FCC_AUTHENTIC);
        std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(400);
        f.put('\x5A');
        f.close();
        EXPECT_EQ(CheckFile(path), FCC_MODIFIED);
        TearDown();
        SetUp();
        fs::remove_all(dir.path() / "AVI");
    }
}

TEST_F(AviRecordingTest, APanesSoundIsRecordedAsTheLibraryDecodesTheUnitsSent) {
    struct Case {
        const char* what;
        Track track;
        AVCodecID codec;
        int tolerance;
    } cases[] = {{"mu-law", MulawTrack(), AV_CODEC_ID_PCM_MULAW, 0},
                 {"G.726-32", G726Track(), AV_CODEC_ID_ADPCM_G726, 0},
                 {"AAC", AacTrack(), AV_CODEC_ID_AAC, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.track.track.units.empty());
        auto* tile = RecordingTile(testclips::kClipH264, &c.track.track);
        Run(3000ms, 20ms, Pace::RealTime);
        EXPECT_EQ(dravik->StopRecordAVI(tile), 0);
        const std::string path = Finished(tile);
        EXPECT_EQ(ReadPlain(path).errors, 0);
        const PlainSound sound = ReadPlainSound(path);
        EXPECT_EQ(sound.codec, c.codec);
        EXPECT_EQ(sound.errors, 0);
        // About 3 s of sound, less what came before the first key frame.
        EXPECT_GE(sound.samples.size(), std::size_t(c.track.rate));
        EXPECT_TRUE(SoundOfUnitsSent(sound.samples, c.track, c.tolerance));
        EXPECT_EQ(CheckFile(path), FCC_AUTHENTIC);
        TearDown();
        SetUp();
        fs::remove_all(dir.path() / "AVI");
    }
}

TEST_F(AviRecordingTest, EveryEndOfTheBindingLeavesAClosedFile) {
    const std::function<void(pellion::CPellionCtrl*)> ends[] = {
        [this](pellion::CPellionCtrl* tile) { dravik->DisconnectVideo(tile); },
        [this](pellion::CPellionCtrl*) { dravik->StopAllVideo(); },
        [this](pellion::CPellionCtrl*) { tiles.clear(); },
        [this](pellion::CPellionCtrl*) { dravik->Shutdown(); },
    };
    int n = 0;
    for (const auto& end : ends) {
        SCOPED_TRACE(n++);
        auto* tile = RecordingTile(testclips::kClipH264);
        Run(2500ms, 40ms, Pace::RealTime);  // past the clip's second key frame
        ASSERT_EQ(dravik->RecordingFileCount(), 1);
        const std::string path = dravik->RecordingFile(0);
        end(tile);
        // Whichever way it ended, the file is closed and plays.
        ASSERT_TRUE(Pump([&] {
            AviExportReader r;
            return r.Open(path) && !r.Walked();
        }));
        EXPECT_EQ(CheckFile(path), FCC_AUTHENTIC);
        TearDown();
        SetUp();
        fs::remove_all(dir.path() / "AVI");
    }
}

TEST_F(AviRecordingTest, ASizeLimitGivesSeveralWholeFilesThatLoseNoFrame) {
    // Noise pictures hardly compress: about 1.5 MiB a second of MJPEG.
    std::vector<std::vector<uint8_t>> pictures;
    uint32_t seed = 77;
    for (int i = 0; i < 8; ++i) {
        std::vector<uint8_t> p(320 * 240);
        for (uint8_t& v : p) v = uint8_t((seed = seed * 1103515245 + 12345) >> 23);
        pictures.push_back(std::move(p));
    }
    std::string why;
    const auto clip = testclips::EncodeMjpegClip(320, 240, 25, pictures, &why);
    ASSERT_TRUE(clip) << why;
    const std::string clipPath = (dir.path() / "noise.clip").string();
    const auto bytes = testclips::SerializeClip(*clip);
    std::ofstream(clipPath, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    Start(std::vector<std::string>{clipPath});
    auto* tile = Tile(320, 240);
    ASSERT_EQ(Connect(tile, 3), 1);
    ASSERT_TRUE(Pump([&] { return tile->PicturesTaken() >= 2; }));
    ASSERT_EQ(dravik->StartRecordAVI(tile, folder, "Rec_Zelm1_CH1", 1), 1);
    Run(3000ms, 20ms, Pace::RealTime);
    dravik->StopRecordAVI(tile);
    const std::string first = Finished(tile);

    // The first file, then "_1", "_2", ...: each closed, within the limit
    // but for the frame that crossed it, proving itself, and the stamps go
    // on from file to file without a frame missing at the splits.
    const std::string stem = first.substr(0, first.size() - 4);
    std::vector<std::string> files{first};
    while (fs::exists(stem + "_" + std::to_string(files.size()) + ".avi"))
        files.push_back(stem + "_" + std::to_string(files.size()) + ".avi");
    ASSERT_GE(files.size(), 3u);
    EXPECT_EQ(std::distance(fs::directory_iterator(fs::path(first).parent_path()), fs::directory_iterator()),
              std::ptrdiff_t(files.size()));
    uint32_t previous = 0;
    for (const std::string& path : files) {
        SCOPED_TRACE(path);
        const PlainRead plain = ReadPlain(path);
        EXPECT_EQ(plain.codec, AV_CODEC_ID_MJPEG);
        EXPECT_GE(plain.pictures, 1);
        EXPECT_EQ(plain.errors, 0);
        EXPECT_EQ(CheckFile(path), FCC_AUTHENTIC);
        AviExportReader r;
        ASSERT_TRUE(r.Open(path));
        EXPECT_FALSE(r.Walked());
        std::vector<uint8_t> data;
        uint32_t largest = 0;
        for (size_t i = 0; i < r.VideoIndex().size(); ++i) {
            uint32_t s = 0, ms = 0;
            ASSERT_TRUE(r.ReadVideo(i, data, &s, &ms));
            if (data.empty()) continue;
            largest = std::max(largest, uint32_t(data.size()));
            // A loaded machine may make the recording skip within a file,
            // never at a split: the crossing frame opens the next file.
            const uint32_t t = s * 1000 + ms;
            if (previous && i == 0) {
                EXPECT_EQ(t - previous, 40u) << "a frame lost at the split before " << t;
            }
            EXPECT_GT(t, previous);
            previous = t;
        }
        EXPECT_LE(fs::file_size(path), (1u << 20) + 2 * largest + 4096);
    }
}

TEST_F(AviRecordingTest, RefusedWithoutAStreamOrAWritableFolder) {
    Start();
    auto* tile = Tile();
    QString why;
    EXPECT_EQ(dravik->StartRecordAVI(tile, folder, "Rec", 650, &why), 0);  // no binding
    EXPECT_EQ(why, "the tile shows no stream");
    ASSERT_EQ(Connect(tile, 3), 1);
    ASSERT_TRUE(Pump([&] { return tile->PicturesTaken() >= 1; }));
    std::ofstream(dir.path() / "file") << "x";
    const QString unwritable = QString::fromStdString((dir.path() / "file/sub").string());
    EXPECT_EQ(dravik->StartRecordAVI(tile, unwritable, "Rec", 650, &why), 0);
    EXPECT_EQ(why, "the folder cannot be written: " + unwritable);
    EXPECT_EQ(dravik->StopRecordAVI(tile), 0);  // nothing runs
    EXPECT_FALSE(dravik->Recording(tile));
    EXPECT_EQ(dravik->StartRecordAVI(tile, folder, "Rec", 650), 1);
    EXPECT_TRUE(dravik->Recording(tile));
    // A second start finishes the first recording.
    Run(400ms, 40ms, Pace::RealTime);
    clock.Advance(1s);  // the second file gets another start time in its name
    EXPECT_EQ(dravik->StartRecordAVI(tile, folder, "Rec", 650), 1);
    Run(400ms, 40ms, Pace::RealTime);
    dravik->StopRecordAVI(tile);
    ASSERT_TRUE(Pump([&] { return !dravik->Recording(tile); }));
    ASSERT_EQ(dravik->RecordingFileCount(), 2);
    EXPECT_NE(dravik->RecordingFile(0), dravik->RecordingFile(1));
    EXPECT_GE(traces.size(), 2u);
}

}  // namespace
