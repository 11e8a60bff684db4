// Playback in the main client on its real parts, offscreen, against the
// simulated recorders of both families (plain on 127.0.0.2, Vorn on
// 127.0.0.3) with two channels recorded over two hours: Search connects
// both panes, an hour loads and plays from its first seconds, the clock
// follows the panes, fast forward runs the time at the speed shown, a click
// on the bar seeks, pause holds and play resumes, and past the hour the
// next one plays on. The recorder logs every control in order.
#include "client/playback/Form_PlayBack.h"
#include "client/playback/PlayBackTransport.h"
#include "client/playback/PlaybackTimeBar.h"
#include "client/startup/ClientWindows.h"
#include "client/viewer/Form_MainViewer.h"
#include "client/viewer/MainMenu.h"
#include "common/config/Module_DB_Access_RecIndex.h"
#include "common/host/Form_COM.h"
#include "common/host/RealComponents.h"
#include "common/runtime/AppGlobals.h"
#include "display/PellionCtrl.h"
#include "streaming/Dravik.h"
#include "streaming/DravikControl.h"
#include "tests/client/playback/PlaybackStation.h"
#include "tests/client/startup/RunningClient.h"
#include "tests/client/startup/TwoRecorderStation.h"

#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QTest>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>

using startuptest::WaitFor;
using namespace std::chrono_literals;

namespace {

// The recorder slot played: 0 a plain recorder, 1 a Vorn one.
class PlayBackTransportEndToEnd : public ::testing::TestWithParam<int> {};

// 01:00 local time of yesterday: its two hours are recorded whatever the
// time of day the test runs at.
std::tm PbYesterdayAtOne() {
    const std::time_t yesterday = std::time(nullptr) - 86400;
    std::tm t{};
    localtime_r(&yesterday, &t);
    t.tm_hour = 1;
    t.tm_min = t.tm_sec = 0;
    t.tm_isdst = -1;
    return t;
}

int16_t PbDaysInMonth(const std::tm& day) {
    std::tm last = day;
    last.tm_mon += 1;
    last.tm_mday = 0;  // the day before the next month's first
    last.tm_hour = 12;
    std::mktime(&last);
    return int16_t(last.tm_mday);
}

}  // namespace

TEST_P(PlayBackTransportEndToEnd, AnHourPlaysSeeksRunsFastPausesAndRollsOn) {
    const int rec = GetParam();
    std::tm day = PbYesterdayAtOne();
    const int64_t hour = std::mktime(&day);
    startuptest::TwoRecorderStation station;
    station.recordings = {{hour, hour + 7200}};
    station.deviceTypes[0] = "Zelm";
    station.channels = 2;
    ASSERT_TRUE(playbacktest::StartPlaybackStation(station));
    startuptest::RunningClient client;
    QPointer<Form_PlayBack> w = playbacktest::OpenPlaybackWindow(client, rec);
    ASSERT_NE(w, nullptr);
    dravik::DravikControl& dravik = Form_COM::Instance().Real()->Dravik();
    playback::PlaybackState& s = client.windows.playBackState();
    playback::PlayBackLogic& logic = w->Logic();
    const auto speedText = [&] {
        return static_cast<QLabel*>(w->Control(playback::Ctl::lbPlayback_Info_res, 3))->text().toStdString();
    };
    // The clock's time a while from now.
    const auto after = [&](std::chrono::milliseconds wait) {
        QTest::qWait(int(wait.count()));
        return s.lPlayTime;
    };

    // The recording index has the day before the Search marks it.
    const int32_t dayBegin = int32_t(hour - 3600), dayEnd = dayBegin + 86399;
    ASSERT_TRUE(WaitFor(
        [&] { return Module_DB_Access::GetRECfromDB(0, int16_t(rec + 1), "1,2", dayBegin, dayEnd) == 1; },
        20s));
    w->Combo_Zelm()->setCurrentIndex(rec);
    logic.Combo_Zelm_Click();
    s.colPlayCH = {1, 2};
    s.bCHChanged = true;
    s.iYear = int16_t(day.tm_year + 1900);
    s.iMonth = int16_t(day.tm_mon + 1);
    s.iDaysInMonth = PbDaysInMonth(day);
    w->Cmd_PBSearch_Click();
    ASSERT_TRUE(WaitFor([&] { return s.bPaneConnected[0] && s.bPaneConnected[1]; }, 5s))
        << "both panes report status 1";
    EXPECT_EQ(s.sSelCHList, "1,2");
    ASSERT_EQ(s.sMonthRecMap.size(), size_t(s.iDaysInMonth));
    EXPECT_EQ(s.sMonthRecMap[size_t(day.tm_mday - 1)], '1') << "the recorded day is marked";

    // The day and the hour, its map asked of the recorder.
    s.iDay = int16_t(day.tm_mday);
    g_RecHourMap.fill("");
    g_RecHourMap[1] = g_RecHourMap[2] = "1";
    logic.Img_Hour_Click(1);
    ASSERT_TRUE(WaitFor([&] { return s.bHourLoaded && s.lPlayTime >= hour; }, 10s));
    EXPECT_EQ(s.lHourBegin, hour);
    EXPECT_EQ(g_RecHourMap[1], std::string(360, '1'));
    EXPECT_LT(s.lPlayTime, hour + 10) << "from the hour's first recorded seconds";
    for (int pane : {0, 1}) {
        EXPECT_TRUE(WaitFor([&] { return w->Video(pane)->HasPicture(); }, 5s)) << pane;
        EXPECT_GE(dravik.PlaybackTime(w->Video(pane)), hour) << pane;
    }
    const auto indicator = [&] { return w->Img_Indicator()->x() + w->Img_Indicator()->width() / 2; };
    // Past the first play's repeat, which starts the hour again.
    const int32_t mark = after(4500ms);
    EXPECT_GE(mark, hour + 2) << "the clock follows the panes";
    EXPECT_FALSE(static_cast<QLabel*>(w->Control(playback::Ctl::lb_PlayTime_Zelm, 0))->text().isEmpty());
    EXPECT_NEAR(indicator(), s.lIndicatorX[0] + (s.lPlayTime - hour) / 10, 1);

    // Fast forward twice: four times as fast.
    logic.Img_PlayControl_Click(playback::kFastForward);
    logic.Img_PlayControl_Click(playback::kFastForward);
    ASSERT_TRUE(WaitFor([&] { return speedText() == "FF x 4"; }, 3s)) << speedText();
    // Read from the pane itself: the clock samples it once a second.
    QTest::qWait(800);
    const int32_t fast0 = dravik.PlaybackTime(w->Video(0));
    QTest::qWait(2000);
    const int32_t fast1 = dravik.PlaybackTime(w->Video(0));
    EXPECT_GE(fast1 - fast0, 4) << "about 4 s a second";
    EXPECT_LE(fast1 - fast0, 12);

    // A click in the middle of the bar plays from the half hour.
    logic.Img_PaintBar_MouseDown(180);
    EXPECT_TRUE(WaitFor([&] { return s.lPlayTime >= hour + 1800 && s.lPlayTime < hour + 1810; }, 3s))
        << s.lPlayTime - hour;
    EXPECT_EQ(speedText(), "1");

    // Pause holds the time; play goes on from it.
    logic.Img_PlayControl_Click(playback::kPause);
    const int32_t held = after(1200ms);
    EXPECT_EQ(after(1500ms), held) << "paused";
    logic.Img_PlayControl_Click(playback::kPlay);
    EXPECT_TRUE(WaitFor([&] { return s.lPlayTime > held + 1; }, 5s));
    EXPECT_LT(s.lPlayTime, held + 8) << "resumed where it stood";

    // Near the hour's end at eight times the speed: the next hour plays on.
    logic.Img_PaintBar_MouseDown(359);
    for (int press = 0; press < 3; ++press) logic.Img_PlayControl_Click(playback::kFastForward);
    EXPECT_TRUE(WaitFor([&] { return s.lHourBegin == hour + 3600; }, 10s)) << s.lPlayTime - hour;
    EXPECT_TRUE(s.bPlaybackOn);
    EXPECT_TRUE(WaitFor([&] { return s.lPlayTime > hour + 3600; }, 3s));

    // The recorder's log: the family's controls in the order pressed.
    std::vector<std::string> controls;
    for (const auto& r : station.recorders[size_t(rec)]->Requests()) {
        if (rec == 1 && r.kind == simrec::LoggedRequest::Command && r.id == 20491) {
            const auto at = r.text.find("<Action>");
            const auto sp = r.text.find("<Speed>");
            controls.push_back(r.text.substr(at + 8, 1) + "x" +
                               r.text.substr(sp + 7, r.text.find("</Speed>") - sp - 7));
        }
        if (rec == 0 && r.kind == simrec::LoggedRequest::Http &&
            r.text.find("/system/playbackctrl.cgi?") != std::string::npos) {
            const auto at = r.text.find("action=");
            controls.push_back(r.text.substr(at + 7, 1));
        }
    }
    // Play (sent twice at the hour's start), FF, FF, the seek's stop and
    // play, pause, play, the seek, FF three times.
    const std::vector<std::string> want =
        rec == 1 ? std::vector<std::string>{"2x1", "2x1", "2x2", "2x4", "0x1", "2x1", "1x1",
                                            "2x1", "0x1", "2x1", "2x2", "2x4", "2x8"}
                 : std::vector<std::string>{"1", "1", "2", "2", "0", "1", "0", "1", "0", "1", "2", "2", "2"};
    // A pane's connection may add a play at the start.
    ASSERT_GE(controls.size(), want.size());
    EXPECT_EQ(std::vector<std::string>(controls.end() - long(want.size()), controls.end()), want);

    // Back to the normal speed to record: at eight times it, a key frame,
    // which starts a recording's file, stays in the four-frame receive
    // cache for some 20 ms, which a loaded machine's scheduler can miss.
    logic.Img_PlayControl_Click(playback::kPlay);
    EXPECT_TRUE(WaitFor([&] { return speedText() == "1"; }, 3s)) << speedText();

    // Recording pane 0 while the AVI folder cannot be made: the control
    // refuses, the icon stays at rest and the operator is told why; with
    // the folder back, the next click records a file.
    const std::filesystem::path avi = std::filesystem::path(g_AppPath) / "AVI";
    std::filesystem::remove_all(avi);
    std::ofstream(avi) << "a file where the folder belongs";
    logic.imgICON_AVI_Click(0);
    EXPECT_FALSE(s.bPaneAVIRec[0]);
    QMessageBox* told = nullptr;
    for (QMessageBox* box : w->findChildren<QMessageBox*>())
        if (box->isVisible()) told = box;
    ASSERT_NE(told, nullptr);
    EXPECT_TRUE(told->text().contains(QStringLiteral("cannot be written"))) << told->text().toStdString();
    told->close();
    std::filesystem::remove(avi);
    // Recorded while the pane plays: its own clock moves on through the
    // recording and the file is made (a fixed wait hid a pane that had
    // stalled, e.g. still taking the next hour on a loaded machine; the file
    // is looked for until it is there, as the first key frame makes it).
    const std::filesystem::path folder(playback::AviFolder(g_AppPath, rec + 1, 1));
    std::string seen;
    // Whether the folder holds an AVI file, of more than its header once `closed`.
    const auto recorded = [&](bool closed) {
        std::error_code ec;
        seen.clear();
        for (const auto& f : std::filesystem::directory_iterator(folder, ec)) {
            seen += f.path().filename().string() + " " + std::to_string(f.file_size()) + "; ";
            if (f.path().extension() == ".avi" && (!closed || f.file_size() > 370)) return true;
        }
        return false;
    };
    // What the streaming control said of the recording, for a failure's message.
    const auto said = [] {
        std::string lines;
        std::error_code ec;
        for (const auto& f :
             std::filesystem::directory_iterator(std::filesystem::path(g_AppPath) / "log", ec)) {
            std::ifstream in(f.path());
            for (std::string line; std::getline(in, line);)
                if (line.find("AVI") != std::string::npos) lines += "\n  " + line;
        }
        return lines;
    };
    const int32_t before = dravik.PlaybackTime(w->Video(0));
    logic.imgICON_AVI_Click(0);
    EXPECT_TRUE(s.bPaneAVIRec[0]);
    EXPECT_TRUE(
        WaitFor([&] { return dravik.PlaybackTime(w->Video(0)) >= before + 4 && recorded(false); }, 15s))
        << "the pane played " << dravik.PlaybackTime(w->Video(0)) - before << " s while recording; in "
        << folder << ": " << seen << said();
    logic.imgICON_AVI_Click(0);
    EXPECT_FALSE(s.bPaneAVIRec[0]);
    EXPECT_TRUE(WaitFor([&] { return recorded(true); }, 5s)) << "in " << folder << ": " << seen << said();
    delete w.data();
}

INSTANTIATE_TEST_SUITE_P(Families, PlayBackTransportEndToEnd, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == 0 ? std::string("Plain") : std::string("Vorn");
                         });
