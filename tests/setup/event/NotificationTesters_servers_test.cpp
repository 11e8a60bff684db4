// The notification page's tests against real servers: the test mail at the
// test mail server (tests/peers/smtp_server.py) with its fixed subject and
// HTML page, the FTP test file at the test FTP server on a port above
// 32767, and the alert at an HTTP receiver that answers with a text, an
// error page or nothing; a wrong password fails each. Nothing stored
// changes during a test.
#include "setup/event/NotificationPageLogic.h"
#include "setup/event/NotificationTesters.h"

#include "common/command/DeviceRequestRunner.h"
#include "common/config/Module_DB_Access_BasicDefault.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "tests/common/notify/NotifyTest.h"
#include "tests/devicecmd/TambletFixture.h"
#include "tests/support/ProgramRunner.h"
#include "tests/support/TempAppPath.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

namespace {

namespace fs = std::filesystem;
using namespace notification;
using F = Field;
using namespace std::chrono_literals;

std::string ServerText(int n) {
    return Module_PublicFunction::GetLangText(n);
}

class ServersPageView final : public NotificationPageView {
public:
    void ShowKind(Kind) override {}
    void DrawGrid(Kind, const GridSpec&) override {}
    void ShowField(Field, const std::string&) override {}
    void EnableFields(Kind, bool) override {}
    void ShowButtons(bool, bool, bool) override {}
    void Focus(Field) override {}
    void Inform(const std::string& text) override { messages.push_back(text); }
    void ShowBusy(bool, const std::string&) override {}
    std::vector<std::string> messages;
};

ListenServerInfo ServersProfile() {
    ListenServerInfo p;
    p.sMailFrom = "station@site.test";
    p.sMailServer = "127.0.0.1";
    p.lMailPort = 25;
    p.sMailName = "Guard";
    p.sMailReceipt = "guard@site.test";
    p.sFTPserverIP = "127.0.0.1";
    p.iFTPPort = 21;
    p.sFTPUser = "writer";
    p.sFTPPassword = "stored-pw";
    p.sFTPPath = "/";
    p.sAlertIP = "127.0.0.1";
    p.iAlertPort = 80;
    return p;
}

class NotificationServersTest : public ::testing::Test {
protected:
    NotificationServersTest() {
        profiles[1] = ServersProfile();
        stored = profiles;
        g_BasicDefault.sSystemName = "Gate North";
        g_BasicDefault.sSystemIP = "10.0.0.5";
        g_LoginUser = "alice";
    }
    NotificationPageLogic& Page(DeviceRequests* requests = nullptr) {
        testers.emplace([requests] { return requests; });
        NotificationPageLogic::Seams seams;
        seams.testers = &*testers;
        seams.profiles = &profiles;
        seams.systemName = [] { return g_BasicDefault.sSystemName; };
        page.emplace(view, seams);
        return *page;
    }
    // Runs the test of what is typed and steps until its outcome is shown.
    std::string RunTest(const std::function<void()>& step = {}) {
        const size_t before = view.messages.size();
        page->cmdEvent_Click(0);
        const bool ended = notifytest::Eventually([&] { return !page->Testing(); },
                                                  [&] {
                                                      testers->Step();
                                                      if (step) step();
                                                  },
                                                  20s);
        EXPECT_TRUE(ended);
        EXPECT_TRUE(page->buttons().test);
        return view.messages.size() > before ? view.messages.back() : std::string();
    }
    void ExpectNothingStored() {
        for (int k = 1; k <= 3; ++k) {
            EXPECT_EQ(profiles[k].sMailServer, stored[k].sMailServer);
            EXPECT_EQ(profiles[k].lMailPort, stored[k].lMailPort);
            EXPECT_EQ(profiles[k].iFTPPort, stored[k].iFTPPort);
            EXPECT_EQ(profiles[k].sFTPPassword, stored[k].sFTPPassword);
            EXPECT_EQ(profiles[k].iAlertPort, stored[k].iAlertPort);
            EXPECT_EQ(profiles[k].bChanged, 0);
        }
    }

    testsupport::TempAppPath appPath;
    ListenServerProfiles profiles;
    ListenServerProfiles stored;
    ServersPageView view;
    std::optional<NotificationTesters> testers;
    std::optional<NotificationPageLogic> page;
};

TEST_F(NotificationServersTest, TheTestMailArrivesWithItsFixedPageAndAWrongPasswordFails) {
    testsupport::TempDir out;
    testsupport::PeerServer server("smtp_server.py", {out.path().string(), "--login", "station:m41l-pw"});
    ASSERT_NE(server.port(), 0);
    auto& p = Page();
    p.Open(kMail);
    p.GridClick(1);
    p.FieldText(F::MailPort, std::to_string(server.port()));
    p.FieldText(F::MailUser, "station");
    p.FieldText(F::MailPassword, "m41l-pw");
    EXPECT_EQ(RunTest(), ServerText(489));

    notifytest::ReadMail got;
    ASSERT_TRUE(notifytest::WaitForMail(out.path(), 1, got));
    EXPECT_EQ(got.fields["subject"], "This is test Mail from application of Gate North");
    EXPECT_EQ(got.fields["rcpt_tos"], "guard@site.test");
    std::ifstream golden(fs::path(CADDOW_SOURCE_DIR) / "tests/setup/event/golden/test_mail_body.html",
                         std::ios::binary);
    std::string page((std::istreambuf_iterator<char>(golden)), {});
    ASSERT_FALSE(page.empty());
    for (size_t at; (at = page.find("\r\n")) != std::string::npos;) page.replace(at, 2, "\n");
    ASSERT_EQ(got.parts.size(), 1u) << "the HTML part alone";
    EXPECT_EQ(got.parts[0].type, "text/html");
    EXPECT_EQ(got.parts[0].charset, "utf-8");
    EXPECT_EQ(got.parts[0].content, page);

    p.FieldText(F::MailPassword, "wrong");
    EXPECT_EQ(RunTest(), ServerText(490));
    EXPECT_EQ(notifytest::AllLogs().find("m41l-pw"), std::string::npos) << "no password in a log";
    EXPECT_EQ(notifytest::AllLogs().find("wrong"), std::string::npos);
    ExpectNothingStored();
}

TEST_F(NotificationServersTest, TheFtpTestFileArrivesUnderTheTypedPathOnAHighPortAndIsGoneLocally) {
    testsupport::TempDir root;
    fs::create_directories(root.path() / "events");
    // A port above 32767: 40000, or the next free one on a busy machine.
    std::optional<testsupport::PeerServer> server;
    uint16_t port = 0;
    for (uint16_t tried = 40000; tried < 40010 && port == 0; ++tried) {
        server.emplace("ftp_server.py",
                       std::vector<std::string>{root.path().string(), "--port", std::to_string(tried)});
        port = server->port();
    }
    ASSERT_GT(port, 32767);
    auto& p = Page();
    p.Open(kFtp);
    p.GridClick(1);
    p.FieldText(F::FtpPort, std::to_string(port));
    p.FieldText(F::FtpPassword, "writer-pw");
    p.FieldText(F::FtpPath, "events");
    EXPECT_EQ(RunTest(), ServerText(494));

    std::vector<fs::path> arrived;
    for (const auto& e : fs::directory_iterator(root.path() / "events")) arrived.push_back(e.path());
    ASSERT_EQ(arrived.size(), 1u);
    const std::string name = arrived[0].filename().string();
    EXPECT_EQ(name.rfind("Message-", 0), 0u) << name;
    EXPECT_EQ(name.size(), std::string("Message-20240305070409_TEST.txt").size()) << name;
    std::ifstream in(arrived[0], std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    size_t lines = 0;
    for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) ++lines;
    EXPECT_EQ(lines, 6u);
    EXPECT_NE(text.find("The trigger is Test of FTP send"), std::string::npos);
    EXPECT_NE(text.find("The operator is : alice"), std::string::npos);
    EXPECT_FALSE(fs::exists(fs::path(g_AppPath) / "log" / "Listen" / name)) << "deleted locally";

    p.FieldText(F::FtpPassword, "wrong-pw");
    EXPECT_EQ(RunTest(), ServerText(495));
    size_t left = 0;
    if (fs::exists(fs::path(g_AppPath) / "log" / "Listen"))
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(fs::path(g_AppPath) / "log" / "Listen"))
            ++left;
    EXPECT_EQ(left, 0u) << "a failed test's file is gone too";
    ExpectNothingStored();
}

class NotificationAlertTest : public tamblet::testing_support::TambletTest {
protected:
    void SetUp() override {
        TambletTest::SetUp();
        m_sink.onEvent = [this](const tamblet::testing_support::Event& e) {
            if (e.group)
                runner.GroupCommandReceive(e.handle, e.status);
            else
                runner.TransmitCommandReceive(e.handle, e.status);
        };
        profiles[1] = ServersProfile();
        profiles[1].iAlertPort = m_device.Port();
        profiles[1].sAlertUser = tamblet::testing_support::kUser;
        profiles[1].sAlertPassword = tamblet::testing_support::kPassword;
        profiles[1].sAlertText = "/cgi-bin/alarm.cgi?zone=2";
        testers.emplace([this]() -> DeviceRequests* { return &runner; });
        NotificationPageLogic::Seams seams;
        seams.testers = &*testers;
        seams.profiles = &profiles;
        page.emplace(view, seams);
        page->Open(kAlert);
        page->GridClick(1);
    }
    void TearDown() override {
        page.reset();
        testers.reset();
        TambletTest::TearDown();
    }
    // The host's tick, the clock 100 ms on each time.
    std::string RunTest() {
        const size_t before = view.messages.size();
        page->cmdEvent_Click(0);
        EXPECT_TRUE(TickUntil([&] {
            runner.Step();
            testers->Step();
            if (!page->Testing()) return true;
            m_clock.Advance(100ms);
            return false;
        }));
        return view.messages.size() > before ? view.messages.back() : std::string();
    }
    void Answer(int status, std::string body, fakehttp::Route::Mode mode = fakehttp::Route::Mode::Reply) {
        m_device.ClearRoutes();
        fakehttp::Route route;
        route.pathPrefix = "/cgi-bin/alarm.cgi";
        route.status = status;
        route.body = std::move(body);
        route.mode = mode;
        m_device.AddRoute(route);
    }

    DeviceRequestRunner::ControlOf<tamblet::CTamblet2Ctrl> control{m_ctrl};
    DeviceRequestRunner runner{[this]() -> DeviceRequestRunner::Control* { return &control; }};
    testsupport::TempAppPath appPath;
    ListenServerProfiles profiles;
    ServersPageView view;
    std::optional<NotificationTesters> testers;
    std::optional<NotificationPageLogic> page;
};

TEST_F(NotificationAlertTest, TheAlertPathArrivesAndOnlyAnAnswerOf200CountsAsSent) {
    Answer(200, "zone 2 armed");
    EXPECT_EQ(RunTest(), ServerText(526) + " " + ServerText(193) + "\nzone 2 armed");
    ASSERT_GE(m_device.RequestCount(), 1u);
    EXPECT_EQ(m_device.Requests().back().target, "/cgi-bin/alarm.cgi?zone=2");

    Answer(500, "<html>Internal Server Error</html>");
    EXPECT_EQ(RunTest(), ServerText(527));

    Answer(200, "", fakehttp::Route::Mode::Silent);
    EXPECT_EQ(RunTest(), ServerText(527)) << "no answer within the alert's bound";

    page->FieldText(F::AlertPassword, "wrong");
    Answer(200, "zone 2 armed");
    EXPECT_EQ(RunTest(), ServerText(527));
    EXPECT_EQ(profiles[1].sAlertPassword, tamblet::testing_support::kPassword);
    EXPECT_EQ(profiles[1].bChanged, 0);
}

}  // namespace
