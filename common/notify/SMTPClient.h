// Sends one mail through an SMTP server: the owner fills in the server, the
// optional login, the sender, the recipients, the subject, the bodies and
// the attachments, and calls SendMail once.
//
//   auto mail = SMTPClient::Create(loop);
//   mail->ServerName = "mail.example.org";
//   mail->SendFrom = "station@example.org";
//   mail->AddSendTo("guard@example.org", "");
//   mail->Subject = "...";
//   mail->HTMLBody = "...";
//   mail->SendMail(false);  // returns at once; the end comes via OnFinish
//
// The dialogue runs on the loop's thread (NotifyLoop.h), never on the
// caller's. In background mode (wait false) the client keeps itself alive
// until its end has run in the owner's NotifyLoop::RunFinished, so the
// owner may drop its reference at once. Wait mode blocks the calling thread
// until the end; a window never uses it.
//
// A server named "smtps://host", or on port 465, speaks TLS from the first
// byte: its certificate must chain to the system's trusted certificates or
// to the installation's CA file (CAFile) and name the host, or the mail
// fails. Other servers are spoken to in plain text; a login there is noted
// once in the log. There is no STARTTLS.
//
// Bounds: 10 s to connect, 5 s for each reply, 60 s for the whole mail.
// The mail counts as sent once the server took the message; a missing
// answer to "quit" is only logged. Passwords never reach a log line or
// ErrorStr. Texts are UTF-8 and go on the wire as they are.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/notify/SmtpDialogue.h"

namespace notify {
class NotifyLoop;
struct TransferEnd;
}  // namespace notify

// Where a mail server is reached.
struct MailServerAddress {
    std::string host;
    uint16_t port = 0;
    bool tls = false;
    std::string error;  // not empty when the port is not a number from 1 to 65535
};
MailServerAddress ParseMailServer(const std::string& serverName, const std::string& serverPort);

class SMTPClient : public std::enable_shared_from_this<SMTPClient> {
public:
    static constexpr int kConnectSeconds = 10;
    static constexpr int kReplySeconds = 5;
    static constexpr int kMailSeconds = 60;

    static std::shared_ptr<SMTPClient> Create(notify::NotifyLoop& loop);
    ~SMTPClient();

    std::string ServerName;
    std::string ServerPort = "25";
    std::string UserName;
    std::string Password;
    std::string SendFrom;
    std::string Subject;
    std::string Body;
    std::string HTMLBody;
    std::string HTMLCharset = "iso-8859-1";
    std::string Mailer = "SMTP";
    std::string Tag;
    std::shared_ptr<SMTPClient> AlsoNotify;
    // Certificates trusted besides the system's: the installation setting
    // <installation folder>/Database/MailCA.pem unless set otherwise.
    std::string CAFile;

    void AddSendTo(const std::string& address, const std::string& name);
    void AddCopyTo(const std::string& address, const std::string& name);
    void AddBlindCopyTo(const std::string& address, const std::string& name);
    void AddAttachment(const std::string& path, const std::string& name);

    // False with "Last mail is still sending..." while a send runs. Wait
    // mode: true when the mail went out. Background mode: true once started.
    bool SendMail(bool wait);

    const std::string& ErrorStr() const { return errorStr_; }
    // 0 idle, 1 a send is under way.
    int32_t CurrentState() const { return currentState_; }

    // The end of every send, on the owner's thread.
    std::function<void(SMTPClient& sender, bool success)> OnFinish;

    static std::string GetFileName(const std::string& path) { return notify::FileNamePart(path); }

    // The trusted-certificate file of the installation.
    static std::string InstallationCAFile();

private:
    explicit SMTPClient(notify::NotifyLoop& loop);
    void NotifyFinish(const notify::TransferEnd& end);

    notify::NotifyLoop& loop_;
    std::vector<notify::MailAddress> to_, cc_, bcc_;
    std::vector<notify::MailAttachment> attachments_;
    std::string errorStr_;
    int32_t currentState_ = 0;
};
