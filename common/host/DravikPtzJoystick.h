// The streaming control's joystick as the PTZ command path meets it, both
// ways: the channel under joystick control and its lens settings go to the
// streaming control (PtzJoystick), and the joystick's actions come back to
// the commands (dravik::IPtzCommandSink), answered once sent, as the PTZ
// commands wait for no reply.
//
//   DravikPtzJoystick joystick([] { return &dravik; });
//   PtzCommands ptz({&control, &requests, &joystick});
//   joystick.SetCommands(&ptz);
//   dravik.SetPtzCommandSink(&joystick);
//
// The streaming control is looked up at each call; while there is none
// nothing is fed.
#pragma once

#include "common/command/PtzCommands.h"
#include "streaming/JoystickPtz.h"

#include <functional>

namespace dravik {
class DravikControl;
}

class DravikPtzJoystick final : public PtzJoystick, public dravik::IPtzCommandSink {
public:
    using DravikSource = std::function<dravik::DravikControl*()>;

    explicit DravikPtzJoystick(DravikSource dravik);

    // Where the joystick's actions go (nullptr: nowhere).
    void SetCommands(PtzCommands* commands) { m_commands = commands; }
    // The PTZ command path of a joystick action.
    static PtzCommands::JoystickKind KindOf(const dravik::PtzAction& action);

    // PtzJoystick
    void SetLensViewEnable(int on) override;
    void SetPTZPanTiltRange(const std::string& range) override;
    void SetPTZContinuousMove(int on) override;
    void SetLensViewMode(int mode) override;
    void SetLensLayout(const std::string& size, const std::string& lensMode) override;
    void SetLensView(const std::string& modeName, int viewIndex, int flag0, int flag1, int flag2) override;
    void SetPTZChannel(int32_t globalChannel) override;

    // dravik::IPtzCommandSink
    void SendPtzAction(const dravik::PtzAction& action, std::function<void()> answered) override;

private:
    DravikSource m_dravik;
    PtzCommands* m_commands = nullptr;
};
