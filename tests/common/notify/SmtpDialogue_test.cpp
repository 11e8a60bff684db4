// The mail protocol without a socket: whole replies out of the bytes a
// server sends, the dialogue step by step, and the message as it goes out.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/notify/SMTPClient.h"
#include "common/notify/ServerReply.h"
#include "common/notify/SmtpDialogue.h"
#include "tests/common/notify/NotifyTest.h"
#include "tests/support/TempAppPath.h"

namespace {

using notify::ReplyReader;
using notify::ServerReply;
using notify::SmtpDialogue;
using Status = ReplyReader::Status;

struct ReaderCase {
    const char* what;
    ReplyReader::Grammar grammar;
    std::string bytes;
    Status status;
    int code;
    std::string lastLine;
    bool leftOver;
};

TEST(ServerReply, TakesWholeRepliesAndRefusesWhatNoDialogueCanGoOnWith) {
    const auto S = ReplyReader::Grammar::Smtp;
    const auto F = ReplyReader::Grammar::Ftp;
    const ReaderCase cases[] = {
        {"one line", S, "220 ready\r\n", Status::Complete, 220, "220 ready", false},
        {"several lines", S, "250-peer\r\n250-SIZE 1\r\n250 HELP\r\n", Status::Complete, 250, "250 HELP",
         false},
        {"a code alone", S, "250\r\n", Status::Complete, 250, "250", false},
        {"a bare line feed", S, "221 bye\n", Status::Complete, 221, "221 bye", false},
        {"cut short", S, "250-peer\r\n250 HE", Status::NeedMore, 0, "", true},
        {"cut inside the code", S, "22", Status::NeedMore, 0, "", true},
        {"too short a line", S, "22\r\n", Status::Malformed, 0, "", true},
        {"not a code", S, "hello\r\n", Status::Malformed, 0, "", true},
        {"a code out of range", S, "650 no\r\n", Status::Malformed, 0, "", true},
        {"codes that differ", S, "250-a\r\n354 b\r\n", Status::Malformed, 0, "", true},
        {"text between the ftp lines", F, "230-Welcome\r\n text\r\n230 done\r\n", Status::Complete, 230,
         "230 done", false},
        {"free text is no mail reply", S, "230-Welcome\r\n text\r\n230 done\r\n", Status::Malformed, 0, "",
         true},
        {"two replies at once", S, "220 a\r\n250 b\r\n", Status::Complete, 220, "220 a", true},
        {"no end in 4 KiB", S, "250-" + std::string(4100, 'x'), Status::TooLong, 0, "", true},
        {"a whole reply over 4 KiB", F, "250-x\r\n" + std::string(4096, 'y') + "\r\n250 z\r\n",
         Status::TooLong, 0, "", true},
    };
    for (const auto& c : cases) {
        ReplyReader reader(c.grammar);
        reader.Feed(c.bytes);
        ServerReply r;
        EXPECT_EQ(reader.Next(r), c.status) << c.what;
        EXPECT_EQ(r.code, c.code) << c.what;
        EXPECT_EQ(r.lastLine, c.lastLine) << c.what;
        EXPECT_EQ(reader.HasPending(), c.leftOver) << c.what;
    }
}

using notifytest::Reply;

SmtpDialogue::Envelope Mail(const std::string& user, const std::string& password) {
    SmtpDialogue::Envelope e;
    e.serverName = "mail.test";
    e.greetingDomain = "station";
    e.user = user;
    e.password = password;
    e.from = "cam@site.test";
    e.to = {"guard@site.test"};
    e.bcc = {"boss@site.test"};
    e.data = "Subject: x\r\n\r\nbody\r\n.\r\n";
    return e;
}

// Feeds the replies in order; → the commands sent, then "=ok" or "=<error>".
std::vector<std::string> Talk(SmtpDialogue d, const std::vector<std::string>& replies) {
    std::vector<std::string> out;
    for (const auto& line : replies) {
        const auto a = d.OnReply(Reply(line));
        if (a.finished) {
            out.push_back("=" + (a.error.empty() ? std::string("ok") : a.error));
            break;
        }
        out.push_back(a.send);
    }
    return out;
}

TEST(SmtpDialogue, WalksTheDialogueWithTheLoginAndTheEnvelopeAsTheyAreSet) {
    using ::testing::ElementsAre;
    EXPECT_THAT(Talk(SmtpDialogue(Mail("cam", "pw")),
                     {"220 hi", "250 ok", "334 VXNlcm5hbWU6", "334 UGFzc3dvcmQ6", "235 in", "250 ok",
                      "250 ok", "250 ok", "354 go", "250 queued", "221 bye"}),
                ElementsAre("HELO station\r\n", "AUTH LOGIN\r\n", "Y2Ft\r\n", "cHc=\r\n",
                            "mail from: cam@site.test\r\n", "rcpt to: guard@site.test\r\n",
                            "rcpt to: boss@site.test\r\n", "data\r\n", "Subject: x\r\n\r\nbody\r\n.\r\n",
                            "quit\r\n", "=ok"));
    // Name without password (and the reverse): no login at all.
    for (const auto& [user, password] : {std::pair{"cam", ""}, std::pair{"", "pw"}}) {
        EXPECT_THAT(Talk(SmtpDialogue(Mail(user, password)), {"220 hi", "250 ok"}),
                    ElementsAre("HELO station\r\n", "mail from: cam@site.test\r\n"));
    }
    // No recipients: straight from the sender to the data.
    auto none = Mail("", "");
    none.to.clear();
    none.bcc.clear();
    EXPECT_THAT(Talk(SmtpDialogue(none), {"220 hi", "250 ok", "250 ok"}),
                ElementsAre("HELO station\r\n", "mail from: cam@site.test\r\n", "data\r\n"));
}

TEST(SmtpDialogue, EachStepFailsWithItsOwnTextAndA502LoginGoesOnWithout) {
    struct Case {
        std::vector<std::string> replies;
        std::string last;
    };
    const std::vector<std::string> upToLogin = {"220 hi", "250 ok"};
    auto with = [&](std::vector<std::string> tail) {
        auto all = upToLogin;
        all.insert(all.end(), tail.begin(), tail.end());
        return all;
    };
    const Case cases[] = {
        {{"554 go away"}, "=Error connect to SMTP server : mail.test"},
        {{"220 hi", "500 what"}, "=Error hand shaking with SMTP server : mail.test"},
        {with({"502 no login"}), "mail from: cam@site.test\r\n"},
        {with({"503 bad sequence"}), "=Error unknown error when perform authencation"},
        {with({"334 vxnlcm5hbwu6"}), "=Error unknown error when perform authencation"},
        {with({"334 VXNlcm5hbWU6", "535 no"}), "=Error on authencating user"},
        {with({"334 VXNlcm5hbWU6", "334 UGFzc3dvcmQ6", "535 5.7.8 invalid"}),
         "=Error on authencating password"},
        {with({"334 VXNlcm5hbWU6", "334 UGFzc3dvcmQ6", "235 in", "553 who"}),
         "=Error on setting set send from"},
        {with({"334 VXNlcm5hbWU6", "334 UGFzc3dvcmQ6", "235 in", "250 ok", "550 no"}),
         "=Error set To recipients"},
        {with({"334 VXNlcm5hbWU6", "334 UGFzc3dvcmQ6", "235 in", "250 ok", "250 ok", "550 no"}),
         "=Error set BCC recipients"},
        {with({"334 VXNlcm5hbWU6", "334 UGFzc3dvcmQ6", "235 in", "250 ok", "250 ok", "250 ok", "451 later"}),
         "=Error starting send body"},
        {with({"334 VXNlcm5hbWU6", "334 UGFzc3dvcmQ6", "235 in", "250 ok", "250 ok", "250 ok", "354 go",
               "552 big"}),
         "=Error on finishing sending mail"},
        // The server took the mail: another answer to quit is only a note.
        {with({"334 VXNlcm5hbWU6", "334 UGFzc3dvcmQ6", "235 in", "250 ok", "250 ok", "250 ok", "354 go",
               "250 ok", "421 closing"}),
         "=ok"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Talk(SmtpDialogue(Mail("cam", "pw")), c.replies).back(), c.last) << c.replies.back();
    }
}

TEST(SmtpDialogue, ABreakFailsTheStepUnlessTheServerAlreadyTookTheMail) {
    SmtpDialogue d(Mail("", ""));
    d.OnReply(Reply("220 hi"));
    auto a = d.OnBroken("no reply within 5 seconds");
    EXPECT_EQ(a.error, "Error hand shaking with SMTP server : mail.test");
    EXPECT_EQ(a.note, "Error hand shaking with SMTP server : mail.test: no reply within 5 seconds");

    SmtpDialogue sent(Mail("", ""));
    for (const char* r : {"220 hi", "250 ok", "250 ok", "250 ok", "250 ok", "354 go", "250 ok"})
        sent.OnReply(Reply(r));
    EXPECT_TRUE(sent.Accepted());
    a = sent.OnBroken("the server closed the connection");
    EXPECT_TRUE(a.finished);
    EXPECT_EQ(a.error, "");
    EXPECT_THAT(a.note, ::testing::HasSubstr("Error on quit connection"));
}

notify::MailContent Content() {
    notify::MailContent m;
    m.date = "Tue, 05 Mar 2024 07:04:09 +0800";
    m.from = "cam@site.test";
    m.to = {{"guard@site.test", ""}, {"boss@site.test", "The Boss"}};
    m.cc = {{"desk@site.test", ""}};
    m.subject = "Event";
    m.mailer = "SMTP";
    m.charset = "UTF-8";
    return m;
}

TEST(SmtpMessage, APlainMailHasNoMimeLinesAndNamesEveryRecipientButTheBlindOnes) {
    auto m = Content();
    m.body = "line one";
    EXPECT_EQ(notify::ComposeMessage(m),
              "Date: Tue, 05 Mar 2024 07:04:09 +0800\r\n"
              "From: cam@site.test\r\n"
              "To: guard@site.test\r\n"
              "To: \"The Boss\" <boss@site.test>\r\n"
              "CC: desk@site.test\r\n"
              "Subject: Event\r\n"
              "X-Mailer: SMTP\r\n"
              "\r\n"
              "line one\r\n");
}

TEST(SmtpMessage, AMultipartMailClosesItsLastPartAndCutsAttachmentsIntoLinesOf60) {
    testsupport::TempDir dir;
    std::ofstream(dir.path() / "a45.bin", std::ios::binary) << std::string(45, 'a');
    std::ofstream(dir.path() / "b46.bin", std::ios::binary) << std::string(46, 'a');
    auto m = Content();
    m.to.resize(1);
    m.cc.clear();
    m.htmlBody = "<p>hi</p>";
    m.attachments = {{(dir.path() / "a45.bin").string(), ""},
                     {"  " + (dir.path() / "b46.bin").string() + " ", "named.bin"},
                     {(dir.path() / "missing.bin").string(), ""},
                     {"", "skipped"}};
    std::string sixty;
    for (int i = 0; i < 15; ++i) sixty += "YWFh";
    const std::string b = "--=====================_11016801==_\r\n";
    EXPECT_EQ(
        notify::ComposeMessage(m),
        "Date: Tue, 05 Mar 2024 07:04:09 +0800\r\nFrom: cam@site.test\r\nTo: guard@site.test\r\n"
        "Subject: Event\r\nX-Mailer: SMTP\r\nMIME-Version: 1.0\r\n"
        "Content-Type: multipart/mixed; boundary=\"=====================_11016801==_\"\r\n\r\n" +
            b + "Content-Type: text/html; charset=\"UTF-8\"\r\n\r\n<p>hi</p>\r\n" + b +
            "Content-Type: application/octet-stream;name=\"Attachment \" \r\n"
            "Content-Transfer-Encoding: base64\r\nContent-Disposition: attachment; filename=a45.bin\r\n\r\n" +
            sixty + "\r\n" + b +
            "Content-Type: application/octet-stream;name=\"Attachment \" \r\n"
            "Content-Transfer-Encoding: base64\r\nContent-Disposition: attachment; "
            "filename=named.bin\r\n\r\n" +
            sixty + "\r\nYQ==\r\n" + b +
            "Content-Type: application/octet-stream;name=\"Attachment \" \r\n"
            "Content-Transfer-Encoding: base64\r\nContent-Disposition: attachment; "
            "filename=missing.bin\r\n\r\n"
            "--=====================_11016801==_--\r\n");

    // A file that is there but cannot be read fails the mail.
    m.attachments = {{dir.path().string(), ""}};
    EXPECT_THROW(notify::ComposeMessage(m), std::runtime_error);
}

TEST(SmtpMessage, TheDataDoublesALeadingDotAndEndsEveryLineInCrLf) {
    EXPECT_EQ(notify::DataBlock("a\r\n.x\n..y\rz"), "a\r\n..x\r\n...y\r\nz\r\n.\r\n");
    EXPECT_EQ(notify::DataBlock(".\r\n"), "..\r\n.\r\n");
    EXPECT_EQ(notify::DateValue(2024, 3, 5, 7, 4, 9, 2, 8 * 3600), "Tue, 05 Mar 2024 07:04:09 +0800");
    EXPECT_EQ(notify::DateValue(2023, 12, 31, 23, 59, 59, 0, -(3 * 3600 + 1800)),
              "Sun, 31 Dec 2023 23:59:59 -0330");
}

TEST(SmtpMessage, TheFileNameIsWhatFollowsTheLastSeparator) {
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\shots\\a.jpg", "a.jpg"},  {"/var/shots/b.jpg", "b.jpg"}, {"c.jpg", "c.jpg"},
        {"C:\\shots\\", "C:\\shots\\"}, {"dir/sub\\d.txt", "d.txt"},
    };
    for (const auto& [path, name] : cases) EXPECT_EQ(SMTPClient::GetFileName(path), name) << path;
}

TEST(SmtpServerAddress, SmtpsOrPort465MeanTlsAndThePortMustBeOneTo65535) {
    struct Case {
        const char* name;
        const char* port;
        const char* host;
        int number;
        bool tls;
        bool error;
    };
    const Case cases[] = {
        {"mail.test", "25", "mail.test", 25, false, false},
        {"mail.test", "465", "mail.test", 465, true, false},
        {"smtps://mail.test", "2465", "mail.test", 2465, true, false},
        {"SMTPS://mail.test/", "25", "mail.test", 25, true, false},
        {"mail.test", "40000", "mail.test", 40000, false, false},
        {"mail.test", "0", "mail.test", 0, false, true},
        {"mail.test", "65536", "mail.test", 0, false, true},
        {"mail.test", "2x", "mail.test", 0, false, true},
        {"mail.test", "", "mail.test", 0, false, true},
    };
    for (const auto& c : cases) {
        const MailServerAddress a = ParseMailServer(c.name, c.port);
        EXPECT_EQ(a.host, c.host) << c.name << ":" << c.port;
        EXPECT_EQ(a.port, c.number) << c.name << ":" << c.port;
        EXPECT_EQ(a.tls, c.tls) << c.name << ":" << c.port;
        EXPECT_EQ(!a.error.empty(), c.error) << c.name << ":" << c.port;
    }
}

}  // namespace
