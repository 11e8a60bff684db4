// Loaded into a program with LD_PRELOAD by the start-up benchmark: reports
// the moment each of the program's windows first shows painted, which is
// its first flush of the window's backing store to the screen, so the
// program is measured as it is built, whatever its start-up does before.
//
// The report is one line a window, in the order they first paint:
//     <monotonic clock in ns> <resident kB> <anonymous kB> <file kB> <shared kB> <name>\n
// written to the descriptor that CADDOW_FIRST_PAINT_FD names; the name is
// the class of the window's widget (Form_Loading, Form_MainViewer), or the
// window's object name when no widget owns it. The flush is passed on to
// the library's own function first.
#include "bench/startup/programs/ResidentKb.h"

#include <QApplication>
#include <QBackingStore>
#include <QWidget>
#include <QWindow>

#include <dlfcn.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>

namespace {

QByteArray NameOf(QWindow* window) {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->windowHandle() == window) return widget->metaObject()->className();
    return window != nullptr ? window->objectName().toUtf8() : QByteArray("unknown");
}

void Report(QWindow* window) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const char* fd = std::getenv("CADDOW_FIRST_PAINT_FD");
    if (!fd) return;
    const Resident r = ResidentNow();
    QByteArray name = NameOf(window);
    name.replace(' ', '_');
    char line[256];
    const int n = std::snprintf(line, sizeof line, "%lld %ld %ld %ld %ld %s\n",
                                static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec, r.total,
                                r.anonymous, r.file, r.shared, name.isEmpty() ? "unnamed" : name.constData());
    if (n > 0 && write(std::atoi(fd), line, static_cast<size_t>(n)) < 0) std::perror("first paint probe");
}

}  // namespace

void QBackingStore::flush(const QRegion& region, QWindow* window, const QPoint& offset) {
    using Flush = void (*)(QBackingStore*, const QRegion&, QWindow*, const QPoint&);
    static const auto real =
        reinterpret_cast<Flush>(dlsym(RTLD_NEXT, "_ZN13QBackingStore5flushERK7QRegionP7QWindowRK6QPoint"));
    if (real) real(this, region, window, offset);
    // A window closed and another made at its address counts as painted:
    // only the first paint of each is asked for.
    static std::mutex lock;
    static std::set<const void*> painted;
    QWindow* const target = window != nullptr ? window : this->window();
    {
        std::lock_guard<std::mutex> hold(lock);
        if (!painted.insert(target).second) return;
    }
    Report(target);
}
