// Serves a fake HTTP device on loopback until interrupted.
//
//   FakeHttpDevice [--port N] [--user NAME --password-env VAR]
//                  [--route METHOD PREFIX STATUS BODY]...
//
// The password is read from the environment variable named, never from the
// command line. Every request is printed (method and target) as it arrives.
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "tools/fakehttp/FakeHttpDevice.h"

namespace {

std::atomic<bool> g_stop{false};

void OnSignal(int) {
    g_stop = true;
}

int Usage() {
    std::fprintf(stderr,
                 "usage: FakeHttpDevice [--port N] [--user NAME --password-env VAR]\n"
                 "                      [--route METHOD PREFIX STATUS BODY]...\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    fakehttp::FakeHttpDevice device;
    uint16_t port = 0;
    std::string user, passwordVar;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--port" && i + 1 < argc) {
            port = static_cast<uint16_t>(std::atoi(argv[++i]));
        } else if (arg == "--user" && i + 1 < argc) {
            user = argv[++i];
        } else if (arg == "--password-env" && i + 1 < argc) {
            passwordVar = argv[++i];
        } else if (arg == "--route" && i + 4 < argc) {
            fakehttp::Route route;
            route.method = argv[i + 1];
            route.pathPrefix = argv[i + 2];
            route.status = std::atoi(argv[i + 3]);
            route.body = argv[i + 4];
            device.AddRoute(route);
            i += 4;
        } else {
            return Usage();
        }
    }
    if (!user.empty()) {
        const char* password = passwordVar.empty() ? nullptr : std::getenv(passwordVar.c_str());
        device.SetCredentials(user, password ? password : "");
    }
    if (!device.Start(port)) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1:%u\n", port);
        return 1;
    }
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    std::printf("listening on 127.0.0.1:%u\n", device.Port());
    std::fflush(stdout);
    std::size_t shown = 0;
    while (!g_stop) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        auto requests = device.Requests();
        for (; shown < requests.size(); ++shown) {
            std::printf("%s %s\n", requests[shown].method.c_str(), requests[shown].target.c_str());
            std::fflush(stdout);
        }
    }
    device.Stop();
    return 0;
}
