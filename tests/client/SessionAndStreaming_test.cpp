// The session control and the streaming control in one process, as the main
// client makes them, against simulated recorders on 127.0.0.2 and 127.0.0.3:
// the session control's comings and goings leave the tiles of the same
// recorder streaming; and a soak in real time with the recorders dropping
// every connection and refusing logins for a while, again and again.
//
// The soak's length and the time between drops are parameters:
//   CADDOW_SOAK_SECONDS (default 50), CADDOW_SOAK_DROP_SECONDS (default 15);
// scripts/soak.sh runs it for ten minutes with a drop every 30 s.
#include <dirent.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/host/RealComponents.h"
#include "core/MPM.h"
#include "display/PellionCtrl.h"
#include "platform/rt/Clock.h"
#include "session/VornControlCOM.h"
#include "session/media/MEDR.h"
#include "streaming/Dravik.h"
#include "tests/support/Sanitizers.h"
#include "tests/support/TempAppPath.h"
#include "tools/simrec/SimRecorder.h"
#include "tools/testclips/TestClip.h"

namespace {

using namespace std::chrono_literals;

constexpr const char* kUser = "admin";
constexpr const char* kPassword = "test-pass";

simrec::RecorderSetup Recorder(const std::string& address, int channels) {
    simrec::RecorderSetup s;
    s.name = "rec-" + address;
    s.address = address;
    s.http = false;
    s.accounts = {{kUser, kPassword}};
    for (int c = 1; c <= channels; ++c) s.channels.push_back({uint16_t(c), testclips::kClipH264, true, {}});
    return s;
}

class SessionAndStreamingTest : public testsupport::AppPathTest {
protected:
    void TearDown() override {
        tiles.clear();
        real.reset();
        recorders.clear();
        rt::SetClock(nullptr);
    }
    // The components first, as the main client makes them, then the recorders.
    void Start(const std::vector<std::string>& addresses, int channels) {
        if (!real) real = std::make_unique<RealComponents>();
        for (const auto& a : addresses) {
            recorders.push_back(std::make_unique<simrec::SimRecorder>(Recorder(a, channels)));
            std::string why;
            ASSERT_EQ(recorders.back()->Start(&why), rt::kSuccess) << why;
        }
    }
    pellion::CPellionCtrl* Tile() {
        tiles.push_back(std::make_unique<pellion::CPellionCtrl>());
        tiles.back()->resize(176, 144);
        tiles.back()->show();
        return tiles.back().get();
    }
    int Show(pellion::CPellionCtrl* tile, const simrec::SimRecorder& rec, int channel) {
        return real->Dravik().ConnectVideo(channel, tile, QString::fromStdString(rec.Address()), 80,
                                           rec.VtcPort(), kUser, kPassword, channel, 0, 0);
    }
    long Connect(const simrec::SimRecorder& rec) {
        return real->VornControlCOM().ConnectService(rec.Address(), rec.VtcPort(), kUser, kPassword,
                                                     "Caddow Feltmark");
    }
    // One turn of the main client's loop: its events, the host's tick.
    void Turn() {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        real->Dravik().Tick();
        real->TickComponents();
    }

    std::unique_ptr<RealComponents> real;
    std::vector<std::unique_ptr<simrec::SimRecorder>> recorders;
    std::vector<std::unique_ptr<pellion::CPellionCtrl>> tiles;
};

class SessionAndStreamingSteppedTest : public SessionAndStreamingTest {
protected:
    void SetUp() override { rt::SetClock(&clock); }
    // Steps the clock 40 ms a turn until `done`, for at most about `limit` of real time.
    template <class Pred>
    bool Pump(Pred done, std::chrono::milliseconds limit = 10s) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            if (done()) return true;
            clock.Advance(40ms);
            Turn();
            std::this_thread::sleep_for(3ms);
        }
        return done();
    }
    rt::ManualClock clock;
};

// The session control logs in to the recorder a tile streams from and
// leaves it again: the media entry it goes with is its own, so the tile
// keeps taking pictures and a second tile of the recorder opens.
TEST_F(SessionAndStreamingSteppedTest, ASessionComingAndGoingLeavesTheRecordersTilesStreaming) {
    Start({"127.0.0.2"}, 2);
    simrec::SimRecorder& rec = *recorders[0];
    auto* first = Tile();
    ASSERT_EQ(Show(first, rec, 1), 1);
    ASSERT_TRUE(Pump([&] { return first->PicturesTaken() >= 3; }));

    DVornControlCOM& vorn = real->VornControlCOM();
    const long id = Connect(rec);
    ASSERT_EQ(id, 0);
    ASSERT_TRUE(Pump([&] { return vorn.ServiceStatus(id) == 9; }));
    Pump([] { return false; }, 300ms);  // its media entry is made from the next tick
    EXPECT_EQ(vorn.DisconnectService(id), 1);
    Pump([] { return false; }, 300ms);

    const long before = first->PicturesTaken();
    EXPECT_TRUE(Pump([&] { return first->PicturesTaken() >= before + 5; }));
    auto* second = Tile();
    ASSERT_EQ(Show(second, rec, 2), 1);
    EXPECT_TRUE(Pump([&] { return second->PicturesTaken() >= 3; }));
}

// ---------------------------------------------------------------- soak

int EnvSeconds(const char* name, int fallback) {
    const char* v = std::getenv(name);
    const int n = v ? std::atoi(v) : 0;
    return n > 0 ? n : fallback;
}

long ResidentKiB() {
    std::ifstream f("/proc/self/statm");
    long size = 0, resident = 0;
    f >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

int Entries(const char* folder) {
    int n = 0;
    if (DIR* d = opendir(folder)) {
        while (const dirent* e = readdir(d)) n += e->d_name[0] != '.';
        closedir(d);
    }
    return n;
}

// The session control's events, by service.
struct SessionEvents : DVornControlCOMEvents {
    std::map<long, std::vector<std::pair<double, long>>> statuses;  // (second, status)
    std::map<long, std::vector<double>> events;
    std::function<double()> now;
    void OnNotifyServiceStatus(long id, long status) override { statuses[id].emplace_back(now(), status); }
    void OnNotifyEvent(long id, const std::string&) override { events[id].push_back(now()); }
};

// A block's data is first touched when it is first filled. The pools hand
// out a block given back before one never used, so streams touch only the
// blocks they hold at most; a burst that holds more brings new ones into
// memory for good. Every block is filled once before anything streams, so
// that the memory samples hold the whole pool from the start and such a
// bounded warm-up is not taken for growth.
void TouchEveryVideoBlock() {
    const int cache = MPM_Create_Media_Cache(0, 1);
    ASSERT_GT(cache, 0);
    const int writer = MPM_RegisterSession(cache, 1, 2, 0, 0);
    ASSERT_GT(writer, 0);
    std::vector<VideoBlock*> taken;
    for (VideoBlock* b = nullptr; MPM_GetVideoBuffer(writer, &b) == 0 && b; b = nullptr) {
        std::memset(b->data, 0, b->capacity);
        taken.push_back(b);
    }
    for (VideoBlock* b : taken) MPM_RetVideoBuffer(writer, b);
    MPM_UnregisterSession(writer);
    mpm_DestroyCache(cache);
}

// When the receive machine's attempts after a drop fall: its pauses double
// from one engine unit (2^20 us); the first attempt at or after `down`.
double AttemptAtOrAfter(double down) {
    constexpr double kUnit = 1.048576;
    double at = 0, pause = kUnit;
    while (at < down) at += pause, pause *= 2;
    return at;
}

// Real time throughout: the recorders feed their clips on the clock and the
// machines back off on it. Each drop closes every connection of both
// recorders, which then refuse logins for a few seconds.
TEST_F(SessionAndStreamingTest, SoakTheRecordersDropAndReturnEveryTileAndSessionRecovers) {
    const int seconds = EnvSeconds("CADDOW_SOAK_SECONDS", 50);
    const int period = EnvSeconds("CADDOW_SOAK_DROP_SECONDS", 15);
    constexpr double kDown = 3;
    // Connecting, logging in, the first picture through the decoder.
    constexpr double kSlack = 3;
    const double tileBound = AttemptAtOrAfter(kDown) + kSlack;
    // The service links reopen 6 s after their last open.
    const double sessionBound = kDown + 6 + kSlack;
    ASSERT_GT(period, sessionBound + 2) << "drops closer than the session control's recovery";

    real = std::make_unique<RealComponents>();
    TouchEveryVideoBlock();
    Start({"127.0.0.2", "127.0.0.3"}, 2);
    for (auto& rec : recorders) {
        auto tunnels = std::make_shared<int>(0);
        rec->SetHandler(22529, [tunnels](simrec::SimRecorder&, const simrec::Command&) {
            return simrec::Reply{0, "<TunnelID>" + std::to_string(++*tunnels) + "</TunnelID>", false};
        });
        rec->SetHandler(22530, [](simrec::SimRecorder&, const simrec::Command&) { return simrec::Reply{}; });
    }
    const auto start = std::chrono::steady_clock::now();
    auto now = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    SessionEvents sink;
    sink.now = now;
    DVornControlCOM& vorn = real->VornControlCOM();
    vorn.Advise(&sink);
    std::vector<long> services;
    for (auto& rec : recorders) services.push_back(Connect(*rec));
    // Two channels of each recorder, and a second tile on one of them.
    std::vector<pellion::CPellionCtrl*> shown;
    for (auto& rec : recorders)
        for (int ch = 1; ch <= 2; ++ch) {
            shown.push_back(Tile());
            ASSERT_EQ(Show(shown.back(), *rec, ch), 1);
        }
    shown.push_back(Tile());
    ASSERT_EQ(Show(shown.back(), *recorders[0], 1), 1);

    struct Sample {
        double at;
        long kib;
        int entries, fds, threads, streams;
        std::size_t sessions;
    };
    auto sample = [&] {
        std::size_t sessions = 0;
        for (auto& rec : recorders) sessions += rec->OpenSessions();
        return Sample{now(),
                      ResidentKiB(),
                      MEDR_EntriesInUse(),
                      Entries("/proc/self/fd"),
                      Entries("/proc/self/task"),
                      real->Dravik().StreamCount(),
                      sessions};
    };
    struct Cycle {
        double dropAt = 0;
        bool returned = false;
        std::vector<long> takenAtReturn;
        std::vector<double> recoveredAt;
    };
    std::vector<Sample> samples;
    std::vector<Cycle> cycles;
    double nextTick = 0, nextNotice = 2, nextDrop = period;
    bool sampled = false;
    int notice = 0;
    while (now() < seconds) {
        const double t = now();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (t >= nextTick) {
            real->TickComponents();
            nextTick = t + 0.1;
        }
        if (t >= nextNotice) {
            for (auto& rec : recorders)
                rec->NotifyServices(4097, "<EVENT CH=\"1\">" + std::to_string(++notice) + "</EVENT>");
            nextNotice = t + 2;
        }
        if (!sampled && t >= nextDrop - 0.5) {
            samples.push_back(sample());
            sampled = true;
        }
        if (t >= nextDrop) {
            for (auto& rec : recorders) {
                rec->SetRefuseLogins(true);
                rec->DropSessions();
            }
            cycles.push_back({t, false, {}, std::vector<double>(shown.size(), -1)});
            nextDrop += period;
            sampled = false;
        }
        if (!cycles.empty()) {
            Cycle& c = cycles.back();
            if (!c.returned && t >= c.dropAt + kDown) {
                for (auto& rec : recorders) rec->SetRefuseLogins(false);
                for (auto* tile : shown) c.takenAtReturn.push_back(tile->PicturesTaken());
                c.returned = true;
            }
            for (std::size_t i = 0; c.returned && i < shown.size(); ++i)
                if (c.recoveredAt[i] < 0 && shown[i]->PicturesTaken() > c.takenAtReturn[i])
                    c.recoveredAt[i] = t;
        }
        std::this_thread::sleep_for(5ms);
    }
    vorn.Advise(nullptr);

    // Every tile took pictures again within its back-off after every drop
    // (a drop too close to the end to judge is left out).
    double slowest = 0;
    for (std::size_t k = 0; k < cycles.size(); ++k) {
        const Cycle& c = cycles[k];
        if (c.dropAt + tileBound > seconds - 1) continue;
        for (std::size_t i = 0; i < shown.size(); ++i) {
            const double took = c.recoveredAt[i] < 0 ? 1e9 : c.recoveredAt[i] - c.dropAt;
            slowest = std::max(slowest, took);
            EXPECT_LE(took, tileBound) << "tile " << i << ", drop " << k << " at " << c.dropAt << " s";
        }
    }
    // The session control lost and found each service again after every
    // drop, and its events kept coming between the drops.
    for (long id : services) {
        const auto& st = sink.statuses[id];
        const auto& ev = sink.events[id];
        for (std::size_t k = 0; k < cycles.size(); ++k) {
            const double from = cycles[k].dropAt;
            const double to = k + 1 < cycles.size() ? cycles[k + 1].dropAt : seconds;
            if (from + sessionBound > seconds - 1) continue;
            bool lost = false, back = false;
            double backAt = 0;
            for (const auto& [at, status] : st) {
                if (at < from || at > to) continue;
                lost |= status == 0;
                if (lost && !back && status == 9) back = true, backAt = at;
            }
            EXPECT_TRUE(lost) << "service " << id << ", drop " << k;
            EXPECT_TRUE(back && backAt - from <= sessionBound)
                << "service " << id << ", drop " << k << ": back after " << backAt - from << " s";
            EXPECT_TRUE(std::any_of(ev.begin(), ev.end(), [&](double at) { return at > backAt && at < to; }))
                << "service " << id << ": no event after drop " << k;
        }
    }
    // Nothing grows: after the warm-up, every sample (each taken before a
    // drop, with everything running) stays within 2 MiB of the first.
    for (const Sample& s : samples)
        std::cout << "[soak] " << std::lround(s.at) << " s: " << s.kib << " KiB, receive caches " << s.entries
                  << ", descriptors " << s.fds << ", threads " << s.threads << ", streams " << s.streams
                  << ", recorder sessions " << s.sessions << "\n";
    const double warmUp = std::min(60.0, seconds / 3.0);
    const auto base =
        std::find_if(samples.begin(), samples.end(), [&](const Sample& s) { return s.at >= warmUp; });
    ASSERT_NE(base, samples.end());
    for (auto s = base; s != samples.end(); ++s) {
        if (!testsupport::kFreedMemoryIsHeldBack) {
            EXPECT_LE(s->kib, base->kib + 2048) << "at " << s->at << " s";
        }
        EXPECT_LE(s->entries, base->entries) << "at " << s->at << " s";
        EXPECT_LE(s->fds, base->fds) << "at " << s->at << " s";
        EXPECT_LE(s->threads, base->threads) << "at " << s->at << " s";
        EXPECT_LE(s->streams, base->streams) << "at " << s->at << " s";
        EXPECT_LE(s->sessions, base->sessions) << "at " << s->at << " s";
    }
    std::cout << "[soak] " << seconds << " s, " << cycles.size() << " drops, slowest tile recovery "
              << slowest << " s (bound " << tileBound << " s)" << std::endl;
}

}  // namespace
