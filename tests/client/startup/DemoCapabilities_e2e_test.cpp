// The demo as the start command runs it, offscreen: MakeDemoInstallation
// makes it in a fresh folder, the program SimRecorder serves its recorders
// from the configuration it wrote, and the main client starts on it. What a
// newcomer tries is there and works, checked through the client's windows
// and through the recorder's own event control port:
//   - the e-map opens on the demo's main map picture;
//   - the scheduled motion event of the Vorn recorder reaches the main
//     viewer's live list within 40 s and, with Auto Switch, flashes the
//     camera's icon on the recorder's map; events raised by hand on other
//     channels reach the client too;
//   - the preset page lists a PTZ camera's presets and a choice reaches
//     the recorder, which names it among its PTZ commands and turns the
//     camera, whose picture shows where it looks;
//   - the events both recorders logged across the day reach the event log,
//     the event monitor's history search lists them and plays one, and the
//     playback calendar marks the recorded day with its event level;
//   - the channel with a speaker plays its camera's sound (SDL's disk
//     driver) and its talk-back reaches the recorder's count;
//   - the overview shows the state of both recorders' channels.
#include "client/emap/Form_EMapMonitor.h"
#include "client/grid/FrameVideoMain.h"
#include "client/grid/LiveTiles.h"
#include "client/monitor/Form_EventMonitor.h"
#include "client/overview/Form_OverView.h"
#include "client/playback/Form_PlayBack.h"
#include "client/playback/Form_PlayBack_SearchLogic.h"
#include "client/startup/ClientStart.h"
#include "client/viewer/Form_MainViewer.h"
#include "client/viewer/MainMenu.h"
#include "client/viewer/MainViewerModel.h"
#include "common/config/Module_DB_Access.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/modTimeZone.h"
#include "display/PellionCtrl.h"
#include "tests/client/startup/RunningClient.h"
#include "tests/client/startup/TwoRecorderStation.h"
#include "tests/support/LoopbackLines.h"
#include "tests/support/ProgramRunner.h"
#include "tests/support/TempAppPath.h"
#include "tools/demo/DemoContent.h"
#include "tools/demo/DemoInstallation.h"

#include <sys/wait.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <fstream>
#include <regex>
#include <set>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A port free on both demo addresses.
uint16_t DemoFreePort(uint16_t other = 0) {
    for (int attempt = 0; attempt < 50; ++attempt) {
        const uint16_t p = testsupport::TryBind(demo::kVornAddress, 0);
        if (p != 0 && p != other && testsupport::TryBind(demo::kPlainAddress, p) == p) return p;
    }
    return 0;
}

// A tile's picture as it paints.
QImage Painted(pellion::CPellionCtrl* tile) {
    QImage image(tile->size(), QImage::Format_RGB32);
    QPainter painter(&image);
    tile->OnDraw(painter, image.rect());
    painter.end();
    return image;
}

// The pixels of two pictures of one size that differ clearly.
int ChangedPixels(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return a.width() * a.height();
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
            n += std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) +
                     std::abs(p.blue() - q.blue()) >
                 90;
        }
    return n;
}

// One line to the Vorn recorder's event control port; its answer up to `until`.
std::string DemoControl(uint16_t port, const std::string& line, const std::string& until) {
    const testsupport::LineConnection c(demo::kVornAddress, port);
    return c.Send(line + "\n") ? c.Read(until) : std::string();
}

TEST(DemoCapabilities, TheDemosEventsEMapAndPtzWorkThroughTheClientsWindows) {
    testsupport::TempAppPath app;
    const uint16_t vtc = DemoFreePort();
    const uint16_t http = DemoFreePort(vtc);
    ASSERT_TRUE(vtc != 0 && http != 0);
    const fs::path notes = app.path().parent_path() / (app.path().filename().string() + ".demo.txt");
    {
        testsupport::ChildProgram maker(
            testsupport::BuiltProgram("MakeDemoInstallation"),
            {"--clips", "test", "--ports", std::to_string(vtc) + "," + std::to_string(http), app.str()}, {},
            notes.string());
        const auto status = maker.Wait(60s);
        ASSERT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    }

    // The recorders as the start command runs them; the Vorn recorder's
    // control port is the demo's, or the free one it took instead.
    testsupport::ChildProgram recorders(testsupport::BuiltProgram("SimRecorder"),
                                        {(app.path() / demo::kSimConfigFile).string()}, {}, notes.string(),
                                        true);
    uint16_t control = 0;
    for (std::optional<std::string> line; (line = recorders.ReadLine(10s)) && *line != "ready";) {
        std::smatch m;
        if (std::regex_match(*line, m, std::regex(R"(demo-vorn event control 127\.0\.0\.2:(\d+))")))
            control = uint16_t(std::stoi(m[1]));
    }
    ASSERT_NE(control, 0) << "no event control port";
    const auto recordersStarted = std::chrono::steady_clock::now();

    // SDL's disk driver: a tone file as the microphone, a file as the speaker.
    const std::string microphoneFile =
        (app.path().parent_path() / (app.path().filename().string() + ".mic.raw")).string();
    const std::string speakerFile =
        (app.path().parent_path() / (app.path().filename().string() + ".out.raw")).string();
    {
        std::vector<int16_t> tone(8000 * 30);
        for (size_t i = 0; i < tone.size(); ++i) tone[i] = int16_t(((i / 13) % 2) ? 9000 : -9000);
        std::ofstream(microphoneFile, std::ios::binary)
            .write(reinterpret_cast<const char*>(tone.data()), std::streamsize(tone.size() * 2));
    }
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILEIN", microphoneFile.c_str(), 1);
    setenv("SDL_DISKAUDIOFILE", speakerFile.c_str(), 1);
    struct SoundBack {
        ~SoundBack() {
            unsetenv("SDL_DISKAUDIOFILEIN");
            unsetenv("SDL_DISKAUDIOFILE");
            setenv("SDL_AUDIODRIVER", "dummy", 1);
        }
    } soundBack;

    {
        startuptest::RunningClient client;
        ClientWindows& windows = client.windows;
        {
            ClientStart start(windows);
            ASSERT_FALSE(start.Begin().has_value());
            ASSERT_TRUE(startuptest::WaitFor(
                [&] { return !start.loading().isVisible() && windows.mainViewer(); }, 20s));
        }
        Form_MainViewer* viewer = windows.mainViewer();
        ASSERT_NE(viewer, nullptr);

        // The e-map on the demo's own main map picture, switching to alarms.
        viewer->lbManu_Click(mainviewer::MainMenu::kEMapMonitor);
        QPointer<Form_EMapMonitor> map = windows.eMapMonitor();
        ASSERT_FALSE(map.isNull());
        ASSERT_TRUE(startuptest::WaitFor([&] { return map->isVisible(); }, 5s));
        emap::EMapMonitorLogic& logic = map->Logic();
        EXPECT_EQ(logic.mapPicture, (app.path() / "MAP" / "Main_Map.jpg").string());
        QTest::mouseClick(map->Chk_AutoSwitch(), Qt::LeftButton);
        ASSERT_TRUE(logic.Chk_AutoSwitch);

        // The scheduled motion event: in the live list and flashing on the map.
        mainviewer::MainViewerModel& model = windows.mainViewerModel();
        // Recorder 1's channel `channel` with an event named `name`.
        const auto listedOn = [&](int channel, const std::string& name) {
            for (const mainviewer::EventRow& row : model.Lists().LiveRows())
                if (row.cells[1] == "1" && row.cells[2] == std::to_string(channel) && row.cells[4] == name)
                    return true;
            return false;
        };
        const auto listed = [&] { return listedOn(demo::kMotionChannel, "MD"); };
        const auto rows = [&] {
            std::string text;
            for (const mainviewer::EventRow& row : model.Lists().LiveRows()) {
                for (const std::string& cell : row.cells) text += cell + "|";
                text += "\n";
            }
            return text;
        };
        ASSERT_TRUE(startuptest::WaitFor(listed, 40s)) << "no motion event of the demo in the live list:\n"
                                                       << rows();
        EXPECT_LT(std::chrono::steady_clock::now() - recordersStarted, 45s);
        ASSERT_TRUE(startuptest::WaitFor([&] { return logic.iMapMode == 2; }, 5s)) << "no switch to the map";
        EXPECT_EQ(logic.sMapName, "Demo Vorn");
        EXPECT_EQ(logic.mapPicture, (app.path() / "MAP" / "Demo_Vorn.jpg").string());
        const auto flashing = [&] {
            for (int k = 0; k < 16; ++k) {
                QWidget* frame = map->GroupWidget(0, k, emap::GroupControl::Img_Flash);
                if (frame && frame->isVisible()) return true;
            }
            return false;
        };
        EXPECT_TRUE(startuptest::WaitFor(flashing, 5s)) << "no icon flashes";
        windows.UnloadEMapMonitor();

        // Events raised by hand on other channels arrive as well: motion in
        // the live list, a custom event in the event log.
        EXPECT_EQ(DemoControl(control, "raise 7 motion", "\n"), "ok\n");
        EXPECT_EQ(DemoControl(control, "raise 3 custom", "\n"), "ok\n");
        EXPECT_TRUE(startuptest::WaitFor([&] { return listedOn(7, "MD"); }, 10s))
            << "the motion raised by hand is not in the live list:\n"
            << rows();
        const auto customLogged = [] {
            db::Recordset rs;
            rs.OpenQuery(
                Module_DB_Access::SharedConnection(),
                "SELECT COUNT(*) AS n FROM EventLog WHERE Event_Mode = 'CUSTOM' AND Zelm = 1 AND CH = 3 "
                "AND Source_ID = 1");
            rs.MoveFirst();
            return rs.Field("n").ToInt32() > 0;
        };
        EXPECT_TRUE(startuptest::WaitFor(customLogged, 10s))
            << "the custom event raised by hand is not logged";

        // A PTZ camera's presets, and a choice at the recorder.
        viewer->lbTabSelect_Click(6);
        const auto presetsShown = [&] {
            return !viewer->PtzPanel().State().busy && viewer->cmbPreset()->count() > 0 &&
                   viewer->cmbPreset()->itemText(2) == "3:Car park";
        };
        EXPECT_TRUE(startuptest::WaitFor(presetsShown, 10s))
            << "presets: " << viewer->cmbPreset()->count() << " "
            << viewer->cmbPreset()->itemText(0).toStdString();
        // The camera's picture shows where it looks: a still camera's
        // picture stays, the go-to turns it and names the preset.
        pellion::CPellionCtrl* ptzTile = viewer->VideoMain()->Video(demo::kPtzChannels[0] - 1);
        ASSERT_TRUE(startuptest::WaitFor([&] { return ptzTile->PicturesTaken() > 0; }, 10s));
        const QImage still = Painted(ptzTile);
        QTest::qWait(1000);
        EXPECT_EQ(ChangedPixels(still, Painted(ptzTile)), 0) << "the picture of a still camera changed";
        emit viewer->cmbPreset()->activated(1);
        EXPECT_TRUE(startuptest::WaitFor(
            [&] { return DemoControl(control, "moves", "end\n").find("goto 1,2,") != std::string::npos; },
            10s))
            << DemoControl(control, "moves", "end\n");
        EXPECT_TRUE(startuptest::WaitFor([&] { return ChangedPixels(still, Painted(ptzTile)) > 500; }, 10s))
            << "the camera's picture did not follow the go-to";

        // What both recorders logged across the day reaches the event log
        // (the recorders' lists are read once a minute) and the event
        // monitor's history search lists it.
        const auto synced = [](int recorder) {
            db::Recordset rs;
            rs.OpenQuery(Module_DB_Access::SharedConnection(),
                         "SELECT COUNT(*) AS n FROM EventLog WHERE Source_ID = 0 AND Zelm = " +
                             std::to_string(recorder));
            rs.MoveFirst();
            return rs.Field("n").ToInt32();
        };
        EXPECT_TRUE(startuptest::WaitFor([&] { return synced(1) >= 10 && synced(2) >= 10; }, 75s))
            << "logged events in the event log: " << synced(1) << " and " << synced(2);
        viewer->lbManu_Click(mainviewer::MainMenu::kEventMonitor);
        QPointer<Form_EventMonitor> monitor = windows.eventMonitor();
        ASSERT_FALSE(monitor.isNull());
        ASSERT_TRUE(startuptest::WaitFor([&] { return monitor->isVisible(); }, 5s));
        eventmonitor::EventMonitorModel& search = monitor->Model();
        search.cmdEventLogSearch_Click(0);
        std::set<std::string> found;
        const auto bothFound = [&] {
            found.clear();
            eventmonitor::EventRows& results = search.gridEventList(1);
            for (int i = 0; i < results.Count(); ++i)
                found.insert(results.At(i).cells[eventmonitor::colZelmNo]);
            return found.count("1") && found.count("2");
        };
        EXPECT_TRUE(startuptest::WaitFor(bothFound, 10s)) << ::testing::PrintToString(found);

        // One of the Vorn recorder's logged events plays in the monitor's tile.
        eventmonitor::EventRows& results = search.gridEventList(1);
        int vornRow = 0;
        for (int i = 0; i < results.Count() && !vornRow; ++i)
            if (results.At(i).cells[eventmonitor::colZelmNo] == "1") vornRow = i + 1;
        ASSERT_GT(vornRow, 0);
        search.gridEventList_Click(1, vornRow);
        pellion::CPellionCtrl* eventTile = monitor->Video();
        const auto playing = [&] {
            return search.bPlayback && !search.PlaybackStarting() && eventTile->MediaChStatus() == 1 &&
                   eventTile->PicturesTaken() > 0;
        };
        EXPECT_TRUE(startuptest::WaitFor(playing, 20s))
            << "the event's playback: status " << eventTile->MediaChStatus() << ", "
            << eventTile->PicturesTaken() << " pictures";
        windows.UnloadEventMonitor();

        // The playback calendar marks the recorded day with its event level.
        viewer->lbManu_Click(mainviewer::MainMenu::kPlayback);
        QPointer<Form_PlayBack> playback = windows.playBack();
        ASSERT_FALSE(playback.isNull());
        playback->Logic().Combo_Zelm_Click();
        QTableWidget* channelGrid = playback->Grid(playback::Grid::Grid_Zelm_SubCH);
        const QRect first = channelGrid->visualRect(channelGrid->model()->index(0, 0));
        QTest::mouseClick(channelGrid->viewport(), Qt::LeftButton, {}, first.center());
        playback::PlaybackState& shown = windows.playBackState();
        ASSERT_EQ(shown.colSelCH, (std::vector<int16_t>{1}));
        const modTimeZone::DateFields today = modTimeZone::SplitDateTime(modTimeZone::LocalNow());
        // The day's level: today's cell, or the day before's when the day
        // began too short a time ago to hold an event (on the first of a
        // month, the last day of the month before).
        const auto level = [&](int day) {
            for (int week = 0; week < playback::kCalendarWeeks; ++week)
                for (int wd = 0; wd < 7; ++wd) {
                    const playback::DayCell& cell = playback->Search()->DayAt(week, wd);
                    if (cell.text == std::to_string(day)) return cell.picture % 6;
                }
            return 0;
        };
        const auto searched = [&] {
            return startuptest::WaitFor([&] { return !playback->Logic().Searching(); }, 10s);
        };
        const auto marked = [&] {
            playback->Cmd_PBSearch_Click();
            if (!searched()) return false;
            if (level(today.Day) >= 2) return true;
            if (today.Hour >= 2) return false;
            if (today.Day != 1) return level(today.Day - 1) >= 2;
            playback->Search()->ImageMonthCtl_Click(0);
            return searched() && level(shown.iDaysInMonth) >= 2;
        };
        EXPECT_TRUE(startuptest::WaitFor(marked, 60s)) << "today's level picture " << level(today.Day);
        windows.UnloadPlayBack();

        // The channel with a speaker: its tile plays the camera's tone and,
        // at the second click of its sound icon, talks back to it.
        livegrid::LiveTiles& tiles = model.Tiles();
        const int16_t speakerTile = demo::kSpeakerChannel - 1;
        tiles.imgICON_Audio_Click(speakerTile);
        EXPECT_EQ(tiles.lAudioState, 4) << "sound on";
        tiles.imgICON_Audio_Click(speakerTile);
        EXPECT_EQ(tiles.lAudioState, 17) << "sound and talk-back on";
        const auto talked = [&] {
            const std::string units =
                DemoControl(control, "talkback " + std::to_string(demo::kSpeakerChannel), "\n");
            return !units.empty() && units != "0\n" && units != "refused\n";
        };
        EXPECT_TRUE(startuptest::WaitFor(talked, 10s)) << "no talk-back units at the recorder";
        const auto played = [&] {
            std::ifstream in(speakerFile, std::ios::binary);
            std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            return std::count_if(bytes.begin(), bytes.end(), [](char b) { return b != 0; }) > 1000;
        };
        EXPECT_TRUE(startuptest::WaitFor(played, 10s)) << "the tile played no sound into " << speakerFile;
        tiles.imgICON_Audio_Click(speakerTile);
        EXPECT_EQ(tiles.lAudioState, 3) << "off again";

        // The overview colours the channels of both recorders.
        viewer->lbManu_Click(mainviewer::MainMenu::kOverview);
        QPointer<Form_OverView> overview = windows.overView();
        ASSERT_FALSE(overview.isNull());
        const auto cell = [&](int row, int col) {
            const QTableWidgetItem* item = overview->Info(0)->item(row, col);
            return item ? item->background().color() : QColor();
        };
        const auto stated = [&](int row) {
            const QColor c = cell(row, 1);
            return c.isValid() && c != QColor(255, 255, 255);
        };
        EXPECT_TRUE(startuptest::WaitFor([&] { return stated(0) && stated(1); }, 5s))
            << "Vorn " << cell(0, 1).name().toStdString() << ", plain " << cell(1, 1).name().toStdString();
        overview->close();

        QTimer::singleShot(0, viewer, [viewer] { viewer->close(); });
        EXPECT_EQ(QApplication::exec(), 0);
    }
    recorders.Signal(SIGTERM);
    const auto ended = recorders.Wait(10s);
    EXPECT_TRUE(ended && WIFEXITED(*ended) && WEXITSTATUS(*ended) == 0);
    fs::remove(notes);
    fs::remove(microphoneFile);
    fs::remove(speakerFile);
}

}  // namespace
