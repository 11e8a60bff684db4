// The screen-assignment tree on assignments filled by hand.
#include "setup/grid/Module_GridProcess.h"

#include "common/config/Module_DB_Access_ScreenLayout.h"
#include "common/runtime/Module_GetMonitorInfo.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "setup/grid/PainterHelpers.h"
#include "tests/setup/grid/PainterTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace screentreetest {
namespace {

using namespace Module_GridProcess;
using namespace SetupPicture;

using ScreenTreeTest = paintertest::PainterTest;

// (key, parent) of every node in order.
using Shape = std::vector<std::pair<std::string, std::string>>;

// Drops texts, pictures and flags but keeps the order of the nodes, so a comparison of two shapes
// fails on a wrong parent and on a wrong position alike.
Shape ShapeOf(const TreeSpec& tree) {
    Shape shape;
    for (const TreeSpec::Node& n : tree.nodes) shape.emplace_back(n.key, n.parent);
    return shape;
}

// Every window on screen 1, one full-screen window each on 1 and 2.
ScreenAssignment AllOnOne() {
    // The values go in the order main viewer, event monitor, E-map, playback, console, then the
    // list of full-screen windows and the list of walls. A wall of -1 covers no screen, so this
    // layout leaves every monitor free.
    return {1, 1, 1, 1, 1, {1, 2}, {-1}};
}

TEST_F(ScreenTreeTest, TheNodesCarryTheirTextsPicturesAndKeysAndShow) {
    // Event monitor, playback, FS1 and FS2 are assigned to screen 2, which the wall in the last
    // list covers. That one layout therefore exercises both the wall's own node and the windows
    // that have to move.
    const TreeSpec tree = ScreenLayoutDisplayTree({1, 2, 1, 2, 1, {1, 2, 2}, {2}}, 2);
    // The order is part of the contract: the top node, every screen, then what hangs on them.
    // Leaves leave out the last two values and so rest on the defaults of the node type, while the
    // top node and the screens spell them out because they must be open.
    const std::vector<TreeSpec::Node> expected = {
        {"ScreenLayout", "", "Screen Layout", kScreenLayout, false, true},
        {"Screen-1", "ScreenLayout", "Screen-1", kScreen, false, true},
        {"Screen-2", "ScreenLayout", "Screen-2", kScreen, false, true},
        {"VW2", "Screen-2", "Video Wall # 2", kAssigned},
        {"Form_MainViewer", "Screen-1", "Main Viewer", kAssigned},
        {"Form_EMapView", "Screen-1", "E-MAP Monitor", kAssigned},
        {"Form_Console", "Screen-1", "Video Wall Console", kAssigned},
        {"FS0", "Screen-1", "FullScreen #1", kAssigned},
        // Screen 2 shows the wall: what opens there hangs under screen 1,
        // after screen 1's own.
        {"Form_EventMonitor", "Screen-1", "Event Monitor", kAssigned},
        {"Form_PlayBack", "Screen-1", "Playback", kAssigned},
        {"FS1", "Screen-1", "FullScreen #2", kAssigned},
        {"FS2", "Screen-1", "FullScreen #3", kAssigned},
    };
    EXPECT_EQ(tree.nodes, expected);
    EXPECT_FALSE(tree.checkBoxes);
    // The tree has to depend on its arguments alone. Anything kept from the first call, such as
    // keys already seen, would change the second result.
    EXPECT_EQ(tree, ScreenLayoutDisplayTree({1, 2, 1, 2, 1, {1, 2, 2}, {2}}, 2))
        << "a second call, the same tree";
}

// Each case compares only keys and parents, since the texts and pictures are pinned by the test
// before. The nodes come screen by screen, and within a screen in the fixed order main viewer,
// event monitor, E-map, playback, console, then full-screen windows by index. A window whose
// screen is below 1 or above the monitor count gets no node: with 2 monitors, an event monitor on
// screen 3 and a playback on -1 are both left out.
TEST_F(ScreenTreeTest, MonitorsWindowsAndWallsDecideWhereEachNodeHangs) {
    // A wall counts only from screen 2 up to the monitor count. With walls -1, 1 and 4 on three
    // monitors no VW node appears, and the windows of screen 1 stay where they are. With wall 3
    // the main viewer and FS0, both assigned to screen 3, end up under Screen-1, behind the event
    // monitor of screen 2.
    const struct {
        const char* what;
        ScreenAssignment layout;
        int monitors;
        Shape shape;
    } cases[] = {
        {"one monitor",
         AllOnOne(),
         1,
         {{"ScreenLayout", ""},
          {"Screen-1", "ScreenLayout"},
          {"Form_MainViewer", "Screen-1"},
          {"Form_EventMonitor", "Screen-1"},
          {"Form_EMapView", "Screen-1"},
          {"Form_PlayBack", "Screen-1"},
          {"Form_Console", "Screen-1"},
          {"FS0", "Screen-1"}}},
        {"no monitor", AllOnOne(), 0, {{"ScreenLayout", ""}}},
        {"screens 0 and above the count",
         {0, 3, 2, -1, 1, {0, 3, 2}, {}},
         2,
         {{"ScreenLayout", ""},
          {"Screen-1", "ScreenLayout"},
          {"Screen-2", "ScreenLayout"},
          {"Form_Console", "Screen-1"},
          {"Form_EMapView", "Screen-2"},
          {"FS2", "Screen-2"}}},
        {"walls negative, 1 and above the count leave their screens free",
         {2, 3, 1, 1, 1, {}, {-1, 1, 4}},
         3,
         {{"ScreenLayout", ""},
          {"Screen-1", "ScreenLayout"},
          {"Screen-2", "ScreenLayout"},
          {"Screen-3", "ScreenLayout"},
          {"Form_EMapView", "Screen-1"},
          {"Form_PlayBack", "Screen-1"},
          {"Form_Console", "Screen-1"},
          {"Form_MainViewer", "Screen-2"},
          {"Form_EventMonitor", "Screen-3"}}},
        // A wall hangs under the monitor it covers, whichever its place.
        {"wall 3 of three monitors",
         {3, 2, 1, 1, 1, {3}, {3, -1}},
         3,
         {{"ScreenLayout", ""},
          {"Screen-1", "ScreenLayout"},
          {"Screen-2", "ScreenLayout"},
          {"Screen-3", "ScreenLayout"},
          {"VW3", "Screen-3"},
          {"Form_EMapView", "Screen-1"},
          {"Form_PlayBack", "Screen-1"},
          {"Form_Console", "Screen-1"},
          {"Form_EventMonitor", "Screen-2"},
          {"Form_MainViewer", "Screen-1"},
          {"FS0", "Screen-1"}}},
        {"two full-screen windows of one screen in index order",
         {1, 1, 1, 1, 1, {2, 1, 2}, {}},
         2,
         {{"ScreenLayout", ""},
          {"Screen-1", "ScreenLayout"},
          {"Screen-2", "ScreenLayout"},
          {"Form_MainViewer", "Screen-1"},
          {"Form_EventMonitor", "Screen-1"},
          {"Form_EMapView", "Screen-1"},
          {"Form_PlayBack", "Screen-1"},
          {"Form_Console", "Screen-1"},
          {"FS1", "Screen-1"},
          {"FS0", "Screen-2"},
          {"FS2", "Screen-2"}}},
    };
    for (const auto& c : cases) {
        const TreeSpec tree = ScreenLayoutDisplayTree(c.layout, c.monitors);
        EXPECT_EQ(ShapeOf(tree), c.shape) << c.what;
        // Everything but the top node shows.
        for (const TreeSpec::Node& n : tree.nodes) {
            // The top node has an empty parent, for which the lookup finds nothing, so it is
            // passed over here. A closed parent would hide its children even though the shape is
            // right.
            const TreeSpec::Node* parent = tree.Find(n.parent);
            if (parent != nullptr) {
                EXPECT_TRUE(parent->expanded) << c.what << ": " << n.key;
            }
        }
    }
    // Checked once after the loop, so it covers all the cases: no monitor, screens out of range
    // and walls that cover nothing are ordinary settings and must not fill the log.
    EXPECT_EQ(appPath_.LogText(), "") << "nothing here is a fault";
}

// Here the input itself is faulty, so the tree must still come out usable and the log must say
// what was ignored.
TEST_F(ScreenTreeTest, ASecondWallOfOneNumberAndANegativeCountAreLogged) {
    const TreeSpec tree = ScreenLayoutDisplayTree({1, 3, 1, 1, 1, {1}, {3, 3}}, 3);
    // Index 4 follows from the order: the top node is 0, the three screens are 1 to 3, and the
    // first wall comes next.
    EXPECT_EQ(tree.IndexOf("VW3"), 4);
    int walls = 0;
    // The search from position 0 is a test for the prefix, and its result adds 1 or 0. The second
    // wall on screen 3 would repeat the key VW3, and keys must be unique for lookups by key to
    // have one answer.
    for (const TreeSpec::Node& n : tree.nodes) walls += n.key.rfind("VW", 0) == 0;
    EXPECT_EQ(walls, 1);
    // The repeated wall still covers screen 3 just once, and the event monitor assigned there
    // moves to screen 1 as it does with a single wall.
    EXPECT_EQ(tree.Find("Form_EventMonitor")->parent, "Screen-1");
    EXPECT_EQ(LogLines("Module_GridProcess - ScreenLayoutDisplayTree"), 1u);
    EXPECT_EQ(LogLines("a second node with the key VW3"), 1u);

    // A count of -1 gives the same tree as a count of 0, the top node alone, but unlike 0 it is
    // logged.
    EXPECT_EQ(ShapeOf(ScreenLayoutDisplayTree(AllOnOne(), -1)), (Shape{{"ScreenLayout", ""}}));
    EXPECT_EQ(LogLines("a monitor count of -1, read as 0"), 1u);
}

TEST_F(ScreenTreeTest, TheCurrentLayoutAndMonitorsAreTheDefaultAndTextsFollowTheLanguage) {
    // The call without arguments reads these globals, so each one needs a value that places its
    // window. Screens 1 and 2 are mixed so that two swapped fields would show up as a wrong
    // parent.
    g_MonitorCount = 2;
    g_ScreenMainViewer = 1;
    g_ScreenEventMonitor = 2;
    g_ScreenEMapView = 2;
    g_ScreenPlayBack = 1;
    g_ScreenConsole = 1;
    g_ScreenFullScreen = {2, 1};
    g_ScreenVideoWall = {-1};
    const TreeSpec english = ScreenLayoutDisplayTree();
    EXPECT_EQ(english, ScreenLayoutDisplayTree({1, 2, 2, 1, 1, {2, 1}, {-1}}, 2));
    EXPECT_EQ(english.Find("Form_EventMonitor")->parent, "Screen-2");

    Module_PublicFunction::SetLanguage(10);  // Polish
    // The wall is moved from -1 to screen 2 so that the second tree has a VW2 node whose text can
    // be checked; the first tree has none.
    g_ScreenVideoWall = {2};
    const TreeSpec polish = ScreenLayoutDisplayTree();
    // The expected texts are put together from the language table while Polish is active, so a
    // changed translation does not break the test. What is fixed here is the joining: "-2" after a
    // screen, " # 2" after a wall, and " #1" for full-screen window 0, which counts from 1 in its
    // text.
    const std::vector<std::tuple<std::string, std::string>> texts = {
        {"Screen-2", Module_PublicFunction::GetLangText(436) + "-2"},
        {"VW2", Module_PublicFunction::GetLangText(752) + " # 2"},
        {"FS0", Module_PublicFunction::GetLangText(438) + " #1"},
    };
    for (const auto& [key, text] : texts) {
        // Stops the test when a node is absent, because the next line reads through the pointer.
        ASSERT_NE(polish.Find(key), nullptr) << key;
        EXPECT_EQ(polish.Find(key)->text, text);
    }
    // Without this, a language table that gave the same words for both languages would pass the
    // loop above.
    EXPECT_NE(english.Find("FS0")->text, polish.Find("FS0")->text);
    EXPECT_NE(polish.Find("ScreenLayout")->text, english.Find("ScreenLayout")->text);
}

}  // namespace
}  // namespace screentreetest
