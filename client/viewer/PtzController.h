// Steering the main viewer's channel under PTZ control (lPTZCh_Enable)
// without widgets: the pad's buttons 0-21 and its speed bar, a left press
// on a PTZ tile (direction by the sector of the point around the tile's
// centre, speed by its distance), the wheel over any tile for zoom, and the
// hand-over of the channel and its lens settings to the streaming control's
// joystick (SetJoystick). The form's pad widgets and the tiles' mouse events
// come here; the widgets mirror SpeedBar(), LensCombo() and Hovered() after
// each change (the `changed` seam).
//
// The commands take the program's one PTZ command path (PtzCommands, the
// program's windows' own, or one of the controller's own when none is
// given), steered by the pad's lens list: a two-lens camera's side, a
// fisheye camera's view, and a plain camera's lens items. Its rules hold
// here too: a release anywhere stops the channel that moves, a continuous
// wheel zoom stops kWheelStop after its last step, a plain two-lens
// camera's lens mode is read first (meanwhile Busy()), a plain stop waits
// for its movement's completion. Rules of the pad and the tiles:
// - A tile drag stops the marked movement before the PTZ control ends.
// - A speed range whose half maximum lies outside it gives the nearest end.
//
// Everything runs on the UI thread.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/command/PtzCommands.h"
#include "streaming/JoystickPtz.h"

class DravikPtzJoystick;
namespace dravik {
class DravikControl;
}
namespace livegrid {
class LiveGrid;
}
namespace pellion {
class CPellionCtrl;
}
namespace rt {
class Clock;
}

namespace mainviewer {

// The PTZ command path's seams, as the main viewer's files name them.
using ::PtzCommandControl;
using ::PtzRequests;

// ProgressBar_PTZ used as a number.
struct PtzSpeedBar {
    double Min = 0;
    double Max = 10;
    double Value = 3;
    bool Enabled = true;
    bool operator==(const PtzSpeedBar&) const = default;
};

// Cmb_LensMode: "L" and "R" for a two-lens camera, view numbers for a
// fisheye camera; shown while it has items.
struct PtzLensCombo {
    std::vector<std::string> items;
    int current = -1;
    std::string Current() const {
        return current >= 0 && size_t(current) < items.size() ? items[size_t(current)] : std::string();
    }
};

// It can be the streaming control's PTZ command sink too (while it keeps
// its own command path): the joystick's actions take the pad's command path
// (a move as the pad's direction button, a zoom as its zoom buttons, a stop
// as a release), answered once sent, as the pad's commands wait for no reply.
class PtzController final : public dravik::IPtzCommandSink {
public:
    static constexpr int kButtons = 22;
    static constexpr int kHoverButtons = 19;  // 19 to 21 are never highlighted
    static constexpr double kDragPixels = 50;
    static constexpr std::chrono::milliseconds kWheelStop = PtzCommands::kWheelStop;
    static constexpr int32_t kTextNotConnected = PtzCommands::kTextNotConnected;
    static constexpr int32_t kTextUnauthorised = 139;
    static constexpr int32_t kTextSelectChannel = 140;
    static constexpr int16_t kBrandTwoLens = PtzCommands::kBrandTwoLens;
    static constexpr const char* kLogTitle = PtzCommands::kLogTitle;
    static constexpr const char* kFormName = "Form_MainViewer";

    struct Seams {
        // The program's PTZ command path; when null the controller makes
        // its own over the three seams below.
        PtzCommands* commands = nullptr;
        PtzCommandControl* control = nullptr;
        // The lens-mode read of a plain two-lens camera.
        PtzRequests* requests = nullptr;
        dravik::DravikControl* dravik = nullptr;
        // The display tile of a grid tile (for the streaming control's
        // picture size); nullptr none.
        std::function<pellion::CPellionCtrl*(int tile)> tileControl;
        // A tile's width and height in pixels.
        std::function<std::pair<double, double>(int tile)> tileSize;
        // An information box of the main viewer with string-table text n.
        std::function<void(int32_t text)> message;
        // The widgets mirror the speed bar, the lens list and the hover.
        std::function<void()> changed;
        // The PTZ panel's pad shown, its marker under the PTZ tab.
        std::function<void()> showPtzPage;
        // Releases the PTZ panel (ClosePTZ) as a tile's drag starts.
        std::function<void()> closePtz;
        // A tile's drag-and-drop starts, the tile its source.
        std::function<void(int tile)> startDrag;
        // The texts of the preset page's recorder and channel boxes.
        std::function<std::pair<std::string, std::string>()> comboTexts;
        // g_ZelmAlive by default (its own command path only).
        std::function<bool(int16_t rec)> reachable;
        // bPTZEn of the login user's group by default.
        std::function<bool()> ptzRight;
        // A trapped error: the log's program title, source and description.
        std::function<void(const std::string& title, const std::string& source,
                           const std::string& description)>
            log;
        // rt::GetClock() by default.
        rt::Clock* clock = nullptr;
    };

    PtzController(livegrid::LiveGrid& grid, Seams seams);
    ~PtzController() override;
    PtzController(const PtzController&) = delete;
    PtzController& operator=(const PtzController&) = delete;

    // ---- the values the widgets mirror
    const PtzSpeedBar& SpeedBar() const { return m_bar; }
    const PtzLensCombo& LensCombo() const { return m_lens; }
    // The pad button shown highlighted, -1 none.
    int Hovered() const { return m_hovered; }
    // A lens read runs: the pad and the tiles take no new command.
    bool Busy() const { return m_commands->Busy(); }
    // The speed of a pad or wheel command: the bar's value rounded, a half
    // to the even neighbour.
    int16_t Speed() const;
    // The channel whose continuous movement is marked, -1 none.
    int32_t MarkedChannel() const { return m_commands->MarkedChannel(); }
    // The command path it steers through.
    PtzCommands& Commands() { return *m_commands; }

    // ---- the window's steps
    // The window's initialisation: the bar at `value` of 0 to 10, enabled.
    void InitSpeedBar(double value);
    // The lens list filled (first selected) or emptied (hidden).
    void SetLensModes(const std::vector<std::string>& items);
    // The operator picked lens item `index` (Cmb_LensMode's click follows).
    void Cmb_LensMode_Select(int index);

    // ---- commands
    void GetPTZ_Act(int16_t Index, int32_t lChannel, int16_t iSpeed);
    void SetSpeedBar(int32_t lChannel);
    // Hands the channel and its lens settings to the joystick; `then` gets
    // the channel's lens mode text ("both" for a two-lens camera showing
    // both lenses, empty when it has none). For a plain two-lens camera the
    // text is read first, so `then` may run later.
    void SetJoystick(int32_t lChannel, std::function<void(const std::string& lensMode)> then = {});
    // The stop of the marked movements (StopPTZMove of the marked channel).
    void StopMarked();

    // ---- the pad
    void ImgPTZ_MouseDown(int16_t Index, int16_t Button, int16_t Shift, float X, float Y);
    void ImgPTZ_MouseUp(int16_t Index, int16_t Button, int16_t Shift, float X, float Y);
    void ImgPTZ_MouseMove(int16_t Index, int16_t Button, int16_t Shift, float X, float Y);
    void ImgPtzBG_MouseMove(int16_t Button, int16_t Shift, float X, float Y);

    // ---- the tiles (positions in the tile's pixels; Button as the tiles
    // report it: 1 left, 2 right; in a move the buttons held)
    int16_t iDragVideo = -1;
    float fDownX = 0;
    float fDownY = 0;
    void Video_MouseDown(int16_t Index, int16_t Button, int16_t Shift, float X, float Y);
    void Video_MouseMove(int16_t Index, int16_t Button, int16_t Shift, float X, float Y);
    void Video_MouseUp(int16_t Index, int16_t Button, int16_t Shift, float X, float Y);
    void Video_OnMouseWheelEvent(int16_t Index, int32_t lChannelIndex, int32_t nFlags, int32_t zDelta,
                                 int32_t lPosX, int32_t lPosY);

    // The window's PTZ timer (every 100 ms): the command path's Tick().
    void Tick();

    // ---- the joystick (dravik::IPtzCommandSink)
    void SendPtzAction(const dravik::PtzAction& action, std::function<void()> answered) override;
    // The pad button of a joystick action; -1 none (a stop, or a direction
    // outside 1-8 or a zoom outside 0-1).
    static int16_t JoystickButton(const dravik::PtzAction& action);

private:
    // The pad's lens choices for a command on lChannel.
    PtzSteering Steering(int32_t lChannel);
    // The size of the PTZ tile's picture.
    std::pair<int, int> PictureSize();
    void Changed();
    void Log(const char* title, const char* procedure, const std::string& description);

    livegrid::LiveGrid& m_grid;
    Seams m_seams;
    PtzSpeedBar m_bar;
    PtzLensCombo m_lens;
    int m_hovered = -1;
    std::unique_ptr<DravikPtzJoystick> m_ownJoystick;
    std::unique_ptr<PtzCommands> m_ownCommands;
    PtzCommands* m_commands = nullptr;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

}  // namespace mainviewer
