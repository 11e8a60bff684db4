// The setup program's start on its real parts, offscreen: the database file
// of the installation, the login dialog, the component host on the real
// components against the simulated recorder (tools/simrec, 127.0.0.2), and
// the window. Alice's typed password opens the window and her "Zelm740"
// recorder, with the event set-up on one channel, gets one session login; a
// recorder that keeps silent holds nothing up. Then the tree's actions on
// the running window: the station's name changed on the system page and
// saved, a change left at the exit, and the main viewer started at the end.
#include "setup/ui/SetupStart.h"
#include "tests/setup/ui/SetupWindowSupport.h"

#include "common/command/SessionTable.h"
#include "common/config/Module_DB_Access.h"
#include "common/config/Module_DB_Access_Users.h"
#include "common/host/Form_COM.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "devicecmd/CgiEngine.h"
#include "setup/ui/TreeSpecView.h"
#include "tools/simrec/SimRecorder.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <sys/stat.h>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

int TreeItems(QTreeWidget* tree) {
    int n = 0;
    for (QTreeWidgetItemIterator it(tree); *it != nullptr; ++it) ++n;
    return n;
}

// The open message box, if any.
QMessageBox* OpenBox() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box != nullptr && box->isVisible()) return box;
    return nullptr;
}

class SetupStartTest : public ::testing::Test {
protected:
    void SetUp() override {
        tamblet::CGI_SetDiagnostics(false);
        const fs::path file = fs::path(g_AppPath) / "Database" / "Database.mdb";
        fs::create_directories(file.parent_path());
        fs::copy_file(fs::path(CADDOW_BIN_DIR) / "Database" / "Database.mdb.tmp", file);
        ASSERT_EQ(connection_.Open(file, Module_DB_Access::kShippedDatabasePassword), db::OpenStatus::kOpen);
    }
    void TearDown() override {
        start_.reset();
        Form_COM::Unload();
        recorder_.reset();
    }
    void StartRecorder(std::chrono::milliseconds replyDelay = {}) {
        simrec::RecorderSetup setup;
        setup.accounts = {{"admin", "test-secret"}};
        recorder_ = std::make_unique<simrec::SimRecorder>(setup);
        std::string why;
        ASSERT_EQ(recorder_->Start(&why), rt::kSuccess) << why;
        if (replyDelay.count() > 0) recorder_->SetReplyDelay(replyDelay);
        // A "Zelm740" with the event set-up on its one channel.
        connection_.Execute(
            "INSERT INTO Zelm (iZelm_Num, sZelm_Name, sZelm_IP, iZelm_HttpPort, iZelm_VideoPort, "
            "sZelm_UserName, "
            "sZelm_Password, iZelm_Maxchannel, sZelm_DeviceType, iSub_Channel, sSub_CH_Name, sSub_CH_IP, "
            "bEventSet) "
            "VALUES (1, 'Vorn', ?, ?, ?, 'admin', 'test-secret', 1, 'Zelm740', 1, 'door', '192.168.0.50', 1)",
            {db::Value(recorder_->Address()), db::Value(static_cast<int32_t>(recorder_->HttpPort())),
             db::Value(static_cast<int32_t>(recorder_->VtcPort()))});
    }
    // The session control's logins the recorder answered.
    std::size_t Logins() const {
        const auto log = recorder_->Requests();
        return static_cast<std::size_t>(
            std::count_if(log.begin(), log.end(), [](const simrec::LoggedRequest& r) {
                return r.kind == simrec::LoggedRequest::Command && r.id == 4107;
            }));
    }
    std::vector<std::string> SystemLog() {
        std::vector<std::string> rows;
        db::RowReader log(connection_, "SELECT User || ' ' || Description FROM SystemLog ORDER BY rowid");
        while (log.Step()) rows.push_back(log.Column(0).ToText());
        return rows;
    }
    std::string StoredName() {
        db::RowReader row(connection_, "SELECT sSystemName FROM BasicDefault");
        return row.Step() ? row.Column(0).ToText() : std::string("(no row)");
    }
    Form_Initial& Begin() {
        start_ = std::make_unique<SetupStart>();
        start_->Begin();
        return start_->window();
    }

    db::Connection connection_;
    std::unique_ptr<simrec::SimRecorder> recorder_;
    std::unique_ptr<SetupStart> start_;
};

}  // namespace

TEST_F(SetupStartTest, AlicesTypedPasswordOpensTheWindowAndHerZelm740RecorderLogsInOnce) {
    StartRecorder();
    connection_.Execute("INSERT INTO UserData (sUser, sPSWD, bEnable, iGroup) VALUES ('alice', ?, 1, 0)",
                        {db::Value(Module_DB_Access::MakeUserPassword("Gate-42"))});
    Form_Initial& window = Begin();
    ASSERT_TRUE(setupwindowtest::WaitFor(
        [&] { return window.loginDialog() && window.loginDialog()->isVisible(); }, 20s));
    EXPECT_FALSE(window.isVisible()) << "the window shows once the start is done";
    Form_Login* login = window.loginDialog();
    EXPECT_EQ(login->Label1(1)->text(), "Harlowe");

    // A wrong password: the message opens and the dialog waits behind it,
    // nothing waits in a loop of its own (this test goes on at once).
    QTest::keyClicks(login->txtLogin(0), "alice");
    QTest::keyClicks(login->txtLogin(1), "wrong");
    QTest::keyClick(login->txtLogin(1), Qt::Key_Return);
    QTest::qWait(50);
    QMessageBox* box = OpenBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "Incorrect User Account or Password !");
    box->button(QMessageBox::Ok)->click();
    EXPECT_TRUE(login->isVisible());

    QTest::keyClicks(login->txtLogin(1), "Gate-42");
    QTest::keyClick(login->txtLogin(1), Qt::Key_Return);
    ASSERT_TRUE(setupwindowtest::WaitFor([&] { return window.isVisible(); }, 10s));
    EXPECT_EQ(g_LoginUser, "alice");
    EXPECT_EQ(TreeItems(window.Tree_Function_List()), 22);
    EXPECT_EQ(window.ShownPage(), 0);
    EXPECT_EQ(SystemLog(), std::vector<std::string>{"alice Open Harlowe"});
    ASSERT_TRUE(setupwindowtest::WaitFor([&] { return g_MyVornControl[0].iServiceStatus == 9; }, 20s));
    setupwindowtest::WaitFor([] { return false; }, 300ms);
    EXPECT_EQ(Logins(), 1u);

    // A request to end: the exit as Exit answered No, the closing row.
    window.Exit().Terminate();
    ASSERT_TRUE(setupwindowtest::WaitFor(
        [&] { return window.Exit().CurrentPhase() == ExitFlow::Phase::Ended; }, 20s));
    EXPECT_EQ(SystemLog(), (std::vector<std::string>{"alice Open Harlowe", "alice Close Harlowe"}));
}

TEST_F(SetupStartTest, ARecorderThatKeepsSilentDoesNotHoldTheWindowBack) {
    StartRecorder(8000ms);
    Form_Initial& window = Begin();
    ASSERT_TRUE(setupwindowtest::WaitFor([&] { return window.isVisible(); }, 20s));
    EXPECT_EQ(g_LoginUser, "Anonymous_Freeuser");
    EXPECT_NE(g_MyVornControl[0].iServiceStatus, 9) << "the recorder has not answered yet";
    EXPECT_NE(g_ZelmInfo[0].bCamMDSession, 0) << "its session was asked for";
    EXPECT_EQ(SystemLog(), std::vector<std::string>{"Anonymous_Freeuser Open Harlowe"});
}

// The window's layout records take the login user's stored patterns as
// their working copies, and the window's own save writes an edit of them.
TEST_F(SetupStartTest, TheLoginUsersPatternsAreTheWindowsLayoutRecordsAndItsSaveStoresTheirEdit) {
    connection_.Execute(
        "INSERT INTO Pattern (sOwner, iID, iSplit, sCHSequence, sName) "
        "VALUES ('Anonymous_Freeuser', 1, 4, '1\\1,1\\2,0\\0,0\\0', 'Gate')");
    Form_Initial& window = Begin();
    ASSERT_TRUE(setupwindowtest::WaitFor([&] { return window.isVisible(); }, 20s));
    ASSERT_EQ(window.Copies().layouts, &window.Layouts());
    auto& patterns = window.Layouts().edit.patterns;
    ASSERT_EQ(patterns.size(), 1u);
    EXPECT_EQ(patterns[0].sName, "Gate");
    EXPECT_EQ(patterns[0].sCHSequence, "1\\1,1\\2,0\\0,0\\0");

    patterns[0].sName = "Gate west";
    patterns[0].bChanged = 1;
    ASSERT_TRUE(window.Save().SaveCheck());
    db::RowReader rows(connection_, "SELECT sName FROM Pattern WHERE sOwner = 'Anonymous_Freeuser'");
    std::vector<std::string> names;
    while (rows.Step()) names.push_back(rows.Column(0).ToText());
    EXPECT_EQ(names, std::vector<std::string>{"Gate west"});
}

namespace {

void ClickSetupNode(Form_Initial& window, const std::string& key) {
    QTreeWidget* tree = window.Tree_Function_List();
    QTreeWidgetItem* item = TreeSpecView::FindItem(tree, key);
    ASSERT_NE(item, nullptr) << key;
    tree->scrollToItem(item);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
}

// Waits for the question of text `text` and answers it.
void Answer(int32_t text, QMessageBox::StandardButton button) {
    const std::string expected = Module_PublicFunction::GetLangText(text);
    QMessageBox* box = nullptr;
    ASSERT_TRUE(setupwindowtest::WaitFor(
        [&] { return (box = OpenBox()) != nullptr && box->text().toStdString() == expected; }, 10s))
        << "no question " << text;
    box->button(button)->click();
}

void TypeSystemName(Form_Initial& window, const char* name) {
    auto* box = window.findChild<QLineEdit*>(QStringLiteral("Text1_fm0(0)"));
    ASSERT_NE(box, nullptr);
    box->selectAll();
    QTest::keyClicks(box, name);
}

}  // namespace

TEST_F(SetupStartTest, TheNameSavedFromTheSystemPageIsStoredAndAChangeLeftAtTheExitIsNot) {
    StartRecorder();
    Form_Initial& window = Begin();
    ASSERT_TRUE(setupwindowtest::WaitFor([&] { return window.isVisible(); }, 20s));
    ASSERT_EQ(window.ShownPage(), 0);
    const std::string before = StoredName();

    TypeSystemName(window, "North Gate 'B'");
    ClickSetupNode(window, "Save");
    Answer(511, QMessageBox::Yes);
    ASSERT_TRUE(setupwindowtest::WaitFor([&] { return StoredName() == "North Gate 'B'"; }, 10s))
        << StoredName();
    EXPECT_EQ(SystemLog(), (std::vector<std::string>{"Anonymous_Freeuser Open Harlowe",
                                                     "Anonymous_Freeuser Modify Setting of System"}));
    EXPECT_EQ(window.iCurrentPage(), 0);
    EXPECT_EQ(window.ShownPage(), 0);

    // Another change, then Exit: not saved when the operator says No.
    TypeSystemName(window, "South Gate");
    ClickSetupNode(window, "Exit");
    Answer(509, QMessageBox::Yes);
    Answer(514, QMessageBox::No);
    ASSERT_TRUE(setupwindowtest::WaitFor(
        [&] { return window.Exit().CurrentPhase() == ExitFlow::Phase::Ended; }, 40s));
    EXPECT_EQ(StoredName(), "North Gate 'B'");
    EXPECT_NE(before, "North Gate 'B'");
    EXPECT_EQ(SystemLog(), (std::vector<std::string>{"Anonymous_Freeuser Open Harlowe",
                                                     "Anonymous_Freeuser Modify Setting of System",
                                                     "Anonymous_Freeuser Close Harlowe"}));
    // After the exit the tree is inert.
    ClickSetupNode(window, "Save");
    QTest::qWait(50);
    EXPECT_EQ(OpenBox(), nullptr);
}

TEST_F(SetupStartTest, MainViewerInTheTreeStartsTheInstallationsMainClientOnceAtTheEnd) {
    // The installation's main client: a stand-in that notes each start.
    const fs::path client = fs::path(g_AppPath) / "Feltmark";
    const fs::path started = fs::path(g_AppPath) / "feltmark-started.txt";
    std::ofstream(client) << "#!/bin/sh\necho started >> '" << started.string() << "'\n";
    ::chmod(client.c_str(), 0755);
    Form_Initial& window = Begin();
    ASSERT_TRUE(setupwindowtest::WaitFor([&] { return window.isVisible(); }, 20s));

    ClickSetupNode(window, "MainViewer");
    Answer(508, QMessageBox::Yes);
    ASSERT_TRUE(setupwindowtest::WaitFor(
        [&] { return window.Exit().CurrentPhase() == ExitFlow::Phase::Ended; }, 40s));
    ASSERT_TRUE(setupwindowtest::WaitFor([&] { return fs::exists(started); }, 10s));
    // A second click after the end starts nothing more.
    ClickSetupNode(window, "MainViewer");
    setupwindowtest::WaitFor([] { return false; }, 300ms);
    std::ifstream lines(started);
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) ++count;
    EXPECT_EQ(count, 1);
}

TEST_F(SetupStartTest, ASavedStartUpModeWritesTheAutostartEntryAndAFolderThatCannotTakeItFailsTheSave) {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    ASSERT_NE(config, nullptr);
    const fs::path folder = fs::path(config) / "autostart";
    const fs::path entry = folder / "Caddow Feltmark.desktop";
    // A file where the folder belongs.
    fs::create_directories(folder.parent_path());
    std::ofstream(folder) << "not a folder";
    const auto storedStartUp = [this] {
        db::RowReader row(connection_, "SELECT bStartup FROM BasicDefault");
        return row.Step() ? row.Column(0).ToText() : std::string("(no row)");
    };
    const std::string manual = storedStartUp();
    Form_Initial& window = Begin();
    ASSERT_TRUE(setupwindowtest::WaitFor([&] { return window.isVisible(); }, 20s));

    auto* automatic = window.findChild<QRadioButton*>(QStringLiteral("optStartUp(1)"));
    ASSERT_NE(automatic, nullptr);
    QTest::mouseClick(automatic, Qt::LeftButton);
    ClickSetupNode(window, "Save");
    Answer(511, QMessageBox::Yes);
    Answer(797, QMessageBox::Ok);
    EXPECT_EQ(storedStartUp(), manual) << "nothing of the save is stored";
    EXPECT_TRUE(fs::is_regular_file(folder));

    fs::remove(folder);
    ClickSetupNode(window, "Save");
    Answer(511, QMessageBox::Yes);
    ASSERT_TRUE(setupwindowtest::WaitFor([&] { return fs::exists(entry); }, 10s));
    EXPECT_NE(storedStartUp(), manual);
    std::ifstream text(entry);
    const std::string written((std::istreambuf_iterator<char>(text)), std::istreambuf_iterator<char>());
    EXPECT_NE(written.find("Feltmark\""), std::string::npos) << written;

    QTest::mouseClick(window.findChild<QRadioButton*>(QStringLiteral("optStartUp(0)")), Qt::LeftButton);
    ClickSetupNode(window, "Save");
    Answer(511, QMessageBox::Yes);
    ASSERT_TRUE(setupwindowtest::WaitFor([&] { return !fs::exists(entry); }, 10s));
    EXPECT_EQ(storedStartUp(), manual);
}
