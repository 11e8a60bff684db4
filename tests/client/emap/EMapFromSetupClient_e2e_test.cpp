// The main client's half of the e-map editor's road (tests/setup/emap/
// EMapEditorRoad_e2e_test.cpp): the client starts on the installation whose
// e-maps the setup program has just edited and saved, named by
// CADDOW_EMAPROAD_HOME, opens its e-map window and writes what it shows
// into the file CADDOW_EMAPROAD_OUT: the window's map tree, one node a line
// ("key<parent>text"), then the maps and the placed camera icons as it
// loaded them. Without those variables there is nothing to run and it is
// skipped.
#include "common/config/Module_DB_Access_EMap.h"
#include "common/runtime/AppGlobals.h"
#include "tests/client/emap/EMapClient.h"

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
        ASSERT_TRUE(file.good());
    }
    g_AppPath = own;
}

}  // namespace
