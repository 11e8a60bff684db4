/*
 * Decides which monitor each window and video wall sits on, and applies the page's drags, ticks
 * and swaps to the working records. ScreenLayoutRules holds the checks that work purely on the
 * values handed in; the ScreenLayoutLogic handlers validate the input, change `layout_`, `start_`
 * or `defaults_`, set that record's mark and redraw from the result. A drag is spread over several
 * calls: MouseDown stores the key that CanStartDrag, DragOver and DragDrop then read. Monitors
 * count from 1, and a wall place holds a monitor from 2 up, or -1 for no wall.
 */
#include "setup/layout/ScreenLayoutLogic.h"

#include "common/runtime/Module_GetMonitorInfo.h"
#include "common/runtime/Module_Log.h"
#include "setup/grid/Module_GridProcess.h"

#include <algorithm>
#include <charconv>
#include <exception>
#include <optional>
#include <string_view>

namespace {

std::string PageSource(const char* procedure) {
    return std::string("Form_Initial - ") + procedure;
}

// The number after `prefix` at the start of `key`, when the rest is one.
std::optional<int> NumberAfter(std::string_view key, std::string_view prefix) {
    // A bare prefix has no number to read, so "Screen-" gives none.
    if (!key.starts_with(prefix) || key.size() == prefix.size()) return std::nullopt;
    int value = 0;
    const char* end = key.data() + key.size();
    const auto [at, ec] = std::from_chars(key.data() + prefix.size(), end, value);
    // The digits must reach the end of the key: "Screen-2" gives 2, "Screen-2a" gives none. A
    // minus sign is accepted, so "Screen--1" gives -1 and callers must check the range.
    if (ec != std::errc() || at != end) return std::nullopt;
    return value;
}

// The window a tree key stands for, with its start-up mark.
struct WindowRef {
    // Both pointers lead into the records given to WindowOf, so writing through them changes those
    // records; they must not outlive them.
    int16_t* screen;
    int16_t* mark;
    bool firstOnly;  // stays on monitor 1
};

// Full-screen windows are not found here; DragDrop handles their "FS" keys by index.
std::optional<WindowRef> WindowOf(const std::string& key, ScreenLayoutInfo& layout, DefaultStartInfo& start) {
    if (key == "Form_MainViewer") return WindowRef{&layout.Form_MainViewer, &start.iForm_MainViewer, true};
    if (key == "Form_EventMonitor")
        return WindowRef{&layout.Form_EventMonitor, &start.iForm_EventMonitor, false};
    if (key == "Form_EMapView") return WindowRef{&layout.Form_EMapView, &start.iForm_EMapView, false};
    if (key == "Form_PlayBack") return WindowRef{&layout.Form_PlayBack, &start.iForm_PlayBack, false};
    if (key == "Form_Console") return WindowRef{&layout.Form_Console, &start.iForm_Console, true};
    return std::nullopt;
}

}  // namespace

namespace ScreenLayoutRules {

// Gives the lowest monitor from 2 up that no wall names, or -1 when there is none. With 4 monitors
// and walls 2, -1, 4 the answer is 3. Monitor 1 is never given to a wall.
int16_t GetNewScreenID(const ScreenLayoutInfo& layout, int monitors) {
    const auto& walls = layout.Form_VideoWall;
    for (int n = 2; n <= monitors; ++n)
        if (std::find(walls.begin(), walls.end(), n) == walls.end()) return static_cast<int16_t>(n);
    return -1;
}

// True when a window other than the main viewer is on monitor 1 and marked to open at start-up.
// The main viewer is left out because DragDrop asks this to learn whether it has to open the main
// viewer itself.
bool CheckFristScrHasForm(const ScreenLayoutInfo& layout, const DefaultStartInfo& start) {
    if (layout.Form_EMapView == 1 && start.iForm_EMapView > 0) return true;
    if (layout.Form_EventMonitor == 1 && start.iForm_EventMonitor > 0) return true;
    if (layout.Form_PlayBack == 1 && start.iForm_PlayBack > 0) return true;
    if (layout.Form_Console == 1 && start.iForm_Console > 0) return true;
    for (size_t i = 0; i < layout.Form_FullScreen.size() && i < start.FullScreenOpen.size(); ++i)
        if (layout.Form_FullScreen[i] == 1 && start.FullScreenOpen[i] >= 1) return true;
    return false;
}

// Frees the monitor that wall place `slot` names by moving its windows to monitor 1 and clearing
// their start-up marks. If the place holds 3 and the map view is on 3 with mark 1, the map view
// ends on 1 with mark 0. The place must already have its number. Marking the layout as changed is
// left to the caller, while the start-up record is marked here, and only when a mark was cleared.
bool CheckScreenLayout(ScreenLayoutInfo& layout, DefaultStartInfo& start, int slot) {
    if (slot < 0 || static_cast<size_t>(slot) >= layout.Form_VideoWall.size()) return false;
    const int16_t monitor = layout.Form_VideoWall[static_cast<size_t>(slot)];
    if (monitor < 2) return false;  // no number, no monitor to clear
    bool moved = false;
    const auto clear = [&](int16_t& screen, int16_t* mark) {
        if (screen != monitor) return;
        screen = 1;
        moved = true;
        // The pointer is null for a full-screen window that has no entry in the start-up list.
        if (mark != nullptr && *mark != 0) {
            *mark = 0;
            start.bChanged = 1;
        }
    };
    clear(layout.Form_MainViewer, &start.iForm_MainViewer);
    clear(layout.Form_Console, &start.iForm_Console);
    clear(layout.Form_EMapView, &start.iForm_EMapView);
    clear(layout.Form_EventMonitor, &start.iForm_EventMonitor);
    clear(layout.Form_PlayBack, &start.iForm_PlayBack);
    for (size_t i = 0; i < layout.Form_FullScreen.size(); ++i)
        clear(layout.Form_FullScreen[i],
              i < start.FullScreenOpen.size() ? &start.FullScreenOpen[i] : nullptr);
    return moved;
}

// Sets a wall to -1 when its number is out of range or already used by an earlier wall, so the
// first of two equal numbers wins. With 3 monitors, 3, 3, 5, -1 becomes 3, -1, -1, -1.
bool NormaliseWalls(ScreenLayoutInfo& layout, int monitors) {
    // With one monitor the list holds a single placeholder and no wall.
    if (monitors < 2) return false;
    bool changed = false;
    for (size_t v = 0; v < layout.Form_VideoWall.size(); ++v) {
        int16_t& n = layout.Form_VideoWall[v];
        // The search covers only the places before this one; a result equal to its end means the
        // number is not a repeat.
        const auto earlier = layout.Form_VideoWall.begin() + static_cast<std::ptrdiff_t>(v);
        const bool valid =
            n >= 2 && n <= monitors && std::find(layout.Form_VideoWall.begin(), earlier, n) == earlier;
        if (!valid && n != -1) {
            n = -1;
            changed = true;
        }
    }
    return changed;
}

}  // namespace ScreenLayoutRules

void ScreenLayoutLogic::OpenScreenLayoutFrame() {
    try {
        // Runs before anything is drawn, so the tree and the wall frame both show the repaired
        // list.
        if (ScreenLayoutRules::NormaliseWalls(layout_, g_MonitorCount)) layout_.bChanged = 1;
        view_.ShowTree(Tree());
        view_.ShowPage();
        view_.ShowWalls(Walls());
    } catch (const std::exception& e) {
        Module_Log::LogError(PageSource("OpenScreenLayoutFrame"), e.what());
    }
}

void ScreenLayoutLogic::MouseDown(const std::string& key) {
    sDragNodeKey_ = key;
}

bool ScreenLayoutLogic::CanStartDrag() const {
    // Monitor nodes have "Screen" in their key and cannot be dragged; an empty key means no node
    // was pressed.
    return !sDragNodeKey_.empty() && sDragNodeKey_.find("Screen") == std::string::npos;
}

bool ScreenLayoutLogic::WallNames(int monitor) const {
    // With one monitor the wall list holds only a placeholder, which must not count as a wall.
    if (g_MonitorCount < 2 || monitor < 2) return false;
    const auto& walls = layout_.Form_VideoWall;
    return std::find(walls.begin(), walls.end(), monitor) != walls.end();
}

bool ScreenLayoutLogic::DragOver(const std::string& target) const {
    const bool window = sDragNodeKey_.starts_with("Form_") || sDragNodeKey_.starts_with("FS");
    const std::optional<int> monitor = NumberAfter(target, "Screen-");
    if (!window || !monitor || *monitor < 1 || *monitor > g_MonitorCount) return false;
    // These two windows can be dropped on monitor 1 only.
    if (sDragNodeKey_ == "Form_MainViewer" || sDragNodeKey_ == "Form_Console") return *monitor == 1;
    return !WallNames(*monitor);
}

void ScreenLayoutLogic::DragDrop(const std::string& target) {
    try {
        const std::string& key = sDragNodeKey_;
        // The key and target are checked again, so a drop does not depend on an earlier DragOver.
        // Unlike there, a monitor taken by a wall gets a message.
        if (!key.starts_with("Form_") && !key.starts_with("FS")) return;
        const std::optional<int> found = NumberAfter(target, "Screen-");
        if (!found || *found < 1 || *found > g_MonitorCount) return;
        const auto monitor = static_cast<int16_t>(*found);
        if (WallNames(monitor)) {
            view_.Inform(kWallOnScreen);
            return;
        }

        bool moved = false;
        // The number is the index of the window: "FS2" is element 2. An index outside the list
        // moves nothing.
        if (const std::optional<int> k = NumberAfter(key, "FS")) {
            auto& screens = layout_.Form_FullScreen;
            if (*k >= 0 && static_cast<size_t>(*k) < screens.size() &&
                screens[static_cast<size_t>(*k)] != monitor) {
                screens[static_cast<size_t>(*k)] = monitor;
                if (static_cast<size_t>(*k) < start_.FullScreenOpen.size())
                    start_.FullScreenOpen[static_cast<size_t>(*k)] = 0;
                moved = true;
            }
        } else if (const std::optional<WindowRef> w = WindowOf(key, layout_, start_)) {
            // A window bound to monitor 1 can still be brought back there if the layout has it
            // elsewhere.
            if (*w->screen != monitor && (!w->firstOnly || monitor == 1)) {
                *w->screen = monitor;
                // The two windows that only monitor 1 takes keep their mark.
                if (!w->firstOnly) *w->mark = 0;
                moved = true;
            }
        }
        if (!moved) return;  // a drop that moves nothing changes nothing
        // If the map view is the only window opening on monitor 1 and is dragged to monitor 2, its
        // mark is already 0 here, so the check below finds nothing and turns the main viewer on.
        layout_.bChanged = 1;
        if (key != "Form_MainViewer" && key != "Form_Console") start_.bChanged = 1;

        // Something must open on monitor 1 at start-up: the main viewer
        // when nothing else there does.
        if (monitor != 1 && !ScreenLayoutRules::CheckFristScrHasForm(layout_, start_) &&
            start_.iForm_MainViewer != 1) {
            start_.iForm_MainViewer = 1;
            start_.bChanged = 1;
        }
        view_.ShowTree(Tree());
    } catch (const std::exception& e) {
        Module_Log::LogError(PageSource("treeScreenAssignList_DragDrop"), e.what());
    }
}

void ScreenLayoutLogic::chkVideoWalEnable_Click(int slot, bool ticked) {
    try {
        const WallFrameState walls = Walls();
        if (slot < 0 || slot >= WallFrameState::kSlots || !walls.places[static_cast<size_t>(slot)].usable)
            return;
        // With 4 monitors, three places are usable and three numbers, 2 to 4, can be given out.
        layout_.Form_VideoWall[static_cast<size_t>(slot)] =
            ticked ? ScreenLayoutRules::GetNewScreenID(layout_, g_MonitorCount) : int16_t{-1};
        layout_.bChanged = 1;
        // Must follow the assignment, because the check reads the monitor from the place.
        // Unticking moves no window back.
        if (ticked && ScreenLayoutRules::CheckScreenLayout(layout_, start_, slot))
            view_.Inform(kMovedToScreen1);
        Redraw();
    } catch (const std::exception& e) {
        Module_Log::LogError(PageSource("chkVideoWalEnable_Click"), e.what());
    }
}

void ScreenLayoutLogic::SwapSlots(int target, int source) {
    try {
        const WallFrameState walls = Walls();
        const auto usable = [&](int s) {
            return s >= 0 && s < WallFrameState::kSlots && walls.places[static_cast<size_t>(s)].usable;
        };
        if (!usable(target) || !usable(source)) return;
        int16_t& t = layout_.Form_VideoWall[static_cast<size_t>(target)];
        int16_t& u = layout_.Form_VideoWall[static_cast<size_t>(source)];
        // Swapping two empty places would change nothing, so the layout is not marked.
        if (t < 0 && u < 0) return;
        layout_.bChanged = 1;
        std::swap(t, u);
        Redraw();
    } catch (const std::exception& e) {
        Module_Log::LogError(PageSource("picVideoWall_DragDrop"), e.what());
    }
}

void ScreenLayoutLogic::optVideowallDisplayMode_Click(int16_t style) {
    // The style belongs to `defaults_`, so the layout's mark is not touched.
    if (style != 0 && style != 1) return;
    defaults_.bChanged = 1;
    defaults_.iVideoWallStyle = style;
    view_.ShowWalls(Walls());
}

WallFrameState ScreenLayoutLogic::Walls() const {
    WallFrameState state;
    state.notice = g_MonitorCount < 2;
    state.style = defaults_.iVideoWallStyle == 1 ? int16_t{1} : int16_t{0};
    for (size_t s = 0; s < state.places.size(); ++s) {
        auto& slot = state.places[s];
        // Monitor 1 takes no wall, so there is one place fewer than monitors: with 3 monitors,
        // places 0 and 1 are usable.
        slot.usable = static_cast<int>(s) < g_MonitorCount - 1 && s < layout_.Form_VideoWall.size();
        if (!slot.usable) continue;
        const int16_t n = layout_.Form_VideoWall[s];
        slot.ticked = n > 1;
        slot.label = n > 1 ? std::to_string(n) : "-";
    }
    return state;
}

TreeSpec ScreenLayoutLogic::Tree() const {
    // The values are matched to the fields by position, so their order must follow
    // ScreenAssignment; two window numbers swapped would compile and show the windows on each
    // other's monitors.
    Module_GridProcess::ScreenAssignment assignment{
        layout_.Form_MainViewer, layout_.Form_EventMonitor, layout_.Form_EMapView, layout_.Form_PlayBack,
        layout_.Form_Console,    layout_.Form_FullScreen,   layout_.Form_VideoWall};
    if (g_MonitorCount < 2) assignment.videoWall.clear();
    return Module_GridProcess::ScreenLayoutDisplayTree(assignment, g_MonitorCount);
}

// A wall change shows in both the wall frame and the tree, so they are redrawn together.
void ScreenLayoutLogic::Redraw() {
    view_.ShowWalls(Walls());
    view_.ShowTree(Tree());
}
