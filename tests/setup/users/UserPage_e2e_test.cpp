// The users page and its dialogs in Harlowe's own window, offscreen. On
// the demo's installation with the accounts alice (the only
// administrator), bob and "Empty": all three show; removing alice is
// refused; bob and "Empty" go, the save leaves alice alone in the database
// file, and a restarted Harlowe's login refuses bob and lets alice in. On a
// fresh installation: carol added through the account dialog with a photo,
// group 2 given the PTZ right, saved; the file holds her hash and the right,
// and both programs' login check lets her in.
#include "setup/ui/SetupStart.h"
#include "tests/setup/ui/SetupWindowSupport.h"

#include "common/config/Module_DB_Access.h"
#include "common/config/Module_DB_Access_Users.h"
#include "common/host/Form_COM.h"
#include "platform/db/Database.h"
#include "setup/shell/Form_OpenFile.h"
#include "setup/ui/TreeSpecView.h"
#include "setup/users/Form_GroupSetting.h"
#include "setup/users/Form_UserPage.h"
#include "setup/users/Form_UserSetting.h"
#include "tests/setup/grid/PainterInstallationSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace userpagee2etest {
namespace {

using namespace std::chrono_literals;
using setupwindowtest::WaitFor;

// Runs the real setup window in this process, works it with mouse and keys, and then checks the
// database file with SQL. A HarloweRun covers one start: its constructor waits for the login
// dialog and its destructor for the end of the exit flow, so the block around it bounds the run.
// Between runs the tests call Form_COM::Unload, and they release the shared connection after their
// own queries. OpenBox, Shown and Answer find windows by scanning the visible top-level widgets.
QMessageBox* OpenBox() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) return box;
    return nullptr;
}

// Returns the first visible top-level window of the given type, or null. The tests poll it both
// ways, for a dialog to appear and for it to be gone.
template <class Window>
Window* Shown() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<Window*>(w); found && found->isVisible()) return found;
    return nullptr;
}

// Waits for the next box, checks its text and presses `button`.
void Answer(const std::string& text, QMessageBox::StandardButton button) {
    ASSERT_TRUE(WaitFor([] { return OpenBox() != nullptr; }, 5s)) << text;
    // A guarded pointer, as the box may be deleted once it has been answered.
    QPointer<QMessageBox> box = OpenBox();
    EXPECT_EQ(box->text().toStdString(), text);
    QTest::mouseClick(box->button(button), Qt::LeftButton);
    // Waits until this box is gone, so that a following Answer cannot take it for the next one.
    // The refusal comes right behind the question, so this matters there.
    ASSERT_TRUE(WaitFor([&] { return box.isNull() || !box->isVisible(); }, 5s));
}

// The window is reached through start_, so a HarloweRun must outlive the pages and trees a test
// takes from it.
class HarloweRun {
public:
    HarloweRun() {
        start_.Begin();
        // The login dialog may not exist yet, so the pointer is tested before its visibility. A
        // constructor cannot use ASSERT, so a timeout is only recorded, and the test has to check
        // ok() before it types.
        ok_ = WaitFor([&] { return Login() && Login()->isVisible(); }, 20s);
    }
    // Terminate only starts the exit flow. The wait lets it reach its last phase, for up to 20
    // seconds, while start_ still exists.
    ~HarloweRun() {
        start_.window().Exit().Terminate();
        WaitFor([&] { return start_.window().Exit().CurrentPhase() == ExitFlow::Phase::Ended; }, 20s);
    }
    bool ok() const { return ok_; }
    Form_Login* Login() { return start_.window().loginDialog(); }
    // Clears both fields first, because a refused login may have left text in them. Return in the
    // password field submits the login.
    void Type(const char* user, const char* password) {
        Login()->txtLogin(0)->clear();
        Login()->txtLogin(1)->clear();
        QTest::keyClicks(Login()->txtLogin(0), user);
        QTest::keyClicks(Login()->txtLogin(1), password);
        QTest::keyClick(Login()->txtLogin(1), Qt::Key_Return);
    }
    // The main window becoming visible is the sign that the login was accepted.
    bool Shown() {
        return WaitFor([&] { return start_.window().isVisible(); }, 20s);
    }
    Form_Initial& window() { return start_.window(); }

private:
    SetupStart start_;
    bool ok_ = false;
};

// Opens the database itself, so the names come from the file and not from lists the program left
// in memory. The rows are in rowid order.
std::vector<std::string> StoredUsers() {
    std::vector<std::string> users;
    EXPECT_EQ(Module_DB_Access::InitialDB(), 1);
    {
        // The reader lives in its own block, so it is destroyed before the connection under it is
        // released.
        db::RowReader rows(Module_DB_Access::SharedConnection(),
                           "SELECT sUser, sPSWD FROM UserData ORDER BY rowid");
        while (rows.Step()) users.push_back(rows.Column(0).ToText());
    }
    Module_DB_Access::ReleaseDBObject();
    return users;
}

TEST(UserPageEndToEnd, TheLastAdministratorStaysTheOthersGoAndTheSaveKeepsHerAlone) {
    paintertest::DemoDatabase demo("29921,28121");
    ASSERT_TRUE(demo.opened);
    {
        auto& c = Module_DB_Access::SharedConnection();
        c.Execute("DELETE FROM UserData");
        const char* rows[][3] = {
            {"alice", "alice-pw", "0"}, {"bob", "bob-pw", "3"}, {"Empty", "empty-pw", "3"}};
        // Each row is a name, a password stored as its hash, and a group: alice is in group 0, the
        // other two in group 3.
        for (const auto& r : rows)
            c.Execute("INSERT INTO UserData (sUser, sPSWD, bEnable, iGroup) VALUES (?, ?, 1, ?)",
                      {db::Value(r[0]), db::Value(Module_DB_Access::MakeUserPassword(r[1])),
                       db::Value(static_cast<int64_t>(std::stoi(r[2])))});
    }
    // Released so that the run below opens the file for itself.
    Module_DB_Access::ReleaseDBObject();
    ::setenv("LC_ALL", "C", 1);
    {
        HarloweRun run;
        ASSERT_TRUE(run.ok());
        run.Type("alice", "alice-pw");
        ASSERT_TRUE(run.Shown());
        // Opened as the operator opens it: a click on its node of the page tree.
        QTreeWidget* pages = run.window().Tree_Function_List();
        QTreeWidgetItem* node = TreeSpecView::FindItem(pages, "Group/User Config");
        ASSERT_NE(node, nullptr);
        // An item outside the visible part has a rectangle outside the viewport, and a click at
        // its centre would hit nothing.
        pages->scrollToItem(node);
        QTest::mouseClick(pages->viewport(), Qt::LeftButton, {}, pages->visualItemRect(node).center());
        EXPECT_EQ(run.window().ShownPage(), 13);
        EXPECT_EQ(run.window().iCurrentPage(), 13);
        // Gives null if the frame at 13 is of another type, so the ASSERT below also checks that
        // the page number leads to the users page.
        auto* page = qobject_cast<Form_UserPage*>(run.window().Frame_Setting(13));
        ASSERT_NE(page, nullptr);
        QTreeWidget* tree = page->Tree_UserList();
        for (const char* key : {"U0", "U1", "U2"})
            ASSERT_NE(TreeSpecView::FindItem(tree, key), nullptr) << key;
        // An account that is really called "Empty" is shown like any other and not mistaken for a
        // blank entry.
        EXPECT_EQ(TreeSpecView::FindItem(tree, "U2")->text(0).toStdString(), "Empty");
        EXPECT_EQ(page->Grid_UserList()->rowCount(), 3);

        // Looks the item up afresh on each call, since a removal changes the tree. A failed ASSERT
        // leaves only the lambda, so the checks after each call still run.
        auto click = [&](const char* key) {
            QTreeWidgetItem* item = TreeSpecView::FindItem(tree, key);
            ASSERT_NE(item, nullptr) << key;
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
        };
        click("U0");
        EXPECT_FALSE(page->cmdUser(1)->isEnabled());
        // The button is disabled and would swallow a mouse click, so the request goes to the logic
        // directly.
        page->logic().cmdUser_Click(UserPageLogic::kRemoveUser);  // asked for all the same
        Answer("Do you want to delete the selected User?", QMessageBox::Yes);
        Answer("Can't Delete User.", QMessageBox::Ok);
        EXPECT_NE(TreeSpecView::FindItem(tree, "U0"), nullptr);

        // U2 still names the same account after U1 has gone, because a removal does not shift the
        // entries behind it.
        for (const char* key : {"U1", "U2"}) {
            click(key);
            ASSERT_TRUE(page->cmdUser(1)->isEnabled()) << key;
            QTest::mouseClick(page->cmdUser(1), Qt::LeftButton);
            Answer("Do you want to delete the selected User?", QMessageBox::Yes);
            EXPECT_EQ(TreeSpecView::FindItem(tree, key), nullptr);
        }
        EXPECT_EQ(page->Grid_UserList()->rowCount(), 1);
        EXPECT_TRUE(run.window().Save().SaveCheck());
    }
    // Placed after the block, when the destructor of run has already waited for the program to
    // end.
    Form_COM::Unload();
    EXPECT_EQ(StoredUsers(), std::vector<std::string>{"alice"});
    {
        HarloweRun run;
        ASSERT_TRUE(run.ok());
        run.Type("bob", "bob-pw");
        // A refused login shows a box and leaves the main window hidden; both are checked.
        ASSERT_TRUE(WaitFor([] { return OpenBox() != nullptr; }, 10s));
        EXPECT_FALSE(run.window().isVisible());
        QTest::mouseClick(OpenBox()->button(QMessageBox::Ok), Qt::LeftButton);
        // The box has to be gone before the next name is typed into the login dialog.
        ASSERT_TRUE(WaitFor([] { return OpenBox() == nullptr; }, 5s));
        run.Type("alice", "alice-pw");
        EXPECT_TRUE(run.Shown());
    }
    Form_COM::Unload();
    ::unsetenv("LC_ALL");
}

TEST(UserPageEndToEnd, AnAccountAddedWithAPhotoAndAGroupRightAreSavedAndCarolLogsIn) {
    namespace fs = std::filesystem;
    // Put under Images because the test expects the file chooser to list this folder without any
    // navigation.
    const fs::path photo = fs::path(g_AppPath) / "Images" / "carol.png";
    fs::create_directories(photo.parent_path());
    QImage picture(16, 16, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(QString::fromStdString(photo.string())));
    // A fresh installation whose group 2 lacks the PTZ right.
    {
        const fs::path file = Module_DB_Access::DatabaseFile();
        fs::create_directories(file.parent_path());
        // copy_file throws if the target already exists, so the test goes on only with a database
        // taken straight from the template.
        fs::copy_file(fs::path(CADDOW_BIN_DIR) / "Database" / "Database.mdb.tmp", file);
        ASSERT_EQ(Module_DB_Access::InitialDB(), 1);
        // OFFSET 2 picks the third row, which is the group at position 2 in the dialog. With the
        // right cleared here, the tick set later is a real change.
        Module_DB_Access::SharedConnection().Execute(
            "UPDATE UserGroup SET bPTZEn = 0 WHERE rowid = (SELECT rowid FROM UserGroup ORDER BY rowid LIMIT "
            "1 OFFSET 2)");
        Module_DB_Access::ReleaseDBObject();
    }
    ::setenv("LC_ALL", "C", 1);
    {
        setupwindowtest::RealSetupWindow window;  // no account yet: no login
        ASSERT_TRUE(window.shown());
        window.get()->OpenPage(13);
        auto* page = qobject_cast<Form_UserPage*>(window.get()->Frame_Setting(13));
        ASSERT_NE(page, nullptr);

        QTest::mouseClick(page->cmdUser(0), Qt::LeftButton);
        ASSERT_TRUE(WaitFor([] { return Shown<Form_UserSetting>() != nullptr; }, 5s));
        QPointer<Form_UserSetting> dialog = Shown<Form_UserSetting>();
        EXPECT_FALSE(dialog->cmbUser()->isEnabled());  // the first account goes into group 0
        QTest::keyClicks(dialog->txtUser(UserSettingLogic::kName), "carol");
        QTest::keyClicks(dialog->txtUser(UserSettingLogic::kPassword), "c4rol pass");
        QTest::keyClicks(dialog->txtUser(UserSettingLogic::kConfirm), "c4rol pass");
        QTest::mouseDClick(dialog->Image1(), Qt::LeftButton);
        ASSERT_TRUE(WaitFor([] { return Shown<Form_OpenFile>() != nullptr; }, 5s));
        Form_OpenFile* chooser = Shown<Form_OpenFile>();
        // Runs pending events once, so the chooser can finish filling and laying out its list
        // before the file is looked up and clicked.
        QCoreApplication::processEvents();
        const QList<QListWidgetItem*> files = chooser->File1()->findItems("carol.png", Qt::MatchExactly);
        ASSERT_EQ(files.size(), 1);
        QTest::mouseClick(chooser->File1()->viewport(), Qt::LeftButton, {},
                          chooser->File1()->visualItemRect(files.front()).center());
        QTest::mouseClick(chooser->Cmd_1(0), Qt::LeftButton);
        ASSERT_TRUE(WaitFor([] { return Shown<Form_OpenFile>() == nullptr; }, 5s));
        // The logic holds the full path and not just the file name picked from the list.
        EXPECT_EQ(dialog->logic().sPhotoPath(), photo.string());
        EXPECT_FALSE(dialog->Image1()->pixmap().isNull());
        QTest::mouseClick(dialog->cmdSearch(1), Qt::LeftButton);
        // The dialog may be deleted or merely hidden after OK; the guarded pointer covers both.
        ASSERT_TRUE(WaitFor([&] { return dialog.isNull() || !dialog->isVisible(); }, 5s));
        ASSERT_NE(TreeSpecView::FindItem(page->Tree_UserList(), "U0"), nullptr);
        EXPECT_EQ(page->Grid_UserList()->rowCount(), 1);

        QTest::mouseClick(page->cmdUser(3), Qt::LeftButton);
        ASSERT_TRUE(WaitFor([] { return Shown<Form_GroupSetting>() != nullptr; }, 5s));
        Form_GroupSetting* groups = Shown<Form_GroupSetting>();
        groups->CmbZelmSel()->setCurrentIndex(2);
        // setCurrentIndex does not send activated, so without this the dialog would go on showing
        // group 0.
        emit groups->CmbZelmSel()->activated(2);
        QCheckBox* ptz = groups->ChkPermission(GroupSettingLogic::kPTZ);
        ASSERT_FALSE(ptz->isChecked());
        QTest::mouseClick(ptz, Qt::LeftButton, {}, QPoint(8, ptz->height() / 2));
        QTest::mouseClick(groups->CmdOP(), Qt::LeftButton);
        ASSERT_TRUE(WaitFor([] { return Shown<Form_GroupSetting>() == nullptr; }, 5s));
        // Closing the dialog repaints the group grid; row 2, column 4 now shows the right just
        // given.
        EXPECT_EQ(page->MSFlex_Group()->item(2, 4)->text().toStdString(), "O");

        EXPECT_TRUE(window.get()->Save().SaveCheck());
        // RealSetupWindow is used here in place of HarloweRun, so the test ends the program itself
        // and waits while the window still exists.
        window.get()->Exit().Terminate();
        WaitFor([&] { return window.get()->Exit().CurrentPhase() == ExitFlow::Phase::Ended; }, 20s);
    }
    Form_COM::Unload();
    ASSERT_EQ(Module_DB_Access::InitialDB(), 1);
    {
        db::RowReader rows(Module_DB_Access::SharedConnection(),
                           "SELECT sUser, sPSWD, iGroup, sPhoto FROM UserData ORDER BY rowid");
        ASSERT_TRUE(rows.Step());
        EXPECT_EQ(rows.Column(0).ToText(), "carol");
        const std::string hash = rows.Column(1).ToText();
        // The password is spelled with a 4, unlike the account name, so finding "c4rol" could only
        // mean that the password was stored readably.
        EXPECT_EQ(hash.find("c4rol"), std::string::npos);
        EXPECT_TRUE(Module_DB_Access::VerifyUserPassword(hash, "c4rol pass"));
        EXPECT_EQ(rows.Column(2).ToText(), "0");
        EXPECT_EQ(rows.Column(3).ToText(), photo.string());
        // No second row: the save wrote one account and nothing for blank entries.
        EXPECT_FALSE(rows.Step());
        db::RowReader group(Module_DB_Access::SharedConnection(),
                            "SELECT bPTZEn FROM UserGroup ORDER BY rowid LIMIT 1 OFFSET 2");
        ASSERT_TRUE(group.Step());
        // Compared with "0" only, since any other value counts as granted.
        EXPECT_NE(group.Column(0).ToText(), "0");
    }
    // The check the main client's login makes too.
    Module_DB_Access::GetUser();
    // The result is the account's index, 0 for the only one. The next call uses just the first
    // part of the password and must give -1, so a matching beginning is not enough.
    EXPECT_EQ(Module_DB_Access::FindLoginUser("carol", "c4rol pass"), 0);
    EXPECT_EQ(Module_DB_Access::FindLoginUser("carol", "c4rol"), -1);
    Module_DB_Access::ReleaseDBObject();
    {
        HarloweRun run;
        ASSERT_TRUE(run.ok());
        run.Type("carol", "c4rol pass");
        EXPECT_TRUE(run.Shown());
    }
    Form_COM::Unload();
    ::unsetenv("LC_ALL");
}

}  // namespace
}  // namespace userpagee2etest
