// The detection and screen-assignment painters on a configuration database:
// recorders, analytics settings, motion regions and the screen layout
// stored by the writers and read back by the start-up's loaders, each
// GridSpec or TreeSpec drawn into its widget offscreen and read back from it.
#include "setup/grid/Module_GridProcess.h"

#include "common/config/Module_DB_Access_ScreenLayout.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_GetMonitorInfo.h"
#include "common/runtime/Module_PublicFunction_Draw.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "setup/grid/PainterHelpers.h"
#include "setup/ui/GridSpecView.h"
#include "setup/ui/SetupPictures.h"
#include "setup/ui/TreeSpecView.h"
#include "tests/common/config/ConfigDbTest.h"
#include "tests/setup/grid/PainterTestSupport.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QImage>
#include <QTableWidget>
#include <QTreeWidget>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace detectionscreensviewtest {
namespace {

using namespace Module_GridProcess;
using Module_PublicFunction::TwipsToPixels;

// The grid as its widget shows it, in the GridSpec's terms.
struct ShownGrid {
    // Sizes are kept in pixels and alignments without their vertical part, so that a drawn widget
    // and a converted GridSpec can be compared as whole values.
    std::vector<std::string> headers;
    std::vector<int> widths;  // pixels
    std::vector<int> aligns;
    std::vector<std::vector<std::string>> rows;
    std::vector<int> heights;  // pixels
    int headerHeight = 0;
    bool operator==(const ShownGrid&) const = default;
};

ShownGrid Shown(const QTableWidget& widget) {
    ShownGrid shown;
    for (int c = 0; c < widget.columnCount(); ++c) {
        // Needs a header item in each column, since the pointer is used unchecked.
        shown.headers.push_back(widget.horizontalHeaderItem(c)->text().toStdString());
        shown.widths.push_back(widget.columnWidth(c));
        // The mask drops the vertical bits: a header set to Qt::AlignCenter is kept as
        // Qt::AlignHCenter, the value Expected writes for a centred column.
        shown.aligns.push_back(widget.horizontalHeaderItem(c)->textAlignment() & Qt::AlignHorizontal_Mask);
    }
    for (int r = 0; r < widget.rowCount(); ++r) {
        std::vector<std::string>& row = shown.rows.emplace_back();
        for (int c = 0; c < widget.columnCount(); ++c) {
            const QTableWidgetItem* item = widget.item(r, c);
            // A cell without an item reads as an empty string, so it equals a GridSpec cell with
            // empty text.
            row.push_back(item == nullptr ? std::string() : item->text().toStdString());
            if (item != nullptr) {
                // Cell alignments have no place in ShownGrid, so they are checked here, vertical
                // part included, against the header of the same column.
                EXPECT_EQ(item->textAlignment(), widget.horizontalHeaderItem(c)->textAlignment());
            }
        }
        shown.heights.push_back(widget.rowHeight(r));
    }
    shown.headerHeight = widget.horizontalHeader()->height();
    return shown;
}

// Builds from the spec what Shown should read from the widget, using TwipsToPixels for widths and
// heights alike. A row with too few cells in the spec would give a shorter row here and fail the
// comparison.
ShownGrid Expected(const GridSpec& spec) {
    ShownGrid shown;
    for (const GridSpec::Column& c : spec.columns) {
        shown.headers.push_back(c.header);
        shown.widths.push_back(TwipsToPixels(c.twips));
        // Any alignment other than Centre is expected as left. The column's headerAlign is not
        // consulted.
        shown.aligns.push_back(c.align == GridSpec::Align::Centre ? Qt::AlignHCenter : Qt::AlignLeft);
    }
    for (size_t r = 0; r < spec.rows.size(); ++r) {
        std::vector<std::string>& row = shown.rows.emplace_back();
        for (const GridSpec::Cell& cell : spec.rows[r].cells) row.push_back(cell.text);
        shown.heights.push_back(TwipsToPixels(spec.RowHeight(r)));
    }
    shown.headerHeight = TwipsToPixels(spec.headerTwips);
    return shown;
}

// c counts from 0, the channel number from 1: slot 1 becomes channel 2 at 10.0.1.2. The id is
// reset to -1, so a caller that wants an id must set it after this call.
void SetChannel(ZelmInfo& z, int c, const std::string& name, bool listed, bool motion, bool camera) {
    paintertest::SetChannel(z, c, static_cast<int16_t>(c + 1), name, "10.0.1." + std::to_string(c + 1));
    const auto i = static_cast<size_t>(c);
    z.bEventSet[i] = listed ? kFlagTrue : 0;
    z.bSub_CH_MD_Enable[i] = motion ? kFlagTrue : 0;
    z.bSub_CH_Cam_MD_Enabled[i] = camera ? kFlagTrue : 0;
    z.lSub_CH_IntelligentID[i] = -1;
}

// Recorder slot + 1 of the plain family in g_ZelmInfo.
ZelmInfo& Recorder(int slot, const std::string& name, int16_t channels) {
    // Returns a reference into g_ZelmInfo, so later edits by the caller land in the array that is
    // saved. Slot 2 becomes recorder 3 at 10.0.0.3.
    ZelmInfo& z = g_ZelmInfo[static_cast<size_t>(slot)];
    z.iZelm_Num = static_cast<int16_t>(slot + 1);
    z.sZelm_Name = name;
    z.sZelm_IP = "10.0.0." + std::to_string(slot + 1);
    z.sZelm_DeviceType = "Zelm";
    z.iZelm_Maxchannel = channels;
    return z;
}

class DetectionScreensViewTest : public testsupport::ConfigDbTest {
protected:
    void SetUp() override {
        ConfigDbTest::SetUp();
        // The tests compare English header and tree texts, so the language is fixed before
        // anything is drawn.
        Module_PublicFunction::SetLanguage(Module_PublicFunction::kLangEnglish);
        paintertest::InstallPictures();
    }

    // Recorder 1 "Yard" of four channels, two on the motion list and two in
    // the camera list; recorder 3 of two, one in each. The analytics rows
    // and the regions name the listed channels by their ids 1 to 3.
    void StoreAndLoad() {
        ZelmInfo& yard = Recorder(0, "Yard", 4);
        SetChannel(yard, 0, "Gate", false, false, true);
        SetChannel(yard, 1, "Dock", true, true, false);
        SetChannel(yard, 2, "Hall", false, true, true);
        SetChannel(yard, 3, "Roof", true, false, false);
        // Dock gets id 1, Roof 2 and Door 3, in the order of recorder and channel slots.
        // AssignIntelligentIds hands out the same numbers later, so the analytics rows stay with
        // their channels.
        yard.lSub_CH_IntelligentID[1] = 1;
        yard.lSub_CH_IntelligentID[3] = 2;
        ZelmInfo& lobby = Recorder(2, "Lobby", 2);
        SetChannel(lobby, 0, "Door", true, true, false);
        SetChannel(lobby, 1, "Stairs", false, false, true);
        lobby.lSub_CH_IntelligentID[0] = 3;
        ASSERT_TRUE(Module_DB_Access::SaveMyZelm(0));
        ASSERT_TRUE(Module_DB_Access::SaveMyZelm(2));
        // Channel here is the intelligent id and not a channel number: this row belongs to Dock,
        // which is channel 2 of recorder 1. Its 50 shows as Normal, the 80 of Roof as High and the
        // 30 of Door as Low.
        Insert("ObjectLossSettings", {{"Channel", int32_t{1}}, {"enable", -1}, {"Sensitivity", int16_t{50}}});
        Insert("TripwireSettings", {{"Channel", int32_t{2}}, {"enable", -1}, {"Sensitivity", int16_t{80}}});
        Insert("MaliciousAttackSettings",
               {{"Channel", int32_t{3}}, {"enable", -1}, {"Sensitivity", int16_t{30}}});
        // Regions name their channel by recorder and channel number instead of the id: 1 and 2 for
        // Dock, 3 and 1 for Door. Level 1000 shows as High and 4000 as Low. The sROI text has 12
        // characters, matching 4 columns by 3 rows.
        for (const auto& [sn, zelm, ch, level] : {std::tuple{1, 1, 2, 1000}, std::tuple{2, 3, 1, 4000}}) {
            Insert("MDROI", {{"SN", int16_t(sn)},
                             {"iZelm", int16_t(zelm)},
                             {"iCH", int16_t(ch)},
                             {"iCol", int16_t{4}},
                             {"iRow", int16_t{3}},
                             {"iMD_Sen", int16_t(level)},
                             {"sROI", std::string(12, '1')}});
        }
        // Set before the layout is loaded and drawn, since the layout places windows on screen 2.
        g_MonitorCount = 2;
        Exec(
            "UPDATE ScreenLayout SET Form_MainViewer = 1, Form_EventMonitor = 2, Form_EMapView = 1, "
            "Form_PlayBack = 2, Form_Console = 1, Form_FullScreen = '1,2', Form_VideoWall = '2'");

        // What the start-up loads and copies into the working copies.
        const auto blank = std::make_unique<ZelmInfo>();
        // Recorder and SetChannel filled g_ZelmInfo directly. Blanking it makes sure that what the
        // grids show has come back from the database.
        for (ZelmInfo& z : g_ZelmInfo) z = *blank;
        Module_DB_Access::GetZelmEx();
        ASSERT_TRUE(Module_DB_Access::GetEventInfo());
        Module_DB_Access::Get_NewMD_ROI();
        Module_DB_Access::GetScreenLayout();
        // The painters called without arrays work on the Edit copies, so these are taken after all
        // the loaders have run.
        g_ZelmInfoEdit = g_ZelmInfo;
        g_DetectSettingEdit = g_DetectSetting;
        g_MDROIEdit = g_MDROI;
        // What page 5 does when it opens.
        for (ZelmInfo& z : g_ZelmInfoEdit) z.bCamMDListed = z.bSub_CH_Cam_MD_Enabled;
    }
};

TEST_F(DetectionScreensViewTest, TheStoredDetectionSettingsShowInPageFiveAndSixteensGrids) {
    StoreAndLoad();
    QTableWidget motion;
    // The widget is never shown, so it needs its size before NewSpec and MeasuringWindow are given
    // it.
    motion.resize(600, 250);
    GridSpec motionSpec = GridSpecView::NewSpec(&motion);
    // Three listed channels take the ids 1 to 3, and the return value is the next free one.
    EXPECT_EQ(Grid_MDList_Draw(motionSpec, GridSpecView::MeasuringWindow(&motion)), 4);
    GridSpecView::DrawGrid(&motion, motionSpec);
    EXPECT_EQ(Shown(motion), Expected(motionSpec));
    // The last four columns are motion, threat, object loss and tripwire. Dock has motion and
    // object loss on, Roof the tripwire alone, Door motion and threat.
    const std::vector<std::vector<std::string>> listed = {{"1", "1", "2", "O", "X", "O", "X"},
                                                          {"2", "1", "4", "X", "X", "X", "O"},
                                                          {"3", "3", "1", "O", "O", "X", "X"}};
    ASSERT_EQ(motionSpec.rows.size(), 16u);
    // The grid keeps 16 rows: three filled, then thirteen with seven empty cells.
    for (size_t r = 0; r < 16; ++r)
        EXPECT_EQ(Shown(motion).rows[r], r < 3 ? listed[r] : std::vector<std::string>(7)) << r;
    EXPECT_EQ(motion.selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(motion.horizontalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
    EXPECT_EQ(g_ZelmInfoEdit[0].lSub_CH_IntelligentID[3], 2);
    // Drawing marks the recorder for saving even though the ids it assigns equal the stored ones.
    EXPECT_EQ(g_ZelmInfoEdit[0].bMDChanged, kFlagTrue);

    // The camera states of channel numbers 1 and 3 of recorder 1 and 2 of
    // recorder 3, as page 5 reads them.
    auto states = std::make_unique<CamMDStates>();
    (*states)[0][0] = 2;
    (*states)[0][2] = 1;
    (*states)[2][1] = 3;
    // The states are indexed by recorder slot and channel number less one. States 2 and 3 show "O"
    // and state 1 shows "X", so Gate and Stairs report motion and Hall does not.
    QTableWidget camera;
    camera.resize(400, 200);
    GridSpec cameraSpec = GridSpecView::NewSpec(&camera);
    Grid_Cam_MD_List_Draw(cameraSpec, GridSpecView::MeasuringWindow(&camera), *states, 330);
    GridSpecView::DrawGrid(&camera, cameraSpec);
    EXPECT_EQ(Shown(camera), Expected(cameraSpec));
    // Dock and Roof are missing because their camera flag is off; this list does not look at the
    // motion list.
    EXPECT_EQ(Shown(camera).rows,
              (std::vector<std::vector<std::string>>{
                  {"1", "1", "Gate", "O"}, {"1", "3", "Hall", "X"}, {"3", "2", "Stairs", "O"}}));
    // 330 twips at 15 twips a pixel make 22 pixels.
    EXPECT_EQ(camera.rowHeight(0), 22);
    EXPECT_EQ(camera.horizontalHeader()->sectionResizeMode(0), QHeaderView::Interactive);

    QTableWidget overview;
    overview.resize(900, 200);
    GridSpec overviewSpec = GridSpecView::NewSpec(&overview);
    Grid_MDList_Info_Draw(overviewSpec, GridSpecView::MeasuringWindow(&overview));
    GridSpecView::DrawGrid(&overview, overviewSpec);
    EXPECT_EQ(Shown(overview), Expected(overviewSpec));
    // Each mark is followed by its level, which stays empty while the switch is off. Hall has
    // motion on but is not on the motion list, so it gets no row.
    EXPECT_EQ(Shown(overview).rows, (std::vector<std::vector<std::string>>{
                                        {"1", "1", "2", "Dock", "O", "High", "X", "", "O", "Normal", "X", ""},
                                        {"2", "1", "4", "Roof", "X", "", "X", "", "X", "", "O", "High"},
                                        {"3", "3", "1", "Door", "O", "Low", "O", "Low", "X", "", "X", ""}}));
    EXPECT_EQ(overview.horizontalHeaderItem(1)->text(), QStringLiteral("Zelm  NO."));
    EXPECT_EQ(overview.horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    EXPECT_EQ(overview.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // Neither the loaders nor the three painters may have logged anything on the way.
    EXPECT_EQ(LogCount(), 0u);
}

TEST_F(DetectionScreensViewTest, TheStoredScreenLayoutShowsAsPageThreesTreeWithItsPictures) {
    StoreAndLoad();
    const TreeSpec spec = ScreenLayoutDisplayTree();
    const GridSpecView::PictureSource devices = SetupPictures::DeviceImgList();
    QTreeWidget tree;
    TreeSpecView::DrawTree(&tree, spec, devices);
    // Reading the widget back must give an equal TreeSpec, so nothing of the spec is lost in
    // drawing.
    EXPECT_EQ(TreeSpecView::ReadTree(&tree), spec);

    const QTreeWidgetItem* top = TreeSpecView::FindItem(&tree, "ScreenLayout");
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->text(0), QStringLiteral("Screen Layout"));
    EXPECT_TRUE(top->isExpanded());
    // One branch for each of the two monitors set in StoreAndLoad.
    ASSERT_EQ(top->childCount(), 2);
    const QTreeWidgetItem* one = top->child(0);
    const QTreeWidgetItem* two = top->child(1);
    // Screen 2 shows wall 2; the event monitor and the playback window that
    // open there, and full-screen window 2, hang under screen 1 after its own.
    std::vector<std::string> underOne;
    // Keys are compared in order, since the order under a screen is part of what the page shows.
    // Full-screen keys count from 0 and captions from 1: FS0 is "FullScreen #1".
    for (int i = 0; i < one->childCount(); ++i) underOne.push_back(TreeSpecView::ItemKey(one->child(i)));
    EXPECT_EQ(underOne, (std::vector<std::string>{"Form_MainViewer", "Form_EMapView", "Form_Console", "FS0",
                                                  "Form_EventMonitor", "Form_PlayBack", "FS1"}));
    ASSERT_EQ(two->childCount(), 1);
    EXPECT_EQ(two->child(0)->text(0), QStringLiteral("Video Wall # 2"));
    EXPECT_EQ(one->child(3)->text(0), QStringLiteral("FullScreen #1"));
    EXPECT_TRUE(one->isExpanded() && two->isExpanded());

    // Three pictures, each the list's, and distinct.
    const auto image = [](const QIcon& icon) {
        // Both sides are brought to one pixel format, so that equality depends on the picture and
        // not on how the pixmap was stored.
        return icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
    };
    const auto picture = [&](int16_t n) {
        return devices(n).toImage().convertToFormat(QImage::Format_ARGB32);
    };
    EXPECT_EQ(image(top->icon(0)), picture(SetupPicture::kScreenLayout));
    EXPECT_EQ(image(one->icon(0)), picture(SetupPicture::kScreen));
    EXPECT_EQ(image(two->child(0)->icon(0)), picture(SetupPicture::kAssigned));
    // Child 4 is Form_EventMonitor, stored for screen 2. It carries the same picture as the
    // windows that belong to screen 1.
    EXPECT_EQ(image(one->child(4)->icon(0)), picture(SetupPicture::kAssigned));
    for (const int16_t n : {SetupPicture::kScreenLayout, SetupPicture::kAssigned}) {
        const QImage p = picture(n);
        ASSERT_EQ(p.size(), QSize(16, 16)) << n;
        // A transparent corner shows that the picture kept its alpha channel.
        EXPECT_EQ(p.pixelColor(0, 0).alpha(), 0) << n;
    }
    // The comparisons above would also hold if the list gave one and the same image for all three
    // numbers, so the pictures are compared with one another as well.
    EXPECT_NE(picture(SetupPicture::kScreenLayout), picture(SetupPicture::kScreen));
    EXPECT_NE(picture(SetupPicture::kScreenLayout), picture(SetupPicture::kAssigned));
    EXPECT_NE(picture(SetupPicture::kScreen), picture(SetupPicture::kAssigned));
    EXPECT_EQ(paintertest::CountOf(appPath_.LogText(), "SetupPictures"), 0u);
}

}  // namespace
}  // namespace detectionscreensviewtest
