/*
 * Copies the geometry of Qt's screens into the monitor table, and installs a counter that asks Qt
 * afresh on each call, so it can differ from a table built earlier.
 */
#include "common/ui/Module_GetMonitorInfo_Screens.h"

#include "common/runtime/Module_Log.h"

#include <QGuiApplication>
#include <QScreen>

#include <limits>

namespace Module_GetMonitorInfo {

std::vector<MonitorRect> ScreenRects() {
    std::vector<MonitorRect> rects;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect g = screen->geometry();
        // QRect::right() would be one less: x 1920 and width 1920 give right 3840.
        rects.push_back(MonitorRect{g.x(), g.y(), g.x() + g.width(), g.y() + g.height()});
    }
    return rects;
}

void LoadMonitorTable() {
    try {
        const std::vector<MonitorRect> rects = ScreenRects();
        // Capped at 32767 so the cast below cannot overflow.
        const size_t count = std::min<size_t>(rects.size(), std::numeric_limits<int16_t>::max());
        BuildMonitorTable(static_cast<int16_t>(count), rects);
    } catch (const std::exception& e) {
        Module_Log::LogError("Form_Loading - Form_Load", e.what());
    }
}

void InstallScreenCounter() {
    SetScreenCounter([] { return static_cast<int>(QGuiApplication::screens().size()); });
}

}  // namespace Module_GetMonitorInfo
