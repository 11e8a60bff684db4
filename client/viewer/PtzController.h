// Steering the main viewer's channel under PTZ control (lPTZCh_Enable)
// without widgets: the pad's buttons 0-21 and its speed bar, a left press
// on a PTZ tile (direction by the sector of the point around the tile's
// centre, speed by its distance), the wheel over any tile for zoom, and the
// hand-over of the channel and its lens settings to the streaming control's
// joystick (SetJoystick). The form's pad widgets and the tiles' mouse events
// come here; the widgets mirror SpeedBar(), LensCombo() and Hovered() after
// each change (the `changed` seam).
//
// One command path serves both families (GetPTZ_Act): a Vorn-family
// recorder gets the XML PTZ command, sent without waiting; a plain one a
// group-6 command of the own recorders' template, whose handle goes back to
// the pool once it completed (common/command/GroupCommandSend.h).
//
// A continuous movement is marked in g_PTZMoveFlag and stopped by the next
// release (StopPTZMove). Rules of this model that go beyond the bare steps:
// - The marks remember the channel they were set for: a release over any
//   tile, or on the pad, stops the channel that moves, whichever channel
//   the tile shows or the pad steers now.
// - A tile drag stops the marked movement before the PTZ control ends.
// - A wheel zoom that runs continuously stops kWheelStop after the last
//   wheel step (Tick(), on the injected clock), as no release ends it.
// - A two-lens camera of a plain recorder has its lens mode read (group 10)
//   before each command without waiting: meanwhile the pad and the tiles
//   take no new command (Busy()), and a release that comes meanwhile stops
//   the movement as soon as its command went out.
// - The stop of a plain recorder's move waits until that move's command
//   completed (Tick()), so it never overtakes the move on the way.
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

#include "streaming/JoystickPtz.h"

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

class PtzRequests;

// The device command control's members the PTZ commands use (those of
// tamblet::CTamblet2Ctrl), so that the stop of common/command runs on it.
class PtzCommandControl {
public:
    virtual ~PtzCommandControl() = default;
    virtual int32_t GetCGITransmitCommand(const std::string& ip, int32_t port, const std::string& user,
                                          const std::string& password, int32_t brand, const std::string& body,
                                          int32_t blocking, int32_t handleReturn) = 0;
    virtual std::string GetTransmitItemValue(int32_t handle) = 0;
    virtual int32_t GetNewHandleID(int32_t mode) = 0;
    virtual int32_t SetCgiItemValue(int32_t handle, int32_t item, const std::string& value) = 0;
    virtual int32_t SetGroupCgi(int32_t handle, const std::string& ip, int32_t port, const std::string& user,
                                const std::string& password, int32_t brand, int32_t videoId, int32_t group,
                                int32_t mode) = 0;
    virtual int32_t ReleaseHandleID(int32_t mode, int32_t handle) = 0;
};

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

// It is also the streaming control's PTZ command sink: the joystick's
// actions take the pad's command path (a move as the pad's direction
// button, a zoom as its zoom buttons, a stop as a release), answered once
// sent, as the pad's commands wait for no reply.
class PtzController final : public dravik::IPtzCommandSink {
public:
    static constexpr int kButtons = 22;
    static constexpr int kHoverButtons = 19;  // 19 to 21 are never highlighted
    static constexpr double kDragPixels = 50;
    static constexpr std::chrono::milliseconds kWheelStop{500};
    static constexpr int32_t kTextNotConnected = 77;
    static constexpr int32_t kTextUnauthorised = 139;
    static constexpr int32_t kTextSelectChannel = 140;
    static constexpr int32_t kPtzGroup = 6;
    static constexpr int32_t kLensGroup = 10;
    static constexpr int32_t kLensItem = 1;
    static constexpr int16_t kBrandTwoLens = 20;
    static constexpr const char* kLogTitle = "Q_NVR";

    struct Seams {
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
        // g_ZelmAlive by default.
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
    bool Busy() const { return m_lensReads > 0; }
    // The speed of a pad or wheel command: the bar's value rounded, a half
    // to the even neighbour.
    int16_t Speed() const;
    // The channel whose continuous movement is marked, -1 none.
    int32_t MarkedChannel() const { return m_markedChannel; }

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

    // The window's PTZ timer (every 100 ms): the wheel zoom's stop.
    void Tick();

    // ---- the joystick (dravik::IPtzCommandSink)
    void SendPtzAction(const dravik::PtzAction& action, std::function<void()> answered) override;
    // The pad button of a joystick action; -1 none (a stop, or a direction
    // outside 1-8 or a zoom outside 0-1).
    static int16_t JoystickButton(const dravik::PtzAction& action);

private:
    void SendVorn(int16_t Index, int32_t lChannel, int16_t iSpeed);
    void SendPlain(int16_t Index, int32_t lChannel, int16_t iSpeed, const std::string& lensMode);
    void FinishJoystick(int32_t lChannel, const std::string& lensMode);
    // The size of the PTZ tile's picture.
    std::pair<int, int> PictureSize();
    void Mark(int kind, int32_t lChannel);
    void Changed();
    void Log(const char* title, const char* procedure, const std::string& description);
    rt::Clock& Clock() const;

    livegrid::LiveGrid& m_grid;
    Seams m_seams;
    PtzSpeedBar m_bar;
    PtzLensCombo m_lens;
    int m_hovered = -1;
    int32_t m_markedChannel = -1;
    int m_lensReads = 0;
    bool m_stopWhenSent = false;
    // The group handle of the last plain move that marked, and a stop that
    // waits for its completion.
    int32_t m_moveHandle = -1;
    bool m_stopWhenDone = false;
    std::optional<std::chrono::microseconds> m_wheelStopAt;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

}  // namespace mainviewer
