// The screen lock on the real service window, offscreen (no system tray):
// the tray's lock items, the unlock window that stands in for the tray, the
// password dialog's texts and messages, and the unlock with the stored
// (hashed) password of the login user only.
#include "client/service/Form_Password.h"
#include "client/service/Form_Service.h"
#include "client/service/Form_Unlock.h"
#include "client/service/TrayShell.h"
#include "common/config/Module_DB_Access_Users.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_PublicFunction_Lang.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

using Lines = std::vector<std::string>;

// Locks and unlocks a real service window through its menu actions and simulated mouse clicks,
// then reads the outcome from the shell's lock state, its windows and the menu items. The login
// user is chosen by the globals g_LoginUser and g_LoginUserIndex, with the stored passwords in
// g_UserData, so these are filled before each test and cleared after it. Message boxes go to a
// handler that collects their texts in messages and answers at once. Submit types into whichever
// password dialog is open, so one must have been opened first.
class FormServiceLockTest : public ::testing::Test {
protected:
    void SetUp() override {
        Module_PublicFunction::SetLanguage(Module_PublicFunction::kLangEnglish);
        g_LoginUser = "alice";
        g_LoginUserIndex = 0;
        // Two users, so that a password that is valid for someone else can be told from that of
        // the login user at index 0.
        g_UserData.assign(2, UserDataItem{});
        g_UserData[0].sUser = "alice";
        g_UserData[0].sPSWD = Module_DB_Access::MakeUserPassword("Gate-42");
        g_UserData[1].sUser = "bob";
        g_UserData[1].sPSWD = Module_DB_Access::MakeUserPassword("Door-7");
        // Answering Ok straight away keeps a modal box from blocking the test, as nobody is there
        // to close it.
        Module_PublicFunction::SetMessageBoxHandler(
            [this](QWidget*, const std::string& text, const std::string&, const MsgBoxStyle&) {
                messages.push_back(text);
                return Module_PublicFunction::MsgBoxResult::Ok;
            });
    }
    void TearDown() override {
        // The handler captures this fixture, so it has to go before the fixture does.
        Module_PublicFunction::SetMessageBoxHandler({});
        g_UserData.clear();
        g_LoginUser.clear();
        g_LoginUserIndex = -1;
    }
    void Submit(const QString& typed) {
        // Fetched anew on each call, because a dialog that was closed may have been deleted and
        // replaced. A failed assertion here leaves only Submit; the test itself goes on.
        Form_Password* dialog = service.Shell().PasswordDialog();
        ASSERT_NE(dialog, nullptr);
        dialog->txtLogin()->setText(typed);
        QTest::mouseClick(dialog->Cmd_OK(), Qt::LeftButton);
    }

    Form_Service service;
    Lines messages;
};

TEST_F(FormServiceLockTest, TheUnlockWindowLeadsToThePasswordOfTheLoginUser) {
    ServiceMenus& m = service.Menus();
    m.mnu_Lock->trigger();
    TrayShell& shell = service.Shell();
    EXPECT_TRUE(shell.Lock().Locked());
    EXPECT_FALSE(m.mnu_Lock->isEnabled());
    EXPECT_TRUE(m.mnu_Unlock->isEnabled());
    // Exit is disabled along with Lock, so a locked station can't be closed from the menu; all
    // three items swap back after the unlock.
    EXPECT_FALSE(m.mnu_Exit->isEnabled());
    Form_Unlock* unlock = shell.UnlockWindow();
    ASSERT_NE(unlock, nullptr) << "no tray offscreen: the unlock window stands in";
    EXPECT_TRUE(unlock->isVisible());
    EXPECT_EQ(unlock->Cmd_Unlock()->text(), "Unlock Screen");

    QTest::mouseClick(unlock->Cmd_Unlock(), Qt::LeftButton);
    Form_Password* dialog = shell.PasswordDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->isModal());
    EXPECT_EQ(dialog->windowTitle(), "Password");
    EXPECT_EQ(dialog->lbLogin()->text(), "Password");
    EXPECT_EQ(dialog->Cmd_OK()->text(), "Submit");
    EXPECT_EQ(dialog->txtLogin()->echoMode(), QLineEdit::Password);

    // Three refusals: an empty field has its own message, while another user's valid password and
    // the right one in the wrong case (gate-42 for Gate-42) share the second text.
    Submit("");
    Submit("Door-7");  // bob's
    Submit("gate-42");
    EXPECT_EQ(messages, (Lines{"Password Field is Blank !", "Incorrect User Account or Password !",
                               "Incorrect User Account or Password !"}));
    EXPECT_TRUE(dialog->isVisible()) << "the dialog stays, the station stays locked";
    EXPECT_EQ(dialog->txtLogin()->selectedText(), "gate-42") << "the wrong text is selected for retyping";

    Submit("Gate-42");
    QApplication::processEvents();
    // Qt may hold back deleteLater objects during processEvents, so their deletion is forced here
    // before the two pointers are expected to be null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(shell.Lock().Locked());
    EXPECT_EQ(shell.PasswordDialog(), nullptr);
    EXPECT_EQ(shell.UnlockWindow(), nullptr);
    EXPECT_TRUE(m.mnu_Lock->isEnabled());
    EXPECT_FALSE(m.mnu_Unlock->isEnabled());
    EXPECT_TRUE(m.mnu_Exit->isEnabled());
}

TEST_F(FormServiceLockTest, ClosingTheDialogLeavesTheStationLockedAndItOpensAgain) {
    service.Menus().mnu_Lock->trigger();
    // The menu item opens the dialog directly, without going through the unlock window's button.
    service.Menus().mnu_Unlock->trigger();
    ASSERT_NE(service.Shell().PasswordDialog(), nullptr);
    service.Shell().PasswordDialog()->close();
    // Lets a deferred deletion of the closed dialog finish, so that the second trigger starts from
    // a clean state.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(service.Shell().Lock().Locked());
    service.Menus().mnu_Unlock->trigger();
    ASSERT_NE(service.Shell().PasswordDialog(), nullptr);
    Submit("Gate-42");
    // The lock is released within the click itself, so no events need to be processed before this
    // check.
    EXPECT_FALSE(service.Shell().Lock().Locked());
}

}  // namespace
