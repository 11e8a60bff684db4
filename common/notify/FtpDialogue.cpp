#include "common/notify/FtpDialogue.h"

#include <utility>
#include <vector>

namespace notify {

namespace {

bool Positive(const ServerReply& r) {
    return r.code >= 200 && r.code < 300;
}

}  // namespace

FtpDialogue::FtpDialogue(std::string user, std::string password, std::string remoteName)
    : user_(std::move(user)), password_(std::move(password)), remoteName_(std::move(remoteName)) {}

FtpDialogue::Action FtpDialogue::Send(Step next, const std::string& command) {
    step_ = next;
    Action a;
    a.send = command + "\r\n";
    return a;
}

FtpDialogue::Action FtpDialogue::Fail(const ServerReply& reply) {
    step_ = Step::Done;
    Action a;
    a.finished = true;
    a.error = ReplyText(reply);
    return a;
}

FtpDialogue::Action FtpDialogue::OpenData(uint16_t port) {
    step_ = Step::OpenData;
    Action a;
    a.dataPort = port;
    return a;
}

FtpDialogue::Action FtpDialogue::OnReply(const ServerReply& reply) {
    switch (step_) {
        case Step::Greeting:
            if (reply.code == 120) return {};  // ready soon: the greeting follows
            if (reply.code != 220) return Fail(reply);
            return Send(Step::User, "USER " + user_);
        case Step::User:
            if (reply.code == 230) return Send(Step::Type, "TYPE I");
            if (reply.code != 331) return Fail(reply);
            return Send(Step::Password, "PASS " + password_);
        case Step::Password:
            if (reply.code != 230 && reply.code != 202) return Fail(reply);
            return Send(Step::Type, "TYPE I");
        case Step::Type:
            if (!Positive(reply)) return Fail(reply);
            return Send(Step::Epsv, "EPSV");
        case Step::Epsv:
            if (reply.code == 229) {
                if (const uint16_t port = EpsvPort(reply.firstLine)) return OpenData(port);
            }
            // A server without the extended form gets the old one.
            if (reply.code >= 500 || reply.code == 229) return Send(Step::Pasv, "PASV");
            return Fail(reply);
        case Step::Pasv:
            if (reply.code == 227) {
                if (const uint16_t port = PasvPort(reply.firstLine)) return OpenData(port);
            }
            return Fail(reply);
        case Step::Stor:
            if (reply.code != 125 && reply.code != 150) return Fail(reply);
            step_ = Step::Transfer;
            {
                Action a;
                a.sendData = true;
                return a;
            }
        case Step::Transfer:
            if (!Positive(reply)) return Fail(reply);
            stored_ = true;
            return Send(Step::Quit, "QUIT");
        case Step::Quit: {
            step_ = Step::Done;
            Action a;
            a.finished = true;
            return a;
        }
        case Step::OpenData:
        case Step::Done:
            break;
    }
    // A reply while the data connection opens, or after the end.
    return Fail(reply);
}

FtpDialogue::Action FtpDialogue::OnDataOpen() {
    return Send(Step::Stor, "STOR " + remoteName_);
}

FtpDialogue::Action FtpDialogue::OnBroken(const std::string& why) {
    step_ = Step::Done;
    Action a;
    a.finished = true;
    if (!stored_) a.error = "System Error: " + why;
    return a;
}

uint16_t FtpDialogue::EpsvPort(const std::string& line) {
    // (<d><d><d>port<d>) with any one delimiter character.
    const auto open = line.find('(');
    if (open == std::string::npos || open + 4 >= line.size()) return 0;
    const char d = line[open + 1];
    if (line[open + 2] != d || line[open + 3] != d) return 0;
    const auto end = line.find(d, open + 4);
    if (end == std::string::npos || end == open + 4 || end + 1 >= line.size() || line[end + 1] != ')')
        return 0;
    long port = 0;
    for (std::size_t i = open + 4; i < end; ++i) {
        if (line[i] < '0' || line[i] > '9' || (port = port * 10 + (line[i] - '0')) > 65535) return 0;
    }
    return static_cast<uint16_t>(port);
}

uint16_t FtpDialogue::PasvPort(const std::string& line) {
    // Six numbers h1,h2,h3,h4,p1,p2 after the code; the address is not
    // used: data goes to the server the control connection reached.
    std::vector<long> numbers;
    long value = -1;
    for (std::size_t i = 4; i <= line.size(); ++i) {
        const char c = i < line.size() ? line[i] : '\0';
        if (c >= '0' && c <= '9') {
            value = (value < 0 ? 0 : value * 10) + (c - '0');
            if (value > 255) return 0;
        } else {
            if (value >= 0) numbers.push_back(value);
            value = -1;
            if (numbers.size() == 6) break;
            if (!numbers.empty() && c != ',') numbers.clear();
        }
    }
    if (numbers.size() != 6) return 0;
    return static_cast<uint16_t>(numbers[4] * 256 + numbers[5]);
}

}  // namespace notify
