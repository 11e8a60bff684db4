// The SEQ and PATTERN pages on the window, offscreen: the live sequence
// started by the opening from the login user's start-up settings (the SEQ
// page comes forward with the settings' kind, rows and dwell on its widgets
// and the sequence runs), and the pattern images' hover pictures.
#include "client/viewer/Form_MainViewer.h"

#include "client/grid/FrameVideoMain.h"
#include "client/viewer/SeqController.h"
#include "common/config/Module_DB_Access_DefaultStart.h"
#include "common/config/Module_DB_Access_Users.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_GetMonitorInfo.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "common/runtime/PatternInfo.h"
#include "display/PellionCtrl.h"
#include "streaming/FakeDravik.h"
#include "tests/client/viewer/ViewerFakes.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>
#include <QTreeWidget>

namespace viewertest {
namespace {

using namespace mainviewer;

// Each test fills the global start-up settings, then opens a real window over fake streaming and
// shell objects and reads the result back from its widgets and the model. SetUp leaves a sequence
// enabled, so a test changes only the settings it is about and must do so before Open. TearDown
// unloads the window before it clears the globals that the window reads.
class SeqPatternFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The height comes before the width here: this is a screen 1024 wide and 768 high.
        g_MonitorInfo = {MonitorInfoItem{0, 0, 768, 1024}};
        Module_PublicFunction::SetLanguage(1);
        g_UserGroup.assign(1, UserGroupItem{});
        g_PatternInfo.assign(1, PatternInfo{"", -1, 0, "", ""});
        // Two recorders of four channels each give the eight channels that the sequences walk
        // through.
        for (int r = 0; r < 2; ++r) AddRecorder(r, 4, {{0}, {1}, {2}, {3}});
        g_DefaultStart = DefaultStartInfo{};
        g_DefaultStart.iForm_MainViewer = -1;
        g_DefaultStart.bSEQStart = -1;
        // Longer than the page accepts: the first test finds 300 in the dwell box, not 400.
        g_DefaultStart.iSEQTime = 400;
    }
    void TearDown() override {
        if (form) form->Form_Unload();
        form.reset();
        g_DefaultStart = DefaultStartInfo{};
        g_ZelmInfo = {};
        g_PatternInfo.clear();
    }
    // Kept out of SetUp because Form_Load is what acts on g_DefaultStart; settings changed after
    // it would not affect the opening.
    void Open() {
        form = std::make_unique<Form_MainViewer>(model, dravik, shell, nullptr, &transport);
        form->Form_Load();
    }
    // The channels on the first n tiles, in tile order.
    std::vector<int32_t> Tiles(int n) {
        std::vector<int32_t> out;
        for (int i = 0; i < n; ++i) out.push_back(form->VideoMain()->Video(i)->lCurrentChannel());
        return out;
    }

    Record rec;
    FakeShell shell{rec};
    dravik::FakeDravik dravik;
    LogLines logs;
    MainViewerModel model{logs.Fn()};
    SilentTransport transport;
    // Declared last so that it is destroyed first, ahead of the model, control, shell and
    // transport it was built on.
    std::unique_ptr<Form_MainViewer> form;
};

TEST_F(SeqPatternFormTest, ARecorderSequenceStartsOnItsFirstTickedRecorder) {
    g_DefaultStart.iSEQMode = 1;
    // Recorders are numbered from 1 here and listed in reverse, yet the sequence follows the
    // tree's order: the tiles below show channels 0 to 3, those of the first recorder.
    g_DefaultStart.sSEQZelmList = "2,1";
    Open();
    EXPECT_EQ(form->TabControl()->currentIndex(), 4);
    EXPECT_TRUE(form->optSEQMode(1)->isChecked());
    QTreeWidget* list = form->ListZelmSEQ();
    // An assertion that stops the test, since topLevelItem returns null for a row that does not
    // exist.
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(0)->checkState(0), Qt::Checked);
    EXPECT_EQ(list->topLevelItem(1)->checkState(0), Qt::Checked);
    EXPECT_GT(list->y(), form->optSEQMode(2)->y()) << "the list sits below the options";
    EXPECT_LT(list->y(), list->parentWidget()->height());
    EXPECT_TRUE(form->timeSEQ().isActive());
    EXPECT_EQ(form->txtSEQ()->text(), "300");
    EXPECT_EQ(form->cmdSEQ()->text(), "Stop");
    EXPECT_EQ(model.Grid().iSplitMode, 4);
    EXPECT_EQ(Tiles(4), (std::vector<int32_t>{0, 1, 2, 3}));

    // A tick of the widget's timer reaches the sequence.
    EXPECT_EQ(form->Seq().iSEQCount, 0);
    // Shortens the wait from the timer's normal period to a millisecond; qWaitFor runs the event
    // loop so that it can fire.
    form->timeSEQ().setInterval(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->Seq().iSEQCount > 0; }));
    // No events run between reading the box and reading the count, so the two belong to the same
    // tick.
    EXPECT_EQ(form->txtSEQ()->text(), QString::number(300 - form->Seq().iSEQCount)) << "the box counts down";
}

TEST_F(SeqPatternFormTest, AnAllChannelsSequenceStartsAtTheLargestPageSize) {
    g_DefaultStart.iSEQMode = 2;  // by pattern, but no pattern list
    Open();
    EXPECT_TRUE(form->optSEQMode(0)->isChecked());
    EXPECT_TRUE(form->optSEQViewCH(2)->isChecked()) << "eight channels: six tiles";
    EXPECT_TRUE(form->timeSEQ().isActive());
    EXPECT_EQ(model.Grid().iSplitMode, 6);
    // The second recorder's channels start at 64, so six tiles take all four of the first recorder
    // and 64 and 65 of the second; 66 and 67 do not fit.
    EXPECT_EQ(Tiles(6), (std::vector<int32_t>{0, 1, 2, 3, 64, 65}));
}

TEST_F(SeqPatternFormTest, ThePatternImagesLightUpUnderThePointerAndGoBackOffThem) {
    // Without a sequence the SEQ page does not come forward, and the test picks the PATTERN page
    // itself.
    g_DefaultStart.bSEQStart = 0;
    Open();
    form->lbTabSelect_Click(2);
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        QLabel* image = form->Img_Pattern(k);
        // Taken before the pointer arrives, as the reference for both comparisons.
        const QImage normal = image->pixmap().toImage();
        QMouseEvent over(QEvent::MouseMove, QPointF(2, 2), QPointF(2, 2), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(image, &over);
        EXPECT_NE(image->pixmap().toImage(), normal);
        QMouseEvent off(QEvent::MouseMove, QPointF(1, 1), QPointF(1, 1), Qt::NoButton, Qt::NoButton,
                        Qt::NoModifier);
        // Sent to the page beneath the images, because it is a move over the page that restores
        // them; the image itself gets no leave event here.
        QApplication::sendEvent(form->TabControl()->widget(2), &off);
        EXPECT_EQ(image->pixmap().toImage(), normal);
    }
}

}  // namespace
}  // namespace viewertest
