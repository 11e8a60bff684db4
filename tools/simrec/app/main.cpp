// Serves simulated recorders from a configuration file until SIGTERM or
// SIGINT, for trying the main client without cameras:
//
//   SimRecorder [configuration file]     (default: simrec.conf beside the program)
//
// Prints one line per recorder with its addresses, then a line "ready".
// SIGHUP reads the file again and switches each running recorder (by name)
// to the faults and channel states it now gives, then prints "reloaded"; a
// file it cannot take leaves everything as it was.
//
// Once a second it raises the events each recorder's "event_every" lines
// give, and prints each PTZ command its recorders received ("<name> ptz
// move|goto|tour ..."); a recorder with "event_control" takes control lines on its own
// loopback port (SimLiveEvents.h), and refusals go to the standard error.
#include <pthread.h>

#include <csignal>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <mutex>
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

    struct Live {
        simrec::SimRecorder* recorder;
        simrec::Family family;
        simrec::LiveEventSchedule schedule;
        std::unique_ptr<simrec::EventControl> control;
        std::size_t movesPrinted = 0, goTosPrinted = 0, toursPrinted = 0;
    };
    std::mutex outputMutex;  // the control threads print too
    const auto now = [] { return static_cast<int64_t>(std::time(nullptr)); };
    std::vector<std::unique_ptr<simrec::SimRecorder>> recorders;
    std::vector<Live> live;
    for (const auto& setup : config->recorders) {
        auto r = std::make_unique<simrec::SimRecorder>(setup);
        if (r->Start(&why) != rt::kSuccess) {
            std::fprintf(stderr, "SimRecorder: %s\n", why.c_str());
            return 1;
        }
        Live l{r.get(), setup.identity.family, simrec::LiveEventSchedule(setup.liveEvents.every, now()),
               nullptr};
        if (setup.liveEvents.controlPort >= 0) {
            l.control = std::make_unique<simrec::EventControl>();
            const std::string name = setup.name;
            const simrec::ControlCalls calls = simrec::RecorderControlCalls(*r, setup.identity.family, now);
            if (!l.control->Start(
                    setup.address, static_cast<uint16_t>(setup.liveEvents.controlPort),
                    [calls](const std::string& line) { return simrec::AnswerControlLine(line, calls); },
                    [name, &outputMutex](const std::string& refused) {
                        std::lock_guard lk(outputMutex);
                        std::fprintf(stderr, "SimRecorder: %s: event control: %s\n", name.c_str(),
                                     refused.c_str());
                    },
                    why)) {
                std::fprintf(stderr, "SimRecorder: %s: %s\n", name.c_str(), why.c_str());
                return 1;
            }
        }
        if (r->HttpPort())
            std::printf("%s session %s:%u http %s:%u\n", r->Name().c_str(), r->Address().c_str(),
                        r->VtcPort(), r->Address().c_str(), r->HttpPort());
        else
            std::printf("%s session %s:%u\n", r->Name().c_str(), r->Address().c_str(), r->VtcPort());
        if (l.control)
            std::printf("%s event control %s:%u\n", r->Name().c_str(), r->Address().c_str(),
                        l.control->Port());
        live.push_back(std::move(l));
        recorders.push_back(std::move(r));
    }
    std::printf("ready\n");
    std::fflush(stdout);
    const auto tick = [&] {
        std::lock_guard lk(outputMutex);
        for (Live& l : live) {
            for (const simrec::EventEvery& e : l.schedule.Due(now()))
                simrec::RaiseLiveEvent(*l.recorder, l.family, e.channel, e.kind, now());
            const std::vector<std::string> moves = l.recorder->Ptz().Moves();
            const std::vector<std::string> goTos = l.recorder->Ptz().GoTos();
            for (; l.movesPrinted < moves.size(); ++l.movesPrinted)
                std::printf("%s ptz move %s\n", l.recorder->Name().c_str(), moves[l.movesPrinted].c_str());
            for (; l.goTosPrinted < goTos.size(); ++l.goTosPrinted)
                std::printf("%s ptz goto %s\n", l.recorder->Name().c_str(), goTos[l.goTosPrinted].c_str());
            const std::vector<std::string> tours = l.recorder->Ptz().Tours();
            for (; l.toursPrinted < tours.size(); ++l.toursPrinted)
                std::printf("%s ptz tour %s\n", l.recorder->Name().c_str(), tours[l.toursPrinted].c_str());
        }
        std::fflush(stdout);
    };
    int signal = 0;
    const timespec second{1, 0};
    for (;;) {
        signal = sigtimedwait(&stopSignals, nullptr, &second);
        if (signal < 0) {
            tick();
            continue;
        }
        if (signal != SIGHUP) break;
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
    for (Live& l : live) l.control.reset();
    for (auto& r : recorders) r->Stop();
    std::printf("stopped\n");
    return 0;
}
