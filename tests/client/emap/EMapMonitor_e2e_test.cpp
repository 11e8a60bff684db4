// The e-map window in the main client on its real parts, offscreen, with
// two simulated recorders and a real database holding a small e-map: the
// main viewer's menu opens it over its monitor, the opening is logged and
// the window registered for events, the main map shows its picture and
// icons; a box's tile plays the recorder's channel live, and the close
// button stops the alarm-end timer, stops the tile and unregisters.
//
// Alarms and drags, with the recorder on 127.0.0.2 given two channels and
// its map in the group "Yard" on the main map with both channels on it:
//
// - A motion event raised at the recorder on channel 2 switches, with Auto
//   Switch, to the recorder's map: channel 2's icon flashes and its box
//   streams; the box closes ten seconds later on the window's own timer; a
//   click on the icon acknowledges it and the group above.
// - A click on channel 1's icon opens its box streaming; dragged round its
//   icon, the box keeps showing pictures of the same stream.
#include "client/emap/Form_EMapMonitor.h"
#include "client/service/Form_Service.h"
#include "client/startup/ClientWindows.h"
#include "client/viewer/Form_MainViewer.h"
#include "client/viewer/MainMenu.h"
#include "client/viewer/ViewerGlobals.h"
#include "common/config/Module_DB_Access_EMap.h"
#include "common/config/Module_DB_Access_ScreenLayout.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/host/Form_COM.h"
#include "common/host/RealComponents.h"
#include "common/runtime/Module_GetMonitorInfo.h"
#include "display/PellionCtrl.h"
#include "streaming/Dravik.h"
#include "tests/client/emap/EMapClient.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QTest>

#include <QCheckBox>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <set>

using startuptest::WaitFor;
using namespace std::chrono_literals;

TEST(EMapMonitorEndToEnd, TheMenuOpensTheMapOnItsMonitorAndTheCloseButtonStopsItsTilesAndUnregisters) {
    startuptest::TwoRecorderStation station;
    ASSERT_TRUE(station.Start());
    startuptest::TwoRecorderStation::InstallImages();
    // The installation's main map picture, the main map item with no path
    // of its own, a group on the main map and recorder 1's map unplaced.
    const std::filesystem::path maps = std::filesystem::path(g_AppPath) / "MAP";
    std::filesystem::create_directories(maps);
    QImage site(1600, 1200, QImage::Format_RGB32);
    site.fill(QColor(40, 90, 160));
    ASSERT_TRUE(site.save(QString::fromStdString((maps / "Main_Map.jpg").string()), "JPG"));
    using Station = startuptest::TwoRecorderStation;
    ASSERT_TRUE(
        Station::Execute("INSERT INTO EMapGroup (iMap_Type, iMap_ID, sName, sParent, dMapX, dMapY, "
                         "dSMapX, dSMapY, iInfo_Position, sMap_Path) VALUES "
                         "(0, 0, 'MainMap', '', 0, 0, 0, 0, 0, ''), "
                         "(1, 1, 'Yard', 'MainMap', 0.25, 0.5, 0, 0, 4, ''), "
                         "(2, 1, 'rec-127.0.0.2', 'MainMap', 0, 0, 0, 0, 1, '')"));
    {
        emaptest::EMapClient client;
        ASSERT_TRUE(client.Open());
        Form_Service& service = client.service;
        ClientWindows& windows = client.windows;
        QPointer<Form_EMapMonitor> map = client.map;

        const MonitorInfoItem& monitor =
            g_MonitorInfo.at(size_t(g_ScreenEMapView > 0 ? g_ScreenEMapView - 1 : 0));
        EXPECT_EQ(map->geometry(), QRect(monitor.lLeft, monitor.lTop, monitor.lWidth, monitor.lHeight));
        EXPECT_EQ(g_bFormOpen[kFormOpenEMapMonitor], -1);
        EXPECT_EQ(service.Logic().iEventQueueCount(), 2) << "the main viewer and the e-map window";
        const auto texts = Station::SystemLogTexts();
        EXPECT_NE(std::find(texts.begin(), texts.end(), "Open E-Map Monitor"), texts.end());

        // The main map: its picture at the area's size, both icons.
        EXPECT_EQ(map->MapImage().size(), map->Pic_MainMap()->size());
        QWidget* yard = map->GroupWidget(0, 0, emap::GroupControl::ImgPoint);
        QWidget* recorder = map->GroupWidget(0, 1, emap::GroupControl::ImgPoint);
        ASSERT_TRUE(yard && recorder);
        EXPECT_TRUE(yard->isVisible() && recorder->isVisible());
        EXPECT_EQ(recorder->pos(), QPoint(33, 33)) << "the first unplaced place, 500 twips";

        // Recorder 1's box with its tile, connected as the alarms connect it.
        const int16_t set = 0, noAlarm = 0;
        map->SetInformation(set, 2, 1, noAlarm);
        ASSERT_EQ(map->MadeTiles().size(), 1u);
        pellion::CPellionCtrl* tile = map->MadeTiles()[0];
        const ZelmInfo& z = g_ZelmInfo[0];
        Form_COM::Instance().Real()->Dravik().ConnectVideo(
            2047 + 1, tile, QString::fromStdString(z.sZelm_IP), z.iZelm_HttpPort, z.iZelm_VideoPort,
            QString::fromStdString(z.sZelm_UserName), QString::fromStdString(z.sZelm_Password),
            z.iSub_ChannelID[0], 0, 0);
        EXPECT_TRUE(WaitFor([&] { return tile->HasPicture(); }, 10s)) << "the channel plays in the box";
        startuptest::SaveScreenshot(*map, "emap");

        // The close button.
        QTest::mouseClick(map->ImgBack(0), Qt::LeftButton);
        EXPECT_FALSE(map->DurationTime().isActive());
        EXPECT_EQ(tile->lCurrentChannel(), -1) << "the tile was stopped";
        EXPECT_EQ(g_bFormOpen[kFormOpenEMapMonitor], 0);
        EXPECT_EQ(service.Logic().iEventQueueCount(), 1);
        EXPECT_TRUE(WaitFor([&] { return map.isNull(); }, 2s));
        EXPECT_EQ(windows.eMapMonitor(), nullptr);
    }
}

namespace {

using GC = emap::GroupControl;
using Station = startuptest::TwoRecorderStation;

// Recorder 1 with "Gate" (channel 1) and "Dock" (channel 2), motion
// detection on both, in the yard's map; alice's group may see both.
::testing::AssertionResult EMapAlarmStation(Station& station) {
    station.channels = 2;
    if (auto started = station.Start(); !started) return started;
    Station::InstallImages();
    const char* statements[] = {
        "UPDATE Zelm SET sSub_CH_Name = 'Dock' WHERE iZelm_Num = 1 AND iSub_Channel = 2",
        "UPDATE Zelm SET iZelm_Maxchannel = 2, bSub_CH_Cam_MD_Enabled = 1 WHERE iZelm_Num = 1",
        "INSERT INTO EMapGroup (iMap_Type, iMap_ID, sName, sParent, dMapX, dMapY, dSMapX, dSMapY, "
        "iInfo_Position, sMap_Path) VALUES (0, 0, 'MainMap', '', 0, 0, 0, 0, 0, ''), "
        "(1, 1, 'Yard', 'MainMap', 0.3, 0.4, 0, 0, 1, ''), "
        "(2, 1, 'rec-127.0.0.2', 'Yard', 0.5, 0.5, 0, 0, 1, '')",
        "INSERT INTO EMapIcon (iZelm, iChannel, sParent, dMapX, dMapY, iInfo_Position) VALUES "
        "(1, 1, 'rec-127.0.0.2', 0.3, 0.4, 1), (1, 2, 'rec-127.0.0.2', 0.6, 0.4, 1)",
    };
    for (const char* sql : statements)
        if (auto done = Station::Execute(sql); !done) return done;
    return ::testing::AssertionSuccess();
}

// The streams of `channel` the recorder was asked for.
size_t EMapStreams(const simrec::SimRecorder& recorder, int channel) {
    size_t n = 0;
    for (const simrec::LoggedRequest& r : recorder.Requests())
        n += r.kind == simrec::LoggedRequest::Stream && r.id == channel;
    return n;
}

class EMapAlarmsEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(EMapAlarmStation(station));
        client = std::make_unique<emaptest::EMapClient>();
        ASSERT_TRUE(client->Open());
    }
    simrec::SimRecorder& Recorder() { return *station.recorders[0]; }
    Form_EMapMonitor& Map() { return *client->map; }

    Station station;
    std::unique_ptr<emaptest::EMapClient> client;  // goes before the station
};

}  // namespace

TEST_F(EMapAlarmsEndToEnd,
       AMotionEventSwitchesToTheRecordersMapFlashesAndStreamsUntilTheBoxClosesAndAClickAcknowledges) {
    simrec::SimRecorder& recorder = Recorder();
    Form_EMapMonitor& map = Map();
    emap::EMapMonitorLogic& logic = map.Logic();
    ASSERT_EQ(g_ZelmInfo[0].bSub_CH_Cam_MD_Enabled[1], -1);
    QTest::mouseClick(map.Chk_AutoSwitch(), Qt::LeftButton);
    ASSERT_TRUE(logic.Chk_AutoSwitch);
    ASSERT_TRUE(WaitFor([&] { return recorder.Services() >= 1; }, 20s)) << "no service link to the recorder";

    const auto now = std::to_string(std::time(nullptr));
    ASSERT_EQ(recorder.NotifyServices(4097, R"(<Notify><Event Channel="2" Time=")" + now +
                                                R"(" Type="2001" Index="0"/></Notify>)"),
              1);
    ASSERT_TRUE(WaitFor([&] { return logic.iMapMode == 2; }, 5s)) << "no switch to the recorder's map";
    EXPECT_EQ(logic.sMapName, "rec-127.0.0.2");
    QWidget* box = map.GroupWidget(0, 1, GC::ImgInfo);
    ASSERT_TRUE(box && box->isVisible());
    const auto opened = std::chrono::steady_clock::now();

    // The icon flashes: its frame shows several pictures within a second.
    const auto flashing = [&] {
        QWidget* frame = map.GroupWidget(0, 1, GC::Img_Flash);
        return frame && frame->isVisible();
    };
    ASSERT_TRUE(WaitFor(flashing, 2s));
    QWidget* flash = map.GroupWidget(0, 1, GC::Img_Flash);
    std::set<qint64> pictures;
    WaitFor(
        [&] {
            pictures.insert(static_cast<QLabel*>(flash)->pixmap().cacheKey());
            return false;
        },
        1s);
    EXPECT_GE(pictures.size(), 5u);

    // The box streams the channel.
    auto* tile = static_cast<pellion::CPellionCtrl*>(map.GroupWidget(0, 1, GC::Video));
    ASSERT_TRUE(tile && tile->isVisible());
    EXPECT_EQ(tile->sOsdString(), "");
    EXPECT_TRUE(WaitFor([&] { return tile->MediaChStatus() == 1; }, 5s));
    EXPECT_GE(EMapStreams(recorder, 2), 1u);
    EXPECT_TRUE(
        static_cast<QLabel*>(map.GroupWidget(0, 1, GC::lbZelm_No))->palette().color(QPalette::WindowText) ==
        QColor(255, 0, 0));
    EXPECT_NE(g_EMapGroup[1].iAlarmFrame, 0) << "the yard above is marked";

    // Ten seconds on, at the window's next alarm-end tick: closed, stopped,
    // still flashing.
    ASSERT_TRUE(WaitFor([&] { return !box->isVisible(); }, 14s));
    const double after = std::chrono::duration<double>(std::chrono::steady_clock::now() - opened).count();
    EXPECT_GE(after, 8.9);
    EXPECT_LE(after, 12.0);
    EXPECT_FALSE(tile->isVisible());
    EXPECT_EQ(tile->lCurrentChannel(), -1);
    EXPECT_TRUE(flash->isVisible());

    // A click acknowledges the channel and the maps above it.
    QTest::mouseClick(map.GroupWidget(0, 1, GC::ImgPoint), Qt::LeftButton);
    EXPECT_EQ(g_EMapIcon[0].iAlarmFrame[1], 0);
    EXPECT_EQ(g_EMapGroup[1].iAlarmFrame, 0);
    EXPECT_EQ(g_EMapGroup[2].iAlarmFrame, 0);
    EXPECT_FALSE(flash->isVisible());
}

TEST_F(EMapAlarmsEndToEnd, AStreamingBoxDraggedRoundItsIconKeepsItsPicturesAndItsStream) {
    simrec::SimRecorder& recorder = Recorder();
    Form_EMapMonitor& map = Map();
    map.DrawComponentInMap(2, "rec-127.0.0.2", 1, -1);
    QWidget* icon = map.GroupWidget(0, 0, GC::ImgPoint);
    QTest::mouseClick(icon, Qt::LeftButton);
    auto* tile = static_cast<pellion::CPellionCtrl*>(map.GroupWidget(0, 0, GC::Video));
    ASSERT_TRUE(tile && tile->isVisible());
    ASSERT_TRUE(WaitFor([&] { return tile->HasPicture(); }, 10s)) << "the channel plays in the box";
    // Other parts of the client log in to the recorder on their own: the
    // box's stream is what must not be asked for again.
    const size_t streams = EMapStreams(recorder, 1);
    ASSERT_GE(streams, 1u);
    const long shown = tile->PicturesShown();

    // Round the icon by its tile: right, below, left, above.
    QTest::mousePress(tile, Qt::LeftButton);
    const QRect at = icon->geometry();
    const QPoint round[] = {{at.right() + 8, at.center().y()},
                            {at.center().x(), at.bottom() + 8},
                            {at.left() - 8, at.center().y()},
                            {at.center().x(), at.top() - 8}};
    for (const QPoint& p : round) {
        QTest::mouseMove(tile, tile->mapFrom(map.Pic_MainMap(), p));
        QTest::qWait(200);
    }
    QTest::mouseRelease(tile, Qt::LeftButton, {}, tile->rect().center());
    EXPECT_EQ(g_EMapIcon[0].iInfo_Position[0], 2);
    EXPECT_TRUE(map.GroupWidget(0, 0, GC::ImgInfo)->geometry().contains(tile->geometry()));
    EXPECT_TRUE(WaitFor([&] { return tile->PicturesShown() > shown + 10; }, 5s)) << "the pictures go on";
    EXPECT_EQ(EMapStreams(recorder, 1), streams) << "no new stream";
    EXPECT_EQ(tile->lCurrentChannel(), 2047);
}
