// Harlowe's own window for the tests of the dialogs and windows that open
// over it: the program's start on its real parts (SetupStart) run on the
// installation's database (made by the start from the template beside the
// programs when the test has none), as the built-in user, until the window
// shows. The programs' folder is the build's, so the window finds what the
// programs ship (the template, the pictures) where the program would. The
// test's own component host, when it installed one, is the one the start
// uses.
#pragma once

#include "common/config/Module_DB_Access.h"
#include "common/config/Module_DB_Access_Users.h"
#include "common/runtime/AppGlobals.h"
#include "common/ui/Form_Login.h"
#include "setup/shell/Form_Initial.h"
#include "setup/ui/SetupStart.h"
#include "setup/ui/TreeSpecView.h"

#include "tests/support/EventLoopWait.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

namespace setupwindowtest {

using testsupport::WaitFor;

// Begins the program's start; `user` logs in with `password` at its login
// dialog. True once the window shows.
inline bool StartAndLogIn(SetupStart& start, const char* user, const char* password) {
    start.Begin();
    Form_Initial& w = start.window();
    if (!WaitFor([&] { return w.loginDialog() && w.loginDialog()->isVisible(); }, std::chrono::seconds(20)))
        return false;
    QTest::keyClicks(w.loginDialog()->txtLogin(0), user);
    QTest::keyClicks(w.loginDialog()->txtLogin(1), password);
    QTest::keyClick(w.loginDialog()->txtLogin(1), Qt::Key_Return);
    return WaitFor([&] { return w.isVisible(); }, std::chrono::seconds(20));
}

// A fresh installation for a test of the real window: the database made
// from the built template, the pictures beside the programs (the build's
// folder), and `user` with `password` as its one account (group 0). The
// database stays open for the test's own rows; true once it is made.
inline bool MakeInstallation(const char* user, const char* password) {
    namespace fs = std::filesystem;
    AppGlobals::SetProgramFolder(CADDOW_BIN_DIR);
    const fs::path file = Module_DB_Access::DatabaseFile();
    fs::create_directories(file.parent_path());
    fs::copy_file(Module_DB_Access::ShippedTemplateFile(), file);
    if (Module_DB_Access::InitialDB() != 1) return false;
    db::Connection& c = Module_DB_Access::SharedConnection();
    c.Execute("DELETE FROM UserData");
    c.Execute("INSERT INTO UserData (sUser, sPSWD, bEnable, iGroup) VALUES (?, ?, 1, 0)",
              {db::Value(std::string(user)), db::Value(Module_DB_Access::MakeUserPassword(password))});
    return true;
}

class RealSetupWindow {
public:
    RealSetupWindow() {
        AppGlobals::SetProgramFolder(CADDOW_BIN_DIR);
        start_ = std::make_unique<SetupStart>();
        start_->Begin();
        WaitFor([this] { return start_->window().isVisible(); }, std::chrono::seconds(20));
    }
    // True once the start is done and the window shows.
    bool shown() const { return start_->window().isVisible(); }
    Form_Initial* get() const { return &start_->window(); }
    operator Form_Initial*() const { return get(); }

private:
    std::unique_ptr<SetupStart> start_;
};

// Opens a page as the operator does: a click on its node (`key`) of the
// page tree.
inline void ClickPageNode(Form_Initial& window, const std::string& key) {
    QTreeWidget* tree = window.Tree_Function_List();
    QTreeWidgetItem* item = TreeSpecView::FindItem(tree, key);
    ASSERT_NE(item, nullptr) << key;
    tree->scrollToItem(item);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
}

}  // namespace setupwindowtest
