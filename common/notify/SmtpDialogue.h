// The mail client's protocol without its socket: the message it writes and
// the dialogue it holds with the server, reply by reply.
//
// The dialogue is HELO, an optional AUTH LOGIN, the envelope, "data", the
// message and "quit". Each reply must begin with the text its step expects
// (the code, or the whole Base64 prompt of the login), or the mail fails
// with that step's text. The mail counts as sent at the "250" after the
// message; what the server answers to "quit" is only noted.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/notify/ServerReply.h"

namespace notify {

inline constexpr const char* kMimeBoundary = "=====================_11016801==_";

struct MailAddress {
    std::string address;
    std::string name;  // display name; may be empty
};

struct MailAttachment {
    std::string path;
    std::string name;  // empty: the file-name part of the path
};

struct MailContent {
    std::string date;  // value of the Date line
    std::string from;
    std::vector<MailAddress> to;
    std::vector<MailAddress> cc;
    std::string subject;
    std::string mailer;
    std::string body;
    std::string htmlBody;
    std::string charset;
    std::vector<MailAttachment> attachments;
};

// The file-name part of a path: what follows the last ":", then the last
// "/", then the last "\"; the whole path when that leaves nothing.
std::string FileNamePart(const std::string& path);

// The message as it goes after "data": header lines, the parts and, for a
// multipart mail, the closing delimiter; every line ends in CR LF. Reads
// the attachment files (a missing or empty file gives no content lines).
// Throws std::runtime_error when an existing attachment cannot be read.
std::string ComposeMessage(const MailContent& mail);

// The message as the data of the dialogue: every line end made CR LF, a
// line that begins with "." given one more, and the ending line ".".
std::string DataBlock(std::string_view message);

// "Tue, 05 Mar 2024 07:04:09 +0800" from local date fields and the local
// offset from UTC in seconds.
std::string DateValue(int year, int month, int day, int hour, int minute, int second, int dayOfWeek,
                      int32_t offsetSeconds);

class SmtpDialogue {
public:
    struct Envelope {
        std::string serverName;  // ends the connect and greeting failure texts
        std::string greetingDomain;
        std::string user;
        std::string password;
        std::string from;
        std::vector<std::string> to;
        std::vector<std::string> cc;
        std::vector<std::string> bcc;
        std::string data;  // DataBlock of the message
    };

    enum class Step {
        Greeting,
        Hello,
        AuthLogin,
        AuthUser,
        AuthPassword,
        MailFrom,
        RcptTo,
        RcptCc,
        RcptBcc,
        Data,
        EndOfData,
        Quit,
        Done,
    };

    // What to do after a reply: send `send` (when not empty), or, when
    // `finished`, close: `error` is empty for a mail that went out.
    struct Action {
        std::string send;
        bool finished = false;
        std::string error;
        std::string note;  // a line for the log (never holds a secret)
    };

    explicit SmtpDialogue(Envelope envelope);

    Action OnReply(const ServerReply& reply);
    // The connection ended or a reply did not come, was malformed or came
    // out of turn: the mail fails with the step's text unless it already
    // went out (then only a note).
    Action OnBroken(const std::string& why);

    Step step() const { return step_; }
    // The server took the message (the "250" after it).
    bool Accepted() const { return accepted_; }
    // "data" has gone out: the mail must not be sent again.
    bool DataSent() const { return step_ >= Step::Data; }
    // The text a failure at the current step reports.
    std::string FailureText() const;
    // Whether a login is part of the dialogue.
    bool LogsIn() const { return !envelope_.user.empty() && !envelope_.password.empty(); }

private:
    Action Fail(const ServerReply& reply) const;
    Action Send(Step next, std::string line);
    Action StartEnvelope();
    Action NextRecipient();

    struct Envelope envelope_;
    Step step_ = Step::Greeting;
    std::size_t recipient_ = 0;
    bool accepted_ = false;
};

}  // namespace notify
