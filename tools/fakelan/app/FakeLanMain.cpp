// Answers discovery probes on loopback until interrupted.
//
//   FakeLan [--responder PORT MATCH REPLY-HEX]...
//
// Each responder binds 127.0.0.1:PORT, answers every datagram that begins
// with MATCH (text; "" for any) with the bytes REPLY-HEX, and prints every
// datagram it receives.
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "tools/fakelan/FakeLan.h"

namespace {

std::atomic<bool> g_stop{false};

void OnSignal(int) {
    g_stop = true;
}

bool FromHex(const std::string& hex, std::string& out) {
    if (hex.size() % 2) return false;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        char* end = nullptr;
        std::string pair = hex.substr(i, 2);
        long v = std::strtol(pair.c_str(), &end, 16);
        if (*end) return false;
        out.push_back(static_cast<char>(v));
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    fakelan::FakeLan lan;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        fakelan::Responder r;
        std::string reply;
        if (arg != "--responder" || i + 3 >= argc || !FromHex(argv[i + 3], reply)) {
            std::fprintf(stderr, "usage: FakeLan [--responder PORT MATCH REPLY-HEX]...\n");
            return 2;
        }
        r.port = static_cast<uint16_t>(std::atoi(argv[i + 1]));
        r.match = argv[i + 2];
        r.replies = {reply};
        lan.Add(r);
        i += 3;
    }
    if (!lan.Start()) {
        std::fprintf(stderr, "FakeLan: cannot bind\n");
        return 1;
    }
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    std::size_t printed = 0;
    while (!g_stop) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        auto log = lan.Log();
        for (; printed < log.size(); ++printed) std::printf("%s\n", log[printed].c_str());
        std::fflush(stdout);
    }
    return 0;
}
