// Page 3 of the setup window, the screen assignment: on which monitor the
// main client opens each of its windows and full-screen windows, which
// monitors show a video wall, and how the console arranges the walls. The
// page edits the working screen layout (g_ScreenLayoutEdit), the start-up
// marks of the login user's working start-up record and the wall
// arrangement of the working system defaults (iVideoWallStyle); the save
// writes them.
//
// A wall slot's number is the monitor the wall covers, as the main client
// opens and titles its wall windows ("Video Wall 3" on monitor 3); the slot
// is only the wall's place in the console's arrangement. So a monitor that
// any slot names takes no window, switching a slot on clears the monitor
// its new number names, and swapping two slots leaves every monitor as it
// is.
//
// Tree keys (Module_GridProcess::ScreenLayoutDisplayTree): "ScreenLayout",
// "Screen-n" (n from 1), "VWn" (the wall on monitor n), the five windows
// "Form_MainViewer", "Form_EventMonitor", "Form_EMapView", "Form_PlayBack",
// "Form_Console" and the full-screen windows "FS" and their index from 0.
// The main viewer and the console stay on monitor 1.
//
// Everything runs on the user-interface thread; nothing here waits.
#pragma once

#include "common/config/Module_DB_Access_BasicDefault.h"
#include "common/config/Module_DB_Access_DefaultStart.h"
#include "setup/grid/TreeSpec.h"
#include "setup/shell/WorkingCopies.h"

#include <array>
#include <cstdint>
#include <string>

namespace ScreenLayoutRules {

// The lowest monitor from 2 to `monitors` that no wall slot names; -1 when
// every one is named (always with a single monitor).
int16_t GetNewScreenID(const ScreenLayoutInfo& layout, int monitors);
// Whether monitor 1 holds a window other than the main viewer that opens
// at start-up.
bool CheckFristScrHasForm(const ScreenLayoutInfo& layout, const DefaultStartInfo& start);
// Wall slot `slot` was switched on: every window and full-screen window on
// the monitor its number names goes to monitor 1 and no longer opens at
// start-up (the start-up record marked when a mark was cleared). True when
// something moved. The layout's own mark is the caller's.
bool CheckScreenLayout(ScreenLayoutInfo& layout, DefaultStartInfo& start, int slot);
// Each slot's number must name a monitor from 2 to `monitors` that no
// earlier slot names; any other becomes -1 (no wall). True when one did.
bool NormaliseWalls(ScreenLayoutInfo& layout, int monitors);

}  // namespace ScreenLayoutRules

// What the page's wall frame shows.
struct WallFrameState {
    static constexpr int kSlots = 4;
    struct Slot {
        bool usable = false;  // the workstation has its monitor: white, can be ticked and dragged
        bool ticked = false;
        std::string label = "-";  // its number, "-" when not in use
    };
    bool notice = false;  // fewer than two monitors: text 770, the frame disabled
    int16_t style = 0;    // 0 two by two, 1 four in a row
    std::array<Slot, kSlots> places{};
    bool operator==(const WallFrameState&) const = default;
};

// What the page's rules ask of its frame.
class ScreenLayoutView {
public:
    virtual ~ScreenLayoutView() = default;
    virtual void ShowTree(const TreeSpec& tree) = 0;
    virtual void ShowWalls(const WallFrameState& walls) = 0;
    // Shows the page (the window's LoadFrame(3)).
    virtual void ShowPage() = 0;
    // A message with OK over the setup window, captioned text 570; it does
    // not wait.
    virtual void Inform(int32_t text) = 0;
};

class ScreenLayoutLogic {
public:
    static constexpr int16_t kPage = 3;
    static constexpr int32_t kWallOnScreen = 565;  // "This screen has been assigned to video wall!"
    static constexpr int32_t kMovedToScreen1 = 563;
    static constexpr int32_t kTooFewScreens = 770;

    // The records the page edits; the monitor count is g_MonitorCount.
    ScreenLayoutLogic(ScreenLayoutView& view, ScreenLayoutInfo& layout, DefaultStartInfo& start,
                      BasicDefaultInfo& defaults)
        : view_(view), layout_(layout), start_(start), defaults_(defaults) {}

    // Wall numbers that name no monitor of the workstation, or one an
    // earlier slot names, become -1 (the layout marked); then the tree, the
    // page and the wall frame.
    void OpenScreenLayoutFrame();

    // ---- the tree's drag and drop, by node key ("" for no node)
    void MouseDown(const std::string& key);
    // Whether a move with the left button held starts dragging the node
    // pressed: anything but the top and monitor nodes.
    bool CanStartDrag() const;
    // Whether dropping the node pressed on `target` would be taken.
    bool DragOver(const std::string& target) const;
    // The node pressed dropped on `target`.
    void DragDrop(const std::string& target);
    const std::string& sDragNodeKey() const { return sDragNodeKey_; }

    // ---- the wall frame
    // Slot `slot`'s box ticked (true) or unticked by the operator.
    void chkVideoWalEnable_Click(int slot, bool ticked);
    // Slot `source`'s picture dropped on slot `target`'s.
    void SwapSlots(int target, int source);
    // An arrangement chosen (0 two by two, 1 four in a row).
    void optVideowallDisplayMode_Click(int16_t style);

    WallFrameState Walls() const;
    TreeSpec Tree() const;

private:
    void Redraw();
    bool WallNames(int monitor) const;

    ScreenLayoutView& view_;
    ScreenLayoutInfo& layout_;
    DefaultStartInfo& start_;
    BasicDefaultInfo& defaults_;
    std::string sDragNodeKey_;
};
