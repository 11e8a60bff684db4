// The page tree in the setup window itself, offscreen, on the demo's
// installation (its two simulated recorders written into the database by
// MakeDemoInstallation) with an administrator and an operator whose group
// lacks the set-up right: each logs in through the login dialog; the
// administrator gets the 22 nodes, the operator the four of the short tree
// with the start-up layout page in front; a switch to Polish re-captions
// every node and keeps every key.
#include "setup/ui/SetupStart.h"
#include "tests/setup/ui/SetupWindowSupport.h"

#include "common/config/Module_DB_Access.h"
#include "common/config/Module_DB_Access_BasicDefault.h"
#include "common/config/Module_DB_Access_Users.h"
#include "common/host/Form_COM.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "setup/grid/Module_GridProcess.h"
#include "setup/ui/TreeSpecView.h"
#include "tests/setup/grid/PainterInstallationSupport.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <chrono>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

// "key=caption" of every node, in the tree's order.
std::vector<std::string> Nodes(QTreeWidget* tree) {
    std::vector<std::string> nodes;
    for (QTreeWidgetItemIterator it(tree); *it != nullptr; ++it)
        nodes.push_back(TreeSpecView::ItemKey(*it) + "=" + (*it)->text(0).toStdString());
    return nodes;
}

// The nodes a tree of that kind holds, captioned in the language in force.
std::vector<std::string> Expected(bool setupRight) {
    std::vector<std::string> nodes;
    for (const Module_GridProcess::PageNode& node : Module_GridProcess::PageTree(setupRight))
        nodes.push_back(std::string(node.key) + "=" + Module_PublicFunction::GetLangText(node.text));
    return nodes;
}

// One run of the program's start: `user` logs in with `password`; the
// window shows.
class LoggedIn {
public:
    LoggedIn(const char* user, const char* password) {
        ok_ = setupwindowtest::StartAndLogIn(start_, user, password);
    }
    ~LoggedIn() {
        // Ends as a request to end does: the database released for the next.
        start_.window().Exit().Terminate();
        setupwindowtest::WaitFor(
            [&] { return start_.window().Exit().CurrentPhase() == ExitFlow::Phase::Ended; }, 20s);
    }
    bool ok() const { return ok_; }
    Form_Initial& window() { return start_.window(); }

private:
    SetupStart start_;
    bool ok_ = false;
};

}  // namespace

TEST(SetupWindowPageTree, TheAdministratorSeesTheFullTreeTheOperatorTheShortOneAndPolishRecaptionsIt) {
    paintertest::DemoDatabase demo("29881,28084");
    ASSERT_TRUE(demo.opened);
    {
        auto& c = Module_DB_Access::SharedConnection();
        c.Execute("DELETE FROM UserData");
        c.Execute("INSERT INTO UserData (sUser, sPSWD, bEnable, iGroup) VALUES ('admin', ?, 1, 0)",
                  {db::Value(Module_DB_Access::MakeUserPassword("adm-pw"))});
        c.Execute("INSERT INTO UserData (sUser, sPSWD, bEnable, iGroup) VALUES ('viewer', ?, 1, 3)",
                  {db::Value(Module_DB_Access::MakeUserPassword("view-pw"))});
    }
    Module_DB_Access::ReleaseDBObject();
    ::setenv("LC_ALL", "C", 1);

    {
        LoggedIn run("admin", "adm-pw");
        ASSERT_TRUE(run.ok());
        QTreeWidget* tree = run.window().Tree_Function_List();
        EXPECT_EQ(Nodes(tree), Expected(true));
        EXPECT_EQ(Nodes(tree).size(), 22u);
        EXPECT_EQ(run.window().ShownPage(), 0);

        // The system page's language choice: both copies, then the window
        // and the tree in the new language.
        g_BasicDefault.iLanguage = g_BasicDefaultEdit.iLanguage = 10;
        Module_PublicFunction::SetLanguage(10);
        run.window().ChangeLanguage();
        run.window().ShowPageTree();
        const std::vector<std::string> polish = Nodes(tree);
        EXPECT_EQ(polish, Expected(true));
        EXPECT_NE(polish, (Module_PublicFunction::SetLanguage(1), Expected(true)));
        Module_PublicFunction::SetLanguage(10);
        EXPECT_EQ(run.window().windowTitle().toStdString(), Module_PublicFunction::GetLangText(320));
    }
    Form_COM::Unload();
    {
        LoggedIn run("viewer", "view-pw");
        ASSERT_TRUE(run.ok());
        EXPECT_EQ(Nodes(run.window().Tree_Function_List()), Expected(false));
        EXPECT_EQ(Nodes(run.window().Tree_Function_List()).size(), 4u);
        EXPECT_EQ(run.window().iCurrentPage(), 15);
        EXPECT_EQ(run.window().ShownPage(), 15);
    }
    Form_COM::Unload();
    ::unsetenv("LC_ALL");
}
