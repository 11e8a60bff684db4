// The mail client against a real mail server (tests/peers/smtp_server.py):
// with and without a login, over TLS with a trusted and an untrusted
// certificate; then against a scripted server for replies cut short, out of
// turn or too long, with the bounds stepped on the loop's clock.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/notify/NotifyLoop.h"
#include "common/notify/SMTPClient.h"
#include "common/notify/SendingCount.h"
#include "common/runtime/AppGlobals.h"
#include "platform/rt/Clock.h"
#include "tests/common/notify/NotifyTest.h"
#include "tests/common/notify/TestCertificates.h"
#include "tests/support/ProgramRunner.h"
#include "tests/support/TempAppPath.h"

namespace {

namespace fs = std::filesystem;
using notifytest::ReadMail;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr const char* kPassword = "s3cret-Pw";

std::shared_ptr<SMTPClient> NewMail(notify::NotifyLoop& loop, const std::string& server, uint16_t port) {
    auto mail = SMTPClient::Create(loop);
    mail->ServerName = server;
    mail->ServerPort = std::to_string(port);
    mail->SendFrom = "cam@site.test";
    mail->AddSendTo("guard@site.test", "");
    mail->Subject = "Event Mail from Gate";
    mail->HTMLCharset = "UTF-8";
    return mail;
}

TEST(SMTPClient, AMailArrivesWithAndWithoutTheLoginAndReadsBackWhole) {
    testsupport::TempDir out;
    testsupport::PeerServer plain("smtp_server.py", {out.path().string()});
    ASSERT_NE(plain.port(), 0);
    notify::NotifyLoop loop;

    auto mail = NewMail(loop, "127.0.0.1", plain.port());
    mail->AddBlindCopyTo("boss@site.test", "The Boss");
    mail->Body = "first line\r\n.x\r\n.";
    mail->HTMLBody = "<p>Gate \xC3\xA9v\xC3\xA9nement</p>";
    ASSERT_TRUE(mail->SendMail(true)) << mail->ErrorStr();
    EXPECT_EQ(mail->ErrorStr(), "");
    EXPECT_EQ(mail->CurrentState(), 0);

    ReadMail got;
    ASSERT_TRUE(notifytest::WaitForMail(out.path(), 1, got));
    EXPECT_EQ(got.fields["subject"], "Event Mail from Gate");
    EXPECT_EQ(got.fields["mail_from"], "cam@site.test");
    EXPECT_EQ(got.fields["rcpt_tos"], "guard@site.test,boss@site.test");
    EXPECT_EQ(got.fields["defects"], "") << "the last part is closed";
    EXPECT_EQ(got.fields["login"], "");
    ASSERT_EQ(got.parts.size(), 2u);
    EXPECT_EQ(got.parts[0].type, "text/plain");
    EXPECT_EQ(got.parts[0].content, "first line\n.x\n.") << "a leading dot comes back as it was";
    EXPECT_EQ(got.parts[1].type, "text/html");
    EXPECT_EQ(got.parts[1].charset, "utf-8");
    EXPECT_EQ(got.parts[1].content, "<p>Gate \xC3\xA9v\xC3\xA9nement</p>");
    EXPECT_THAT(got.raw, Not(HasSubstr("boss@site.test"))) << "a blind copy is named in the envelope only";

    testsupport::TempDir out2;
    testsupport::PeerServer login("smtp_server.py",
                                  {out2.path().string(), "--login", std::string("cam:") + kPassword});
    ASSERT_NE(login.port(), 0);
    auto withLogin = NewMail(loop, "127.0.0.1", login.port());
    withLogin->UserName = "cam";
    withLogin->Password = kPassword;
    withLogin->HTMLBody = "<p>in</p>";
    ASSERT_TRUE(withLogin->SendMail(true)) << withLogin->ErrorStr();
    ReadMail got2;
    ASSERT_TRUE(notifytest::WaitForMail(out2.path(), 1, got2));
    EXPECT_EQ(got2.fields["login"], "cam");

    // A wrong password fails with the login's text; nothing logs a password.
    auto wrong = NewMail(loop, "127.0.0.1", login.port());
    wrong->UserName = "cam";
    wrong->Password = "not-the-Pw";
    EXPECT_FALSE(wrong->SendMail(true));
    EXPECT_EQ(wrong->ErrorStr(), "Error on authencating password");
    EXPECT_EQ(g_SendingCount[0], 0);
    const std::string logs = notifytest::AllLogs();
    EXPECT_THAT(logs, HasSubstr("Error on authencating password"));
    EXPECT_THAT(logs, HasSubstr("goes unencrypted"));
    EXPECT_THAT(logs, Not(HasSubstr(kPassword)));
    EXPECT_THAT(logs, Not(HasSubstr("not-the-Pw")));
}

TEST(SMTPClient, TlsFromTheFirstByteTrustsTheInstallationsCaAndNoOtherCertificate) {
    testsupport::TempDir out;
    const auto certs = notifytest::MakeTestCertificates(out.path());
    fs::create_directories(fs::path(g_AppPath) / "Database");
    fs::copy_file(certs.caFile, SMTPClient::InstallationCAFile());
    notify::NotifyLoop loop;

    testsupport::PeerServer trusted("smtp_server.py",
                                    {out.path().string(), "--login", std::string("cam:") + kPassword, "--tls",
                                     certs.serverCert.string(), certs.serverKey.string()});
    ASSERT_NE(trusted.port(), 0);
    for (const char* name : {"smtps://127.0.0.1", "smtps://localhost"}) {
        auto mail = NewMail(loop, name, trusted.port());
        mail->UserName = "cam";
        mail->Password = kPassword;
        mail->HTMLBody = "<p>secure</p>";
        EXPECT_TRUE(mail->SendMail(true)) << name << ": " << mail->ErrorStr();
    }
    ReadMail got;
    ASSERT_TRUE(notifytest::WaitForMail(out.path(), 2, got));
    EXPECT_EQ(got.fields["login"], "cam");
    EXPECT_THAT(notifytest::AllLogs(), Not(HasSubstr("goes unencrypted")));

    testsupport::TempDir out2;
    testsupport::PeerServer untrusted(
        "smtp_server.py",
        {out2.path().string(), "--tls", certs.untrustedCert.string(), certs.untrustedKey.string()});
    ASSERT_NE(untrusted.port(), 0);
    auto mail = NewMail(loop, "smtps://127.0.0.1", untrusted.port());
    EXPECT_FALSE(mail->SendMail(true));
    EXPECT_EQ(mail->ErrorStr(), "Error connect to SMTP server : smtps://127.0.0.1");
    EXPECT_THAT(notifytest::AllLogs(), HasSubstr("certificate verify failed"));
    EXPECT_FALSE(fs::exists(out2.path() / "mail-1.txt"));
}

TEST(SMTPClient, ABackgroundSendEndsOnTheOwnersThreadAndASecondSendWaitsItsTurn) {
    testsupport::TempDir out;
    testsupport::PeerServer server("smtp_server.py", {out.path().string()});
    ASSERT_NE(server.port(), 0);
    notify::NotifyLoop loop;
    auto mail = NewMail(loop, "127.0.0.1", server.port());
    mail->Body = "x";
    int ends = 0;
    bool success = false;
    const auto owner = std::this_thread::get_id();
    SMTPClient* const sent = mail.get();
    mail->OnFinish = [&](SMTPClient& sender, bool ok) {
        EXPECT_EQ(&sender, sent);
        EXPECT_EQ(std::this_thread::get_id(), owner);
        ++ends;
        success = ok;
    };
    ASSERT_TRUE(mail->SendMail(false));
    EXPECT_EQ(g_SendingCount[0], 1);
    EXPECT_FALSE(mail->SendMail(false));
    EXPECT_EQ(mail->ErrorStr(), "Last mail is still sending...");
    std::weak_ptr<SMTPClient> alive = mail;
    mail.reset();  // the send keeps the client
    ASSERT_TRUE(notifytest::Eventually([&] { return ends == 1; }, [&] { loop.RunFinished(); }));
    EXPECT_TRUE(success);
    EXPECT_EQ(g_SendingCount[0], 0);
    EXPECT_TRUE(alive.expired());
}

TEST(SMTPClient, RepliesCutShortOutOfTurnOrTooLongFailTheirStep) {
    struct Case {
        const char* what;
        std::vector<std::string> script;
        bool close;
        std::string error;
    };
    const std::string hello = "220 hi\r\n";
    const Case cases[] = {
        {"greeting cut short", {"22"}, false, "Error connect to SMTP server : 127.0.0.1"},
        {"greeting cut by the close", {"220-a\r\n22"}, true, "Error connect to SMTP server : 127.0.0.1"},
        {"silence after HELO", {hello}, false, "Error hand shaking with SMTP server : 127.0.0.1"},
        {"two replies to HELO",
         {hello, "250 ok\r\n250 more\r\n"},
         false,
         "Error hand shaking with SMTP server : 127.0.0.1"},
        {"a malformed reply", {hello, "250 ok\r\n", "2x0 hm\r\n"}, false, "Error on setting set send from"},
        {"a reply over 4 KiB",
         {hello, "250 ok\r\n", "250 ok\r\n", "250 ok\r\n", "354-" + std::string(5000, 'x')},
         false,
         "Error starting send body"},
    };
    for (const auto& c : cases) {
        rt::ManualClock clock;
        notify::NotifyLoop loop(&clock);
        notifytest::ScriptedServer server(c.script, c.close);
        auto mail = NewMail(loop, "127.0.0.1", server.port());
        mail->Body = "x";
        int ends = 0;
        mail->OnFinish = [&](SMTPClient&, bool) { ++ends; };
        ASSERT_TRUE(mail->SendMail(false));
        // The reply bound passes on the loop's clock, not in real time.
        const bool ended = notifytest::Eventually([&] { return ends == 1; },
                                                  [&] {
                                                      if (loop.RunFinished() == 0)
                                                          clock.Advance(std::chrono::milliseconds(100));
                                                  });
        ASSERT_TRUE(ended) << c.what;
        EXPECT_EQ(mail->ErrorStr(), c.error) << c.what;
    }
}

TEST(SMTPClient, ALineBreakInAHeaderOrAnAddressRefusesTheMailBeforeAnyConnection) {
    notifytest::ScriptedServer server({"220 hi\r\n"});
    notify::NotifyLoop loop;
    for (int field = 0; field < 3; ++field) {
        auto mail = NewMail(loop, "127.0.0.1", server.port());
        if (field == 0) mail->Subject = "Event\r\nBcc: everyone@site.test";
        if (field == 1) mail->SendFrom = "cam@site.test\r\nrcpt to: x@y";
        if (field == 2) mail->AddCopyTo("desk@site.test", "Desk\n");
        EXPECT_FALSE(mail->SendMail(true));
        EXPECT_THAT(mail->ErrorStr(), HasSubstr("line break")) << field;
    }
    EXPECT_TRUE(server.Received().empty());
}

}  // namespace
