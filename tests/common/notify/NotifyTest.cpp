#include "tests/common/notify/NotifyTest.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "common/runtime/AppGlobals.h"
#include "platform/rt/Codec.h"

namespace notifytest {

notify::ServerReply Reply(const std::string& line) {
    notify::ServerReply r;
    r.code = std::stoi(line.substr(0, 3));
    r.firstLine = r.lastLine = line;
    return r;
}

ScriptedServer::ScriptedServer(std::vector<std::string> script, bool closeAtEnd)
    : script_(std::move(script)), closeAtEnd_(closeAtEnd) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(listener_, 1);
    socklen_t len = sizeof a;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    (void)::pipe(stop_);
    thread_ = std::thread([this] { Serve(); });
}

ScriptedServer::~ScriptedServer() {
    (void)::write(stop_[1], "x", 1);
    thread_.join();
    ::close(listener_);
    ::close(stop_[0]);
    ::close(stop_[1]);
}

std::vector<std::string> ScriptedServer::Received() {
    return received_;
}

void ScriptedServer::Serve() {
    // Waits for `fd` or the stop; false on the stop.
    const auto wait = [this](int fd) {
        pollfd p[2] = {{fd, POLLIN, 0}, {stop_[0], POLLIN, 0}};
        return ::poll(p, 2, -1) > 0 && (p[1].revents & POLLIN) == 0;
    };
    if (!wait(listener_)) return;
    const int c = ::accept(listener_, nullptr, nullptr);
    std::string pending;
    for (std::size_t k = 0; k < script_.size(); ++k) {
        if (k > 0) {
            std::size_t eol;
            while ((eol = pending.find('\n')) == std::string::npos) {
                char buffer[4096];
                if (!wait(c)) return (void)::close(c);
                const ssize_t n = ::read(c, buffer, sizeof buffer);
                if (n <= 0) return (void)::close(c);
                pending.append(buffer, static_cast<std::size_t>(n));
            }
            std::string line = pending.substr(0, eol);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            received_.push_back(line);
            pending.erase(0, eol + 1);
        }
        (void)::send(c, script_[k].data(), script_[k].size(), MSG_NOSIGNAL);
    }
    if (!closeAtEnd_) wait(stop_[0]);
    ::close(c);
}

bool Eventually(const std::function<bool()>& done, const std::function<void()>& step,
                std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (step) step();
        if (done()) return true;
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

bool WaitForMail(const std::filesystem::path& folder, int n, ReadMail& out, std::chrono::milliseconds limit) {
    const auto summary = folder / ("mail-" + std::to_string(n) + ".txt");
    if (!Eventually([&] { return std::filesystem::exists(summary); }, {}, limit)) return false;
    std::ifstream in(summary);
    std::string line;
    while (std::getline(in, line)) {
        const auto eq = line.find('=');
        const std::string key = line.substr(0, eq);
        const std::string value = line.substr(eq + 1);
        if (key != "part") {
            out.fields[key] = value;
            continue;
        }
        const auto a = value.find(';');
        const auto b = value.find(';', a + 1);
        out.parts.push_back({value.substr(0, a), value.substr(a + 1, b - a - 1),
                             rt::Base64Decode(value.substr(b + 1)).value_or("<bad base64>")});
    }
    std::ifstream raw(folder / ("mail-" + std::to_string(n) + ".eml"), std::ios::binary);
    out.raw.assign(std::istreambuf_iterator<char>(raw), std::istreambuf_iterator<char>());
    return true;
}

std::string AllLogs() {
    std::string all;
    const auto folder = std::filesystem::path(g_AppPath) / "log";
    if (!std::filesystem::exists(folder)) return all;
    for (const auto& f : std::filesystem::recursive_directory_iterator(folder)) {
        if (!f.is_regular_file()) continue;
        std::ifstream in(f.path(), std::ios::binary);
        all.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return all;
}

}  // namespace notifytest
