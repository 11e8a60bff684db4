// The e-map editor's map canvas on small working copies, in twips: what
// each kind of map shows and where (the automatic columns, stored places,
// captions, pictures, the small map), the drags of icons, boxes and the
// small map with what they store, and the choice of a map picture.
#include "setup/emap/EMapCanvasLogic.h"

#include "common/emap/EMapDrag.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "setup/emap/EMapEditorLogic.h"
#include "setup/shell/WorkingCopies.h"
#include "tests/setup/emap/EMapNullEditorView.h"
#include "tests/support/TempAppPath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using emap::TwPoint;
using emap::TwRect;
using Module_PublicFunction::GetLangText;

// Stands in for the window: it notes what the logic asks to show, load or say, and opens no
// picture file. Tests steer it through `broken` and `chosen`.
class FakeCanvasView final : public EMapCanvasView {
public:
    void ShowCanvas(const EMapCanvas&) override { ++shown; }
    // A failing load gives a reason and leaves `background` at the last picture that did load, so
    // a test can see that the old one stays.
    bool LoadBackground(const std::string& path, std::string& why) override {
        if (path == broken) {
            why = "cannot be decoded";
            return false;
        }
        background = path;
        return true;
    }
    bool LoadSmallMap(const std::string& path, std::string&) override {
        small = path;
        return true;
    }
    // The file dialog answers later, so the callback is stored and not called here. The test plays
    // the user by calling `chosen`, more than once if it likes.
    void ChooseFile(const std::string& title, const std::string& folder, const std::string& pattern,
                    std::function<void(const std::string&)> then) override {
        chooser = title + "|" + folder + "|" + pattern;
        chosen = std::move(then);
    }
    void Inform(const std::string& text) override { informed.push_back(text); }

    int shown = 0;
    std::string background, small, broken, chooser;
    std::function<void(const std::string&)> chosen;
    std::vector<std::string> informed;
};

// Coordinates are fractions of the map's width and height, and the default 0, 0 means not placed
// yet. Position 4 puts the info box to the right of the icon.
EMapGroupInfo CanvasMap(int16_t type, int16_t id, const std::string& name, const std::string& parent,
                        double x = 0, double y = 0) {
    EMapGroupInfo g;
    g.iMap_Type = type;
    g.iMap_ID = id;
    g.sName = name;
    g.sParent = parent;
    g.dMapX = x;
    g.dMapY = y;
    g.iInfo_Position = 4;
    g.sMap_Path = "/maps/" + name + ".jpg";
    return g;
}

// Recorder numbers start at 1 and fill slot number - 1. An empty channel name also gets an empty
// address, which makes it a channel without a camera.
void CanvasRecorder(int number, const std::string& name, const std::vector<std::string>& channels) {
    ZelmInfo& z = g_ZelmInfoEdit[size_t(number - 1)];
    z.iZelm_Num = int16_t(number);
    z.sZelm_Name = name;
    z.sZelm_IP = "10.0.0." + std::to_string(number);
    z.iZelm_Maxchannel = int16_t(channels.size());
    for (size_t c = 0; c < channels.size(); ++c) {
        z.iSub_Channel[c] = int16_t(c + 1);
        z.sSub_CH_Name[c] = channels[c];
        z.sSub_CH_IP[c] = channels[c].empty() ? "" : "10.1.0." + std::to_string(c + 1);
    }
}

// Recorder and channel are both one-based here. `on` is the name of the map the camera lies on,
// not its key.
void CanvasCamera(int recorder, int channel, const std::string& on, double x = 0, double y = 0,
                  int16_t position = 4) {
    EMapIconInfo& icons = g_EMapIconEdit[size_t(recorder - 1)];
    const size_t c = size_t(channel - 1);
    icons.sParent[c] = on;
    icons.dMapX[c] = x;
    icons.dMapY[c] = y;
    icons.iInfo_Position[c] = position;
}

// The working copies are globals shared by the editor and the canvas, so they are emptied on both
// sides of each test.
class EMapCanvasTest : public testsupport::AppPathTest {
protected:
    void SetUp() override {
        g_EMapGroupEdit.clear();
        g_EMapIconEdit = {};
        g_ZelmInfoEdit = {};
    }
    void TearDown() override {
        g_EMapGroupEdit.clear();
        g_EMapIconEdit = {};
        g_ZelmInfoEdit = {};
    }
    // The tree from the lists, `key` current, its map painted.
    void Paint(const std::string& key) {
        // The order matters: the tree is built from the lists, then the click makes `key` current,
        // and the canvas is painted from that node. Drags later ask the editor which map is
        // current, so painting alone would not be enough.
        editor.BuildEmapTreeView();
        editor.TreeView_Emap_MouseDown(2, key);
        ASSERT_TRUE(editor.nodCurrentMap()) << key;
        ASSERT_EQ(editor.nodCurrentMap()->key, key);
        // The key's first letter gives the kind: G is a group (1), S a recorder's map (2), and
        // what remains, T, a sub-map (3). The main map has a fixed key and kind 0.
        const int16_t kind = key == "MainMap" ? 0 : key[0] == 'G' ? 1 : key[0] == 'S' ? 2 : 3;
        canvas.PaintSubCHIcon(kind, *editor.nodCurrentMap());
    }
    // Returns a reference into the canvas's own list. Drags change elements in place, so a test
    // can keep it and watch it move, but a new Paint refills the list and the reference must not
    // be used after that.
    const CanvasElement& At(CanvasSet set, int16_t index) {
        for (const CanvasElement& e : canvas.Canvas().elements)
            if (e.set == set && e.index == index) return e;
        // A missing element fails the test but still returns an empty one, so the caller has
        // something valid to read.
        ADD_FAILURE() << "no element " << index;
        static const CanvasElement none;
        return none;
    }
    std::vector<std::string> Captions() {
        std::vector<std::string> out;
        for (const CanvasElement& e : canvas.Canvas().elements) out.push_back(e.caption);
        return out;
    }
    // For an icon or the small map, x and y are the wanted top left corner; for a box they are the
    // pointer's place.
    void Drag(CanvasPart part, CanvasSet set, int16_t index, float x, float y) {
        canvas.ImgMapBG_DragOver({part, set, index}, x, y);
    }
    // Clears the change marks, so that a mark seen afterwards must come from the step under test.
    static void Unmark() {
        for (EMapGroupInfo& g : g_EMapGroupEdit) g.bChanged = 0;
        for (EMapIconInfo& i : g_EMapIconEdit) i.bChanged = {};
    }

    // Members are built in this order and destroyed in reverse: each view exists before the logic
    // that holds it, and the editor outlives the canvas.
    emaptest::NullEditorView editorView;
    EMapEditorLogic editor{editorView};
    FakeCanvasView view;
    EMapCanvasLogic canvas{view, editor};
};

TEST_F(EMapCanvasTest, UnplacedIconsFillTenDownAColumnThenStartTheNextAndCarryIdAndName) {
    g_EMapGroupEdit = {CanvasMap(0, 0, "MainMap", "")};
    // Ids 1 to 6 are groups and 7 to 11 recorder maps, so the run of icons crosses both types and
    // needs a second column for the eleventh.
    for (int16_t id = 1; id <= 11; ++id)
        g_EMapGroupEdit.push_back(CanvasMap(id <= 6 ? 1 : 2, id, "M" + std::to_string(id), "MainMap"));
    Paint("MainMap");
    const auto& els = canvas.Canvas().elements;
    ASSERT_EQ(els.size(), 11u);
    for (int16_t k = 0; k < 10; ++k) {
        // The step of 705 is the icon's height of 480 plus the label's 225, so one label ends
        // where the next icon begins.
        EXPECT_EQ(els[size_t(k)].icon, (TwRect{200, 200 + 705.0 * k, 480, 480})) << k;
        EXPECT_EQ(els[size_t(k)].label, (TwRect{200, 680 + 705.0 * k, 720, 225})) << "below, left-aligned";
    }
    EXPECT_EQ(els[10].icon.left, 1900);
    EXPECT_EQ(els[10].icon.top, 200);
    EXPECT_EQ(els[2].caption, "3:M3");
    EXPECT_EQ(els[2].tip, "M3");
    // `entry` is the index in the working list. The main map itself is entry 0, so M3 is entry 3
    // although it is element 2.
    EXPECT_EQ(els[2].entry, 3u);
    EXPECT_EQ(els[0].picture, EMapCanvasLogic::kPictureGroup);
    EXPECT_EQ(els[7].picture, EMapCanvasLogic::kPictureRecorder);
    EXPECT_EQ(canvas.Canvas().mapEntry, 0u);
    EXPECT_FALSE(canvas.Canvas().smallVisible);
}

TEST_F(EMapCanvasTest, StoredPlacesCentreTheIconAndBadOnesAreDrawnUnplacedButKept) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The canvas measures 9615 by 7740. A stored fraction marks the icon's centre, so 0.5 gives
    // 0.5 * 9615 - 240 = 4567.5 across and 0.5 * 7740 - 240 = 3630 down. Placed icons use up no
    // step of the column: the four unplaced rows stand at 200, 905, 1610 and 2315.
    struct Row {
        double x, y;
        TwPoint icon;
    } rows[] = {
        {0.5, 0.5, {4567.5, 3630}},  // centre 4807.5, 3870
        {0, 0.5, {-240, 3630}},      // a single 0 is a place: on the left edge
        {0, 0, {200, 200}},          // unplaced
        {1.5, 0.5, {200, 905}},      // off the map: unplaced
        {-0.1, 0.2, {200, 1610}},   {nan, 0.5, {200, 2315}},
    };
    g_EMapGroupEdit = {CanvasMap(0, 0, "MainMap", "")};
    for (const Row& r : rows) g_EMapGroupEdit.push_back(CanvasMap(1, 1, "G", "MainMap", r.x, r.y));
    Paint("MainMap");
    for (size_t k = 0; k < std::size(rows); ++k) {
        // An icon's index is its list entry minus 1, because the main map takes entry 0.
        const CanvasElement& e = At(CanvasSet::First, int16_t(k));
        EXPECT_EQ((TwPoint{e.icon.left, e.icon.top}), rows[k].icon) << k;
    }
    // The label is 720 wide, so its left is the centre 4807.5 less 360, and its top is the icon's
    // bottom, 3630 + 480. An unplaced icon's label starts at the icon's left instead.
    EXPECT_EQ(At(CanvasSet::First, 0).label, (TwRect{4447.5, 4110, 720, 225})) << "centred below";
    // Entry 4 is the row with x = 1.5. Painting must not rewrite or mark it, or looking at a map
    // would count as an edit.
    EXPECT_EQ(g_EMapGroupEdit[4].dMapX, 1.5) << "kept until moved";
    EXPECT_EQ(g_EMapGroupEdit[4].bChanged, 0);
}

TEST_F(EMapCanvasTest, TheMainMapsEmptyPathTakesTheDefaultWithoutAMarkAndOtherKindsOnlyClear) {
    g_EMapGroupEdit = {CanvasMap(0, 0, "MainMap", ""), CanvasMap(1, 1, "Yard", "MainMap")};
    // With no path stored, painting fills in the default picture in the working copy. The change
    // mark stays 0, so this alone is not taken for an edit by the user.
    g_EMapGroupEdit[0].sMap_Path.clear();
    Paint("MainMap");
    const std::string main = (fs::path(g_AppPath) / "MAP" / "Main_Map.jpg").string();
    EXPECT_EQ(g_EMapGroupEdit[0].sMap_Path, main);
    EXPECT_EQ(view.background, main);
    EXPECT_EQ(g_EMapGroupEdit[0].bChanged, 0);
    ASSERT_EQ(canvas.Canvas().elements.size(), 1u);
    // Kind 5 is none of the four kinds. The old icons are removed and the background is left as it
    // was.
    canvas.PaintSubCHIcon(5, *editor.nodCurrentMap());
    EXPECT_TRUE(canvas.Canvas().elements.empty());
    EXPECT_EQ(view.background, main) << "nothing else is drawn";
}

// Main map, group Yard (G1) with the small map placed, recorder 2's map on
// Yard with two unplaced sub-maps, recorder 16's map on the main map with
// its sub-map Annex; cameras spread over them.
void CanvasStation() {
    // List order matters to the tests, as entries are used as indexes: Yard is 1, Rec 2 is 2, Rec
    // 16 is 3, and Hall, Dock and Annex are 4, 5 and 6.
    g_EMapGroupEdit = {CanvasMap(0, 0, "MainMap", ""),   CanvasMap(1, 1, "Yard", "MainMap", 0.3, 0.3),
                       CanvasMap(2, 2, "Rec 2", "Yard"), CanvasMap(2, 16, "Rec 16", "MainMap"),
                       CanvasMap(3, 4, "Hall", "S2"),    CanvasMap(3, 5, "Dock", "S2"),
                       CanvasMap(3, 6, "Annex", "S16")};
    g_EMapGroupEdit[1].dSMapX = 0.1;
    g_EMapGroupEdit[1].dSMapY = 0.2;
    CanvasRecorder(2, "Rec 2", {"Door", "Gate", "Roof", "Lift"});
    CanvasRecorder(16, "Rec 16", {"Yard", "Pier"});
    CanvasCamera(2, 1, "Rec 2");
    CanvasCamera(2, 2, "Hall", 0.25, 0.75, 6);
    // Lift is placed on the recorder's map, but its address is cleared below, so it must not be
    // drawn. Roof has an address but lies on no map.
    CanvasCamera(2, 4, "Rec 2", 0.6, 0.4);
    CanvasCamera(16, 1, "Rec 2", 0.6, 0.4);  // another recorder's camera naming this map
    CanvasCamera(16, 2, "Annex");
    g_ZelmInfoEdit[1].sSub_CH_IP[3].clear();  // Lift has no camera
}

TEST_F(EMapCanvasTest, EachKindOfMapShowsItsOwnMembersPicturesAndSmallMap) {
    CanvasStation();
    Paint("G1");
    EXPECT_EQ(Captions(), (std::vector<std::string>{"2:Rec 2"}));
    EXPECT_EQ(At(CanvasSet::First, 1).picture, EMapCanvasLogic::kPictureRecorder);
    EXPECT_EQ(view.background, "/maps/Yard.jpg");
    // The small map shows the picture of the map above the current one: the main map for a group.
    EXPECT_EQ(view.small, "/maps/MainMap.jpg");
    EXPECT_TRUE(canvas.Canvas().smallVisible);
    // The small map's stored place is its top left corner, not its centre: 0.1 * 9615 = 961.5 and
    // 0.2 * 7740 = 1548.
    EXPECT_EQ(canvas.Canvas().small, (TwRect{961.5, 1548, 1785, 1500}));

    // The recorder map: its sub-maps (second set) and then its own placed
    // or unplaced cameras with an address, one cursor for both.
    Paint("S2");
    // Sub-maps are captioned by name alone, cameras by channel number and name. Roof, Lift and
    // recorder 16's camera are left out, each for a different reason.
    EXPECT_EQ(Captions(), (std::vector<std::string>{"Hall", "Dock", "1:Door"}));
    const CanvasElement& hall = At(CanvasSet::Second, 3);
    EXPECT_EQ(hall.picture, EMapCanvasLogic::kPictureSubMap);
    EXPECT_EQ(hall.tip, "Hall");
    EXPECT_EQ(hall.entry, 4u);
    EXPECT_EQ(At(CanvasSet::Second, 4).icon.top, 905);
    const CanvasElement& door = At(CanvasSet::First, 0);
    EXPECT_EQ((TwPoint{door.icon.left, door.icon.top}), (TwPoint{200, 1610})) << "the cursor runs on";
    EXPECT_EQ(door.recorder, 1u);
    EXPECT_EQ(door.picture, EMapCanvasLogic::kPictureCamera);
    EXPECT_EQ(door.tip, "Door");
    EXPECT_EQ(view.background, "/maps/Rec 2.jpg");
    EXPECT_EQ(view.small, "/maps/Yard.jpg") << "the map it lies on";
    // The default corner is the map's size less the small map's: 9615 - 1785 = 7830 and 7740 -
    // 1500 = 6240.
    EXPECT_EQ(canvas.Canvas().small, (TwRect{7830, 6240, 1785, 1500})) << "unplaced: bottom right";

    // The sub-map: only its recorder's cameras that lie on it, no map icons.
    Paint("T4");
    EXPECT_EQ(Captions(), (std::vector<std::string>{"2:Gate"}));
    // The icon's left is the stored centre less 240, and place 6 begins at the icon's right edge,
    // 480 further on, which gives 2643.75.
    EXPECT_EQ(At(CanvasSet::First, 1).box.left, 0.25 * 9615 - 240 + 480) << "box at place 6";
    EXPECT_EQ(view.small, "/maps/Rec 2.jpg");
    EXPECT_EQ(canvas.Canvas().mapEntry, 4u);

    Paint("S16");
    EXPECT_EQ(Captions(), (std::vector<std::string>{"Annex"}));
    EXPECT_EQ(view.small, "/maps/MainMap.jpg");
    // The recorder is found through the sub-map's parent S16, so a number of two digits must be
    // read whole.
    Paint("T6");
    EXPECT_EQ(Captions(), (std::vector<std::string>{"2:Pier"}));
    EXPECT_EQ(At(CanvasSet::First, 1).recorder, 15u) << "recorder 16's slot";
}

TEST_F(EMapCanvasTest, ADraggedIconIsHeldOnTheMapAndStoresItsCentreWhereItStands) {
    CanvasStation();
    Paint("MainMap");
    // The limits are 9615 - 480 = 9135 and 7740 - 480 = 7260, which keep the whole icon on the
    // map. The last row decides what is checked after the loop: its centre is 4807.5, 3870, stored
    // as 0.5, 0.5.
    const CanvasElement& yard = At(CanvasSet::First, 0);
    struct Row {
        float x, y;
        TwPoint icon;
    } rows[] = {{-50, -50, {0, 0}},
                {9999, 9999, {9135, 7260}},
                {9135, 7260, {9135, 7260}},
                {4567.5, 3630, {4567.5, 3630}}};
    for (const Row& r : rows) {
        Drag(CanvasPart::Icon, CanvasSet::First, 0, r.x, r.y);
        EXPECT_EQ((TwPoint{yard.icon.left, yard.icon.top}), r.icon) << r.x;
    }
    EXPECT_EQ(g_EMapGroupEdit[1].dMapX, 0.5);
    EXPECT_EQ(g_EMapGroupEdit[1].dMapY, 0.5);
    EXPECT_EQ(g_EMapGroupEdit[1].bChanged, kFlagTrue);
    EXPECT_EQ(yard.label, (TwRect{4447.5, 4110, 720, 225}));
    EXPECT_EQ(yard.box, (TwRect{5047.5, 3630, 1215, 570})) << "the box comes along at place 4";

    // On the recorder map the first set writes the camera's channel, the
    // second the sub-map's entry; on a sub-map the camera's recorder block.
    Paint("S2");
    Unmark();
    // Half an icon is taken off so that the centre falls on 961.5, 1548, which is 0.1 and 0.2 of
    // the map.
    Drag(CanvasPart::Icon, CanvasSet::First, 0, 961.5f - 240, 1548.f - 240);
    EXPECT_DOUBLE_EQ(g_EMapIconEdit[1].dMapX[0], 0.1);
    EXPECT_DOUBLE_EQ(g_EMapIconEdit[1].dMapY[0], 0.2);
    EXPECT_EQ(g_EMapIconEdit[1].bChanged[0], kFlagTrue);
    // The camera's place belongs to its recorder's icon block, so no entry of the map list may be
    // marked.
    for (const EMapGroupInfo& g : g_EMapGroupEdit) EXPECT_EQ(g.bChanged, 0) << g.sName;
    Drag(CanvasPart::Icon, CanvasSet::Second, 4, 4567.5, 3630);
    EXPECT_EQ(g_EMapGroupEdit[5].dMapX, 0.5);
    EXPECT_EQ(g_EMapGroupEdit[5].bChanged, kFlagTrue);
    // The store follows the map the editor holds current: a sub-map icon
    // moved while another map is current moves and stores nothing.
    editor.TreeView_Emap_MouseDown(2, "G1");
    Unmark();
    // The canvas still holds the recorder map's elements here, while the editor already has G1 as
    // its current map.
    Drag(CanvasPart::Icon, CanvasSet::Second, 3, 1000, 1000);
    EXPECT_EQ(At(CanvasSet::Second, 3).icon.left, 1000);
    for (const EMapGroupInfo& g : g_EMapGroupEdit) EXPECT_EQ(g.bChanged, 0) << g.sName;
    Paint("T4");
    // The channel's index is 1 on this sub-map too, and the recorder comes from the element, so
    // the value lands in slot 1, channel index 1.
    Drag(CanvasPart::Icon, CanvasSet::First, 1, 4567.5, 3630);
    EXPECT_EQ(g_EMapIconEdit[1].dMapX[1], 0.5);

    // An icon whose entry has since left the list moves and stores nothing.
    Paint("MainMap");
    // Only the main map remains, but the canvas still shows the icon of recorder 16 with index 2,
    // whose entry 3 is gone. The store has to check the index against the list before it writes.
    g_EMapGroupEdit.resize(1);
    Unmark();
    Drag(CanvasPart::Icon, CanvasSet::First, 2, 1000, 1000);
    EXPECT_EQ(At(CanvasSet::First, 2).icon.left, 1000);
    EXPECT_EQ(g_EMapGroupEdit[0].bChanged, 0);
}

TEST_F(EMapCanvasTest, TheSmallMapStoresItsCornerAndNeverTheUnplacedZero) {
    CanvasStation();
    Paint("G1");
    Unmark();
    // The lower limit is 15 and not 0. A corner stored as 0, 0 would be read as unplaced, and the
    // next paint would put the small map at the bottom right.
    struct Row {
        float x, y;
        TwPoint at;
        double fx, fy;
    } rows[] = {{9999, 9999, {7830, 6240}, 7830 / 9615.0, 6240 / 7740.0},
                {961.5, 1548, {961.5, 1548}, 0.1, 0.2},
                {-10, -10, {15, 15}, 15 / 9615.0, 15 / 7740.0}};
    for (const Row& r : rows) {
        Drag(CanvasPart::SmallMap, CanvasSet::First, 0, r.x, r.y);
        const TwRect& s = canvas.Canvas().small;
        EXPECT_EQ((TwPoint{s.left, s.top}), r.at) << r.x;
        EXPECT_DOUBLE_EQ(g_EMapGroupEdit[1].dSMapX, r.fx) << r.x;
        EXPECT_DOUBLE_EQ(g_EMapGroupEdit[1].dSMapY, r.fy) << r.x;
    }
    EXPECT_EQ(g_EMapGroupEdit[1].bChanged, kFlagTrue);
    Paint("G1");
    // After a repaint the corner comes from the stored fraction, and 15 / 9615 * 9615 is 15 again.
    EXPECT_EQ(canvas.Canvas().small.left, 15) << "read back as placed";

    // A small map that no map of the list owns moves and stores nothing.
    FakeCanvasView otherView;
    EMapCanvasLogic fresh{otherView, editor};
    // The tree's node still says G1, but no map in the list has that id now, so the small map has
    // no owner to store its corner in.
    g_EMapGroupEdit[1].iMap_ID = 9;
    Unmark();
    fresh.PaintSubCHIcon(1, *editor.nodCurrentMap());
    fresh.ImgMapBG_DragOver({CanvasPart::SmallMap}, 500, 500);
    EXPECT_EQ(fresh.Canvas().small.left, 500);
    for (const EMapGroupInfo& g : g_EMapGroupEdit) EXPECT_EQ(g.bChanged, 0) << g.sName;
}

TEST_F(EMapCanvasTest, TheEditorsBoxPlacesAreItsOwnWhereTheSharedOnesDiffer) {
    // The icon's right edge is 3480 and its bottom 2480. Places 1 to 3 lie above it from right to
    // left, 4 and 5 to its right and left, 6 to 8 below. For place 2 the centre 3240 less half the
    // box, 607.5, gives 2632.5, and the top is 2000 - 570 = 1430.
    const TwRect icon{3000, 2000, 480, 480};
    const emap::TwSize box{1215, 570};
    struct Row {
        const char* tag;
        TwPoint at;
    } rows[] = {{"1", {3480, 1430}}, {"2", {2632.5, 1430}}, {"3", {1785, 1430}},   {"4", {3480, 2000}},
                {"5", {1785, 2000}}, {"6", {3480, 2480}},   {"7", {2632.5, 2480}}, {"8", {1785, 2480}}};
    for (const Row& r : rows) {
        EXPECT_EQ(EMapCanvasBoxPlace(icon, box, r.tag), r.at) << r.tag;
        // The main client's e-map window lays its boxes out by its own
        // rules: its places 1, 3, 5, 6 and 8 sit elsewhere, and its drag
        // centres 4 and 5 on the icon's height, where the editor keeps the
        // tops level.
        const int16_t n = int16_t(r.tag[0] - '0');
        const bool clientAgrees = emap::InfoBoxPlace(icon, box, n) == r.at;
        EXPECT_EQ(clientAgrees, n == 2 || n == 7) << r.tag;
        const bool dragAgrees = emap::InfoDragBoxPlace(icon, box, n, {}) == r.at;
        EXPECT_EQ(dragAgrees, n != 4 && n != 5) << r.tag;
    }
    // The tag is compared as a text and not converted to a number: a blank, a leading zero or a
    // decimal part makes it unknown, and the result is empty.
    for (const char* tag : {"0", "", "9", " 4", "04", "4.0", "-1"})
        EXPECT_FALSE(EMapCanvasBoxPlace(icon, box, tag)) << "'" << tag << "'";
    // Centring also works when the box is narrower than the icon: 3240 - 150 = 3090, and 2000 -
    // 100 = 1900.
    EXPECT_EQ(EMapCanvasBoxPlace(icon, {300, 100}, "2"), (TwPoint{3090, 1900})) << "narrower than its icon";
}

TEST_F(EMapCanvasTest, ADraggedBoxSnapsToThePointersSideAndStoresItsPlaceEveryReport) {
    CanvasStation();
    Paint("MainMap");
    Drag(CanvasPart::Icon, CanvasSet::First, 0, 3000, 2000);
    const CanvasElement& yard = At(CanvasSet::First, 0);
    struct Row {
        float x, y;
        const char* tag;
        // The rows build on each other. The pointer's side of the icon picks the place: above
        // within its width gives 2, left at its height 5, right and below 6. The last two rows lie
        // on the edge and inside, where no side is chosen, so the 6 from the third row remains.
        TwPoint box;
    } rows[] = {{3200, 1500, "2", {2632.5, 1430}},
                {2900, 2100, "5", {1785, 2000}},
                {3600, 2600, "6", {3480, 2480}},
                {3480, 2100, "6", {3480, 2480}},   // on the icon's right edge: stays
                {3200, 2200, "6", {3480, 2480}}};  // inside the icon
    for (const Row& r : rows) {
        // Cleared in each round, because the rows that leave the box where it is must still set
        // the mark.
        Unmark();
        Drag(CanvasPart::Box, CanvasSet::First, 0, r.x, r.y);
        EXPECT_EQ(yard.boxTag, r.tag) << r.x << "," << r.y;
        EXPECT_EQ(yard.boxPicture, std::stoi(r.tag));
        EXPECT_EQ((TwPoint{yard.box.left, yard.box.top}), r.box) << r.x << "," << r.y;
        EXPECT_EQ(g_EMapGroupEdit[1].iInfo_Position, std::stoi(r.tag));
        EXPECT_EQ(g_EMapGroupEdit[1].bChanged, kFlagTrue) << "also when it stays";
    }
    EXPECT_EQ((TwPoint{yard.icon.left, yard.icon.top}), (TwPoint{3000, 2000})) << "the icon stays";

    // A camera's box on a sub-map writes its recorder's block; a sub-map's
    // box on the recorder map writes its entry.
    Paint("T4");
    // The corner 0, 0 is above and to the left of the camera at 0.25, 0.75, which is place 3. On
    // the recorder map Hall stands at 200, 200, so the pointer at 9000, 0 is above and to its
    // right: place 1.
    Drag(CanvasPart::Box, CanvasSet::First, 1, 0, 0);
    EXPECT_EQ(g_EMapIconEdit[1].iInfo_Position[1], 3);
    EXPECT_EQ(g_EMapIconEdit[1].bChanged[1], kFlagTrue);
    Paint("S2");
    Drag(CanvasPart::Box, CanvasSet::Second, 3, 9000, 0);
    EXPECT_EQ(g_EMapGroupEdit[4].iInfo_Position, 1);
    // Anything else dragged over the canvas changes nothing.
    Unmark();
    // Counting the view's updates shows that a foreign drag does not even cause a redraw.
    const int shown = view.shown;
    canvas.ImgMapBG_DragOver({CanvasPart::Other}, 10, 10);
    EXPECT_EQ(view.shown, shown);
}

TEST_F(EMapCanvasTest, AChosenPictureIsStoredOnlyWhenItLoadsAndIsSmallEnough) {
    CanvasStation();
    Paint("G1");
    // The double click only opens the chooser. Nothing is stored until the callback runs with a
    // path.
    canvas.ImgMapBG_DblClick();
    const std::string folder = (fs::path(g_AppPath) / "MAP").string() + "/";
    EXPECT_EQ(view.chooser,
              GetLangText(EMapCanvasLogic::kTextChooserTitle) + "|" + folder + "|*.bmp;*.jpg;*.gif;*.png");
    ASSERT_TRUE(view.chosen);
    // Writes one byte and then sets the file's length, so a size is reached without writing that
    // much data. The stream is a temporary and is closed before the length is changed.
    const auto file = [&](const std::string& name, uintmax_t bytes) {
        const fs::path p = fs::path(g_AppPath) / name;
        std::ofstream(p).put('x');
        fs::resize_file(p, bytes);
        return p.string();
    };
    // Two sizes on either side of the limit: 10,000,000 bytes still pass and one byte more does
    // not.
    const std::string fits = file("fits.jpg", 10'000'000);
    const std::string large = file("large.jpg", 10'000'001);
    // Small enough to pass the size check, so it is the failed load that turns it down.
    view.broken = file("broken.png", 100);

    // `informed` counts the messages so far, not per row. An empty path is a cancelled dialog and
    // gives no message; the large and the broken file add one each, and the good one adds none.
    struct Row {
        std::string path;
        std::string stored;
        size_t informed;
    } rows[] = {{"", "/maps/Yard.jpg", 0},
                {large, "/maps/Yard.jpg", 1},
                {view.broken, "/maps/Yard.jpg", 2},
                {fits, fits, 2}};
    for (const Row& r : rows) {
        Unmark();
        view.chosen(r.path);
        EXPECT_EQ(g_EMapGroupEdit[1].sMap_Path, r.stored) << r.path;
        // The mark goes together with the stored path: a file that is turned down must not make
        // the map look edited.
        EXPECT_EQ(g_EMapGroupEdit[1].bChanged, r.path == fits ? kFlagTrue : 0) << r.path;
        EXPECT_EQ(view.informed.size(), r.informed) << r.path;
    }
    EXPECT_EQ(view.informed[0], GetLangText(EMapCanvasLogic::kTextTooLarge));
    // The reason given by the view is passed on inside the message, so the user learns why the
    // picture failed.
    EXPECT_NE(view.informed[1].find("cannot be decoded"), std::string::npos) << view.informed[1];
    EXPECT_EQ(view.background, fits);
}

}  // namespace
