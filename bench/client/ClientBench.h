// What the main client's benchmarks share: the offscreen application, a
// watch for a window's first paint, and the installation of a full
// configuration (16 recorders of 64 channels) that each iteration starts
// from afresh.
#pragma once

#include "bench/common/BenchInstallation.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/StateReset.h"

#include <QApplication>
#include <QEvent>

#include <chrono>
#include <cstdlib>
#include <filesystem>

namespace clientbench {

using Clock = std::chrono::steady_clock;

inline double Seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

inline QApplication& App() {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "bench_client";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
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

}  // namespace clientbench
