// The main client's half of the e-map editor's road (tests/setup/emap/
// EMapEditorRoad_e2e_test.cpp): the client starts on the installation whose
// e-maps the setup program has just edited and saved, named by
// CADDOW_EMAPROAD_HOME, opens its e-map window and writes what it shows
// into the file CADDOW_EMAPROAD_OUT: the window's map tree, one node a line
// ("key<parent>text"), then the maps and the placed camera icons as it
// loaded them, and, drawn on every recorder map, each camera icon shown:
// its centre as fractions of the map area and the place (1 to 8, 0 none)
// at which its information box stands beside it. Without those variables
// there is nothing to run and it is skipped.
#include "common/config/Module_DB_Access_EMap.h"
#include "common/runtime/AppGlobals.h"
#include "tests/client/emap/EMapClient.h"

#include "common/emap/EMapGeometry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

TEST(EMapFromSetupClient, TheEMapWindowShowsTheSavedTreeMapsAndPlaces) {
    const char* home = std::getenv("CADDOW_EMAPROAD_HOME");
    const char* out = std::getenv("CADDOW_EMAPROAD_OUT");
    if (home == nullptr || *home == '\0' || out == nullptr || *out == '\0')
        GTEST_SKIP() << "run by the setup program's e-map editor road";
    const std::string own = g_AppPath;
    g_AppPath = home;
    ::setenv("CADDOW_HOME", home, 1);
    {
        emaptest::EMapClient client;
        ASSERT_TRUE(client.Open());
        std::ofstream file(out);
        for (const emap::TreeNode& n : client.map->Logic().TreeView_Emap.Nodes())
            file << "node " << n.key << "<" << n.parent << ">" << n.text << "\n";
        for (const EMapGroupInfo& g : g_EMapGroup)
            file << "map " << g.iMap_Type << ":" << g.iMap_ID << ":" << g.sName << "@" << g.sParent << " "
                 << g.dMapX << "," << g.dMapY << " " << g.iInfo_Position << "\n";
        for (size_t r = 0; r < g_EMapIcon.size(); ++r)
            for (size_t c = 0; c < g_EMapIcon[r].sParent.size(); ++c)
                if (!g_EMapIcon[r].sParent[c].empty())
                    file << "icon " << r + 1 << "_" << c + 1 << "@" << g_EMapIcon[r].sParent[c] << " "
                         << g_EMapIcon[r].dMapX[c] << "," << g_EMapIcon[r].dMapY[c] << " "
                         << g_EMapIcon[r].iInfo_Position[c] << "\n";
        emap::EMapMonitorLogic& logic = client.map->Logic();
        const std::vector<EMapGroupInfo> maps = g_EMapGroup;
        for (const EMapGroupInfo& g : maps) {
            if (g.iMap_Type != 2) continue;
            logic.DrawComponentInMap(2, g.sName, g.iMap_ID, -1);
            const emap::TwRect area = logic.MapArea();
            for (size_t c = 0; c < logic.sets[0].size(); ++c) {
                const emap::IconGroup& icon = logic.sets[0][c];
                const emap::TwRect& r = icon[emap::GroupControl::ImgPoint].rect;
                QWidget* shown = client.map->GroupWidget(0, int(c), emap::GroupControl::ImgPoint);
                if (!icon[emap::GroupControl::ImgPoint].visible || shown == nullptr || !shown->isVisible())
                    continue;
                const emap::TwRect& box = icon[emap::GroupControl::ImgInfo].rect;
                int16_t side = 0;
                for (int16_t n = 1; n <= 8; ++n)
                    if (emap::InfoBoxPlace(r, {box.width, box.height}, n) == emap::TwPoint{box.left, box.top})
                        side = n;
                file << "drawn S" << g.iMap_ID << " " << g.iMap_ID << "_" << c + 1 << " "
                     << (r.left + r.width / 2) / area.width << "," << (r.top + r.height / 2) / area.height
                     << " " << side << "\n";
            }
        }
        ASSERT_TRUE(file.good());
    }
    g_AppPath = own;
}

}  // namespace
