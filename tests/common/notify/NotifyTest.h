// Helpers of the notification tests: a scripted server for the replies no
// real server sends, what the test mail server read from a mail, and waits.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "common/notify/ServerReply.h"

namespace notifytest {

// A server's one-line reply as the dialogues read it ("250 OK").
notify::ServerReply Reply(const std::string& line);

// A one-connection server on 127.0.0.1: it sends script[0] when the client
// connects, then script[k] after each line it reads; after the script it
// stays silent (or closes when `closeAtEnd`). The lines read are kept.
class ScriptedServer {
public:
    explicit ScriptedServer(std::vector<std::string> script, bool closeAtEnd = false);
    ~ScriptedServer();
    uint16_t port() const { return port_; }
    // The lines the client sent, without their line ends (after the end).
    std::vector<std::string> Received();

private:
    void Serve();

    std::vector<std::string> script_;
    bool closeAtEnd_;
    int listener_ = -1;
    int stop_[2] = {-1, -1};
    uint16_t port_ = 0;
    std::vector<std::string> received_;
    std::thread thread_;
};

// What the test mail server read from one mail (tests/peers/smtp_server.py).
struct ReadMail {
    std::map<std::string, std::string> fields;  // login, mail_from, rcpt_tos, subject, defects
    struct Part {
        std::string type;
        std::string charset;
        std::string content;
    };
    std::vector<Part> parts;
    std::string raw;  // the bytes as received
};
// Waits up to `limit` for mail number `n` in `folder`; false when none came.
bool WaitForMail(const std::filesystem::path& folder, int n, ReadMail& out,
                 std::chrono::milliseconds limit = std::chrono::seconds(10));

// Polls `done` every 5 ms, running `step` before each look, for at most
// `limit`; → whether it came true.
bool Eventually(const std::function<bool()>& done, const std::function<void()>& step = {},
                std::chrono::milliseconds limit = std::chrono::seconds(10));

// Everything the logs under the installation folder hold.
std::string AllLogs();

}  // namespace notifytest
