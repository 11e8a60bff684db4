// Analytics end to end: clips drawn here (176 × 144, 10 pictures a second)
// streamed by the simulated recorder on 127.0.0.2 into the control's
// analysis stream of a channel, with the channel's settings from the
// host's detection settings.
#include <QDir>
#include <QTemporaryDir>
#include <QThread>

#include <map>

#include "StreamingFixture.h"
#include "tools/testclips/ClipEncoder.h"

namespace streamtest {
namespace {

constexpr int kAeChannel = 9;  // the GlobalChannel the host gives the channel
constexpr int kAeW = 176, kAeH = 144;

// The host's settings by intelligent id.
struct AeSettings : dravik::IDetectionConfig {
    std::map<int, dravik::AnalyticsSetup> byId;
    bool Analytics(int id, dravik::AnalyticsSetup& out) const override {
        auto it = byId.find(id);
        if (it == byId.end()) return false;
        out = it->second;
        return true;
    }
};

using AePicture = std::vector<uint8_t>;

AePicture AeGrey(int v) {
    return AePicture(size_t(kAeW) * kAeH, uint8_t(v));
}

void AeSquare(AePicture& p, int x0, int y0, int side, int v) {
    for (int y = std::max(0, y0); y < std::min(kAeH, y0 + side); ++y)
        for (int x = std::max(0, x0); x < std::min(kAeW, x0 + side); ++x)
            p[size_t(y) * kAeW + x] = uint8_t(v);
}

std::string AeWriteClip(const QString& folder, const char* name, const std::vector<AePicture>& pictures) {
    std::string why;
    const auto clip = testclips::EncodeMjpegClip(kAeW, kAeH, 10, pictures, &why);
    EXPECT_TRUE(clip) << why;
    if (!clip) return {};
    const std::string path = QDir(folder).filePath(name).toStdString();
    const auto bytes = testclips::SerializeClip(*clip);
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path;
}

struct AeStart {
    int channel, mode, time, trigger;
    bool onUiThread;
};

class AnalyticsDetectionTest : public StreamingTest {
protected:
    // Starts the recorder with the clip on channel 1 and opens the channel's
    // analysis stream in `mode` with `setup` under intelligent id 41.
    void Open(const std::string& clip, const dravik::AnalyticsSetup& setup, int mode = 2) {
        settings.byId[41] = setup;
        detectionConfig = &settings;
        Start(std::vector<std::string>{clip});
        QObject::connect(dravik.get(), &dravik::Dravik::OnIMDetectStart,
                         [this](int ch, int m, int t, int id) {
                             starts.push_back({ch, m, t, id, QThread::currentThread() == qApp->thread()});
                         });
        int id = 41;
        QString password = "test-pass";
        ASSERT_EQ(dravik->OpenChannelStream(id, kAeChannel, QString::fromStdString(recorder->Address()), 80,
                                            recorder->VtcPort(), "admin", password, 1, 0, 0, mode),
                  1);
    }
    std::vector<AeStart> StartsOf(int mode) const {
        std::vector<AeStart> out;
        for (const auto& s : starts)
            if (s.mode == mode) out.push_back(s);
        return out;
    }

    // A square in the region for 15 s (its reference is learnt), then gone
    // for 12 s; the clip starts again with the square back.
    std::string TakenClip() {
        std::vector<AePicture> pictures;
        for (int i = 0; i < 270; ++i) {
            AePicture p = AeGrey(80);
            if (i < 150) AeSquare(p, 60, 50, 32, 210);
            pictures.push_back(std::move(p));
        }
        return AeWriteClip(dir.path(), "taken.clip", pictures);
    }
    static dravik::AnalyticsSetup RegionSetup() {
        dravik::AnalyticsSetup setup;
        setup.objectLoss = true;
        setup.regions.push_back({kAeW, kAeH, 50, 40, 102, 92});
        return setup;
    }

    QTemporaryDir dir;
    AeSettings settings;
    std::vector<AeStart> starts;
};

TEST_F(AnalyticsDetectionTest, ASquareCrossingACodeOneLineFiresOneTripwireStart) {
    ASSERT_TRUE(dir.isValid());
    // 3 s still, the square crossing from left to right in 2 s, 5 s still.
    std::vector<AePicture> pictures;
    for (int i = 0; i < 100; ++i) {
        AePicture p = AeGrey(70);
        const int x = i < 30 ? 10 : i < 50 ? 10 + (i - 30) * 7 : 150;
        AeSquare(p, x, 60, 24, 220);
        pictures.push_back(std::move(p));
    }
    const std::string clip = AeWriteClip(dir.path(), "crossing.clip", pictures);
    ASSERT_FALSE(clip.empty());
    dravik::AnalyticsSetup setup;
    setup.tripwire = true;
    setup.lines.push_back({kAeW, kAeH, 88, 10, 88, 134, 1});  // into the right side
    // Motion and analytics; motion detection never started, so only the line fires.
    Open(clip, setup, 3);
    ASSERT_TRUE(Pump([&] { return !starts.empty(); }, 40ms, 20000ms))
        << "analysed " << dravik->AnalysedPictures() << " traces " << (traces.empty() ? "" : traces.back());
    Run(2000ms);  // the square rests on the far side
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].channel, kAeChannel);
    EXPECT_EQ(starts[0].mode, 4);
    EXPECT_GE(starts[0].trigger, 1);
    EXPECT_LE(starts[0].trigger, 32767);
    EXPECT_TRUE(starts[0].onUiThread);
    EXPECT_NEAR(starts[0].time, clock.Now().sec, 3);
}

TEST_F(AnalyticsDetectionTest, BlackFramesRaiseAThreatThatNormalFramesEnd) {
    ASSERT_TRUE(dir.isValid());
    // 4 s of a patterned view, 4 s black, 6 s of the view again.
    AePicture view(size_t(kAeW) * kAeH);
    for (int y = 0; y < kAeH; ++y)
        for (int x = 0; x < kAeW; ++x) view[size_t(y) * kAeW + x] = uint8_t((x / 8 + y / 8) % 3 * 70 + 40);
    std::vector<AePicture> pictures;
    for (int i = 0; i < 140; ++i) pictures.push_back(i >= 40 && i < 80 ? AeGrey(0) : view);
    const std::string clip = AeWriteClip(dir.path(), "covered.clip", pictures);
    ASSERT_FALSE(clip.empty());
    dravik::AnalyticsSetup setup;
    setup.threat = true;
    Open(clip, setup);
    auto* live = Tile();
    ASSERT_EQ(Connect(live, kAeChannel), 1);
    QSignalSpy tileMarks(live, &pellion::CPellionCtrl::OnIMDetectStart);
    ASSERT_TRUE(Pump([&] { return !StartsOf(5).empty(); }, 40ms, 20000ms))
        << "starts " << starts.size() << " analysed " << dravik->AnalysedPictures();
    EXPECT_EQ(tileMarks.size(), 0) << "no tile mark that nothing would end";
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[0].mode, 2);
    EXPECT_EQ(starts[1].mode, 5);
    EXPECT_NE(starts[0].trigger, starts[1].trigger);
    // About 3 s of black, then 5 s of the view.
    EXPECT_GE(starts[1].time - starts[0].time, 5);
    EXPECT_LE(starts[1].time - starts[0].time, 8);
}

TEST_F(AnalyticsDetectionTest, ALiveTileShowsALatchedObjectLossUntilItIsReset) {
    ASSERT_TRUE(dir.isValid());
    const std::string clip = TakenClip();
    ASSERT_FALSE(clip.empty());
    dravik::AnalyticsSetup setup = RegionSetup();
    setup.regions.push_back({kAeW, kAeH, 0, 0, 0, 0});  // traced and left out
    Open(clip, setup);
    EXPECT_EQ(std::count_if(traces.begin(), traces.end(),
                            [](const std::string& l) { return l.find("object-loss region 2") != l.npos; }),
              1)
        << "the empty region";
    auto* live = Tile();
    auto* other = Tile();  // another channel's key
    ASSERT_EQ(Connect(live, kAeChannel), 1);
    ASSERT_EQ(Connect(other, kAeChannel + 1), 1);
    ASSERT_TRUE(Pump([&] { return !starts.empty(); }, 80ms, 30000ms))
        << "analysed " << dravik->AnalysedPictures();
    ASSERT_EQ(starts[0].mode, 3);
    dravik->Tick();
    EXPECT_EQ(live->HighLight().GetAreaCount(), 1);
    const auto area = live->HighLight().GetArea(0).rc;
    const QSize frame = live->FrameSize();
    EXPECT_EQ(area.left, 50 * frame.width() / kAeW) << "in the delivered picture's pixels";
    EXPECT_EQ(area.bottom, 92 * frame.height() / kAeH);
    EXPECT_EQ(other->HighLight().GetAreaCount(), 0);

    std::array<int32_t, 3> unknown{starts[0].trigger + 100, 0, 0};
    EXPECT_EQ(dravik->ResetEvent(kAeChannel, 8, unknown), 0);
    std::array<int32_t, 3> trigger{starts[0].trigger, 0, 0};
    EXPECT_EQ(dravik->ResetEvent(kAeChannel, 3, trigger), 0) << "no such kind";
    EXPECT_EQ(dravik->ResetEvent(kAeChannel, 8, trigger), 1);
    EXPECT_EQ(live->HighLight().GetAreaCount(), 0) << "removed with the reset";
    EXPECT_EQ(dravik->ResetEvent(kAeChannel, 8, trigger), 0) << "over";
    Run(2000ms, 80ms);
    EXPECT_EQ(starts.size(), 1u) << "a reset fires nothing";
    EXPECT_EQ(live->HighLight().GetAreaCount(), 0);
}

TEST_F(AnalyticsDetectionTest, TheObjectBackForFiveSecondsEndsTheLossAndItsArea) {
    ASSERT_TRUE(dir.isValid());
    const std::string clip = TakenClip();
    ASSERT_FALSE(clip.empty());
    Open(clip, RegionSetup());
    auto* live = Tile();
    ASSERT_EQ(Connect(live, kAeChannel), 1);
    ASSERT_TRUE(Pump([&] { return !starts.empty(); }, 80ms, 30000ms))
        << "analysed " << dravik->AnalysedPictures();
    ASSERT_EQ(starts[0].mode, 3);
    dravik->Tick();
    EXPECT_EQ(live->HighLight().GetAreaCount(), 1);
    ASSERT_TRUE(Pump([&] { return starts.size() > 1; }, 80ms, 30000ms));
    EXPECT_EQ(starts[1].mode, 6);
    EXPECT_GE(starts[1].time - starts[0].time, 5);
    EXPECT_EQ(live->HighLight().GetAreaCount(), 0) << "taken off with the recovery";
    std::array<int32_t, 3> trigger{starts[0].trigger, 0, 0};
    const size_t before = traces.size();
    EXPECT_EQ(dravik->ResetEvent(kAeChannel, 8, trigger), 0) << "the episode is over";
    EXPECT_EQ(traces.size(), before) << "a late reset is no fault";
}

}  // namespace
}  // namespace streamtest
