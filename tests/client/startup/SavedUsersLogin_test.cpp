// Accounts written by the setup program's user writer, met where the
// operator meets them: the main client, started offscreen on a station with
// simulated recorders, logs in with a typed password of a saved account,
// refuses a name of another letter case, and its start shows in the system
// log read back for the log page.
#include "client/startup/ClientStart.h"
#include "client/startup/StandInWindows.h"
#include "common/config/Module_DB_Access.h"
#include "common/config/Module_DB_Access_SystemLog.h"
#include "common/config/Module_DB_Access_UserRows.h"
#include "common/config/Module_DB_Access_Users.h"
#include "common/host/Form_COM.h"
#include "common/runtime/AppGlobals.h"
#include "common/ui/Form_Login.h"
#include "tests/client/startup/StartupFakes.h"
#include "tests/client/startup/TwoRecorderStation.h"
#include "tests/support/FileBytes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include <chrono>
#include <climits>
#include <string>

using startuptest::WaitFor;
using namespace std::chrono_literals;

namespace {

UserDataItem Account(const std::string& name, const std::string& password) {
    UserDataItem u;
    u.sUser = name;
    u.sPSWD = Module_DB_Access::MakeUserPassword(password);
    u.bEnable = -1;
    return u;
}

// Writes `users` the way a save of the user page does: the old accounts'
// rows cleared and the new ones stored in one transaction.
::testing::AssertionResult SaveAccounts(std::vector<UserDataItem> users) {
    using namespace Module_DB_Access;
    if (InitialDB() != 1) return ::testing::AssertionFailure() << "the database does not open";
    g_UserData = std::move(users);
    bool saved = false;
    try {
        Transaction transaction;
        DELUserWithin();
        SaveUserWithin();
        transaction.Commit();
        saved = true;
    } catch (const std::exception& e) {
        return ::testing::AssertionFailure() << e.what();
    }
    ReleaseDBObject();
    g_UserData.clear();
    return saved ? ::testing::AssertionSuccess() : ::testing::AssertionFailure();
}

void Type(Form_Login& login, const char* user, const char* password) {
    login.txtLogin(0)->clear();
    login.txtLogin(1)->clear();
    QTest::keyClicks(login.txtLogin(0), user);
    QTest::keyClicks(login.txtLogin(1), password);
    QTest::keyClick(login.txtLogin(1), Qt::Key_Return);
}

}  // namespace

TEST(SavedUsersLogin, TheMainClientLogsInASavedAccountByItsExactNameAndLogsItsStart) {
    startuptest::TwoRecorderStation station;
    ASSERT_TRUE(station.Start());
    ASSERT_TRUE(SaveAccounts({Account("alice", "Gate-42"), Account("Bob", "Bob-pw")}));

    startuptest::MessageLog messages;
    StandInWindows windows;
    {
        ClientStart start(windows);
        ASSERT_FALSE(start.Begin().has_value());
        Form_Loading& loading = start.loading();
        ASSERT_TRUE(
            WaitFor([&] { return loading.loginDialog() && loading.loginDialog()->isVisible(); }, 20s));
        Form_Login& login = *loading.loginDialog();

        // Bob's password under a name of another letter case is no account.
        Type(login, "bob", "Bob-pw");
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_TRUE(login.isVisible());
        EXPECT_TRUE(login.txtLogin(0)->text().isEmpty());
        EXPECT_NE(g_bLoginOK, -1);

        Type(login, "alice", "Gate-42");
        ASSERT_TRUE(WaitFor([&] { return !loading.isVisible(); }, 10s));
        EXPECT_EQ(g_LoginUser, "alice");
        EXPECT_EQ(messages.shown.size(), 1u);

        // The log page's query finds the start under any letter case.
        const int32_t oldest = Module_DB_Access::GetSystemLog("ALICE", 0, INT32_MAX);
        ASSERT_FALSE(g_SystemLogList.empty());
        EXPECT_GT(oldest, 0);
        EXPECT_EQ(oldest, g_SystemLogList.back().TimeStamp);
        EXPECT_EQ(g_SystemLogList.back().User, "alice");
        EXPECT_EQ(g_SystemLogList.back().Description, "Open Caddow Feltmark");
        EXPECT_EQ(Module_DB_Access::GetSystemLog("Bob", 0, INT32_MAX), 0);
    }
    Form_COM::Unload();

    // The database holds each account's hash, never its password.
    db::Connection c;
    ASSERT_EQ(c.Open(station.DatabaseFile(), Module_DB_Access::kShippedDatabasePassword),
              db::OpenStatus::kOpen);
    db::RowReader rows(c, "SELECT sUser, sPSWD FROM UserData ORDER BY rowid");
    std::vector<std::string> names;
    while (rows.Step()) {
        const std::string name = rows.Column(0).ToText();
        const std::string stored = rows.Column(1).ToText();
        names.push_back(name);
        const std::string plain = name == "alice" ? "Gate-42" : "Bob-pw";
        EXPECT_THAT(stored, ::testing::StartsWith("$argon2")) << name;
        EXPECT_EQ(stored.find(plain), std::string::npos) << name;
        EXPECT_TRUE(Module_DB_Access::VerifyUserPassword(stored, plain)) << name;
    }
    EXPECT_EQ(names, (std::vector<std::string>{"alice", "Bob"}));
    for (const char* suffix : {"", "-wal"}) {
        auto file = station.DatabaseFile();
        file += suffix;
        const std::string bytes = testsupport::FileBytes(file);
        for (const char* plain : {"Gate-42", "Bob-pw"})
            EXPECT_EQ(bytes.find(plain), std::string::npos) << file;
    }
}
