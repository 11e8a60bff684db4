// The start-up benchmark's step timer: runs the main client's start steps
// in turn, once (the steps fill process-wide tables), in the installation
// that CADDOW_HOME names, and prints for each step its time and the
// resident memory after it:
//     <step>\t<milliseconds>\t<resident kB>
// The first line is the time from the benchmark's start of the process
// (CADDOW_SPAWN_NS, monotonic clock) to main: loading and linking the
// libraries. The steps come in the program's order: the database opens
// before the start-up window shows, the component host starts once it has
// painted, and the recorders load as the start-up's first step loads them.
#include "bench/startup/programs/ResidentKb.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/host/Form_COM.h"
#include "common/runtime/AppGlobals.h"
#include "common/startup/StartupDatabase.h"

#include <QApplication>
#include <QEvent>
#include <QMainWindow>

#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int64_t NowNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

class Steps {
public:
    explicit Steps(int64_t from) : m_last(from) {}
    void Done(const char* step) {
        const int64_t now = NowNs();
        std::printf("%s\t%.3f\t%ld\n", step, static_cast<double>(now - m_last) / 1e6, ResidentKb());
        std::fflush(stdout);
        m_last = NowNs();
    }

private:
    int64_t m_last;
};

// Notices the window's first paint.
class PaintWatch : public QObject {
public:
    bool painted = false;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) painted = true;
        return false;
    }
};

}  // namespace

int main(int argc, char** argv) {
    const char* spawned = std::getenv("CADDOW_SPAWN_NS");
    Steps steps(spawned ? std::atoll(spawned) : NowNs());
    steps.Done("exec");

    AppGlobals::InitAppPath();
    QApplication app(argc, argv);
    steps.Done("qt");

    int32_t upgraded = 1;
    StartupDatabase::OpenConfiguration(nullptr, &upgraded);
    if (StartupDatabase::LastFailure() != StartupDatabase::Failure::kNone || upgraded < 0) return 1;
    steps.Done("database");

    // In the program's order: the start-up window paints, the component
    // host starts after it, then the first step loads the recorders.
    QMainWindow window;
    PaintWatch watch;
    window.installEventFilter(&watch);
    window.resize(1024, 768);
    window.show();
    const int64_t limit = NowNs() + 10'000'000'000;
    while (!watch.painted && NowNs() < limit)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    steps.Done("window");

    Form_COM::Instance();
    steps.Done("components");

    Module_DB_Access::GetZelmEx();
    steps.Done("recorders");

    Form_COM::Unload();
    return 0;
}
