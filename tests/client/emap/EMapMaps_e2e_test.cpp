// The e-map's maps in the main client on its real parts, offscreen, with the
// simulated recorder on 127.0.0.2 and a real database holding a main map, a
// group, the recorder's map with three placed channels and a sub-map with a
// fourth: double clicks go down to the sub-map, the recorder map shows
// exactly its configured, placed channels, and the overview goes back up to
// the main map.
#include "client/emap/Form_EMapMonitor.h"
#include "client/service/Form_Service.h"
#include "client/startup/ClientWindows.h"
#include "client/viewer/Form_MainViewer.h"
#include "client/viewer/MainMenu.h"
#include "common/host/Form_COM.h"
#include "common/host/RealComponents.h"
#include "tests/client/emap/EMapClient.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QTest>

#include <chrono>
#include <filesystem>

using startuptest::WaitFor;
using namespace std::chrono_literals;

namespace {

// The first icon set's icons shown now.
std::vector<int> EMapShownIcons(Form_EMapMonitor& map, int set) {
    std::vector<int> shown;
    for (size_t k = 0; k < map.Logic().sets[size_t(set)].size(); ++k) {
        QWidget* icon = map.GroupWidget(set, int(k), emap::GroupControl::ImgPoint);
        if (icon && icon->isVisible()) shown.push_back(int(k));
    }
    return shown;
}

}  // namespace

TEST(EMapMapsEndToEnd, DoubleClicksGoDownToTheSubMapAndTheOverviewBackToTheMainMap) {
    using Station = startuptest::TwoRecorderStation;
    Station station;
    ASSERT_TRUE(station.Start());
    Station::InstallImages();
    const std::filesystem::path maps = std::filesystem::path(g_AppPath) / "MAP";
    std::filesystem::create_directories(maps);
    const std::pair<const char*, QColor> pictures[] = {{"Main_Map.jpg", QColor(40, 90, 160)},
                                                       {"yard.jpg", QColor(90, 160, 60)},
                                                       {"hall.jpg", QColor(170, 150, 110)},
                                                       {"west.jpg", QColor(120, 120, 140)}};
    for (const auto& [file, colour] : pictures) {
        QImage picture(1600, 1200, QImage::Format_RGB32);
        picture.fill(colour);
        ASSERT_TRUE(picture.save(QString::fromStdString((maps / file).string()), "JPG"));
    }
    const std::string m = maps.string() + "/";
    ASSERT_TRUE(Station::Execute(
        "INSERT INTO EMapGroup (iMap_Type, iMap_ID, sName, sParent, dMapX, dMapY, dSMapX, dSMapY, "
        "iInfo_Position, sMap_Path) VALUES (0, 0, 'MainMap', '', 0, 0, 0, 0, 0, ''), "
        "(1, 1, 'Yard', 'MainMap', 0.3, 0.4, 0, 0, 1, '" +
        m +
        "yard.jpg'), "
        "(2, 1, 'rec-127.0.0.2', 'Yard', 0.5, 0.5, 0.02, 0.02, 1, '" +
        m +
        "hall.jpg'), "
        "(3, 7, 'Hall west', 'S1', 0.2, 0.4, 0, 0, 1, '" +
        m + "west.jpg')"));
    // Recorder 1 with four channels: three on its map, one on the sub-map.
    for (const char* channel : {"2, 2, 'Door'", "3, 3, 'Dock'", "4, 4, 'Roof'"})
        ASSERT_TRUE(Station::Execute(
            std::string(
                "INSERT INTO Zelm (iZelm_Num, sZelm_Name, sZelm_IP, iZelm_HttpPort, iZelm_VideoPort, "
                "sZelm_UserName, sZelm_Password, iZelm_Maxchannel, sZelm_DeviceType, iSub_Channel, "
                "iSub_ChannelID, sSub_CH_Name, sSub_CH_IP) SELECT iZelm_Num, sZelm_Name, sZelm_IP, "
                "iZelm_HttpPort, iZelm_VideoPort, sZelm_UserName, sZelm_Password, 4, sZelm_DeviceType, ") +
            channel + ", sSub_CH_IP FROM Zelm WHERE iZelm_Num = 1 AND iSub_Channel = 1"));
    ASSERT_TRUE(Station::Execute("UPDATE Zelm SET iZelm_Maxchannel = 4 WHERE iZelm_Num = 1"));
    ASSERT_TRUE(
        Station::Execute("INSERT INTO EMapIcon (iZelm, iChannel, sParent, dMapX, dMapY, iInfo_Position) "
                         "VALUES (1, 1, 'rec-127.0.0.2', 0.2, 0.3, 1), (1, 2, 'rec-127.0.0.2', 0.6, 0.3, 4), "
                         "(1, 3, 'rec-127.0.0.2', 0, 0, 6), (1, 4, 'Hall west', 0.5, 0.5, 1)"));
    {
        emaptest::EMapClient client;
        ASSERT_TRUE(client.Open());
        QPointer<Form_EMapMonitor> map = client.map;
        emap::EMapMonitorLogic& logic = map->Logic();
        ASSERT_NE(logic.TreeView_Emap.Find("C_1_4"), nullptr);
        EXPECT_EQ(logic.TreeView_Emap.Find("C_1_4")->parent, "T7");
        const auto dclick = [&](int set, int k) {
            QWidget* icon = map->GroupWidget(set, k, emap::GroupControl::ImgPoint);
            ASSERT_TRUE(icon && icon->isVisible()) << set << "/" << k;
            QTest::mouseDClick(icon, Qt::LeftButton);
        };
        startuptest::SaveScreenshot(*map, "emap-main");
        dclick(0, 0);  // the yard
        ASSERT_EQ(logic.iMapMode, 1);
        startuptest::SaveScreenshot(*map, "emap-group");
        dclick(0, 1);  // the recorder's map
        ASSERT_EQ(logic.iMapMode, 2);
        EXPECT_EQ(EMapShownIcons(*map, 0), (std::vector<int>{0, 1, 2}));
        EXPECT_EQ(EMapShownIcons(*map, 1), (std::vector<int>{2}));
        EXPECT_EQ(map->Lb_EmapInfo(1)->text(), "rec-127.0.0.2");
        EXPECT_FALSE(map->MapImage().isNull());
        startuptest::SaveScreenshot(*map, "emap-recorder");
        dclick(1, 2);  // the sub-map
        ASSERT_EQ(logic.iMapMode, 3);
        EXPECT_EQ(EMapShownIcons(*map, 0), (std::vector<int>{3}));
        startuptest::SaveScreenshot(*map, "emap-submap");
        for (int16_t mode : {2, 1, 0}) {
            QTest::mouseDClick(map->imgSmallMap(), Qt::LeftButton);
            EXPECT_EQ(logic.iMapMode, mode);
        }
        EXPECT_EQ(logic.sMapName, "MainMap");
    }
}
