// The console's PTZ panel without widgets: the channel of the wall cell the
// operator last picked under PTZ control (m_lPTZCh), the nineteen buttons
// with their speed bar, the lens list of two-lens and fisheye cameras and
// the hand-over of the channel to the streaming control's joystick. The
// window's panel (Form_Console) mirrors FrameEnabled(), FrameCaption(),
// SpeedBar(), LensCombo() and Hovered() after each change (`changed`).
//
//   ConsolePtz ptz(console, seams);     // console: the walls' state
//   ptz.PTZChannelSelect(0, 2);         // a press or drop on wall 0, cell 3
//   ptz.ImgPTZ_MouseDown(0);            // Up
//   ptz.ImgPTZ_MouseUp(0);              // its stop
//
// The commands take the program's one PTZ command path (PtzCommands), with
// the panel's lens choices as its steering; its rules hold here: marks
// bound to their channel, the stop sent by the release once its move went
// out, a plain two-lens camera's lens mode read without waiting (meanwhile
// no new command), the Vorn-family command's speed rounded half to even.
// Rules of the panel beyond the bare steps:
// - The current fisheye mode is read without waiting; the lens list appears
//   with the reply, and the joystick then gets the first view, as it would
//   had the read been awaited. A reply for a channel no longer under PTZ
//   control only stores its mode.
// - A speed range that is not two numbers "a,b" with a below b reads as
//   none (1 to 10 at 5), one log line; a half maximum outside the range
//   gives its nearest end.
// - A PTZ cell without a tile in the wall's window measures 0 by 0, one log
//   line.
//
// Everything runs on the UI thread.
#pragma once

#include "client/viewer/PtzController.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

class PtzCommands;
class PtzJoystick;
namespace livegrid {
class IFishEyeRecorder;
}

namespace wall {

class ConsoleLogic;

using mainviewer::PtzLensCombo;
using mainviewer::PtzSpeedBar;

class ConsolePtz final {
public:
    static constexpr const char* kFormName = "Form_Console";
    static constexpr int32_t kTextUnauthorised = 139;   // "Unauthorised"
    static constexpr int32_t kTextSelectChannel = 140;  // "Select a channel first."
    static constexpr int32_t kTextNotConnected = 77;    // "Service has not connect yet!"
    static constexpr int32_t kTextPanelCaption = 153;   // "Preset Point Setting"
    static constexpr int16_t kButtons = 19;
    static constexpr int16_t kSpeedUp = 17;
    static constexpr int16_t kSpeedDown = 18;

    struct Seams {
        // The program's PTZ command path; without it nothing is sent.
        PtzCommands* commands = nullptr;
        // The streaming control's joystick, for the release of the channel.
        PtzJoystick* joystick = nullptr;
        // The current fisheye mode's read.
        livegrid::IFishEyeRecorder* fisheye = nullptr;
        // The pixel size of the picture pane `pane` of wall `wall`'s window
        // shows; std::out_of_range when there is no such tile.
        std::function<std::pair<int, int>(int16_t wall, int pane)> pictureSize;
        // An information box over the console with string-table text n.
        std::function<void(int32_t text)> message;
        std::function<std::string(int32_t n)> text;  // GetLangText when empty
        // bPTZEn of the login user's group by default.
        std::function<bool()> ptzRight;
        // The e-map spot of a channel, -1 clears it.
        std::function<void(int32_t channel)> emapPrecess;
        // The panel's widgets mirror the state.
        std::function<void()> changed;
        // (source, description); the system log when empty.
        std::function<void(const std::string& source, const std::string& description)> log;
    };

    ConsolePtz(const ConsoleLogic& console, Seams seams);
    ~ConsolePtz();
    ConsolePtz(const ConsolePtz&) = delete;
    ConsolePtz& operator=(const ConsolePtz&) = delete;

    // ---- the state the widgets mirror
    int32_t m_lPTZCh = -1;
    int32_t m_lPTZCell = -1;
    bool m_bPTZSelecting = false;
    bool FrameEnabled() const { return m_frameEnabled; }
    const std::string& FrameCaption() const { return m_caption; }
    const PtzSpeedBar& SpeedBar() const { return m_bar; }
    // Shown while it has items.
    const PtzLensCombo& LensCombo() const { return m_lens; }
    int Hovered() const { return m_hovered; }
    // A lens read runs: no new command goes out.
    bool Busy() const;

    // ---- the channel
    void PTZChannelSelect(int16_t wall, int16_t cell);
    void PTZChannelClear();
    void SetSpeedBar(int32_t lChannel);
    // The caption from the string table alone, as the language switch
    // leaves the frame until the next selection.
    void ChangeLanguage();

    // ---- the buttons (0 to 18) and the lens list
    void ImgPTZ_MouseDown(int16_t Index);
    void ImgPTZ_MouseUp(int16_t Index);
    void ImgPTZ_MouseMove(int16_t Index);
    void ImgPtzBG_MouseMove();
    // The operator picked lens item `index`.
    void Cmb_LensMode_Click(int index);
    // Action 0-16 or 19-21 on lChannel at the speed bar's value `speed`.
    void GetPTZ_Act(int16_t Index, int32_t lChannel, double speed);

    // ---- the fisheye lens and the joystick
    void GetFishMode(int16_t rec, int16_t ch);
    void SetFishEyeSupport();
    // Hands the channel and the panel's lens choice to the joystick.
    void SetJoystick(int32_t lChannel);

private:
    PtzSteering Steering(int32_t lChannel);
    std::pair<int, int> PictureSize();
    std::string Text(int32_t n) const;
    void Message(int32_t text) const;
    void Log(const std::string& procedure, const std::string& description) const;
    void Changed() const;
    void ReleaseJoystick();

    const ConsoleLogic& m_console;
    Seams m_seams;
    bool m_frameEnabled = false;
    std::string m_caption;
    PtzSpeedBar m_bar{1, 10, 5, true};
    PtzLensCombo m_lens;
    int m_hovered = -1;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

}  // namespace wall
