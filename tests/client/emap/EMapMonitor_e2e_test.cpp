// The e-map window in the main client on its real parts, offscreen, with
// two simulated recorders and a real database holding a small e-map: the
// main viewer's menu opens it over its monitor, the opening is logged and
// the window registered for events, the main map shows its picture and
// icons; a box's tile plays the recorder's channel live, and the close
// button stops the alarm-end timer, stops the tile and unregisters.
#include "client/emap/Form_EMapMonitor.h"
#include "client/host/Form_COM.h"
#include "client/host/RealComponents.h"
#include "client/service/Form_Service.h"
#include "client/startup/ClientWindows.h"
#include "client/viewer/Form_MainViewer.h"
#include "client/viewer/MainMenu.h"
#include "client/viewer/ViewerGlobals.h"
#include "common/config/Module_DB_Access_EMap.h"
#include "common/config/Module_DB_Access_ScreenLayout.h"
#include "common/config/Module_DB_Access_Zelm.h"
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

#include <chrono>
#include <cstdlib>
#include <filesystem>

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
