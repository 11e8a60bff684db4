// Converting a recorded range into AVI files through the streaming control:
// two channels of the simulated recorder copied at transfer speed through
// the session control's AVI export, the files read back by the player's
// reader with the recorder's zone in their information chunk; a stop keeps
// what was written; values that cannot be converted are refused at once.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>

#include <algorithm>
#include <filesystem>
#include <thread>

#include "player/engine/AviExportReader.h"
#include "streaming/Dravik.h"
#include "tools/simrec/SimRecorder.h"
#include "tools/testclips/TestClip.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Both channels hold a recording from one hour before this second to one hour after it, so the
// longest range asked for below, 300 s, lies wholly inside recorded material.
constexpr int64_t kConvertFrom = 1'765'000'000;

// Each test gets its own running recorder, a control wired to collect its trace lines, and an
// empty output folder. Nothing moves by itself: a test starts a conversion, then pumps events and
// ticks through Ticked until its condition holds.
class AviConversionTest : public ::testing::Test {
protected:
    void SetUp() override {
        simrec::RecorderSetup setup;
        setup.accounts = {{"admin", "test-pass"}};
        for (uint16_t c = 1; c <= 2; ++c) {
            simrec::ChannelSetup ch;
            ch.number = c;
            ch.clip = testclips::kClipH264;
            ch.recordings = {{kConvertFrom - 3600, kConvertFrom + 3600}};
            setup.channels.push_back(ch);
        }
        recorder = std::make_unique<simrec::SimRecorder>(setup);
        std::string error;
        ASSERT_EQ(recorder->Start(&error), rt::kSuccess) << error;
        dravik::DravikServices services;
        services.linkSlots = 64;
        services.trace = [this](const std::string& line) { traces.push_back(line); };
        control = std::make_unique<dravik::Dravik>(services);
        // The process id keeps test processes running side by side out of each other's folder; the
        // removal below clears what an earlier run with the same id left.
        folder = fs::temp_directory_path() / ("convert-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override {
        // The control goes first, while the recorder it talks to still runs and while `traces`,
        // which its trace callback writes to, still exists. Left to the members' reverse
        // destruction order, `traces` would die before the control.
        control.reset();
        recorder.reset();
        fs::remove_all(folder);
    }
    // The values are positional, and the refusal test replaces them by index: 5 is the channel
    // list, 6 and 7 the begin and end in seconds, 8 the folder, 11 and 12 the zone and summer time
    // read back from the file.
    std::array<QString, 13> Values(int64_t begin, int64_t end, const QString& channels = "1,2") const {
        return {QString::fromStdString(recorder->Address()),
                "80",
                QString::number(recorder->VtcPort()),
                "admin",
                "test-pass",
                channels,
                QString::number(begin),
                QString::number(end),
                QString::fromStdString(folder.string() + "/"),
                "conv",
                "0",
                "38",
                "1"};
    }
    // Ticks the control as its timer does until `done` holds (bounded).
    template <class Pred>
    bool Ticked(Pred done, std::chrono::milliseconds limit = 60s) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            if (done()) return true;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            control->Tick();
            std::this_thread::sleep_for(10ms);
        }
        // One last look, since the final round may have met the condition just as the time ran
        // out.
        return done();
    }
    std::unique_ptr<simrec::SimRecorder> recorder;
    std::unique_ptr<dravik::Dravik> control;
    std::vector<std::string> traces;
    fs::path folder;
};

TEST_F(AviConversionTest, ARangeOfTwoChannelsBecomesOneFileEachAtTransferSpeed) {
    // The spy is connected before the start, so even an early result is counted.
    QSignalSpy results(control.get(), &dravik::Dravik::OnConvertToAVIResult);
    const int id = control->StartConvertToAVI(Values(kConvertFrom, kConvertFrom + 20));
    ASSERT_GE(id, 1);
    ASSERT_TRUE(Ticked([&] { return results.count() == 1; }));
    EXPECT_EQ(results.at(0).at(0).toInt(), id);
    EXPECT_EQ(results.at(0).at(1).toInt(), 1);
    for (int ch : {1, 2}) {
        AviExportReader r;
        std::string why;
        ASSERT_TRUE(r.Open((folder / ("conv-CH" + std::to_string(ch) + ".avi")).string(), &why)) << why;
        std::size_t frames = 0;
        // Index entries of size zero carry no picture and are left out, so 20 s must give exactly
        // 101 filled entries.
        for (const auto& e : r.VideoIndex()) frames += e.size > 0;
        EXPECT_EQ(frames, 20u * 5 + 1) << ch;  // 5 fps, the end's frame included
        EXPECT_EQ(r.Tag().timeZone, 38);
        EXPECT_EQ(r.Tag().summerTime, 1);
    }
    EXPECT_EQ(control->StopConvertToAVI(id), 0);  // already ended
}

TEST_F(AviConversionTest, AStopKeepsWhatWasWritten) {
    recorder->SetBackupStop(1, kConvertFrom + 30);  // the channel then goes quiet
    QSignalSpy results(control.get(), &dravik::Dravik::OnConvertToAVIResult);
    const int id = control->StartConvertToAVI(Values(kConvertFrom, kConvertFrom + 300, "1"));
    ASSERT_GE(id, 1);
    // 151 frames are all the recorder sends up to its stop at 30 s. The range asks for 300 s, so
    // the conversion is still waiting when it is stopped.
    ASSERT_TRUE(Ticked([&] { return recorder->FramesSent(1) >= 30u * 5 + 1; }));
    EXPECT_EQ(control->StopConvertToAVI(id), 1);
    ASSERT_TRUE(Ticked([&] { return results.count() == 1; }));
    EXPECT_EQ(results.at(0).at(1).toInt(), 0);
    AviExportReader r;
    std::string why;
    ASSERT_TRUE(r.Open((folder / "conv-CH1.avi").string(), &why)) << why;
    // The bound lies well under the 151 frames sent, leaving room for some not yet written at the
    // stop.
    EXPECT_GT(r.VideoIndex().size(), 100u);
}

TEST_F(AviConversionTest, ValuesThatCannotBeConvertedAreRefusedAtOnce) {
    const struct {
        int index;
        const char* value;
    } cases[] = {{0, ""},   {2, "0"},   {2, "x"},    {5, "0"}, {5, "1,1"},
                 {5, "65"}, {5, ""},    {6, "9"},    {7, "8"}, {8, "/nonexistent/"},
                 {9, ""},   {10, "-1"}, {11, "123"}, {12, "2"}};
    for (const auto& c : cases) {
        auto v = Values(kConvertFrom, kConvertFrom + 5);
        v[static_cast<std::size_t>(c.index)] = c.value;
        // A begin of 9 with the usual end would still be in order; an end of 8 puts it before the
        // begin.
        if (c.index == 6) v[7] = "8";  // an end before the begin
        EXPECT_EQ(control->StartConvertToAVI(v), -1) << c.index << " = " << c.value;
    }
    // Counted before the start after Shutdown below, so the total must equal the number of cases,
    // one refusal line each.
    EXPECT_EQ(std::count_if(traces.begin(), traces.end(),
                            [](const std::string& t) {
                                return t.find("StartConvertToAVI refused: ") != std::string::npos;
                            }),
              static_cast<long>(std::size(cases)));
    EXPECT_EQ(control->StopConvertToAVI(77), 0);
    control->Shutdown();
    // These values are in order, so the refusal comes from the shutdown.
    EXPECT_EQ(control->StartConvertToAVI(Values(kConvertFrom, kConvertFrom + 5)), -1);
}

}  // namespace
