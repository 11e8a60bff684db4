// The sequence set-up dialog as widgets, offscreen on two virtual screens
// (the test runs itself again in a child process on them), driven by
// clicks: where it opens, what a session of clicks stores in the database
// file, what a reopening shows, and its captions after a language switch.
#include "client/fullscreen/form_SEQConfig.h"

#include "common/config/Module_DB_Access.h"
#include "common/config/Module_DB_Access_ScreenLayout.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "common/runtime/PatternInfo.h"
#include "common/ui/Module_GetMonitorInfo_Screens.h"
#include "tests/common/config/ConfigDbTest.h"
#include "tests/support/VirtualScreens.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QRadioButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QWindow>

#include <filesystem>

using namespace fullscreen;

namespace {

// Here a screen is its name, left, top, width and height. The two differ in size, so a dialog
// centred by the measures of the wrong screen would miss the middle.
const std::vector<testsupport::VirtualScreen> kSeqStation{
    {"Left", 0, 0, 1920, 1080},
    {"Right", 1920, 0, 1280, 1024},
};

// The same fixture runs in two processes: the parent only starts the child, and the child, which
// has the virtual screens, does the real work.
class SeqConfigFormTest : public testsupport::ConfigDbTest {
protected:
    void SetUp() override {
        ConfigDbTest::SetUp();
        // In the parent the screens are absent, so nothing beyond the base fixture is prepared
        // there.
        if (!screens.Current()) return;
        Module_GetMonitorInfo::LoadMonitorTable();
        // Window 0 is on monitor 1 and window 1 on monitor 2, so opening for window 1 has to end
        // up on the right-hand screen.
        g_ScreenFullScreen = {1, 2};
        g_LoginUser = "alice";
        for (ZelmInfo& z : g_ZelmInfo) z = ZelmInfo{};
        for (int r : {0, 1}) {
            ZelmInfo& z = g_ZelmInfo[size_t(r)];
            z.sZelm_IP = "10.1.0." + std::to_string(r + 1);
            z.sZelm_Name = r == 0 ? "Hall" : "Yard";
            z.iZelm_Maxchannel = 16;
            // Recorder 1 gets 4 channels and recorder 2 gets 10. The test relies on the total of
            // 14 when it ticks the All box.
            for (int c = 0; c < (r == 0 ? 4 : 10); ++c)
                z.sSub_CH_IP[size_t(c)] = "10.2.0." + std::to_string(c);
        }
        g_PatternInfo.clear();
    }
    void TearDown() override {
        for (ZelmInfo& z : g_ZelmInfo) z = ZelmInfo{};
        g_ScreenFullScreen.clear();
        // The language is global and the test switches it, so it is set back for whatever runs
        // next in this process.
        Module_PublicFunction::SetLanguage(1);
        ConfigDbTest::TearDown();
    }

    // The dialog has no parent and deletes itself after closing, so a caller should hold it in a
    // QPointer. Its continuation writes to this fixture.
    form_SEQConfig* OpenFor(int16_t window) {
        return form_SEQConfig::Open(nullptr, window, 0, [this] { ++finished; });
    }
    static void Click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton); }
    // An item view takes its mouse events on the viewport, and visualItemRect gives coordinates of
    // that viewport; a click sent to the list widget itself would not select the row.
    static void ClickRow(QTreeWidget* list, int row) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                          list->visualItemRect(list->topLevelItem(row)).center());
    }
    // Joins columns 1 and 2 of each row, so recorder 2 with channel 7 reads "2/7".
    static std::vector<std::string> Rows(QTreeWidget* list) {
        std::vector<std::string> out;
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = list->topLevelItem(i);
            out.push_back((item->text(1) + "/" + item->text(2)).toStdString());
        }
        return out;
    }
    // The channel row of window `window`, read from the database file on a
    // connection of its own.
    std::pair<std::string, int> StoredChannels(int16_t window) {
        db::Connection connection;
        // EXPECT and not ASSERT, because ASSERT returns without a value and this function has a
        // result.
        EXPECT_EQ(connection.Open(Module_DB_Access::DatabaseFile(), Module_DB_Access::DatabasePassword()),
                  db::OpenStatus::kOpen);
        db::Recordset rs;
        rs.OpenQuery(connection,
                     "SELECT ChannelList, DisplayMode FROM FullscreenSEQByChannel "
                     "WHERE UserName = ? AND FullscreenID = ?",
                     {std::string("alice"), window});
        // Anything but exactly one row comes back as a text such as "<0 rows>" with the split -1,
        // so a failed comparison shows the count, and -1 can be used to check that no row exists.
        if (rs.RecordCount() != 1) return {"<" + std::to_string(rs.RecordCount()) + " rows>", -1};
        rs.MoveFirst();
        return {rs.Field("ChannelList").ToText(), int(rs.Field("DisplayMode").ToInt16())};
    }
    // Objects handed to deleteLater go only when an event loop handles the request. The test runs
    // none, so it delivers these events itself.
    static void Gone() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // A member of the fixture and not a local of the test, because SetUp already has to ask
    // whether the screens are present.
    const testsupport::VirtualScreens screens{kSeqStation};
    int finished = 0;
};

}  // namespace

TEST_F(SeqConfigFormTest, ClicksOnTheDialogOfTheSecondMonitorStoreItsChannelSequence) {
    if (!screens.Current()) {
        // The child's result is the result of the test. The parent returns at once, as it has no
        // second screen to check anything on.
        EXPECT_TRUE(screens.RunThisTestOnThem());
        return;
    }
    // Turns null when the dialog is deleted, which is how the test later sees that closing it also
    // destroyed it.
    QPointer<form_SEQConfig> dialog = OpenFor(1);
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(dialog->isVisible()) << "shown, and the opener went on";
    EXPECT_EQ(finished, 0);
    EXPECT_EQ(dialog->windowModality(), Qt::ApplicationModal);
    EXPECT_TRUE(dialog->windowFlags() & Qt::FramelessWindowHint);
    QScreen* right = QGuiApplication::screens()[1];
    EXPECT_EQ(dialog->windowHandle()->screen(), right);
    EXPECT_EQ(dialog->size(), QSize(640, 480));
    EXPECT_EQ(dialog->frameGeometry().center(), right->geometry().center());
    EXPECT_TRUE(dialog->BuiltInBackground()) << "no picture file in this installation";
    EXPECT_EQ(appPath_.LogText().find("form_SEQConfig - Form_Load") != std::string::npos, true);

    // Recorder 2's channels 1, 3, 5, 7, 9, then "4 Videos", then Save.
    QComboBox* recorders = dialog->cmbNVRList();
    ASSERT_EQ(recorders->count(), 2);
    EXPECT_EQ(recorders->itemText(1), "2:Yard");
    // Steps the box from recorder 1 to recorder 2 the way an operator would, which refills the
    // channel list with ten rows in place of four.
    QTest::keyClick(recorders, Qt::Key_Down);
    QTreeWidget* channels = dialog->List(kCHList);
    ASSERT_EQ(channels->topLevelItemCount(), 10);
    EXPECT_EQ(channels->topLevelItem(0)->text(1), "CH #1");
    EXPECT_FALSE(dialog->cmdCHSelect(0)->isEnabled());
    // Plain clicks without a modifier key add up in this list. Rows 0, 2, 4, 6 and 8 are channels
    // 1, 3, 5, 7 and 9.
    for (int row : {0, 2, 4, 6, 8}) ClickRow(channels, row);
    EXPECT_TRUE(dialog->cmdCHSelect(0)->isEnabled());
    Click(dialog->cmdCHSelect(0));
    EXPECT_EQ(Rows(dialog->List(kSelectList)), (std::vector<std::string>{"2/1", "2/3", "2/5", "2/7", "2/9"}));
    EXPECT_EQ(channels->topLevelItemCount(), 5);
    // The moved rows took the selection with them, so the button is disabled again until another
    // row is clicked.
    EXPECT_FALSE(dialog->cmdCHSelect(0)->isEnabled());
    EXPECT_TRUE(dialog->optDisplayMode(1)->isEnabled());
    EXPECT_FALSE(dialog->optDisplayMode(2)->isEnabled()) << "5 channels do not fill 6 panes";
    Click(dialog->optDisplayMode(1));
    EXPECT_EQ(dialog->lbMenu(0)->text(), "SEQ by Channel*");
    Click(dialog->lbMenu(3));
    EXPECT_EQ(dialog->lbMenu(0)->text(), "SEQ by Channel");
    // The split is stored as the position of its radio button: 1 for 4 Videos.
    EXPECT_EQ(StoredChannels(1), std::make_pair(std::string("2\\1,2\\3,2\\5,2\\7,2\\9"), 1));
    EXPECT_EQ(StoredChannels(0).second, -1) << "only window 1's row";

    // Exit closes it; the opener's continuation runs.
    Click(dialog->lbMenu(4));
    // The continuation has already run when the click returns, while the dialog itself is deleted
    // only by the step below.
    EXPECT_EQ(finished, 1);
    Gone();
    EXPECT_FALSE(dialog);

    // Reopened (now with its picture): the same selection and split.
    const auto skin = std::filesystem::path(g_AppPath) / "Images" / "Skin";
    std::filesystem::create_directories(skin);
    // The picture has to be in place before the dialog opens again; the first opening found none
    // and used the built-in background.
    std::filesystem::copy_file(
        std::filesystem::path(CADDOW_SOURCE_DIR) / "resources" / "skin" / "640x480_BG.gif",
        skin / "640x480_BG.gif");
    dialog = OpenFor(1);
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(dialog->BuiltInBackground());
    EXPECT_EQ(Rows(dialog->List(kSelectList)), (std::vector<std::string>{"2/1", "2/3", "2/5", "2/7", "2/9"}));
    EXPECT_TRUE(dialog->optDisplayMode(1)->isChecked());
    EXPECT_EQ(dialog->cmbSEQDuration(0)->currentText(), "15");
    // The pages switch by the menu.
    Click(dialog->lbMenu(1));
    EXPECT_EQ(dialog->Pages()->currentIndex(), 1);
    // The picture of a menu entry switches the page just as its caption does.
    Click(dialog->imgMenu(2));
    EXPECT_EQ(dialog->Pages()->currentIndex(), 2);

    // The All box of page 0 takes the channel frame away; a save the
    // database refuses keeps the mark and says so once.
    Click(dialog->lbMenu(0));
    // On its box: the control is wider than its caption.
    QTest::mouseClick(dialog->chkCHAll(0), Qt::LeftButton, Qt::NoModifier,
                      QPoint(8, dialog->chkCHAll(0)->height() / 2));
    EXPECT_TRUE(dialog->chkCHAll(0)->isChecked());
    EXPECT_FALSE(dialog->frameChannels()->isEnabled());
    // Rated by the 14 configured channels.
    EXPECT_TRUE(dialog->optDisplayMode(4)->isEnabled());
    // 14 channels do not fill the 16 panes of this split, though all channels now count and not
    // only the five selected.
    EXPECT_FALSE(dialog->optDisplayMode(5)->isEnabled());
    // The refusal holds for this connection only, so StoredChannels can still open the file on its
    // own and read it.
    Exec("PRAGMA query_only = ON");
    Click(dialog->lbMenu(3));
    Exec("PRAGMA query_only = OFF");
    EXPECT_EQ(dialog->lbMenu(0)->text(), "SEQ by Channel*");
    // The message box is a child of the dialog and does not block: the click on Save has returned
    // while the box is still open.
    const auto boxes = dialog->findChildren<QMessageBox*>();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0]->text().toStdString(), Module_PublicFunction::GetLangText(722));
    EXPECT_TRUE(boxes[0]->isVisible());
    boxes[0]->accept();
    EXPECT_EQ(StoredChannels(1).first, "2\\1,2\\3,2\\5,2\\7,2\\9");

    // A language switch: the captions and the headers follow.
    Module_PublicFunction::SetLanguage(7);
    // The new language is set first, because this call fetches the captions again in whatever
    // language is current.
    dialog->ChangeLanguage();
    EXPECT_EQ(dialog->lbMenu(0)->text().toStdString(), Module_PublicFunction::GetLangText(79) + "*")
        << "the unsaved page keeps its mark";
    // Without this the comparisons would also pass if the switch had no effect and both sides
    // still gave the first language.
    EXPECT_NE(dialog->lbMenu(0)->text(), "SEQ by Channel*");
    EXPECT_EQ(dialog->lbMenu(1)->text().toStdString(), Module_PublicFunction::GetLangText(80));
    EXPECT_EQ(dialog->chkCHAll(0)->text().toStdString(), Module_PublicFunction::GetLangText(406));
    EXPECT_EQ(dialog->List(kSelectList)->headerItem()->text(2).toStdString(),
              Module_PublicFunction::GetLangText(55));
    EXPECT_EQ(dialog->cmbSEQDuration(1)->toolTip().toStdString(), Module_PublicFunction::GetLangText(83));
    Click(dialog->lbMenu(4));
    // The count runs over both openings. Exit also closes a dialog whose page is still marked as
    // unsaved.
    EXPECT_EQ(finished, 2);
    Gone();
}
