// Serves simulated recorders from a configuration file until SIGTERM or
// SIGINT, for trying the main client without cameras:
//
//   SimRecorder [configuration file]     (default: simrec.conf beside the program)
//
// Prints one line per recorder with its addresses, then a line "ready".
// SIGHUP reads the file again and switches each running recorder (by name)
// to the faults and channel states it now gives, then prints "reloaded"; a
// file it cannot take leaves everything as it was.
#include <pthread.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tools/simrec/SimConfig.h"
#include "tools/simrec/SimRecorder.h"

int main(int argc, char** argv) {
    if (argc > 2) {
        std::fprintf(stderr, "usage: SimRecorder [configuration file]\n");
        return 2;
    }
    std::string path = argc == 2 ? argv[1] : std::string();
    if (path.empty()) {
        std::error_code ec;
        path = (std::filesystem::read_symlink("/proc/self/exe", ec).parent_path() / "simrec.conf").string();
    }
    std::string why;
    auto config = simrec::ReadConfig(path, &why);
    if (!config) {
        std::fprintf(stderr, "SimRecorder: %s\n", why.c_str());
        return 1;
    }
    // The stop and reload signals are taken by sigwait below; blocked before
    // any thread starts, so that every thread leaves them to it.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    std::vector<std::unique_ptr<simrec::SimRecorder>> recorders;
    for (const auto& setup : config->recorders) {
        auto r = std::make_unique<simrec::SimRecorder>(setup);
        if (r->Start(&why) != rt::kSuccess) {
            std::fprintf(stderr, "SimRecorder: %s\n", why.c_str());
            return 1;
        }
        if (r->HttpPort())
            std::printf("%s session %s:%u http %s:%u\n", r->Name().c_str(), r->Address().c_str(),
                        r->VtcPort(), r->Address().c_str(), r->HttpPort());
        else
            std::printf("%s session %s:%u\n", r->Name().c_str(), r->Address().c_str(), r->VtcPort());
        recorders.push_back(std::move(r));
    }
    std::printf("ready\n");
    std::fflush(stdout);
    int signal = 0;
    while (sigwait(&stopSignals, &signal) == 0 && signal == SIGHUP) {
        auto fresh = simrec::ReadConfig(path, &why);
        if (!fresh) {
            std::fprintf(stderr, "SimRecorder: %s (nothing changed)\n", why.c_str());
            continue;
        }
        for (auto& r : recorders)
            for (const auto& setup : fresh->recorders)
                if (setup.name == r->Name()) r->ApplyFaults(setup);
        std::printf("reloaded\n");
        std::fflush(stdout);
    }
    for (auto& r : recorders) r->Stop();
    std::printf("stopped\n");
    return 0;
}
