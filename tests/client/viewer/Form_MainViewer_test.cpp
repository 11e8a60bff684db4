// The main viewer offscreen on the call-logging streaming control: at
// 1920 × 1080 its widgets take the skin layout's rectangles, a missing skin
// picture falls back with one log line, it registers after its texts are in
// the language and unregisters after stopping every tile, its captions
// follow the language, and the hover reset lights nothing.
#include "client/viewer/Form_MainViewer.h"

#include "client/grid/FrameVideoMain.h"
#include "client/grid/LiveTiles.h"
#include "client/viewer/ViewerGlobals.h"
#include "common/config/Module_DB_Access_Users.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_GetMonitorInfo.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "common/ui/ChangeLanguage.h"
#include "display/PellionCtrl.h"
#include "streaming/FakeDravik.h"
#include "tests/client/viewer/ViewerFakes.h"
#include "tests/support/MouseDrag.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <filesystem>

namespace viewertest {
namespace {

namespace fs = std::filesystem;
using namespace mainviewer;

// The skin pictures of the build, copied into the test's installation.
void InstallSkin() {
    const fs::path to = fs::path(g_AppPath) / "Images" / "Skin";
    fs::create_directories(to);
    for (const auto& e : fs::directory_iterator(fs::path(CADDOW_BIN_DIR) / "Images" / "Skin"))
        fs::copy_file(e.path(), to / e.path().filename());
}

QImage Image(const QPixmap& p) {
    return p.toImage().convertToFormat(QImage::Format_ARGB32);
}

// What a label stretching `picture` over `size` paints.
QImage Stretched(const QPixmap& picture, QSize size) {
    QLabel reference;
    reference.setScaledContents(true);
    reference.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    reference.setPixmap(picture);
    reference.resize(size);
    return Image(reference.grab());
}

class FormTest : public ::testing::Test {
protected:
    void SetUp() override {
        InstallSkin();
        g_MonitorInfo = {MonitorInfoItem{0, 0, 1080, 1920}};
        Module_PublicFunction::SetLanguage(1);
    }

    // The window made and loaded.
    Form_MainViewer& Load() {
        form = std::make_unique<Form_MainViewer>(model, dravik, shell);
        form->Form_Load();
        return *form;
    }

    std::vector<std::string> Logged(const std::string& source) const { return logs.Of(source); }

    Record rec;
    FakeShell shell{rec};
    dravik::FakeDravik dravik;
    LogLines logs;
    MainViewerModel model{logs.Fn()};
    std::unique_ptr<Form_MainViewer> form;
};

TEST_F(FormTest, At1920x1080EveryWidgetTakesTheLayoutsRectangle) {
    Form_MainViewer& w = Load();
    w.show();
    QApplication::processEvents();
    EXPECT_EQ(w.geometry(), QRect(0, 0, 1920, 1080));
    EXPECT_EQ(w.minimumSize(), w.maximumSize()) << "not resizable";
    EXPECT_TRUE(w.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_THAT(Logged("Form_MainViewer - Skin_Load"), ::testing::IsEmpty());

    SkinInput in;
    in.width = 1920;
    in.height = 1080;
    in.pictures[0] = SkinSize{22, 42};
    in.pictures[2] = SkinSize{276, 42};
    in.pictures[6] = SkinSize{22, 156};
    in.pictures[10] = SkinSize{276, 244};
    in.logos = {SkinSize{2400, 975}, SkinSize{2400, 975}};
    const SkinLayout expected = SkinScale(in);
    for (const SkinRow& row : SkinRows()) {
        QWidget* control = w.Control(row.control);
        ASSERT_NE(control, nullptr) << row.name << row.index;
        const SkinRect& r = expected[row.control];
        QRect want(ToPixels(r.x, row.unit), ToPixels(r.y, row.unit), ToPixels(r.w, row.unit),
                   ToPixels(r.h, row.unit));
        if (row.control == Skin::Line1_0) want.setHeight(1);
        if (row.control == Skin::Line1_8) want.setWidth(1);
        EXPECT_EQ(control->geometry(), want) << row.name << "(" << row.index << ")";
    }
    // The live grid fills the video area: the start split's 16 frames.
    EXPECT_EQ(w.VideoMain()->geometry(), QRect(22, 42, 1622, 882));
    EXPECT_EQ(model.Grid().AreaWidth(), 1622);
    EXPECT_EQ(model.Grid().iSplitMode, 16);
    int shown = 0;
    for (int i = 0; i < 64; ++i) shown += w.VideoMain()->frmCH(i)->isVisible();
    EXPECT_EQ(shown, 16);
    // Nine split buttons, their pictures 40 pixels square, two rows.
    for (int k = 0; k < 9; ++k) {
        EXPECT_TRUE(w.ImageSplit(k)->isVisible()) << k;
        EXPECT_EQ(w.ImageSplit(k)->size(), QSize(40, 40));
    }
    EXPECT_EQ(w.ImageSplit(5)->pos(), QPoint(42, 50));
    // The recorder status grid: sixteen cells numbered 1 to 16, row by row.
    QTableWidget* zelm = w.Grid_ZelmStatus();
    ASSERT_EQ(zelm->rowCount(), 7);
    for (int n = 0; n < 16; ++n)
        EXPECT_EQ(zelm->item(2 * (n / 4), 2 * (n % 4))->text(), QString::number(n + 1));
}

TEST_F(FormTest, AMissingSkinPictureKeepsItsBuiltInOrBlankPieceWithOneLogLine) {
    fs::remove(fs::path(g_AppPath) / "Images" / "Skin" / "Caddow-View_MainViewer_05.gif");
    fs::remove(fs::path(g_AppPath) / "Images" / "Skin" / "Caddow-View_MainViewer_11.gif");
    Form_MainViewer& w = Load();
    const auto lines = Logged("Form_MainViewer - Skin_Load");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("Caddow-View_MainViewer_05.gif"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("Caddow-View_MainViewer_11.gif"), std::string::npos) << lines[1];
    // The video area keeps its built-in picture, stretched; the corner
    // under the PTZ panel stays blank at its size of the definition.
    EXPECT_EQ(w.ImageSkin(4)->geometry(), QRect(22, 42, 1622, 882));
    EXPECT_EQ(Image(w.ImageSkin(4)->grab()), Stretched(BuiltInSkinPicture(4), QSize(1622, 882)));
    EXPECT_TRUE(w.ImageSkin(10)->pixmap().isNull());
    EXPECT_EQ(w.ImageSkin(10)->geometry(), QRect(1644, 836, 276, 244));
    // The other pieces wear their files.
    const QSize tabs = w.ImageSkin(8)->size();
    EXPECT_EQ(Image(w.ImageSkin(8)->grab()),
              Stretched(QPixmap(QString::fromStdString(SkinFileName(g_AppPath, 8))), tabs));

    // Laid out again with the skip flag, nothing moves.
    const QRect before = w.ImageSkin(2)->geometry();
    w.setFixedSize(1024, 768);
    bool skip = true;
    w.Skin_Scale(skip);
    EXPECT_EQ(w.ImageSkin(2)->geometry(), before);
}

// A stretched piece paints what a label stretching its file's picture
// paints, at its size and at another it is laid out at, and holds no
// pixmap for it. A piece that never paints (under the video grid) has not
// even read its picture.
TEST_F(FormTest, AStretchedSkinPiecePaintsItsFileStretchedAndHoldsNoPixmap) {
    Form_MainViewer& w = Load();
    w.show();
    QApplication::processEvents();
    const QPixmap file(QString::fromStdString(SkinFileName(g_AppPath, 5)));
    QLabel* piece = w.ImageSkin(5);
    const QSize shown = piece->size();
    ASSERT_NE(shown, QSize(276, 482));  // stretched at this window's size
    EXPECT_EQ(Image(piece->grab()), Stretched(file, shown));
    EXPECT_TRUE(piece->pixmap().isNull());

    const QSize other(shown.width() / 2, shown.height() + 7);
    piece->resize(other);
    EXPECT_EQ(Image(piece->grab()), Stretched(file, other));
    EXPECT_TRUE(piece->pixmap().isNull());

    ASSERT_TRUE(w.VideoMain()->isVisible());
    EXPECT_FALSE(w.SkinPieceRead(4));
}

TEST_F(FormTest, ItRegistersWithItsTextsInPlaceAndUnregistersAfterStoppingEveryTileItMade) {
    struct Shell : FakeShell {
        using FakeShell::FakeShell;
        Form_MainViewer** window = nullptr;
        dravik::FakeDravik* control = nullptr;
        void Reg_Form(const std::string& name) override {
            FakeShell::Reg_Form(name);
            rec.Note("title " + (*window)->windowTitle().toStdString());
        }
        void UnReg_Form(const std::string& name) override {
            FakeShell::UnReg_Form(name);
            rec.Note("stopped " + std::to_string(control->CallsOf(2).size()));
        }
    };
    Form_MainViewer* raw = nullptr;
    Shell recording(rec);
    recording.window = &raw;
    recording.control = &dravik;
    auto w = std::make_unique<Form_MainViewer>(model, dravik, recording);
    raw = w.get();
    w->Form_Load();
    EXPECT_THAT(rec.calls, ::testing::ElementsAre("Reg_Form Form_MainViewer", "title Live Monitor"));
    EXPECT_EQ(g_bFormOpen[kFormOpenMainViewer], -1);
    EXPECT_EQ(EventReceiverList::Instance().Find("Form_MainViewer"), w.get()) << "its queue finds it";
    EXPECT_TRUE(w->Timer_ChkConnect().isActive());
    EXPECT_EQ(w->Timer_ChkConnect().interval(), 10);
    EXPECT_TRUE(w->Timer_VideoStatus().isActive());
    for (int i = 0; i < 64; ++i) {
        EXPECT_FALSE(w->Timer_Tri(i)->isActive());
        EXPECT_EQ(w->Timer_Tri(i)->interval(), 5000);
    }

    // A tile no layout has shown has no widgets, and the control never had
    // it to stop.
    std::vector<QObject*> made;
    for (int i = 0; i < 64; ++i)
        if (w->VideoMain()->TileMade(i)) made.push_back(w->VideoMain()->MadeVideo(i));
    ASSERT_LT(made.size(), 64u);
    dravik.ClearCalls();
    w->Form_Unload();
    EXPECT_THAT(rec.calls, ::testing::ElementsAre("Reg_Form Form_MainViewer", "title Live Monitor",
                                                  "UnReg_Form Form_MainViewer",
                                                  "stopped " + std::to_string(made.size())));
    const auto stops = dravik.CallsOf(2);
    ASSERT_EQ(stops.size(), made.size());
    for (size_t i = 0; i < made.size(); ++i) EXPECT_EQ(stops[i].args.at(0).value<QObject*>(), made[i]) << i;
    EXPECT_EQ(g_bFormOpen[kFormOpenMainViewer], 0);
    EXPECT_EQ(EventReceiverList::Instance().Find("Form_MainViewer"), nullptr);
    EXPECT_FALSE(w->Timer_ChkConnect().isActive());
}

TEST_F(FormTest, CaptionsFollowTheLanguageAndTooWideOnesAreCutAtTheLanguagesEnd) {
    Form_MainViewer& w = Load();
    QLabel* version = w.lbManu(9);
    EXPECT_EQ(version->text(), "Version");
    EXPECT_EQ(version->toolTip(), "Version") << "a tagged caption's tooltip is its whole text";
    EXPECT_EQ(version->font().family(), "Verdana");

    struct Case {
        int16_t language;
        bool keepsEnd;
    };
    for (const Case c : {Case{14, true}, Case{1, false}}) {
        Module_PublicFunction::SetLanguage(c.language);
        const QString whole = QString::fromStdString(Module_PublicFunction::GetLangText(101));
        w.lbManu(1)->resize(36, w.lbManu(1)->height());
        w.ChangeLanguage();
        const QString shown = w.lbManu(1)->text();
        ASSERT_LT(shown.size(), whole.size()) << c.language;
        if (c.keepsEnd) {
            EXPECT_TRUE(shown.startsWith('~')) << shown.toStdString();
            EXPECT_TRUE(whole.endsWith(shown.mid(1))) << shown.toStdString();
        } else {
            EXPECT_TRUE(shown.endsWith('~')) << shown.toStdString();
            EXPECT_TRUE(whole.startsWith(shown.chopped(1))) << shown.toStdString();
        }
        EXPECT_EQ(w.lbManu(1)->toolTip(), whole);
    }

    // A running sequence keeps its button reading "Stop", in the new language.
    w.timeSEQ().start();
    Module_PublicFunction::SetLanguage(7);
    w.ChangeLanguage();
    EXPECT_EQ(w.cmdSEQ()->text().toStdString(), Module_PublicFunction::GetLangText(118));
    EXPECT_EQ(w.cmdSEQ()->toolTip(), w.cmdSEQ()->text());
    w.timeSEQ().stop();
    w.ChangeLanguage();
    EXPECT_EQ(w.cmdSEQ()->text().toStdString(), Module_PublicFunction::GetLangText(117));
    EXPECT_EQ(w.windowTitle().toStdString(), Module_PublicFunction::GetLangText(100));

    // Built texts name the chosen recorder; the grids' header rows follow.
    g_iSelectedZelmNo = 3;
    Module_PublicFunction::SetLanguage(1);
    w.ChangeLanguage();
    EXPECT_EQ(w.Label1()->text(), "Zelm Status");
    EXPECT_EQ(w.Label2()->text(), "ZelmChannel Status (NVR : 3)");
    EXPECT_EQ(w.optSEQMode(1)->text(), "Zelm SEQ");
    EXPECT_EQ(w.Grid_EventInfo(1)->horizontalHeaderItem(2)->text(), "CH");
    EXPECT_EQ(w.Grid_EventInfo(2)->horizontalHeaderItem(2)->text(), "Info");
    EXPECT_EQ(w.Grid_Pattern()->horizontalHeaderItem(1)->text(), "Split");
}

TEST_F(FormTest, JapaneseKeepsTheDesignFontsAndOnlySetsTheCharacterSet) {
    Module_PublicFunction::SetLanguage(4);
    Form_MainViewer& w = Load();
    EXPECT_EQ(w.lbManu(0)->font().family(), "Arial");
    EXPECT_EQ(w.lbManu(0)->property("charset").toInt(), 128);
    Module_PublicFunction::SetLanguage(1);
    w.ChangeLanguage();
    EXPECT_EQ(w.lbManu(0)->font().family(), "Verdana");
}

TEST_F(FormTest, TheSkinsHoverResetPutsEverySplitButtonAndCaptionBack) {
    Form_MainViewer& w = Load();
    const ImageList list = MakeImageList1();
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(w.ImageSplit(8), &move);
    EXPECT_EQ(Image(w.ImageSplit(8)->pixmap()), Image(list.Picture(20))) << "lit under the pointer";

    w.lbManu_MouseMove(3);
    EXPECT_EQ(w.lbManu(3)->palette().color(QPalette::WindowText), QColor(255, 128, 0));
    EXPECT_TRUE(w.ImageTargetFrame(0)->isVisibleTo(&w));
    EXPECT_EQ(w.ImageTargetFrame(0)->y(), w.imgManuIcon(3)->y());
    w.lbManu_MouseMove(4);
    EXPECT_EQ(w.lbManu(3)->palette().color(QPalette::WindowText), QColor(255, 128, 0)) << "until a reset";
    w.lbManu_MouseDown(4);
    EXPECT_EQ(w.lbManu(4)->palette().color(QPalette::WindowText), QColor(255, 0, 0));

    QApplication::sendEvent(w.ImageSkin(7), &move);
    EXPECT_EQ(Image(w.ImageSplit(8)->pixmap()), Image(list.Picture(9)));
    for (int i = 0; i < kMenuEntryCount; ++i)
        EXPECT_EQ(w.lbManu(i)->palette().color(QPalette::WindowText), QColor(51, 51, 51)) << i;
    EXPECT_FALSE(w.ImageTargetFrame(0)->isVisibleTo(&w));
    EXPECT_FALSE(w.ImageTargetFrame(1)->isVisibleTo(&w));
}

TEST_F(FormTest, ASplitButtonChangesTheSplitAndACloseRequestAsksForTheExit) {
    Form_MainViewer& w = Load();
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w.ImageSplit(1), &release);
    EXPECT_EQ(model.Grid().iSplitMode, 4);

    w.show();
    EXPECT_FALSE(w.close()) << "the exit unloads the window, not the close";
    EXPECT_THAT(rec.calls, ::testing::Contains("SetCloseSystem"));
    EXPECT_TRUE(w.isVisible());
}

// While loaded, the tiles' steps outside the grid reach the window and its
// shell: a PTZ click shows the PTZ page with its marker under the PTZ tab
// and a two-lens camera's lens modes, and hands the channel on; releasing
// PTZ hides them and redraws the icons; a manual-record click runs the
// service window's timer. Unloaded, the tiles reach neither.
TEST_F(FormTest, WhileLoadedTheTilesReachThePtzPanelTheLensModesAndTheManualRecordTimer) {
    AddRecorder(0, 4, {{0, true}, {1}});
    g_ZelmInfo[0].iSub_CH_Brand[0] = 20;
    g_ZelmInfo[0].sZelm_DeviceType = "Zelm";
    g_UserGroup.assign(1, UserGroupItem{});
    g_UserGroup[0].bPTZEn = -1;
    Form_MainViewer& w = Load();
    EXPECT_NE(dravik.PtzCommandSink(), nullptr) << "the joystick steers through the pad's path";
    EXPECT_EQ(&w.Timer_ChkConnect(), &w.VideoMain()->Timer_ChkConnect()) << "one connect timer";
    ASSERT_EQ(w.VideoMain()->Video(0)->lCurrentChannel(), 0);

    w.TabPTZ()->setCurrentIndex(1);
    w.Image4()->move(500, w.Image4()->y());
    dravik.ClearCalls();
    QTest::mouseClick(w.VideoMain()->ToolIcon(0, livegrid::kIconPTZ), Qt::LeftButton);
    EXPECT_EQ(w.TabPTZ()->currentIndex(), 0);
    EXPECT_EQ(w.Image4()->x(), w.lbTabSelect(5)->x());
    EXPECT_TRUE(w.Cmb_LensMode()->isVisibleTo(&w));
    ASSERT_EQ(w.Cmb_LensMode()->count(), 2);
    EXPECT_EQ(w.Cmb_LensMode()->currentText(), "L");
    // The two-lens camera's lens mode is read first, without waiting (here
    // it fails: there is no device command control).
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dravik.CallsOf(41).empty(); }, 2000));
    ASSERT_EQ(dravik.CallsOf(41).size(), 1u);
    EXPECT_EQ(dravik.CallsOf(41)[0].args.at(0).toInt(), 0);
    EXPECT_EQ(model.Grid().Frame(0).iconPicture[livegrid::kIconPTZ], 12);

    w.ReleasePtz();
    EXPECT_EQ(model.Tiles().lPTZCh_Enable, -1);
    EXPECT_EQ(model.Tiles().lPTZVideo, -1);
    EXPECT_FALSE(w.Cmb_LensMode()->isVisibleTo(&w));
    EXPECT_EQ(dravik.CallsOf(41).back().args.at(0).toInt(), -1);
    EXPECT_EQ(model.Grid().Frame(0).iconPicture[livegrid::kIconPTZ], 11);

    rec.calls.clear();
    QTest::mouseClick(w.VideoMain()->ToolIcon(1, livegrid::kIconManualRec), Qt::LeftButton);
    EXPECT_THAT(rec.calls, ::testing::ElementsAre("manual-record timer 0", "manual-record timer 1"));
    EXPECT_EQ(g_ManualRecList[0], "2");

    w.Form_Unload();
    const livegrid::LiveTiles::Hooks& h = model.Tiles().GetHooks();
    EXPECT_FALSE(h.timerManualRec || h.showPtzPage || h.setLensModes || h.SetJoystick ||
                 h.showSnapshotViewer || h.endTreeDrag);
    EXPECT_TRUE(h.fishEyeLensModes);  // the grid's own
}

// The device tree and the tiles with the mouse, as the operator drags: a
// channel from the tree onto a tile shows there, a tile dragged onto
// another swaps the two (the tiles' presses go through the PTZ pad, which
// starts the drag), and a tile dragged onto the tree is emptied.
TEST_F(FormTest, ChannelsDraggedFromTheTreeOntoTilesBetweenTilesAndBackOntoTheTree) {
    AddRecorder(0, 8, {{0}, {1}, {2}, {3}, {4}});
    g_UserGroup.assign(1, UserGroupItem{});
    Form_MainViewer& w = Load();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    FrameVideoMain& video = *w.VideoMain();
    const auto tile = [&](int i) { return video.Video(i); };
    const auto centre = [](QWidget* on) { return on->rect().center(); };
    ASSERT_EQ(tile(0)->lCurrentChannel(), 0);
    ASSERT_EQ(tile(1)->lCurrentChannel(), 1);

    // The TREE tab shows the tree.
    QTest::mouseClick(w.lbTabSelect(1), Qt::LeftButton);
    QTreeWidget* tree = w.TreeDeviceList();
    ASSERT_TRUE(tree->isVisible());
    QTreeWidgetItem* node = nullptr;
    for (QTreeWidgetItemIterator it(tree); *it != nullptr; ++it)
        if ((*it)->data(0, Qt::UserRole).toString() == "CH0004") node = *it;
    ASSERT_NE(node, nullptr);
    node->parent()->setExpanded(true);  // the recorder opened
    tree->scrollToItem(node);
    ASSERT_TRUE(testsupport::DropsWithMouse(tree->viewport(), tree->visualItemRect(node).center(), tile(2),
                                            centre(tile(2))));
    EXPECT_EQ(tile(2)->lCurrentChannel(), 4);

    ASSERT_TRUE(testsupport::DropsWithMouse(tile(0), centre(tile(0)), tile(1), centre(tile(1))));
    EXPECT_EQ(tile(0)->lCurrentChannel(), 1);
    EXPECT_EQ(tile(1)->lCurrentChannel(), 0);

    ASSERT_TRUE(testsupport::DropsWithMouse(tile(1), centre(tile(1)), tree->viewport(),
                                            tree->viewport()->rect().center()));
    EXPECT_EQ(tile(1)->lCurrentChannel(), -1);
    EXPECT_EQ(tile(0)->lCurrentChannel(), 1);
}

TEST_F(FormTest, TheWindowIsBuiltAnewAtEachLoadOverTheSameState) {
    AddRecorder(0, 2, {{0}, {1}});
    Load();
    model.Grid().bSEQEnter = -1;
    form->Form_Unload();
    form.reset();
    EXPECT_EQ(dravik.PtzCommandSink(), nullptr) << "taken back with the window";
    Form_MainViewer& again = Load();
    EXPECT_EQ(model.Grid().bSEQEnter, -1);
    EXPECT_EQ(again.TabControl()->currentIndex(), 0);
    EXPECT_EQ(again.Tab_Split()->currentIndex(), 1);
    EXPECT_EQ(again.lbInfo_Res(1)->text(), "ANONYMOUS");
    EXPECT_EQ(again.VideoMain()->Video(5)->sOsdString(), "6");
}

TEST_F(FormTest, TheSplitPanelsTabsSwitchPagesAndItsMonitorButtonsFollowTheScreens) {
    g_MonitorCount = 1;
    Form_MainViewer& w = Load();
    const ImageList list = MakeImageList1();
    // The upper selector (23 plain, 25 chosen) shows a grid, whose cross
    // meets at (12, 21); the lower one (24, 26) a monitor, whose screen's
    // lower edge runs through (7, 24).
    const auto inked = [&](int picture, int x, int y) {
        return QColor(list.Picture(picture).toImage().pixel(x, y)).lightness() < 128;
    };
    for (int picture : {23, 25}) {
        EXPECT_TRUE(inked(picture, 12, 21)) << picture;
        EXPECT_FALSE(inked(picture, 7, 24)) << picture;
    }
    for (int picture : {24, 26}) {
        EXPECT_FALSE(inked(picture, 12, 21)) << picture;
        EXPECT_TRUE(inked(picture, 7, 24)) << picture;
    }
    EXPECT_EQ(Image(w.Img_Split(0)->pixmap()), Image(list.Picture(25))) << "the grid chosen";
    EXPECT_EQ(w.Tab_Split()->currentIndex(), 1) << "the split buttons first";
    w.Img_Split_Click(1);
    EXPECT_EQ(w.Tab_Split()->currentIndex(), 0);
    EXPECT_EQ(Image(w.Img_Split(1)->pixmap()), Image(list.Picture(26)));
    QTableWidget* grid = w.GridFullscreen();
    ASSERT_EQ(grid->rowCount(), 4);
    ASSERT_EQ(grid->columnCount(), 10);
    EXPECT_EQ(grid->columnWidth(0), 40);
    EXPECT_EQ(grid->columnWidth(1), 5);
    EXPECT_EQ(grid->item(0, 0)->text(), "1");
    EXPECT_EQ(grid->item(0, 2)->text(), "");
    // Over button 1 it lights; clicking it asks the (not yet built)
    // full-screen window of monitor 1, which gives the tiles back.
    QMouseEvent move(QEvent::MouseMove, QPointF(10, 10), QPointF(10, 10), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(grid->viewport(), &move);
    EXPECT_EQ(grid->item(0, 0)->foreground().color(), QColor(236, 100, 31));
    w.Img_Split_Click(0);
    EXPECT_EQ(w.Tab_Split()->currentIndex(), 1);
}

}  // namespace
}  // namespace viewertest

namespace viewertest {
namespace {

// Every tool icon of every tile, and tile 0's fisheye icons, carry their
// tooltips in each language, and keep them while the grid redraws its frames.
TEST_F(FormTest, EveryTileIconShowsItsTooltipInEachLanguage) {
    AddRecorder(0, 4, {{0}, {1}, {2}, {3}});
    Form_MainViewer& w = Load();
    w.show();
    for (int16_t language = 1; language <= Module_PublicFunction::kLanguageCount; ++language) {
        Module_PublicFunction::SetLanguage(language);
        w.ChangeLanguage();
        model.Grid().ChangeSplitMode(0, false, 0, 4);
        QApplication::processEvents();
        for (int tile : {0, 3, 63})
            for (const TileIconTip& tip : kTileIconTips) {
                const QString want = QString::fromStdString(Module_PublicFunction::GetLangText(tip.text));
                ASSERT_FALSE(want.trimmed().isEmpty()) << language << " " << tip.text;
                EXPECT_EQ(w.VideoMain()->ToolIcon(tile, tip.icon)->toolTip(), want)
                    << "language " << language << ", tile " << tile << ", text " << tip.text;
            }
        // Tile 63 was made after the language was applied: it wears it too.
        EXPECT_EQ(w.VideoMain()->lbVideoTitle(63)->font(), w.VideoMain()->lbVideoTitle(0)->font());
        EXPECT_EQ(w.VideoMain()->lbVideoTitle(63)->property(UiLanguage::kCharsetProperty),
                  w.VideoMain()->lbVideoTitle(0)->property(UiLanguage::kCharsetProperty));
        for (int k = 0; k < livegrid::kFishEyeIcons; ++k)
            EXPECT_EQ(w.VideoMain()->FishEyeIcon(k)->toolTip().toStdString(),
                      Module_PublicFunction::GetLangText(kFishEyeIconTips[size_t(k)]))
                << "language " << language << ", fisheye icon " << k;
    }
    Module_PublicFunction::SetLanguage(1);
}

}  // namespace
}  // namespace viewertest

namespace viewertest {
namespace {

// The side panel's pages lie below its drawn tab strip, and what sits on a
// page stays on it, at the smallest and at a large window: the device
// tree's first row, the SEQ page's caption and the PATTERN page's buttons
// show whole, and those buttons overlap neither each other nor the list.
TEST_F(FormTest, TheSidePanelsPagesLieBelowItsTabStripAndHoldTheirControls) {
    for (const QSize size : {QSize(1024, 768), QSize(1920, 1080)}) {
        SCOPED_TRACE(size.width());
        g_MonitorInfo = {MonitorInfoItem{0, 0, size.height(), size.width()}};
        form.reset();
        Form_MainViewer& w = Load();
        w.show();
        QApplication::processEvents();
        ASSERT_EQ(w.size(), size);
        const int stripBottom = w.Control(Skin::Frame_TabSelect0)->geometry().bottom();
        for (int p = 0; p < 6; ++p) {
            w.TabControl()->setCurrentIndex(p);
            QApplication::processEvents();
            QWidget* page = w.TabControl()->widget(p);
            EXPECT_GT(page->mapTo(&w, QPoint(0, 0)).y(), stripBottom) << "page " << p;
            for (QWidget* c : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                const QString name = c->objectName();
                if (name == "ShapeBG" || name == "Img_Logo" || name == "TxtPatternName") continue;
                EXPECT_TRUE(page->rect().contains(c->geometry()))
                    << "page " << p << ": " << name.toStdString() << c->property("Index").toInt() << " at "
                    << c->x() << "," << c->y() << " " << c->width() << "x" << c->height() << " on a page of "
                    << page->width() << "x" << page->height();
            }
        }
        const QRect add = w.Img_Pattern(0)->geometry(), remove = w.Img_Pattern(1)->geometry();
        const QRect list = w.Grid_Pattern()->geometry();
        EXPECT_FALSE(add.intersects(remove));
        EXPECT_FALSE(add.intersects(list));
        EXPECT_FALSE(remove.intersects(list));
    }
}

}  // namespace
}  // namespace viewertest
