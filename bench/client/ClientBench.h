// What the main client's benchmarks share: the offscreen application, a
// watch for a window's first paint, and the installation of a full
// configuration (16 recorders of 64 channels) that each iteration starts
// from afresh.
#pragma once

#include "bench/LiveBench.h"
#include "bench/common/BenchInstallation.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/StateReset.h"

#include <QCoreApplication>
#include <QEvent>

#include <chrono>
#include <filesystem>

namespace clientbench {

using Clock = std::chrono::steady_clock;

inline double Seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// The run's one application, shared with the grid's benchmarks. It is never
// destroyed: at exit Qt's own statics go first, and an application torn down
// after them crashes the run once its results are out.
inline void App() {
    benchrec::App("bench_client");
}

// Notes the first paint of the window it watches.
class PaintSeen : public QObject {
public:
    bool seen = false;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) seen = true;
        return false;
    }
};

inline void WaitPainted(const PaintSeen& paint) {
    const auto end = Clock::now() + std::chrono::seconds(10);
    while (!paint.seen && Clock::now() < end) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

struct Installation {
    bench::BenchInstallation folder;
    Installation() {
        App();
        bench::BenchInstallation::AddFullRecorderTable();
        Module_DB_Access::ReleaseDBObject();
        // The pictures beside the programs (the main viewer's skin).
        std::error_code ec;
        std::filesystem::copy(bench::BenchInstallation::Template().parent_path().parent_path() / "Images",
                              folder.folder / "Images", std::filesystem::copy_options::recursive, ec);
    }
    // The state a new process starts with, in this installation.
    void Fresh() const {
        StateReset::ResetAll();
        g_AppPath = folder.folder.string();
    }
    // One installation for the whole run.
    static Installation& Shared() {
        static Installation installation;
        return installation;
    }
};

// Recorder slot 0 as the benchmarks' recorder in its own process on
// 127.0.0.2, with `channels` cameras, ids and numbers 1 to `channels`.
inline ZelmInfo& RecorderSlot(const benchrec::RecorderProcess& recorder, int channels) {
    ZelmInfo& z = g_ZelmInfo[0];
    z = ZelmInfo{};
    z.iZelm_Num = 1;
    z.sZelm_IP = "127.0.0.2";
    z.iZelm_HttpPort = 80;
    z.iZelm_VideoPort = recorder.Port();
    z.sZelm_UserName = benchrec::RecorderProcess::kUser;
    z.sZelm_Password = benchrec::RecorderProcess::kPassword;
    z.iZelm_Maxchannel = int16_t(channels);
    for (int c = 0; c < channels; ++c) {
        z.sSub_CH_IP[size_t(c)] = "10.0.0." + std::to_string(c + 1);
        z.iSub_Channel[size_t(c)] = z.iSub_ChannelID[size_t(c)] = int16_t(c + 1);
    }
    return z;
}

}  // namespace clientbench
