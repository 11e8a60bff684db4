// The e-map editor in Harlowe's real window, offscreen, on an installation
// with the simulated recorder on 127.0.0.2 (three channels, all on the
// recorder's map): the group panel's buttons and the tree's own drop
// events build a group with the recorder's map on it and a sub-map holding
// a camera; the save writes EMapGroup and EMapIcon; the main client then
// started on that database file (client_tests, EMapFromSetupClient) shows
// the same tree, maps and camera places in its e-map window.
#include "setup/emap/Form_EMapCanvas.h"
#include "setup/emap/Form_EMapPage.h"
#include "setup/shell/Form_Initial.h"
#include "setup/ui/SetupStart.h"
#include "setup/ui/TreeSpecView.h"
#include "tests/setup/event/EventWindowTest.h"
#include "tests/setup/ui/SetupWindowSupport.h"
#include "tests/support/MouseDrag.h"
#include "tests/support/TempAppPath.h"

#include "common/config/Module_DB_Access.h"
#include "common/config/Module_DB_Access_EMap.h"
#include "common/host/Form_COM.h"
#include "common/runtime/AppGlobals.h"
#include "devicecmd/CgiEngine.h"
#include "setup/shell/WorkingCopies.h"
#include "tools/simrec/SimRecorder.h"
#include "tools/testclips/TestClip.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Fixture for the window tests. SetUp leaves a running recorder and a database whose rows describe
// it, each test then makes `start`, logs in and opens the page, and the helpers act through mouse
// and key events. ClientLines reads the same database from a second process, so a test saves and
// closes the window before calling it.
class EMapEditorRoad : public testsupport::AppPathTest {
protected:
    // The recorder has to run before the rows are written, because its address and ports are
    // stored in them. A fatal failure here skips the test body, but TearDown still runs, with
    // `start` still null.
    void SetUp() override {
        tamblet::CGI_SetDiagnostics(false);
        simrec::RecorderSetup setup;
        setup.name = "rec-emap";
        setup.address = "127.0.0.2";
        setup.accounts = {{"admin", "test-admin"}};
        for (int16_t n = 1; n <= 3; ++n) {
            simrec::ChannelSetup channel;
            channel.number = n;
            channel.clip = testclips::kClipH264;
            setup.channels.push_back(channel);
        }
        recorder = std::make_unique<simrec::SimRecorder>(setup);
        std::string why;
        ASSERT_EQ(recorder->Start(&why), rt::kSuccess) << why;

        ASSERT_TRUE(setupwindowtest::MakeInstallation("alice", "Gate-42"));
        db::Connection& c = Module_DB_Access::SharedConnection();
        const char* names[] = {"Door", "Dock", "Roof"};
        // One Zelm row per channel: the recorder's own columns repeat, and only the channel
        // number, channel id and camera name change. Row 2 gives camera 2 the name Dock, which the
        // canvas test looks for as "2:Dock".
        for (int n = 1; n <= 3; ++n)
            c.Execute(
                "INSERT INTO Zelm (iZelm_Num, sZelm_Name, sZelm_IP, iZelm_HttpPort, iZelm_VideoPort, "
                "sZelm_UserName, sZelm_Password, iZelm_Maxchannel, sZelm_DeviceType, iSub_Channel, "
                "iSub_ChannelID, sSub_CH_Name, sSub_CH_IP) "
                "VALUES (1, ?, ?, ?, ?, 'admin', 'test-admin', 3, 'CaddowVorn', ?, ?, ?, ?)",
                {db::Value(recorder->Name()), db::Value(recorder->Address()),
                 db::Value(static_cast<int32_t>(recorder->HttpPort())),
                 db::Value(static_cast<int32_t>(recorder->VtcPort())), db::Value(int32_t(n)),
                 db::Value(int32_t(n)), db::Value(std::string(names[n - 1])),
                 db::Value(recorder->Address())});
        // The recorder's map is type 2 with number 1, hence tree key S1. Its name has to equal the
        // recorder's name, since the icon rows below refer to their map by that name.
        c.Execute(
            "INSERT INTO EMapGroup (iMap_Type, iMap_ID, sName, sParent, dMapX, dMapY, dSMapX, dSMapY, "
            "iInfo_Position, sMap_Path) VALUES (0, 0, 'MainMap', '', 0, 0, 0, 0, 0, ''), "
            "(2, 1, ?, 'MainMap', 0.5, 0.5, 0, 0, 4, '')",
            {db::Value(recorder->Name())});
        // The three places and box sides differ, so a mixed-up channel shows in the results. Tests
        // that leave cameras 1 and 2 alone expect exactly these values back from the client.
        c.Execute(
            "INSERT INTO EMapIcon (iZelm, iChannel, sParent, dMapX, dMapY, iInfo_Position) "
            "VALUES (1, 1, ?, 0.2, 0.3, 1), (1, 2, ?, 0.6, 0.3, 4), (1, 3, ?, 0.4, 0.7, 6)",
            {db::Value(recorder->Name()), db::Value(recorder->Name()), db::Value(recorder->Name())});
        Module_DB_Access::ReleaseDBObject();
    }
    // The order matters: open boxes go first, then the window, then Form_COM, and the recorder
    // last, so it outlives everything that may be connected to it. Some tests have already reset
    // `start`; a second reset does nothing.
    void TearDown() override {
        eventwindowtest::CloseBoxes();
        start.reset();
        Form_COM::Unload();
        recorder.reset();
        tamblet::CGI_SetDiagnostics(true);
    }

    // Needs `start` to be set and the page to be open. The reference dies with the window, so it
    // must not be used after start.reset().
    Form_EMapPage& Page() { return *Form_EMapPage::Of(start->window()); }
    // The centre of the node's row in viewport coordinates. Scrolling comes first because it
    // shifts the rows, so a point measured earlier would be off. A missing node fails the test and
    // gives the point (0, 0).
    QPoint At(const std::string& key) {
        QTreeWidget* tree = Page().TreeView_Emap();
        QTreeWidgetItem* item = TreeSpecView::FindItem(tree, key);
        EXPECT_NE(item, nullptr) << key;
        if (item == nullptr) return {};
        tree->scrollToItem(item);
        return tree->visualItemRect(item).center();
    }
    void Click(const std::string& key) {
        // The event goes to the viewport, not the tree widget, because an item view takes its
        // mouse input there and At() measures in its coordinates.
        QTest::mouseClick(Page().TreeView_Emap()->viewport(), Qt::LeftButton, {}, At(key));
    }
    // `dragged` dragged with the mouse onto `target`; → the action the
    // drag-over answered (Move: taken, Copy: refused, the drop bouncing).
    Qt::DropAction Drag(const std::string& dragged, const std::string& target) {
        QWidget* viewport = Page().TreeView_Emap()->viewport();
        const QPoint to = At(target);
        const testsupport::MouseDragOutcome drag =
            testsupport::MouseDrag(viewport, At(dragged), viewport, to);
        // Without a real press and a started Qt drag, the action returned below would say nothing
        // about the page's rule.
        EXPECT_TRUE(drag.pressed && drag.qtDrag) << drag.path;
        EXPECT_EQ(drag.dropTarget, viewport) << drag.path;
        return drag.overAction;
    }
    // Index 0 adds a map under the current node and 1 renames the current one, so the caller has
    // to select the right node first.
    void Button(const std::string& name, int index) {
        QLineEdit* box = Page().Text_EmapGroupName();
        // The panel fills the box with the current map's name; typing without clearing would add
        // to "Hall" instead of replacing it.
        box->clear();
        QTest::keyClicks(box, QString::fromStdString(name));
        QTest::mouseClick(Page().Cmd_EmapGroup(index), Qt::LeftButton);
    }

    // The main client started on the saved database (client_tests,
    // EMapFromSetupClient): the lines it wrote of what its e-map window shows.
    std::vector<std::string> ClientLines() {
        const fs::path out = fs::path(g_AppPath) / "emap-client.txt";
        QProcess client;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("CADDOW_EMAPROAD_HOME"), QString::fromStdString(g_AppPath));
        env.insert(QStringLiteral("CADDOW_EMAPROAD_OUT"), QString::fromStdString(out.string()));
        client.setProcessEnvironment(env);
        // Both output streams end up in one text, so a failure message below shows all that the
        // client printed.
        client.setProcessChannelMode(QProcess::MergedChannels);
        client.start(
            QString::fromStdString((fs::path(CADDOW_BIN_DIR) / ".." / "tests" / "client_tests").string()),
            {QStringLiteral("--gtest_filter=EMapFromSetupClient.*")});
        std::vector<std::string> lines;
        EXPECT_TRUE(client.waitForStarted());
        // Waits up to 180000 ms, three minutes, for the whole client run.
        EXPECT_TRUE(client.waitForFinished(180000)) << "the client did not end";
        const std::string output = client.readAll().toStdString();
        EXPECT_EQ(client.exitCode(), 0) << output;
        // The exit code alone is not enough: by default gtest also ends with 0 when the filter
        // matches no test.
        EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
        // If the client wrote no file, the loop reads nothing and the caller's comparison fails on
        // the empty list.
        std::ifstream in(out);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    // Declared before `start`, so reverse destruction also takes the window down before the
    // recorder.
    std::unique_ptr<simrec::SimRecorder> recorder;
    std::unique_ptr<SetupStart> start;
};

// A press on a node's expand arrow only closes or opens the node: the page
// keeps the node it works on, in the group panel as in the tree's highlight.
TEST_F(EMapEditorRoad, APressOnAnExpandArrowOnlyClosesOrOpensTheNode) {
    start = std::make_unique<SetupStart>();
    ASSERT_TRUE(setupwindowtest::StartAndLogIn(*start, "alice", "Gate-42"));
    start->window().OpenPage(EMapEditorLogic::kPage);
    QTreeWidget* tree = Page().TreeView_Emap();
    Click("MainMap");
    // Remembered while the main map is current, so a press that wrongly switched to S1 would
    // change this text.
    const QString panel = Page().Text_EmapName()->text();
    QTreeWidgetItem* recorderMap = TreeSpecView::FindItem(tree, "S1");
    ASSERT_NE(recorderMap, nullptr);
    // The loop expects the first press to close the node, so it has to begin open.
    ASSERT_TRUE(recorderMap->isExpanded());
    const QRect row = tree->visualItemRect(recorderMap);
    // The row's rectangle starts to the right of the arrow, which sits in the indentation before
    // it. Half an indentation to the left hits its middle: with a left edge of 40 and an
    // indentation of 20, x is 30.
    const QPoint arrow(row.left() - tree->indentation() / 2, row.center().y());
    for (const bool expanded : {false, true}) {
        QTest::mousePress(tree->viewport(), Qt::LeftButton, {}, arrow);
        QTest::mouseRelease(tree->viewport(), Qt::LeftButton, {}, arrow);
        ASSERT_EQ(recorderMap->isExpanded(), expanded) << "the press is on the arrow";
        ASSERT_TRUE(Page().logic().nodCurrentMap().has_value());
        EXPECT_EQ(Page().logic().nodCurrentMap()->key, "MainMap");
        EXPECT_EQ(Page().Text_EmapName()->text(), panel);
        // Qt keeps the current item and the selection apart, so both are checked.
        EXPECT_EQ(TreeSpecView::ItemKey(tree->currentItem()), "MainMap");
        EXPECT_TRUE(TreeSpecView::FindItem(tree, "MainMap")->isSelected());
    }
    // A press on the node itself makes it the page's node.
    Click("S1");
    EXPECT_EQ(Page().logic().nodCurrentMap()->key, "S1");
    EXPECT_EQ(TreeSpecView::ItemKey(tree->currentItem()), "S1");
    EXPECT_TRUE(recorderMap->isSelected());
}

TEST_F(EMapEditorRoad, TheClientShowsTheTreeMapsAndPlacesTheEditorSaved) {
    start = std::make_unique<SetupStart>();
    ASSERT_TRUE(setupwindowtest::StartAndLogIn(*start, "alice", "Gate-42"));
    Form_Initial& window = start->window();
    window.OpenPage(EMapEditorLogic::kPage);
    ASSERT_EQ(window.ShownPage(), EMapEditorLogic::kPage);
    EMapEditorLogic& logic = Page().logic();
    // The starting point: camera 3 lies on the recorder's map, so its later move to T3 is the
    // test's own doing.
    ASSERT_EQ(logic.Tree().Find("C_1_3")->parent, "S1");

    // A group on the main map, and the recorder's map dragged onto it.
    Click("MainMap");
    ASSERT_TRUE(Page().Cmd_EmapGroup(0)->isEnabled());
    Button("Yard", 0);
    ASSERT_NE(logic.Tree().Find("G1"), nullptr);
    EXPECT_EQ(Drag("S1", "C_1_1"), Qt::CopyAction) << "a camera refuses a recorder map";
    // A refused drop bounces and leaves the tree as it was.
    EXPECT_EQ(logic.Tree().Find("S1")->parent, "MainMap");
    EXPECT_EQ(Drag("S1", "G1"), Qt::MoveAction);
    EXPECT_EQ(logic.Tree().Find("S1")->parent, "G1");
    EXPECT_EQ(TreeSpecView::ItemKey(Page().TreeView_Emap()->currentItem()), "G1");

    // A sub-map of the recorder's map, a camera dropped on it, then renamed.
    Click("S1");
    // Add puts the new map under the current node. The last drop left Yard current, so S1 has to
    // be clicked first or Hall would not become its sub-map.
    Button("Hall", 0);
    // Sub-maps are numbered by their position in the list: main map 0, Yard 1, recorder map 2,
    // Hall 3.
    ASSERT_NE(logic.Tree().Find("T3"), nullptr);
    // A group refuses cameras; they go only on their own recorder's map or its sub-maps.
    EXPECT_EQ(Drag("C_1_3", "G1"), Qt::CopyAction);
    EXPECT_EQ(Drag("C_1_3", "T3"), Qt::MoveAction);
    EXPECT_EQ(logic.Tree().Find("C_1_3")->parent, "T3");
    Click("T3");
    Button("Hall", 1);
    // Renaming to the same name is refused with one message box, which must be closed before the
    // next click.
    EXPECT_EQ(eventwindowtest::CloseBoxes().size(), 1u) << "no change";
    Button("Hall west", 1);
    EXPECT_TRUE(eventwindowtest::CloseBoxes().empty());
    EXPECT_EQ(logic.Tree().Find("T3")->text, "Hall west");
    // The camera names its map by name, so it would have lost T3 had the rename not updated it as
    // well.
    EXPECT_EQ(logic.Tree().Find("C_1_3")->parent, "T3");
    EXPECT_EQ(Page().Text_EmapName()->text().toStdString(), recorder->Name())
        << "the recorder map is current";

    std::set<std::string> editorTree;
    // Written the way the client writes its nodes, for example "node T3<S1>Hall west". A set is
    // used because the order does not matter. This must happen before the window closes, since
    // `logic` belongs to it.
    for (const emap::TreeNode& n : logic.Tree().Nodes())
        editorTree.insert("node " + n.key + "<" + n.parent + ">" + n.text);
    ASSERT_TRUE(window.Save().SaveCheck());
    // From here on `window` and `logic` refer to destroyed objects. The database is released
    // before the client process opens it.
    start.reset();
    Form_COM::Unload();
    Module_DB_Access::ReleaseDBObject();

    std::set<std::string> clientTree, rest;
    // Sorts the lines by prefix: "node " lines form the tree, "drawn " lines are left out, and the
    // map and icon lines go to `rest`.
    for (const std::string& line : ClientLines())
        if (line.rfind("drawn ", 0) != 0) (line.rfind("node ", 0) == 0 ? clientTree : rest).insert(line);
    EXPECT_EQ(clientTree, editorTree);
    const std::string r = recorder->Name();
    // What was dropped on another map loses its place: the recorder map goes from 0.5,0.5 to 0,0
    // and camera 3 from 0.4,0.7 side 6 to 0,0 side 4. The sub-map names its parent by key, S1,
    // while the other rows use names.
    EXPECT_EQ(rest, (std::set<std::string>{"map 0:0:MainMap@ 0,0 0", "map 1:1:Yard@MainMap 0,0 4",
                                           "map 2:1:" + r + "@Yard 0,0 4", "map 3:3:Hall west@S1 0,0 4",
                                           "icon 1_1@" + r + " 0.2,0.3 1", "icon 1_2@" + r + " 0.6,0.3 4",
                                           "icon 1_3@Hall west 0,0 4"}));
}

TEST_F(EMapEditorRoad, AnIconAndItsBoxDraggedOnTheCanvasAreDrawnByTheClientWhereTheyWereStored) {
    start = std::make_unique<SetupStart>();
    ASSERT_TRUE(setupwindowtest::StartAndLogIn(*start, "alice", "Gate-42"));
    Form_Initial& window = start->window();
    window.OpenPage(EMapEditorLogic::kPage);
    QTest::mouseDClick(Page().TreeView_Emap()->viewport(), Qt::LeftButton, {}, At("C_1_2"));
    ASSERT_EQ(Page().SSTab_Emap()->currentIndex(), 1);
    // The timer's tick draws the map again, so the drags wait until it has stopped.
    ASSERT_TRUE(setupwindowtest::WaitFor([&] { return !Page().Timer_EmapGroupSel().isActive(); },
                                         std::chrono::seconds(5)));
    Form_EMapCanvas* canvas = Page().ImgMapBG();
    ASSERT_TRUE(canvas->isVisible());
    ASSERT_EQ(canvas->logic().Canvas().kind, 2) << "the recorder's map";
    // Looked up anew on each call, because the drags change the elements. Index 1 is the second
    // camera, which the caption check confirms.
    const auto dock = [&]() -> const CanvasElement& { return canvas->logic().Canvas().elements.at(1); };
    ASSERT_EQ(dock().caption, "2:Dock");
    const auto px = [](double x, double y) { return Form_EMapCanvas::PixelOf(x, y); };

    // The camera to (3000, 6000), then its box from the right (4) to below
    // its left (8).
    QTest::mousePress(canvas, Qt::LeftButton, {}, px(dock().icon.left + 240, dock().icon.top + 240));
    QTest::mouseMove(canvas, px(3000, 6000));
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, px(3000, 6000));
    // The icon was gripped 240 units inside its corner, yet its left edge lands on the release
    // point itself.
    ASSERT_EQ(dock().icon.left, 3000);
    QTest::mousePress(canvas, Qt::LeftButton, {}, px(3480 + 600, 6000 + 285));
    QTest::mouseMove(canvas, px(2700, 6900));
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, px(2700, 6900));
    // The stored place is a fraction measured 240 units in from the icon's corner: (3000 + 240) /
    // 9615 is about 0.337 and (6000 + 240) / 7740 about 0.806.
    const double fx = 3240 / 9615.0;
    const double fy = 6240 / 7740.0;
    EXPECT_DOUBLE_EQ(g_EMapIconEdit[0].dMapX[1], fx);
    EXPECT_DOUBLE_EQ(g_EMapIconEdit[0].dMapY[1], fy);
    EXPECT_EQ(g_EMapIconEdit[0].iInfo_Position[1], 8);
    ASSERT_TRUE(window.Save().SaveCheck());
    start.reset();
    Form_COM::Unload();
    Module_DB_Access::ReleaseDBObject();

    // Keyed by the start of the line, such as "drawn S1 1_2". The search begins at index 9 to pass
    // the space at index 8, between map and camera, and cuts at the next one.
    std::map<std::string, std::string> drawn;
    for (const std::string& line : ClientLines())
        if (line.rfind("drawn ", 0) == 0) drawn[line.substr(0, line.find(' ', 9))] = line;
    ASSERT_EQ(drawn.size(), 3u) << "the recorder map's three cameras";
    double x = 0, y = 0;
    int side = 0;
    ASSERT_EQ(std::sscanf(drawn["drawn S1 1_2"].c_str(), "drawn S1 1_2 %lf,%lf %d", &x, &y, &side), 3)
        << drawn["drawn S1 1_2"];
    // The client's numbers come back through text, hence a tolerance here where the working copy
    // was compared as exact doubles.
    EXPECT_NEAR(x, fx, 1e-5);
    EXPECT_NEAR(y, fy, 1e-5);
    EXPECT_EQ(side, 8) << "the box opens below the icon, to its left";
    EXPECT_EQ(drawn["drawn S1 1_1"], "drawn S1 1_1 0.2,0.3 1") << "the untouched camera as before";
}

TEST_F(EMapEditorRoad, ADoubleClickOpensTheMapTabOnTheNodesMapAndTheSelectorPicksAnother) {
    start = std::make_unique<SetupStart>();
    ASSERT_TRUE(setupwindowtest::StartAndLogIn(*start, "alice", "Gate-42"));
    start->window().OpenPage(EMapEditorLogic::kPage);
    QTest::mouseDClick(Page().TreeView_Emap()->viewport(), Qt::LeftButton, {}, At("C_1_2"));
    ASSERT_EQ(Page().SSTab_Emap()->currentIndex(), 1);
    QComboBox* selector = Page().Cmb_EmapGroupSel();
    // The dashes show the kind of map, not its depth: a recorder map has three even when it lies
    // directly on the main map, as here.
    EXPECT_EQ(selector->currentText().toStdString(), "---:1:" + recorder->Name()) << "the camera's map";
    EXPECT_EQ(Page().logic().nodCurrentMap()->key, "S1");
    selector->setCurrentIndex(0);
    // Qt sends activated only for a user's choice, not for setCurrentIndex, so the test sends it
    // itself.
    emit selector->activated(0);
    EXPECT_EQ(Page().logic().nodCurrentMap()->key, "MainMap");
    EXPECT_TRUE(setupwindowtest::WaitFor([&] { return Page().Cmd_EmapGroup(0)->isEnabled(); },
                                         std::chrono::seconds(5)))
        << "the selector's timer prepares the main map's panel";
    // Back on the tree's tab nothing is rebuilt; the main map stays current.
    Page().SSTab_Emap()->setCurrentIndex(0);
    EXPECT_EQ(TreeSpecView::ItemKey(Page().TreeView_Emap()->currentItem()), "MainMap");
}

}  // namespace
