// The exit end to end, offscreen: the real database file, the real writers,
// the real sender window and a real mail server (tests/peers). A user added
// to the working copy and saved at the exit: the mail of "S5" arrives before
// the program ends, other timers keep firing while the exit waits, and the
// database file holds the user and the closing row.
#include "common/config/Module_DB_Access.h"
#include "common/config/Module_DB_Access_BasicDefault.h"
#include "common/config/Module_DB_Access_EventTrigger.h"
#include "common/config/Module_DB_Access_ListenServer.h"
#include "common/config/Module_DB_Access_Users.h"
#include "common/notify/SendEventLogic.h"
#include "common/runtime/AppGlobals.h"
#include "common/ui/Form_SendEvent.h"
#include "common/ui/QtTimerControl.h"
#include "setup/shell/ExitFlow.h"
#include "setup/shell/SaveService.h"
#include "setup/shell/SaveWriters.h"
#include "setup/shell/WorkingCopies.h"
#include "setup/ui/ExitShell.h"
#include "tests/common/config/ConfigDbTest.h"
#include "tests/support/ProgramRunner.h"
#include "tests/support/TempAppPath.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace Module_DB_Access;

// Presses `button` on the message box that opens next; false when none
// opened within 5 s.
bool Press(QMessageBox::StandardButton button, std::string* text = nullptr) {
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 5000) {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box || !box->isVisible() || !box->button(button)) continue;
            if (text) *text = box->text().toStdString();
            box->button(button)->click();
            return true;
        }
        QTest::qWait(10);
    }
    return false;
}

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class SaveExitTest : public testsupport::ConfigDbTest {};

// The exit over the real database and writers on `window`, and a timer of
// the program's own that counts its ticks.
struct ExitRig {
    explicit ExitRig(QWidget& window, std::function<void()> unload = {}) : shell(&window, std::move(unload)) {
        QObject::connect(&other, &QTimer::timeout, [this] { ++otherTicks; });
        other.start(20);
    }
    ExitShell shell;
    DatabaseSaveWriters writers;
    WorkingCopies copies;
    SaveService save{copies, writers};
    ExitFlow flow{copies, save, shell, QtTimerFactory()};
    int otherTicks = 0;
    QTimer other;
};

TEST_F(SaveExitTest, AUserSavedAtTheExitIsStoredAndItsMailArrivesBeforeTheProgramEnds) {
    testsupport::TempDir mailbox;
    testsupport::PeerServer smtp("smtp_server.py", {mailbox.path().string()});
    ASSERT_NE(smtp.port(), 0);

    // As loaded: no account yet, the general settings' event row mails
    // through profile 1 to the test's server.
    Module_PublicFunction::SetLanguage(1);
    g_LoginUser = kAnonymousUser;
    ASSERT_EQ(GetBasicDefault(), 1);
    g_BasicDefault.sSystemName = "Depot";
    GetUser();
    ASSERT_EQ(GetEventSet(), 1);
    GetListenServer();
    for (int k = 1; k <= 3; ++k) g_ListenServer[k].sMailFrom = g_ListenServer[k].sFTPserverIP = "Empty";
    g_ListenServer[1].sMailFrom = "station@site.test";
    g_ListenServer[1].sMailReceipt = "guard@site.test";
    g_ListenServer[1].sMailServer = "127.0.0.1";
    g_ListenServer[1].lMailPort = smtp.port();
    g_EventTrigger[4].Mail_1 = -1;
    WorkingCopies::InitialSetValue();

    // The user page adds dave.
    ASSERT_EQ(g_UserDataEdit.size(), 1u);
    g_UserDataEdit[0].sUser = "dave";
    g_UserDataEdit[0].sPSWD = MakeUserPassword("dave-pw");
    g_UserDataEdit[0].bChanged = -1;

    SendEventLogic::Seams senderSeams = Form_SendEvent::HostSeams();
    senderSeams.closing = SendEventLogic::ClosingRule::SendQueued;
    Form_SendEvent sender(senderSeams);
    sender.Form_Load();
    QWidget window;
    window.resize(1019, 755);
    window.show();
    const fs::path mail = mailbox.path() / "mail-1.txt";
    bool mailBeforeEnd = false;
    bool unloaded = false;
    ExitRig rig(window, [&] {
        mailBeforeEnd = fs::exists(mail);
        unloaded = true;
    });
    ExitShell& shell = rig.shell;
    ExitFlow& flow = rig.flow;
    int& otherTicks = rig.otherTicks;

    flow.Exit();
    std::string asked;
    ASSERT_TRUE(Press(QMessageBox::Yes, &asked));
    EXPECT_EQ(asked, "Do you want to exit?");
    ASSERT_TRUE(Press(QMessageBox::Yes, &asked));
    EXPECT_EQ(asked, "Settings have changed , Do you want to save ?");
    EXPECT_FALSE(sender.Timer1().isActive()) << "the exit runs the sender on its own ticks";
    const int ticksBeforeWait = otherTicks;

    QElapsedTimer waited;
    waited.start();
    bool sawWaiting = false;
    while (flow.CurrentPhase() != ExitFlow::Phase::Ended && waited.elapsed() < 20000) {
        sawWaiting |= shell.WaitingPanel() != nullptr && !window.isEnabled();
        QTest::qWait(10);
    }
    ASSERT_EQ(flow.CurrentPhase(), ExitFlow::Phase::Ended);
    EXPECT_TRUE(unloaded);
    EXPECT_TRUE(mailBeforeEnd) << "the save's mail went out before the windows were unloaded";
    EXPECT_TRUE(sawWaiting) << "the window was disabled with its busy panel while the mail was sent";
    EXPECT_GT(otherTicks, ticksBeforeWait) << "other timers kept firing while the exit waited";
    const std::string summary = ReadFile(mail);
    EXPECT_THAT(summary, ::testing::HasSubstr("subject=Event Mail from Depot\n"));
    // The mail's body part: "part=<type>;<charset>;<Base64>".
    const std::size_t part = summary.find("part=");
    ASSERT_NE(part, std::string::npos);
    const std::string line = summary.substr(part, summary.find('\n', part) - part);
    const std::string body =
        QByteArray::fromBase64(QByteArray::fromStdString(line.substr(line.rfind(';') + 1))).toStdString();
    EXPECT_THAT(body, ::testing::HasSubstr("The trigger is 'Modify Setting of General'"));

    // The database was released; opened again, its file holds the user and
    // the rows of the save and of the end.
    EXPECT_ANY_THROW(SharedConnection()) << "released";
    ASSERT_EQ(InitialDB(), 1);
    db::RowReader users(SharedConnection(), "SELECT sUser FROM UserData");
    ASSERT_TRUE(users.Step());
    EXPECT_EQ(users.Column(0).ToText(), "dave");
    std::vector<std::string> rows;
    db::RowReader log(SharedConnection(), "SELECT User || ' ' || Description FROM SystemLog ORDER BY rowid");
    while (log.Step()) rows.push_back(log.Column(0).ToText());
    EXPECT_EQ(rows, (std::vector<std::string>{"Anonymous_Freeuser Modify Setting of General",
                                              "Anonymous_Freeuser Close Harlowe"}));
}

// The main client writes its logs for a second just as the operator saves:
// the save waits for it, the window disabled with a busy cursor and its
// event loop running, then stores the edit without a message.
TEST_F(SaveExitTest, ASaveMeetingTheMainClientsWriteWaitsForItWithTheWindowBusy) {
    g_LoginUser = kAnonymousUser;
    ASSERT_EQ(GetBasicDefault(), 1);
    GetUser();
    WorkingCopies::InitialSetValue();
    g_BasicDefaultEdit.sSystemName = "Yard";
    g_BasicDefaultEdit.bChanged = -1;

    QWidget window;
    window.resize(1019, 755);
    window.show();
    ExitRig rig(window);
    ExitFlow& flow = rig.flow;
    const int& otherTicks = rig.otherTicks;

    testsupport::OtherProgramWriting client;
    QTimer::singleShot(1000, [&] { client.Release(); });
    flow.Save();
    ASSERT_TRUE(Press(QMessageBox::Yes));
    EXPECT_EQ(flow.CurrentPhase(), ExitFlow::Phase::Saving);
    EXPECT_FALSE(window.isEnabled()) << "no input while the save waits";
    EXPECT_EQ(window.cursor().shape(), Qt::BusyCursor);
    const int ticksBeforeWait = otherTicks;
    QElapsedTimer waited;
    waited.start();
    while (flow.CurrentPhase() == ExitFlow::Phase::Saving && waited.elapsed() < 10000) QTest::qWait(10);
    EXPECT_EQ(flow.CurrentPhase(), ExitFlow::Phase::Idle);
    EXPECT_TRUE(window.isEnabled());
    EXPECT_NE(window.cursor().shape(), Qt::BusyCursor);
    EXPECT_GT(otherTicks, ticksBeforeWait + 10) << "the event loop ran while the save waited";
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(w);
        EXPECT_FALSE(box && box->isVisible()) << box->text().toStdString();
    }
    EXPECT_FALSE(rig.copies.ExitCheck());
    db::RowReader name(SharedConnection(), "SELECT sSystemName FROM BasicDefault");
    ASSERT_TRUE(name.Step());
    EXPECT_EQ(name.Column(0).ToText(), "Yard");
}

}  // namespace
