// The setup window's picture lists read from the pictures beside the
// program, and the painters' trees and grids drawn with them into real
// widgets offscreen.
#include "setup/ui/SetupPictures.h"

#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_PublicFunction_Draw.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "setup/grid/Module_GridProcess.h"
#include "setup/grid/PainterHelpers.h"
#include "setup/ui/TreeSpecView.h"
#include "tests/setup/grid/PainterTestSupport.h"
#include "tests/support/TempAppPath.h"
#include "tests/support/TextFits.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QImage>
#include <QTableWidget>
#include <QTreeWidget>

#include <filesystem>

namespace setuppicturestest {
namespace {

using paintertest::CountOf;
using paintertest::SetChannel;
namespace fs = std::filesystem;
using namespace SetupPicture;

QImage Image(const QPixmap& p) {
    return p.toImage().convertToFormat(QImage::Format_ARGB32);
}

class PictureTest : public testsupport::AppPathTest {
protected:
    void SetUp() override {
        paintertest::InstallPictures();
        Module_PublicFunction::SetLanguage(Module_PublicFunction::kLangEnglish);
    }
};

using SetupPicturesTest = PictureTest;

TEST_F(SetupPicturesTest, EveryPictureThePaintersNameIsASmallPictureOnATransparentGround) {
    const GridSpecView::PictureSource devices = SetupPictures::DeviceImgList();
    const GridSpecView::PictureSource icons = SetupPictures::ImgLstIcon();
    const struct {
        const GridSpecView::PictureSource* list;
        int16_t number;
    } used[] = {{&devices, kRecorder},   {&devices, kVornRecorder}, {&devices, kChannel},
                {&icons, kCheck},        {&icons, kMotionOn},       {&icons, kThreatOn},
                {&icons, kObjectLossOn}, {&icons, kTripwireOn},     {&icons, kMotionOff},
                {&icons, kThreatOff},    {&icons, kObjectLossOff},  {&icons, kTripwireOff}};
    for (const auto& u : used) {
        const QImage image = Image((*u.list)(u.number));
        ASSERT_EQ(image.size(), QSize(16, 16)) << u.number;
        EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0) << u.number;
        int opaque = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) opaque += image.pixelColor(x, y).alpha() == 255;
        EXPECT_GT(opaque, 20) << u.number;
    }
    // Each detection off is its picture on, in greys only.
    const std::pair<int16_t, int16_t> pairs[] = {{kMotionOn, kMotionOff},
                                                 {kThreatOn, kThreatOff},
                                                 {kObjectLossOn, kObjectLossOff},
                                                 {kTripwireOn, kTripwireOff}};
    for (const auto& [on, off] : pairs) {
        const QImage coloured = Image(icons(on));
        const QImage grey = Image(icons(off));
        bool anyColour = false;
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                const QColor c = coloured.pixelColor(x, y);
                const QColor g = grey.pixelColor(x, y);
                EXPECT_EQ(c.alpha(), g.alpha()) << on << " at " << x << "," << y;
                if (g.alpha() == 0) continue;
                EXPECT_TRUE(g.red() == g.green() && g.green() == g.blue()) << off;
                anyColour |= c.red() != c.green() || c.green() != c.blue();
            }
        }
        EXPECT_TRUE(anyColour) << on;
    }
    EXPECT_NE(Image(devices(kRecorder)), Image(devices(kVornRecorder)));
}

TEST_F(SetupPicturesTest, AMissingPictureStaysEmptyAndIsLoggedOnce) {
    fs::remove(fs::path(g_AppPath) / "Images" / "Skin" / "Harlowe_imglstIcon_21.gif");
    const GridSpecView::PictureSource icons = SetupPictures::ImgLstIcon();
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(icons(kObjectLossOff).isNull());
    EXPECT_TRUE(icons(99).isNull());
    EXPECT_FALSE(icons(kObjectLossOn).isNull());
    const std::string log = appPath_.LogText();
    EXPECT_EQ(CountOf(log, "Harlowe_imglstIcon_21.gif"), 1u);
    EXPECT_EQ(CountOf(log, "Harlowe_imglstIcon_99.gif"), 1u);

    // A strip whose part is missing shows the others, that part empty.
    QTableWidget widget;
    GridSpec spec;
    spec.columns = {{"Intelligent Detection", 960}};
    spec.AddRow().cells[0].picture = {{kMotionOn, kObjectLossOff}, 240, false};
    GridSpecView::DrawGrid(&widget, spec, icons);
    const QImage strip = Image(widget.item(0, 0)->data(Qt::DecorationRole).value<QPixmap>());
    ASSERT_EQ(strip.size(), QSize(32, 16));
    EXPECT_EQ(strip.copy(0, 0, 16, 16), Image(icons(kMotionOn)));
    for (int y = 0; y < 16; ++y)
        for (int x = 16; x < 32; ++x) ASSERT_EQ(strip.pixelColor(x, y).alpha(), 0);
}

// ------------------------------------------- the painters drawn into widgets

// Recorder 1 "Yard" with two channels, recorder 2 "Lobby" of the Vorn type
// with one.
void TwoRecorders() {
    ZelmInfo& yard = g_ZelmInfoEdit[0];
    yard.iZelm_Num = 1;
    yard.sZelm_Name = "Yard";
    yard.sZelm_IP = "10.0.0.1";
    yard.sZelm_DeviceType = "Zelm";
    yard.iZelm_Maxchannel = 2;
    SetChannel(yard, 0, 1, "Gate", "10.0.1.1");
    SetChannel(yard, 1, 2, "Parking lot entrance", "10.0.1.2");
    yard.sSub_CH_VideoFormat[0] = "mjpeg";
    yard.bSub_CH_MD_Enable[0] = kFlagTrue;
    yard.bEventSet[0] = kFlagTrue;
    yard.bSub_CH_PTZ[1] = kFlagTrue;
    yard.iSub_CH_Audio[1] = 2;
    g_DetectSetting[0].bTripwireEnable[1] = kFlagTrue;
    ZelmInfo& lobby = g_ZelmInfoEdit[1];
    lobby.iZelm_Num = 2;
    lobby.sZelm_Name = "Lobby";
    lobby.sZelm_IP = "10.0.0.2";
    lobby.sZelm_DeviceType = "CaddowVorn";
    lobby.iZelm_Maxchannel = 1;
    SetChannel(lobby, 0, 1, "Door", "10.0.2.1");
}

using PainterViewTest = PictureTest;

TEST_F(PainterViewTest, TheOverviewShowsItsTextsWidthsColoursStripsAndMarks) {
    TwoRecorders();
    QTableWidget widget;
    widget.resize(1000, 300);
    GridSpec spec = GridSpecView::NewSpec(&widget);
    Module_GridProcess::Grid_Zelm_Draw(spec);
    Module_GridProcess::Grid_Zelm_Set_withDB(spec, GridSpecView::MeasuringWindow(&widget));
    const GridSpecView::PictureSource icons = SetupPictures::ImgLstIcon();
    GridSpecView::DrawGrid(&widget, spec, icons);
    widget.show();

    ASSERT_EQ(widget.columnCount(), 16);
    ASSERT_EQ(widget.rowCount(), 3);
    for (int c = 0; c < 16; ++c) {
        const bool hidden = (c >= 1 && c <= 4) || c == 9 || c == 13;
        EXPECT_EQ(widget.isColumnHidden(c), hidden) << c;
        if (!hidden) {
            EXPECT_EQ(widget.columnWidth(c),
                      Module_PublicFunction::TwipsToPixels(spec.columns[size_t(c)].twips))
                << c;
        }
        EXPECT_EQ(widget.horizontalHeaderItem(c)->foreground().color(), QColor(255, 128, 128));
        EXPECT_EQ(widget.horizontalHeaderItem(c)->background().color(), QColor(51, 51, 51));
    }
    // The strip's 64 pixels, or its header's width where that is wider.
    EXPECT_GE(widget.columnWidth(12), 64);
    EXPECT_THAT(textfits::CutTexts(&widget), testing::IsEmpty());
    // The columns fill the grid's width: the channel name takes the rest.
    int total = 0;
    for (int c = 0; c < 16; ++c) total += widget.isColumnHidden(c) ? 0 : widget.columnWidth(c);
    EXPECT_NEAR(total, 1000, 16);
    EXPECT_EQ(widget.verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    EXPECT_EQ(widget.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

    EXPECT_EQ(widget.item(0, 6)->text(), QStringLiteral("Gate"));
    EXPECT_EQ(widget.item(0, 10)->text(), QStringLiteral("MJPEG"));
    EXPECT_EQ(widget.item(2, 0)->text(), QStringLiteral("2"));
    EXPECT_EQ(widget.item(1, 6)->background().color(), QColor(213, 213, 213));
    EXPECT_EQ(widget.item(0, 6)->background().style(), Qt::NoBrush);

    // The strips: the pictures of the list side by side, at their size.
    const std::vector<std::pair<int, std::vector<int16_t>>> strips = {
        {0, {kMotionOn, kThreatOff, kObjectLossOff, kTripwireOff}},
        {1, {kMotionOff, kThreatOff, kObjectLossOff, kTripwireOn}},
    };
    for (const auto& [row, parts] : strips) {
        const QImage strip = Image(widget.item(row, 12)->data(Qt::DecorationRole).value<QPixmap>());
        ASSERT_EQ(strip.size(), QSize(64, 16));
        for (size_t k = 0; k < parts.size(); ++k)
            EXPECT_EQ(strip.copy(int(k) * 16, 0, 16, 16), Image(icons(parts[k]))) << row << " part " << k;
    }
    // PTZ and audio: the check mark, centred, only where they are on.
    EXPECT_EQ(Image(widget.item(1, 14)->data(Qt::DecorationRole).value<QPixmap>()), Image(icons(kCheck)));
    EXPECT_TRUE(widget.item(1, 15)->data(GridSpecView::kPictureCentredRole).toBool());
    EXPECT_FALSE(widget.item(1, 15)->data(Qt::DecorationRole).value<QPixmap>().isNull());
    EXPECT_TRUE(widget.item(0, 14) == nullptr || widget.item(0, 14)->data(Qt::DecorationRole).isNull());
}

TEST_F(PainterViewTest, TheTreesShowTheirNodesWithTheListsPicturesAndReadBackEqual) {
    TwoRecorders();
    const GridSpecView::PictureSource devices = SetupPictures::DeviceImgList();
    QTreeWidget page2;
    const Module_GridProcess::RecorderTree recorders = Module_GridProcess::Treelist_Zelm_Show();
    TreeSpecView::DrawTree(&page2, recorders.tree, devices);
    EXPECT_EQ(TreeSpecView::ReadTree(&page2), recorders.tree);
    ASSERT_EQ(page2.topLevelItemCount(), 2);
    EXPECT_EQ(page2.topLevelItem(0)->text(0), QStringLiteral("Zelm- 1 Yard"));
    EXPECT_EQ(page2.topLevelItem(0)->childCount(), 2);
    const struct {
        const char* key;
        int16_t picture;
    } icons[] = {{"S001", kRecorder}, {"S002", kVornRecorder}, {"C1-2", kChannel}};
    for (const auto& i : icons) {
        const QTreeWidgetItem* item = TreeSpecView::FindItem(&page2, i.key);
        ASSERT_NE(item, nullptr) << i.key;
        EXPECT_EQ(Image(item->icon(0).pixmap(16, 16)), Image(devices(i.picture))) << i.key;
        EXPECT_FALSE(item->isExpanded()) << i.key;
    }

    QTreeWidget page5;
    TreeSpecView::DrawTree(&page5, Module_GridProcess::TreeZelmList_fm5_Show(), devices);
    ASSERT_EQ(page5.topLevelItemCount(), 1);
    EXPECT_EQ(TreeSpecView::ItemKey(page5.topLevelItem(0)), "S1");

    QTreeWidget menu;
    const TreeSpec pages = Module_GridProcess::TreeList_SelectItem_Show(true);
    TreeSpecView::DrawTree(&menu, pages);
    EXPECT_EQ(TreeSpecView::ReadTree(&menu), pages);
    EXPECT_EQ(menu.topLevelItemCount(), 9);
    const QTreeWidgetItem* general = TreeSpecView::FindItem(&menu, "General Setting");
    ASSERT_NE(general, nullptr);
    EXPECT_TRUE(general->isExpanded());
    EXPECT_EQ(general->child(general->childCount() - 1)->text(0), QStringLiteral("Event Image Sync Setting"));
}

TEST_F(PainterViewTest, TheSearchGridShowsCentredHeadersOverItsShares) {
    QTableWidget widget;
    widget.resize(800, 200);  // 12000 twips
    GridSpec spec = GridSpecView::NewSpec(&widget);
    Module_GridProcess::Grid_SearchResult_Set(spec);
    GridSpecView::DrawGrid(&widget, spec);
    ASSERT_EQ(widget.columnCount(), 6);
    EXPECT_EQ(widget.rowCount(), 0);
    // 840, 2160, 840, 2400, 2736 and 3000 twips.
    const int widths[] = {56, 144, 56, 160, 182, 200};
    for (int c = 0; c < 6; ++c) {
        EXPECT_EQ(widget.columnWidth(c), widths[c]) << c;
        EXPECT_EQ(widget.horizontalHeaderItem(c)->textAlignment(), int(Qt::AlignHCenter | Qt::AlignVCenter))
            << c;
    }
    EXPECT_EQ(widget.horizontalHeaderItem(5)->text(), QStringLiteral("MAC"));
    EXPECT_EQ(widget.selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(widget.horizontalHeader()->sectionResizeMode(0), QHeaderView::Interactive);
}

}  // namespace
}  // namespace setuppicturestest
