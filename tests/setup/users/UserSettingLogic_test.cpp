// The account dialog's rules on stand-in seams: which boxes are locked, the
// order of Submit's checks and what each refusal leaves, the stored
// credential (kept, or a new hash), the photo's size limit and the
// chooser's cancel, and the refill on activation.
#include "setup/users/UserSettingLogic.h"

#include "common/config/Module_DB_Access_Users.h"
#include "setup/shell/WorkingCopies.h"
#include "setup/users/UserTables.h"
#include "tests/setup/grid/PainterTestSupport.h"
#include "tests/setup/users/UserListsSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace usersettinglogictest {
namespace {

using Logic = UserSettingLogic;
using Module_DB_Access::MakeUserPassword;
using Module_DB_Access::VerifyUserPassword;

class UserSettingTest : public paintertest::PainterTest {
protected:
    void SetUp() override {
        PainterTest::SetUp();
        userlisttest::SevenGroups();
    }

    // Accounts by index with their group positions and passwords.
    static void Accounts(const std::vector<std::tuple<std::string, int16_t, std::string>>& accounts) {
        g_UserDataEdit.assign(accounts.empty() ? 1 : accounts.size(), UserDataItem{});
        int32_t admins = 0;
        for (size_t i = 0; i < accounts.size(); ++i) {
            auto& [name, group, password] = accounts[i];
            g_UserDataEdit[i].sUser = name;
            g_UserDataEdit[i].iGroup = group;
            g_UserDataEdit[i].sPSWD = password.empty() ? "" : MakeUserPassword(password);
            g_UserDataEdit[i].sCorp = name + " corp";
            g_UserDataEdit[i].sPhoto = "/photos/" + name + ".png";
            if (!name.empty() && group == 0) ++admins;
        }
        g_UserData = g_UserDataEdit;
        g_AdminUserCount = admins;
    }

    // Opens the dialog as the page does: for an entry, or (-3) a new account.
    Logic& Open(int16_t userSeled) {
        Module_GridProcess::g_EditUserIndex = userSeled;
        Module_GridProcess::iTmpchk = userSeled >= 0 ? 1 : 0;
        Logic::Seams seams;
        seams.inform = [this](int32_t text) { informed.push_back(text); };
        seams.chooseFile = [this](const std::string&, const std::string& folder, const std::string& pattern,
                                  std::function<void(const std::string&)> chosen) {
            chooserFolder = folder + "|" + pattern;
            this->chosen = std::move(chosen);
        };
        seams.showPicture = [this](const std::string& path) {
            pictures.push_back(path);
            return picture;
        };
        seams.focus = [this](int box) { focused = box; };
        seams.closed = [this](bool saved) { closed.push_back(saved); };
        logic = std::make_unique<Logic>(userSeled, std::move(seams));
        logic->Form_Load();
        logic->Form_Activate();
        return *logic;
    }

    void Type(int box, const std::string& text) { logic->SetText(box, text); }
    void TypeAll(const std::string& name, const std::string& password, const std::string& confirm) {
        Type(Logic::kName, name);
        Type(Logic::kPassword, password);
        Type(Logic::kConfirm, confirm);
    }

    std::unique_ptr<Logic> logic;
    std::vector<int32_t> informed;
    std::vector<bool> closed;
    std::vector<std::string> pictures;
    Logic::Picture picture = Logic::Picture::Shown;
    std::string chooserFolder;
    std::function<void(const std::string&)> chosen;
    int focused = -99;
};

TEST_F(UserSettingTest, TheLockRules) {
    struct Case {
        const char* what;
        std::vector<std::tuple<std::string, int16_t, std::string>> accounts;
        int16_t userSeled;
        bool name, group;
    } const cases[] = {
        {"add, no administrator", {{"bob", 3, "pw"}}, -3, true, false},
        {"add, an administrator", {{"alice", 0, "pw"}}, -3, true, true},
        {"modify the only administrator", {{"alice", 0, "pw"}, {"bob", 3, "pw"}}, 0, false, false},
        {"modify one of two administrators", {{"alice", 0, "pw"}, {"carol", 0, "pw"}}, 1, false, true},
        {"modify an account of group 3", {{"alice", 0, "pw"}, {"bob", 3, "pw"}}, 1, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Accounts(c.accounts);
        Logic& l = Open(c.userSeled);
        EXPECT_EQ(l.NameEnabled(), c.name);
        EXPECT_EQ(l.GroupEnabled(), c.group);
    }
    // The first account of an empty administrator group goes into it.
    Accounts({{"bob", 3, "pw"}});
    Open(-3);
    EXPECT_EQ(logic->GroupSelected(), 0);
    TypeAll("carol", "c-pw", "c-pw");
    logic->Submit();
    EXPECT_EQ(g_UserDataEdit.at(1).iGroup, 0);
}

TEST_F(UserSettingTest, AChangedAccountShowsItsEntryWithPlaceholdersForThePassword) {
    Accounts({{"alice", 0, "secret"}, {"bob", 4, "pw"}});
    Logic& l = Open(1);
    EXPECT_EQ(l.Text(Logic::kName), "bob");
    EXPECT_EQ(l.Text(Logic::kPassword), Logic::kPlaceholder);
    EXPECT_EQ(l.Text(Logic::kConfirm), Logic::kPlaceholder);
    EXPECT_EQ(l.Text(Logic::kCompany), "bob corp");
    EXPECT_EQ(l.GroupSelected(), 4);
    EXPECT_EQ(l.sPhotoPath(), "/photos/bob.png");
    EXPECT_EQ(pictures, std::vector<std::string>{"/photos/bob.png"});
    EXPECT_EQ(l.Groups(), (std::vector<std::string>{"G0", "G1", "G2", "G3", "G4", "G5", "G6"}));
}

// Submit's checks in their order, each refusal with its message, its log
// line, its focus and what it leaves in the boxes.
TEST_F(UserSettingTest, SubmitRefusesInOrderAndKeepsTheTypingButForAMissingName) {
    struct Case {
        const char* what;
        int16_t userSeled;
        const char* name;
        const char* password;
        const char* confirm;
        int32_t text;
        const char* logLine;
        int focus;
    } const cases[] = {
        {"no name", -3, "", "pw", "pw", Logic::kNoName, "save user error: no name", Logic::kName},
        {"a taken name", -3, "alice", "", "x", Logic::kNameInUse, "save user error: name duplicated",
         Logic::kName},
        {"no password", -3, "dave", "", "x", Logic::kNoPassword, "save user error: no pswd",
         Logic::kPassword},
        {"confirmation in another case", -3, "dave", "Secret", "secret", Logic::kPasswordsDiffer,
         "save user error: pswd is not same", Logic::kConfirm},
        {"a change emptying its password", 1, "bob", "", "", Logic::kNoPassword, "save user error: no pswd",
         Logic::kPassword},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Accounts({{"alice", 0, "a-pw"}, {"bob", 3, "b-pw"}});
        informed.clear();
        Open(c.userSeled);
        if (c.userSeled < 0) Type(Logic::kName, c.name);
        Type(Logic::kPassword, c.password);
        Type(Logic::kConfirm, c.confirm);
        const size_t lines = LogLines(c.logLine);
        logic->Submit();
        EXPECT_EQ(informed, std::vector<int32_t>{c.text});
        EXPECT_EQ(LogLines(c.logLine), lines + 1);
        EXPECT_EQ(focused, c.focus);
        EXPECT_TRUE(closed.empty());
        const bool cleared = c.text == Logic::kNoName;
        EXPECT_EQ(logic->Text(Logic::kPassword), cleared ? "" : c.password);
        EXPECT_EQ(logic->Text(Logic::kConfirm), cleared ? "" : c.confirm);
        EXPECT_EQ(g_UserDataEdit.size(), 2u);
        EXPECT_EQ(g_UserDataEdit[1].bChanged, 0);
    }
    // The refusal lines: the fixed messages under "init" and "user" alone.
    const std::string log = appPath_.LogText();
    EXPECT_NE(log.find("\"init\",\"user\""), std::string::npos) << log;
    for (const char* typed : {"Secret", "a-pw", "b-pw"})
        EXPECT_EQ(log.find(typed), std::string::npos) << typed;
}

TEST_F(UserSettingTest, AStoredAccountWithoutAGroupIsRefusedUntilOneIsChosen) {
    Accounts({{"alice", 0, "a-pw"}, {"bob", -1, "b-pw"}});
    Logic& l = Open(1);
    EXPECT_EQ(l.GroupSelected(), -1);
    l.Submit();
    EXPECT_EQ(informed, std::vector<int32_t>{Logic::kNoGroup});
    EXPECT_EQ(focused, -1);
    EXPECT_EQ(LogLines("save user error: no group"), 1u);
    l.SelectGroup(5);
    l.Submit();
    EXPECT_EQ(closed, std::vector<bool>{true});
    EXPECT_EQ(g_UserDataEdit[1].iGroup, 5);
}

TEST_F(UserSettingTest, TheStoredCredentialIsKeptUnlessANewPasswordIsTyped) {
    Accounts({{"alice", 0, "a-pw"}, {"bob", 3, ""}});
    g_UserDataEdit[1].sPSWD = g_UserData[1].sPSWD = "legacy plain";
    const std::string aliceHash = g_UserDataEdit[0].sPSWD;

    // Nothing typed: marked, the credential byte for byte.
    Open(1).Submit();
    EXPECT_EQ(closed, std::vector<bool>{true});
    EXPECT_EQ(g_UserDataEdit[1].sPSWD, "legacy plain");
    EXPECT_NE(g_UserDataEdit[1].bChanged, 0);
    EXPECT_EQ(Module_GridProcess::iTmpchk, 0);

    // The same password typed into one box only: still the same credential.
    Open(0);
    Type(Logic::kPassword, "a-pw");
    logic->Submit();
    EXPECT_EQ(g_UserDataEdit[0].sPSWD, aliceHash);
    Open(0);
    Type(Logic::kConfirm, "other");
    logic->Submit();
    EXPECT_EQ(informed.back(), Logic::kPasswordsDiffer);

    // A new one typed twice: hashed; it verifies, the old one no longer.
    Open(0);
    Type(Logic::kPassword, "n3w");
    Type(Logic::kConfirm, "n3w");
    logic->Submit();
    const std::string stored = g_UserDataEdit[0].sPSWD;
    EXPECT_NE(stored, "n3w");
    EXPECT_TRUE(VerifyUserPassword(stored, "n3w"));
    EXPECT_FALSE(VerifyUserPassword(stored, "a-pw"));
}

TEST_F(UserSettingTest, ANewAccountMayDifferOnlyInCaseAndHaveABlankPassword) {
    Accounts({{"Bob", 0, "pw"}});
    Open(-3);
    TypeAll("bob", "   ", "   ");
    Type(Logic::kMainMail, "bob@one");
    logic->SelectGroup(2);
    logic->Submit();
    ASSERT_EQ(closed, std::vector<bool>{true});
    const UserDataItem& bob = g_UserDataEdit.at(1);
    EXPECT_EQ(bob.sUser, "bob");
    EXPECT_TRUE(VerifyUserPassword(bob.sPSWD, "   "));
    EXPECT_EQ(bob.sEmail[0], "bob@one");
    EXPECT_EQ(bob.iGroup, 2);

    // The Check button says the same as the add check.
    Open(-3);
    Type(Logic::kName, "Bob");
    logic->Check();
    Type(Logic::kName, "BOB");
    logic->Check();
    Type(Logic::kName, "");
    logic->Check();
    EXPECT_EQ(informed, (std::vector<int32_t>{Logic::kNameInUse, Logic::kNameFree}));
}

TEST_F(UserSettingTest, CancelStoresNothing) {
    Accounts({{"alice", 0, "a-pw"}});
    const auto before = g_UserDataEdit[0].sPSWD;
    Open(0);
    Type(Logic::kPassword, "zz");
    Type(Logic::kCompany, "new corp");
    logic->Cancel();
    EXPECT_EQ(closed, std::vector<bool>{false});
    EXPECT_EQ(g_UserDataEdit[0].sCorp, "alice corp");
    EXPECT_EQ(g_UserDataEdit[0].sPSWD, before);
    EXPECT_EQ(g_UserDataEdit[0].bChanged, 0);
}

TEST_F(UserSettingTest, APhotoUpToTenMillionBytesIsTakenAndTheChooserCancelKeepsTheOldOne) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(g_AppPath) / "Images";
    fs::create_directories(folder);
    const auto sparse = [&](const char* name, std::uintmax_t bytes) {
        const fs::path p = folder / name;
        std::ofstream(p).close();
        fs::resize_file(p, bytes);
        return p.string();
    };
    const std::string exact = sparse("exact.png", 10000000);
    const std::string over = sparse("over.png", 10000001);

    Accounts({{"alice", 0, "a-pw"}});
    Open(0);
    Type(Logic::kCompany, "typed meanwhile");
    logic->Image1_DblClick();
    EXPECT_EQ(chooserFolder, folder.string() + "|*.bmp;*.jpg;*.gif;*.png");
    chosen(over);
    EXPECT_EQ(informed, std::vector<int32_t>{Logic::kPhotoTooLarge});
    EXPECT_EQ(logic->sPhotoPath(), "/photos/alice.png");

    logic->Image1_DblClick();
    chosen(exact);
    EXPECT_EQ(logic->sPhotoPath(), exact);
    EXPECT_EQ(pictures.back(), exact);
    // The dialog is active again: its entry refilled, the new photo kept and
    // not read twice.
    EXPECT_EQ(logic->Text(Logic::kCompany), "alice corp");
    EXPECT_EQ(std::count(pictures.begin(), pictures.end(), exact), 1);

    logic->Image1_DblClick();
    chosen("");
    EXPECT_EQ(logic->sPhotoPath(), exact);

    // A file claiming too large a picture: refused; one that is no picture:
    // logged, its path taken all the same.
    picture = Logic::Picture::TooLarge;
    logic->Image1_DblClick();
    chosen(sparse("huge.png", 1024));
    EXPECT_EQ(logic->sPhotoPath(), exact);
    EXPECT_EQ(informed.back(), Logic::kPhotoTooLarge);
    picture = Logic::Picture::Undecodable;
    logic->Image1_DblClick();
    const std::string broken = sparse("broken.png", 10);
    chosen(broken);
    EXPECT_EQ(logic->sPhotoPath(), broken);
    EXPECT_EQ(LogLines("is no picture"), 1u);
    logic->Submit();
    EXPECT_EQ(g_UserDataEdit[0].sPhoto, broken);
}

}  // namespace
}  // namespace usersettinglogictest
