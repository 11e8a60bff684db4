// The screen-assignment page's painter: which monitor each of the main
// client's windows, full-screen windows and video walls opens on.
#include "common/config/Module_DB_Access_ScreenLayout.h"
#include "common/runtime/Module_GetMonitorInfo.h"
#include "common/runtime/Module_Log.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "setup/grid/Module_GridProcess.h"
#include "setup/grid/PainterHelpers.h"

namespace Module_GridProcess {

namespace {

using Module_PublicFunction::GetLangText;

constexpr const char* kTopKey = "ScreenLayout";

std::string ScreenKey(int screen) {
    return "Screen-" + std::to_string(screen);
}

}  // namespace

ScreenAssignment CurrentScreenAssignment() {
    return {g_ScreenMainViewer, g_ScreenEventMonitor, g_ScreenEMapView, g_ScreenPlayBack,
            g_ScreenConsole,    g_ScreenFullScreen,   g_ScreenVideoWall};
}

TreeSpec ScreenLayoutDisplayTree(const ScreenAssignment& layout, int monitors) {
    using PainterHelpers::AddNode;
    const std::string source = PainterHelpers::Source("ScreenLayoutDisplayTree");
    if (monitors < 0) {
        Module_Log::LogError(source, "a monitor count of " + std::to_string(monitors) + ", read as 0");
        monitors = 0;
    }
    TreeSpec tree;
    AddNode(tree, {kTopKey, "", GetLangText(458), SetupPicture::kScreenLayout}, source);
    std::string last = kTopKey;

    const std::string screen = GetLangText(436);
    for (int n = 1; n <= monitors; ++n) {
        const std::string key = ScreenKey(n);
        if (AddNode(tree, {key, kTopKey, screen + "-" + std::to_string(n), SetupPicture::kScreen}, source))
            last = key;
        tree.MakeVisible(key);
    }

    // A screen that shows a wall shows nothing else: its windows open on
    // screen 1. Screen 1 never shows a wall.
    std::vector<bool> showsWall(static_cast<size_t>(monitors), false);  // index: screen - 1
    const std::string wall = GetLangText(752);
    for (const int16_t w : layout.videoWall) {
        if (w > 1 && w <= monitors) {
            showsWall[static_cast<size_t>(w - 1)] = true;
            const std::string key = "VW" + std::to_string(w);
            if (AddNode(tree, {key, ScreenKey(w), wall + " # " + std::to_string(w), SetupPicture::kAssigned},
                        source))
                last = key;
        }
        tree.MakeVisible(last);
    }

    const struct {
        int16_t screen;
        const char* key;
        int32_t text;
    } windows[] = {{layout.mainViewer, "Form_MainViewer", 45},
                   {layout.eventMonitor, "Form_EventMonitor", 101},
                   {layout.eMapView, "Form_EMapView", 103},
                   {layout.playBack, "Form_PlayBack", 102},
                   {layout.console, "Form_Console", 749}};
    const std::string fullScreen = GetLangText(438);
    for (int n = 1; n <= monitors; ++n) {
        const std::string parent = ScreenKey(showsWall[static_cast<size_t>(n - 1)] ? 1 : n);
        for (const auto& w : windows) {
            if (w.screen != n) continue;
            AddNode(tree, {w.key, parent, GetLangText(w.text), SetupPicture::kAssigned}, source);
            tree.MakeVisible(w.key);
        }
        for (size_t j = 0; j < layout.fullScreen.size(); ++j) {
            if (layout.fullScreen[j] != n) continue;
            const std::string key = "FS" + std::to_string(j);
            AddNode(tree, {key, parent, fullScreen + " #" + std::to_string(j + 1), SetupPicture::kAssigned},
                    source);
            tree.MakeVisible(key);
        }
    }
    return tree;
}

TreeSpec ScreenLayoutDisplayTree() {
    return ScreenLayoutDisplayTree(CurrentScreenAssignment(), g_MonitorCount);
}

}  // namespace Module_GridProcess
