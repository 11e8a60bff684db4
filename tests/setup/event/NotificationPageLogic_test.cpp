// The notification server page without widgets: what the buttons do after
// each event, what typing a row click or a kind switch drops, the order of
// the Save and Test checks, what Save stores, the sound chooser's size
// limit, and a test's run: the page given back in every outcome, nothing
// stored changed.
#include "setup/event/NotificationPageLogic.h"

#include "common/config/Module_DB_Access_ListenServer.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "tests/support/TempAppPath.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>

namespace {

using namespace notification;
using F = Field;

// Expected messages are looked up by number in the same table as the page's own, so the tests do
// not depend on the wording.
std::string PageText(int n) {
    return Module_PublicFunction::GetLangText(n);
}

// Stands in for the widgets by keeping the last value shown per kind or field, and every message
// in order. ShowButtons is ignored because the tests ask the logic itself through buttons().
class NotingPageView final : public NotificationPageView {
public:
    void ShowKind(Kind kind) override { shown = kind; }
    void DrawGrid(Kind kind, const GridSpec& grid) override { grids[kind] = grid; }
    void ShowField(Field field, const std::string& text) override { fields[field] = text; }
    void EnableFields(Kind kind, bool enabled) override { enabled_[kind] = enabled; }
    void ShowButtons(bool, bool, bool) override {}
    void Focus(Field field) override { focus = field; }
    void Inform(const std::string& text) override { messages.push_back(text); }
    void ShowBusy(bool b, const std::string& what) override {
        busy = b;
        busyText = what;
    }

    Kind shown = kMail;
    std::map<Kind, GridSpec> grids;
    // Read with operator[], so a field that was not shown reads as an empty string.
    std::map<Field, std::string> fields;
    std::map<Kind, bool> enabled_;
    // Holds the last field focused and is not cleared between steps, so a check is only worth as
    // much as the step just before it.
    std::optional<Field> focus;
    std::vector<std::string> messages;
    bool busy = false;
    std::string busyText;
};

// Records each request and keeps its callback without calling it. A test thus stays running until
// the test code delivers the outcome, which leaves room to check the page in between.
class HeldTesters final : public Testers {
public:
    void Mail(const TestMail& m, std::function<void(bool)> done) override {
        mails.push_back(m);
        mailDone = std::move(done);
    }
    void Upload(const TestUpload& u, std::function<void(bool)> done) override {
        uploads.push_back(u);
        uploadDone = std::move(done);
    }
    void Alert(const TestAlert& a, std::function<void(const DeviceReply&)> done) override {
        alerts.push_back(a);
        alertDone = std::move(done);
    }
    // Takes no callback: a sound has no outcome to wait for, so the page cannot be held by it.
    void Sound(const std::string& path) override { sounds.push_back(path); }

    std::vector<TestMail> mails;
    std::vector<TestUpload> uploads;
    std::vector<TestAlert> alerts;
    std::vector<std::string> sounds;
    std::function<void(bool)> mailDone, uploadDone;
    std::function<void(const DeviceReply&)> alertDone;
};

ListenServerInfo StoredProfile(int k) {
    ListenServerInfo p;
    const std::string n = std::to_string(k);
    p.sMailFrom = "cam" + n + "@site.test";
    p.sMailServer = "mail" + n;
    p.lMailPort = 25;
    p.sMailUser = "u" + n;
    p.sMailPassword = "mpw" + n;
    p.sMailName = "Guard " + n;
    p.sMailReceipt = "guard" + n + "@site.test";
    p.sFTPserverIP = "10.0.0." + n;
    p.iFTPPort = 21;
    p.sFTPUser = "f" + n;
    p.sFTPPassword = "fpw" + n;
    p.sFTPPath = "/up" + n;
    p.sAlertIP = "10.1.0." + n;
    p.iAlertPort = 10000;
    p.sAlertText = "/alarm" + n;
    p.sWaringName = "Siren " + n;
    p.sWarningPath = "/s" + n + ".wav";
    return p;
}

class NotificationPageTest : public ::testing::Test {
protected:
    // Profiles are numbered from 1 to 3. The seams point at members of this fixture, so a test can
    // read what the page stored straight from profiles.
    NotificationPageTest() {
        for (int k = 1; k <= 3; ++k) profiles[k] = StoredProfile(k);
        seams.testers = &testers;
        seams.profiles = &profiles;
        seams.exitToOverview = [this] { ++exits; };
        // Keeps the callback instead of answering, so the test decides when and with which path
        // the chooser ends.
        seams.chooseSound = [this](std::function<void(const std::string&)> chosen) {
            choose = std::move(chosen);
        };
        // Reads the member at each call, so a test changes the answer by setting size. No value
        // stands for a size that could not be found out.
        seams.fileSize = [this](const std::string&) { return size; };
        seams.systemName = [] { return std::string("Gate"); };
    }
    // Made on the first call, after the constructor has filled the seams, and the same object is
    // returned from then on.
    NotificationPageLogic& Page() {
        if (!logic) logic.emplace(view, seams);
        return *logic;
    }
    // Types `text` into the field as keys and as the control's text.
    void Type(Field f, const std::string& text) {
        // Starts empty, so typing replaces the field's text. Each key is offered to KeyPress first
        // and only accepted ones reach FieldText, as with a real control; calling FieldText alone
        // acts like pasting.
        std::string now;
        for (char c : text)
            if (Page().KeyPress(f, c)) now += c;
        Page().FieldText(f, now);
    }

    testsupport::TempAppPath appPath;
    ListenServerProfiles profiles;
    NotingPageView view;
    HeldTesters testers;
    NotificationPageLogic::Seams seams;
    // Declared after the view, testers and profiles it works on, so it is destroyed before them.
    std::optional<NotificationPageLogic> logic;
    int exits = 0;
    std::function<void(const std::string&)> choose;
    std::optional<int64_t> size = 100;
};

using B = NotificationPageLogic::Buttons;

TEST_F(NotificationPageTest, TheButtonsFollowEachEventOfThePage) {
    auto& page = Page();
    page.Open(kFtp);
    // The first flag stays off until a key is typed; the other two come on as soon as a row is
    // selected.
    EXPECT_EQ(page.buttons(), (B{false, false, false}));
    EXPECT_EQ(view.fields[F::FtpPath], "/");
    EXPECT_FALSE(view.enabled_[kFtp]);

    page.GridClick(0);  // the header
    EXPECT_EQ(page.buttons(), (B{false, false, false}));
    EXPECT_EQ(page.Selected(), 0);

    // Grid rows count from 1 below the header, so row 2 is profile 2 and its password is "fpw2".
    page.GridClick(2);
    EXPECT_EQ(page.buttons(), (B{false, true, true}));
    EXPECT_TRUE(view.enabled_[kFtp]);
    EXPECT_EQ(view.focus, F::FtpServer);
    EXPECT_EQ(view.fields[F::FtpPassword], "fpw2") << "the password comes from the working copy";

    // The return value says whether the key goes into the field, the flags whether it counts as a
    // change. The two are independent: Backspace is let through without lighting the first flag,
    // while the dropped letter lights it.
    EXPECT_TRUE(page.KeyPress(F::FtpPort, '\b'));
    EXPECT_EQ(page.buttons(), (B{false, true, true})) << "Backspace in a port leaves the buttons";
    EXPECT_FALSE(page.KeyPress(F::FtpPort, 'a')) << "a letter is dropped";
    EXPECT_EQ(page.buttons(), (B{true, true, true})) << "but turns the buttons on";

    // The index picks the action: 0 runs the test, 1 saves, 2 cancels and 3 leaves for the
    // overview.
    page.cmdEvent_Click(2);  // Cancel
    EXPECT_EQ(page.buttons(), (B{false, false, false}));
    EXPECT_EQ(page.Selected(), 0);

    // The addressee fields have no key handling.
    page.Open(kMail);
    page.GridClick(1);
    EXPECT_TRUE(page.KeyPress(F::MailName, 'x'));
    EXPECT_EQ(page.buttons(), (B{false, true, true}));
    // The port does handle its keys, so a digit lights the first flag where the addressee's name
    // did not.
    EXPECT_TRUE(page.KeyPress(F::MailPort, '7'));
    EXPECT_EQ(page.buttons(), (B{true, true, true}));

    page.cmdEvent_Click(3);
    EXPECT_EQ(exits, 1);
}

TEST_F(NotificationPageTest, UnsavedTypingIsDroppedByARowClickAKindSwitchOrCancel) {
    auto& page = Page();
    page.Open(kMail);
    page.GridClick(1);
    Type(F::MailServer, "typed.example");
    page.GridClick(3);
    EXPECT_EQ(view.fields[F::MailServer], "mail3");
    // Both sides are compared: what the view was told to show and the text the logic holds, from
    // which Save and Test work.
    EXPECT_EQ(page.Text(F::MailServer), "mail3");

    Type(F::MailServer, "typed.example");
    // Going to another kind and back clears the fields and the selection, not just the typed text.
    page.Open(kAlert);
    page.Open(kMail);
    EXPECT_EQ(page.Text(F::MailServer), "");
    EXPECT_EQ(page.Selected(), 0);

    page.GridClick(3);
    Type(F::MailServer, "typed.example");
    page.cmdEvent_Click(2);
    // Neither the texts nor the change marks may move: what is typed stays in the page until Save.
    for (int k = 1; k <= 3; ++k) {
        EXPECT_EQ(profiles[k].sMailServer, "mail" + std::to_string(k));
        EXPECT_EQ(profiles[k].bChanged, 0);
    }
    // Grids are only added to this map by DrawGrid, so four entries mean that each of the four
    // kinds was drawn, also those not opened here.
    EXPECT_EQ(view.grids.size(), 4u) << "Cancel draws every grid anew";
}

TEST_F(NotificationPageTest, SaveStoresTheKindsFieldsIntoTheSelectedProfileAndResetsThePage) {
    auto& page = Page();
    page.Open(kMail);
    page.GridClick(2);
    // FieldText without KeyPress leaves the first flag off, yet the click below saves: the handler
    // goes by the selection and not by the flag.
    Page().FieldText(F::MailServer, "smtp.new");
    Page().FieldText(F::MailUser, "");
    Page().FieldText(F::MailPassword, "");
    Page().FieldText(F::MailPort, "587");
    page.cmdEvent_Click(1);

    EXPECT_TRUE(view.messages.empty());
    const ListenServerInfo& p = profiles[2];
    EXPECT_EQ(p.sMailServer, "smtp.new");
    EXPECT_EQ(p.lMailPort, 587);
    EXPECT_EQ(p.sMailUser, "") << "a mail profile may have no login";
    // The mark tells changed profiles from untouched ones. Only the selected profile gets it, as
    // the check on profile 1 shows.
    EXPECT_EQ(p.bChanged, 1);
    EXPECT_EQ(p.sFTPserverIP, "10.0.0.2") << "the other kinds of the profile stay";
    EXPECT_EQ(p.sWaringName, "Siren 2");
    EXPECT_EQ(profiles[1].bChanged, 0);
    EXPECT_EQ(page.Selected(), 0);
    EXPECT_EQ(page.Text(F::MailFrom), "");
    EXPECT_EQ(page.buttons(), (B{false, false, false}));
    const GridSpec& grid = view.grids[kMail];
    // Rows and cells count from 0 here, without the header, so at(1) is profile 2, the one
    // GridClick(2) selected.
    EXPECT_EQ(grid.rows.at(1).cells.at(3).text, "smtp.new");

    // The FTP password shows masked in the grid, never in clear.
    page.Open(kFtp);
    page.GridClick(1);
    Page().FieldText(F::FtpPassword, "n3w!");
    Page().FieldText(F::FtpPath, "");
    page.cmdEvent_Click(1);
    EXPECT_EQ(profiles[1].sFTPPassword, "n3w!");
    EXPECT_EQ(profiles[1].sFTPPath, "") << "an empty path is stored empty";
    // The cell text itself is masked although the column has no width, so widening the column
    // would not bring the password to light.
    EXPECT_EQ(view.grids[kFtp].rows.at(0).cells.at(5).text, "****");
    EXPECT_EQ(view.grids[kFtp].columns.at(5).twips, 0) << "the password column is hidden";

    // Save with nothing selected does nothing and says nothing.
    page.Open(kSound);
    page.cmdEvent_Click(1);
    EXPECT_TRUE(view.messages.empty());
}

// One set of edits and what Save and Test each make of it. The numbers are message texts; where
// one is 0 the focus beside it is not compared.
struct CheckCase {
    const char* what;
    Kind kind;
    std::vector<std::pair<Field, std::string>> set;
    int saveText;  // 0: stored
    // Laid over profile 1, whose fields pass every check as stored, so a refusal comes from these
    // edits alone.
    Field saveFocus;
    int testText;  // 0: the test goes out
    Field testFocus;
};

TEST_F(NotificationPageTest, SaveAndTestRunTheirChecksInTheirOwnOrder) {
    // Two faults at once show the order. With server and addressee both empty, Save names the
    // addressee (488) but Test names the server (485). The port cases mark the range: 1 and 65535
    // pass, 0 and 65536 give 93, and an empty port has its own message, 492. A line break counts
    // like a missing field, while an alert address of blanks passes Save but not Test.
    const std::vector<CheckCase> cases = {
        {"sender and addressee empty",
         kMail,
         {{F::MailFrom, ""}, {F::MailName, ""}},
         484,
         F::MailFrom,
         484,
         F::MailFrom},
        {"server and addressee empty",
         kMail,
         {{F::MailServer, ""}, {F::MailName, ""}},
         488,
         F::MailName,
         485,
         F::MailFrom},
        {"mail port empty", kMail, {{F::MailPort, ""}}, 492, F::MailPort, 492, F::MailFrom},
        {"mail port 0", kMail, {{F::MailPort, "0"}}, 93, F::MailPort, 93, F::MailPort},
        {"mail port 1", kMail, {{F::MailPort, "1"}}, 0, F::MailFrom, 0, F::MailFrom},
        {"mail port 65535", kMail, {{F::MailPort, "65535"}}, 0, F::MailFrom, 0, F::MailFrom},
        {"mail port 65536", kMail, {{F::MailPort, "65536"}}, 93, F::MailPort, 93, F::MailPort},
        {"pasted port 80a", kMail, {{F::MailPort, "80a"}}, 93, F::MailPort, 93, F::MailPort},
        {"line break in the sender",
         kMail,
         {{F::MailFrom, "a\r\nRCPT TO:<x>"}},
         484,
         F::MailFrom,
         484,
         F::MailFrom},
        {"line break in the user", kMail, {{F::MailUser, "u\nx"}}, 486, F::MailUser, 486, F::MailUser},
        {"FTP user empty", kFtp, {{F::FtpUser, ""}}, 486, F::FtpUser, 486, F::FtpServer},
        {"FTP password empty", kFtp, {{F::FtpPassword, ""}}, 487, F::FtpPassword, 487, F::FtpServer},
        {"FTP port 40000", kFtp, {{F::FtpPort, "40000"}}, 0, F::FtpServer, 0, F::FtpServer},
        {"FTP port 99999", kFtp, {{F::FtpPort, "99999"}}, 93, F::FtpPort, 93, F::FtpPort},
        {"alert address of blanks",
         kAlert,
         {{F::AlertServer, "   "}},
         0,
         F::AlertServer,
         491,
         F::AlertServer},
        {"alert port 0", kAlert, {{F::AlertPort, "0"}}, 93, F::AlertPort, 93, F::AlertPort},
        {"sound path empty", kSound, {{F::SoundPath, ""}}, 498, F::SoundName, 498, F::SoundName},
        {"sound name empty", kSound, {{F::SoundName, ""}}, 497, F::SoundName, 497, F::SoundName},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto& page = Page();
        // One page serves all cases. Opening the kind drops the edits of the case before, and the
        // row click fills the fields from profile 1 again.
        page.Open(c.kind);
        page.GridClick(1);
        for (const auto& [f, text] : c.set) page.FieldText(f, text);

        // Asked first because it only reports the first failing check; a successful Save would
        // reset the page and empty the fields.
        const auto test = page.TestCheck();
        ASSERT_EQ(test.has_value(), c.testText != 0);
        if (test) {
            EXPECT_EQ(test->text, c.testText);
            EXPECT_EQ(test->field, c.testFocus);
        }

        // Cleared so that the comparison below proves a refused Save gives exactly one message,
        // even when several fields are wrong.
        view.messages.clear();
        const ListenServerInfo before = profiles[1];
        page.cmdEvent_Click(1);
        if (c.saveText == 0) {
            EXPECT_TRUE(view.messages.empty());
            EXPECT_EQ(profiles[1].bChanged, 1);
        } else {
            ASSERT_EQ(view.messages, std::vector<std::string>{PageText(c.saveText)});
            EXPECT_EQ(view.focus, c.saveFocus);
            EXPECT_EQ(profiles[1].bChanged, 0) << "nothing stored";
            EXPECT_EQ(profiles[1].sMailFrom, before.sMailFrom);
            EXPECT_EQ(page.Selected(), 1) << "a refusal keeps the selection";
            // The flags are all off after a refusal, although the row is still selected.
            EXPECT_EQ(page.buttons(), (B{false, false, false}));
        }
        // Undoes a successful Save, its change mark included, so that the next case starts from
        // the stored values.
        profiles[1] = StoredProfile(1);
    }
}

TEST_F(NotificationPageTest, TheSoundGridHasOneRowAndTheChooserRefusesFilesOverFiveMillionBytes) {
    auto& page = Page();
    page.Open(kSound);
    // The sound grid shows profile 1 alone, where the tests on the other kinds click rows 2 and 3.
    ASSERT_EQ(view.grids[kSound].rows.size(), 1u);
    EXPECT_EQ(view.grids[kSound].rows[0].cells.at(2).text, "Siren 1");
    EXPECT_EQ(view.grids[kSound].columns.at(2).twips, 4528);
    page.GridClick(2);
    EXPECT_EQ(page.Selected(), 0) << "profiles 2 and 3 have no sound row";

    page.img_file_Click();
    // An empty std::function is false: the page did not ask for a chooser.
    EXPECT_FALSE(choose) << "the chooser needs a selected profile";
    page.GridClick(1);
    const B before = page.buttons();
    struct SizeCase {
        std::optional<int64_t> bytes;
        bool accepted;
    };
    // The order matters. The first round fills the field with the path, so the second proves that
    // a refused file empties it again. The limit itself is accepted, one byte more is not, and an
    // unknown size is refused like a file that is too large.
    for (const SizeCase& s :
         {SizeCase{5000000, true}, SizeCase{5000001, false}, SizeCase{std::nullopt, false}}) {
        view.messages.clear();
        size = s.bytes;
        page.img_file_Click();
        ASSERT_TRUE(choose);
        choose("/snd/alarm.wav");
        EXPECT_EQ(page.Text(F::SoundPath), s.accepted ? "/snd/alarm.wav" : "");
        EXPECT_EQ(view.messages.size(), s.accepted ? 0u : 1u);
        if (!s.accepted) {
            EXPECT_EQ(view.messages[0], PageText(506));
        }
    }
    choose("");  // cancelled
    EXPECT_EQ(page.Text(F::SoundPath), "");
    EXPECT_EQ(page.buttons(), before) << "choosing a file enables no Save";
}

TEST_F(NotificationPageTest, ATestRunsWithThePageHeldAndGivesItBackWhateverTheOutcome) {
    auto& page = Page();
    page.Open(kMail);
    page.GridClick(1);
    page.FieldText(F::MailServer, "unsaved.example");
    page.cmdEvent_Click(0);
    ASSERT_EQ(testers.mails.size(), 1u);
    // A reference into the vector, good only until another mail is recorded; the checks through it
    // come before that.
    const TestMail& m = testers.mails[0];
    EXPECT_EQ(m.server, "unsaved.example") << "the test takes what is typed";
    EXPECT_EQ(m.subject, "This is test Mail from application of Gate");
    EXPECT_EQ(m.toAddress, "guard1@site.test");
    EXPECT_TRUE(page.Testing());
    EXPECT_TRUE(view.busy);
    EXPECT_EQ(view.busyText, PageText(113) + " unsaved.example") << "in the operator's words";
    // The test's own button is off while it runs, so a second one cannot be started on top of it.
    EXPECT_FALSE(page.buttons().test);

    // Meanwhile nothing on the page acts.
    page.cmdEvent_Click(1);
    // Save, leaving and a row click are all tried while the outcome is outstanding. Each has its
    // own check below: stored server, exit count and selection.
    page.cmdEvent_Click(3);
    page.GridClick(2);
    EXPECT_EQ(exits, 0);
    EXPECT_EQ(page.Selected(), 1);
    EXPECT_EQ(profiles[1].sMailServer, "mail1");

    // Delivers the outcome the tester held back. Even a failed one has to release the page and
    // give the button back, otherwise the page would stay held.
    testers.mailDone(false);
    EXPECT_FALSE(page.Testing());
    EXPECT_FALSE(view.busy);
    EXPECT_TRUE(page.buttons().test);
    EXPECT_EQ(view.messages.back(), PageText(490));
    EXPECT_EQ(profiles[1].sMailServer, "mail1") << "a test stores nothing";
    EXPECT_EQ(profiles[1].bChanged, 0);

    // The FTP test file is written and gone again, whatever the upload did.
    page.Open(kFtp);
    page.GridClick(1);
    page.FieldText(F::FtpPort, "40000");
    page.cmdEvent_Click(0);
    ASSERT_EQ(testers.uploads.size(), 1u);
    EXPECT_EQ(testers.uploads[0].port, 40000);
    // The path is copied, as it is needed again after the upload has ended. The file has to exist
    // until the outcome arrives, because the upload reads it, and is removed only then.
    const std::string file = testers.uploads[0].localFile;
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_NE(file.find("_TEST.txt"), std::string::npos);
    testers.uploadDone(true);
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(view.messages.back(), PageText(494));

    // A refused check sends nothing and gives Test back.
    page.FieldText(F::FtpUser, "");
    page.cmdEvent_Click(0);
    // The count is unchanged, so the check stopped the test before the tester was reached.
    EXPECT_EQ(testers.uploads.size(), 1u);
    EXPECT_TRUE(page.buttons().test);
    EXPECT_FALSE(page.Testing());

    // The sound plays without waiting and says nothing.
    page.Open(kSound);
    page.GridClick(1);
    // Counted before the click, so that messages left from the earlier tests do not matter.
    const size_t said = view.messages.size();
    page.cmdEvent_Click(0);
    EXPECT_EQ(testers.sounds, std::vector<std::string>{"/s1.wav"});
    EXPECT_EQ(view.messages.size(), said);
    EXPECT_TRUE(page.buttons().test);
}

TEST_F(NotificationPageTest, AnAlertCountsAsSentOnlyForARealAnswer) {
    struct ReplyCase {
        const char* what;
        DeviceReply reply;
        std::string shown;
    };
    // Only a reply that has text and does not begin with [ERROR] counts as sent, and its text is
    // shown on a line of its own below the message. An answer that is empty counts as failed, just
    // like a timeout or a refusal.
    const std::vector<ReplyCase> cases = {
        {"200 with a text",
         {DeviceOutcome::Reply, "OK done", {}, 0},
         PageText(526) + " " + PageText(193) + "\nOK done"},
        {"an error status", {DeviceOutcome::Reply, "[ERROR]HTTP/1.1 500 Internal", {}, 0}, PageText(527)},
        {"exactly [ERROR]", {DeviceOutcome::Reply, "[ERROR]", {}, 0}, PageText(527)},
        {"an empty answer", {DeviceOutcome::Reply, "", {}, 0}, PageText(527)},
        {"no answer", {DeviceOutcome::TimedOut, "", {}, -1}, PageText(527)},
        {"refused", {DeviceOutcome::Refused, "", {}, -1}, PageText(527)},
    };
    auto& page = Page();
    page.Open(kAlert);
    page.GridClick(2);
    page.FieldText(F::AlertText, "");  // an empty alert text still goes out
    for (const ReplyCase& c : cases) {
        SCOPED_TRACE(c.what);
        page.cmdEvent_Click(0);
        ASSERT_TRUE(testers.alertDone);
        EXPECT_EQ(testers.alerts.back().address, "10.1.0.2");
        EXPECT_EQ(testers.alerts.back().port, 10000);
        EXPECT_EQ(testers.alerts.back().text, "");
        // The callback is taken out and the slot emptied before the call, so the assertion in the
        // next round proves that a new request was made and not that the old callback is still
        // there.
        auto done = std::move(testers.alertDone);
        testers.alertDone = nullptr;
        done(c.reply);
        EXPECT_EQ(view.messages.back(), c.shown);
        EXPECT_TRUE(page.buttons().test);
    }
    // A line break in the alert text would split the request: not sent.
    page.FieldText(F::AlertText, "/a.cgi\r\nHost: x");
    // The count is compared instead of the last entry, since the requests of the loop above are
    // still recorded.
    const size_t sent = testers.alerts.size();
    page.cmdEvent_Click(0);
    EXPECT_EQ(testers.alerts.size(), sent);
    // The operator gets the same message as for an alert that went out and failed.
    EXPECT_EQ(view.messages.back(), PageText(527));
    EXPECT_TRUE(page.buttons().test);
}

TEST(NotificationTestMail, TheBodyIsTheFixedPageWithTheApplicationsName) {
    const std::string body = TestMailBody("Gate", "Title");
    size_t lines = 0;
    // The search goes on 2 characters after each hit, past the whole "\r\n", so each line end is
    // counted once.
    for (size_t at = body.find("\r\n"); at != std::string::npos; at = body.find("\r\n", at + 2)) ++lines;
    EXPECT_EQ(lines, 35u);
    EXPECT_NE(body.find("<p class=MsoNormal><b><span lang=EN-US>This is a test Mail from application of "
                        "Gate</span></b></p>\r\n"),
              std::string::npos);
    EXPECT_NE(body.find("<p class=MsoNormal><span lang=EN-US>Gate[Title]</span></b></p>\r\n"),
              std::string::npos);
    // An empty name is simply appended, which leaves the subject with its trailing blank.
    EXPECT_EQ(TestMailSubject(""), "This is test Mail from application of ");
}

}  // namespace

namespace {

// Tries the key field empty, holding the word "Empty", and holding a real value. The first two
// must blank the row's cells, the third must not.
TEST(NotificationGrids, APartWhoseKeyFieldIsEmptyOrEmptyWordShowsItsNumberAlone) {
    for (const char* key : {"", "Empty", "value"}) {
        SCOPED_TRACE(key);
        ListenServerProfiles profiles;
        for (int k = 1; k <= 3; ++k) profiles[k] = StoredProfile(k);
        // Profile 2 carries the key for mail, FTP and alert. The sound grid shows only profile 1,
        // so its key is set there as well.
        profiles[2].sMailFrom = profiles[2].sFTPserverIP = profiles[2].sAlertIP = profiles[2].sWaringName =
            key;
        profiles[1].sWaringName = key;
        NotingPageView view;
        // Only the profiles are set: opening a kind and drawing its grid needs no tester, chooser
        // or file size.
        NotificationPageLogic::Seams seams;
        seams.profiles = &profiles;
        NotificationPageLogic page(view, seams);
        const bool shown = std::string(key) == "value";
        for (int k = 0; k < kKinds; ++k) {
            page.Open(static_cast<Kind>(k));
            const GridSpec& grid = view.grids[static_cast<Kind>(k)];
            // Index of the row with the altered key: 0 for sound, which is profile 1, and 1 for
            // the other kinds, which is profile 2. The number cell is therefore "1" or "2".
            const size_t row = k == kSound ? 0 : 1;
            EXPECT_EQ(grid.rows.at(row).cells.at(1).text, std::to_string(row + 1));
            // For mail this cell is the server. Profile 2 still has "mail2" there, so an empty
            // cell shows that the sender alone decides whether the row's details appear.
            EXPECT_EQ(grid.rows.at(row).cells.at(3).text.empty(), !shown) << "kind " << k;
        }
    }
}

}  // namespace
