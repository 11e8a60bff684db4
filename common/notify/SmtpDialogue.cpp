#include "common/notify/SmtpDialogue.h"

#include "common/notify/Enc64.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <utility>

namespace notify {

namespace {

std::string Trimmed(const std::string& text) {
    const auto begin = text.find_first_not_of(' ');
    if (begin == std::string::npos) return {};
    return text.substr(begin, text.find_last_not_of(' ') - begin + 1);
}

std::string AfterLast(const std::string& text, char c) {
    const auto at = text.rfind(c);
    return at == std::string::npos ? text : text.substr(at + 1);
}

void AddressLines(std::string& out, const char* label, const std::vector<MailAddress>& list) {
    for (const MailAddress& a : list) {
        out += label;
        out += a.name.empty() ? a.address : "\"" + a.name + "\" <" + a.address + ">";
        out += "\r\n";
    }
}

// The whole file, or nothing for a file that is not there.
std::string AttachmentBytes(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return {};
    std::ifstream in;
    if (std::filesystem::is_regular_file(path, ec)) in.open(path, std::ios::binary);
    if (!in.is_open()) throw std::runtime_error("cannot read the attachment " + path);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw std::runtime_error("cannot read the attachment " + path);
    return bytes;
}

const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

}  // namespace

std::string FileNamePart(const std::string& path) {
    const std::string name = AfterLast(AfterLast(AfterLast(path, ':'), '/'), '\\');
    return name.empty() ? path : name;
}

std::string ComposeMessage(const MailContent& mail) {
    bool multipart = !mail.htmlBody.empty();
    for (const MailAttachment& a : mail.attachments) multipart = multipart || !a.path.empty();
    const std::string boundary = kMimeBoundary;
    const std::string delimiter = "--" + boundary + "\r\n";

    std::string out = "Date: " + mail.date + "\r\n";
    out += "From: " + mail.from + "\r\n";
    AddressLines(out, "To: ", mail.to);
    AddressLines(out, "CC: ", mail.cc);
    out += "Subject: " + mail.subject + "\r\n";
    out += "X-Mailer: " + mail.mailer + "\r\n";
    if (multipart) {
        out += "MIME-Version: 1.0\r\n";
        out += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n";
    }
    out += "\r\n";
    if (!mail.body.empty()) {
        if (multipart)
            out += delimiter + "Content-Type: text/plain; charset=\"" + mail.charset + "\"\r\n\r\n";
        out += mail.body + "\r\n";
    }
    if (!mail.htmlBody.empty()) {
        out += delimiter + "Content-Type: text/html; charset=\"" + mail.charset + "\"\r\n\r\n";
        out += mail.htmlBody + "\r\n";
    }
    for (const MailAttachment& a : mail.attachments) {
        if (a.path.empty()) continue;
        out += delimiter;
        out += "Content-Type: application/octet-stream;name=\"Attachment \" \r\n";
        out += "Content-Transfer-Encoding: base64\r\n";
        out +=
            "Content-Disposition: attachment; filename=" + (a.name.empty() ? FileNamePart(a.path) : a.name) +
            "\r\n\r\n";
        out += Enc64::EncodeLines60(AttachmentBytes(Trimmed(a.path)));
    }
    // Without the closing delimiter a reader cannot tell a whole last part
    // from a cut one.
    if (multipart) out += "--" + boundary + "--\r\n";
    return out;
}

std::string DataBlock(std::string_view message) {
    std::string out;
    out.reserve(message.size() + message.size() / 64 + 8);
    bool lineStart = true;
    for (std::size_t i = 0; i < message.size(); ++i) {
        const char c = message[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < message.size() && message[i + 1] == '\n') ++i;
            out += "\r\n";
            lineStart = true;
            continue;
        }
        if (lineStart && c == '.') out += '.';
        out += c;
        lineStart = false;
    }
    if (!lineStart) out += "\r\n";
    out += ".\r\n";
    return out;
}

std::string DateValue(int year, int month, int day, int hour, int minute, int second, int dayOfWeek,
                      int32_t offsetSeconds) {
    const char sign = offsetSeconds < 0 ? '-' : '+';
    const int32_t offset = offsetSeconds < 0 ? -offsetSeconds : offsetSeconds;
    char text[64];
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d %c%02d%02d", kDays[dayOfWeek % 7], day,
                  kMonths[(month + 11) % 12], year, hour, minute, second, sign, offset / 3600,
                  offset % 3600 / 60);
    return text;
}

SmtpDialogue::SmtpDialogue(struct Envelope envelope) : envelope_(std::move(envelope)) {}

std::string SmtpDialogue::FailureText() const {
    switch (step_) {
        case Step::Greeting:
            return "Error connect to SMTP server : " + envelope_.serverName;
        case Step::Hello:
            return "Error hand shaking with SMTP server : " + envelope_.serverName;
        case Step::AuthLogin:
            return "Error unknown error when perform authencation";
        case Step::AuthUser:
            return "Error on authencating user";
        case Step::AuthPassword:
            return "Error on authencating password";
        case Step::MailFrom:
            return "Error on setting set send from";
        case Step::RcptTo:
            return "Error set To recipients";
        case Step::RcptCc:
            return "Error set CC recipients";
        case Step::RcptBcc:
            return "Error set BCC recipients";
        case Step::Data:
            return "Error starting send body";
        case Step::EndOfData:
            return "Error on finishing sending mail";
        case Step::Quit:
            return "Error on quit connection";
        case Step::Done:
            break;
    }
    return {};
}

SmtpDialogue::Action SmtpDialogue::Fail(const ServerReply& reply) const {
    Action a;
    a.finished = true;
    a.error = FailureText();
    a.note = a.error + ": the server answered " + ReplyText(reply);
    return a;
}

SmtpDialogue::Action SmtpDialogue::Send(Step next, std::string line) {
    step_ = next;
    Action a;
    a.send = std::move(line);
    if (next != Step::EndOfData) a.send += "\r\n";
    return a;
}

SmtpDialogue::Action SmtpDialogue::StartEnvelope() {
    recipient_ = 0;
    return Send(Step::MailFrom, "mail from: " + envelope_.from);
}

SmtpDialogue::Action SmtpDialogue::NextRecipient() {
    const std::vector<std::string>* lists[] = {&envelope_.to, &envelope_.cc, &envelope_.bcc};
    const Step steps[] = {Step::RcptTo, Step::RcptCc, Step::RcptBcc};
    std::size_t k = recipient_++;
    for (int i = 0; i < 3; ++i) {
        if (k < lists[i]->size()) return Send(steps[i], "rcpt to: " + (*lists[i])[k]);
        k -= lists[i]->size();
    }
    return Send(Step::Data, "data");
}

SmtpDialogue::Action SmtpDialogue::OnReply(const ServerReply& reply) {
    const auto begins = [&](std::string_view expected) { return reply.firstLine.starts_with(expected); };
    switch (step_) {
        case Step::Greeting:
            if (!begins("220")) return Fail(reply);
            return Send(Step::Hello, "HELO " + envelope_.greetingDomain);
        case Step::Hello:
            if (!begins("250")) return Fail(reply);
            return LogsIn() ? Send(Step::AuthLogin, "AUTH LOGIN") : StartEnvelope();
        case Step::AuthLogin:
            if (begins("334 VXNlcm5hbWU6")) return Send(Step::AuthUser, Enc64::EncodeLine(envelope_.user));
            // A server without the login takes the mail without one.
            if (begins("502")) return StartEnvelope();
            return Fail(reply);
        case Step::AuthUser:
            if (!begins("334 UGFzc3dvcmQ6")) return Fail(reply);
            return Send(Step::AuthPassword, Enc64::EncodeLine(envelope_.password));
        case Step::AuthPassword:
            if (!begins("235")) return Fail(reply);
            return StartEnvelope();
        case Step::MailFrom:
        case Step::RcptTo:
        case Step::RcptCc:
        case Step::RcptBcc:
            if (!begins("250")) return Fail(reply);
            return NextRecipient();
        case Step::Data:
            if (!begins("354")) return Fail(reply);
            return Send(Step::EndOfData, envelope_.data);
        case Step::EndOfData:
            if (!begins("250")) return Fail(reply);
            accepted_ = true;
            return Send(Step::Quit, "quit");
        case Step::Quit: {
            step_ = Step::Done;
            Action a;
            a.finished = true;
            if (!begins("221")) a.note = "Error on quit connection: " + ReplyText(reply);
            return a;
        }
        case Step::Done:
            break;
    }
    Action a;
    a.finished = true;
    return a;
}

SmtpDialogue::Action SmtpDialogue::OnBroken(const std::string& why) {
    Action a;
    a.finished = true;
    if (accepted_) {
        a.note = "Error on quit connection: " + why;
    } else {
        a.error = FailureText();
        a.note = a.error + ": " + why;
    }
    step_ = Step::Done;
    return a;
}

}  // namespace notify
