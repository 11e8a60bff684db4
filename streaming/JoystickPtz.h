// Joystick steering of the control: while a PTZ channel is set, the moves of
// a supported PTZ joystick become PTZ actions handed to the host's command
// sink, which sends them the way its own PTZ pad does for the channel's
// recorder family. The channel's lens settings (left or right lens, fisheye
// view, speed range, continuous move) go with every action.
//
// The joystick is read on its reader's thread; reports are taken and the sink
// is called on the UI thread, from Step (the control's 100 ms tick). At most
// five actions wait for the sink's answer at a time. With continuous move
// on, the stick's return to the centre sends an explicit stop; with it off,
// actions simply cease. Setting the channel to -1 stops a moving camera and
// idles the joystick. No joystick: nothing is read, one trace line says so,
// and one plugged in later is found within 3 s.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

struct JoystickReader;
struct JoystickState;

namespace dravik {

struct PtzAction {
    enum class Kind { Move, Zoom, Stop };
    Kind kind = Kind::Stop;
    int32_t globalChannel = -1;
    int direction = -1;       // move: 1 left, 2 right, 3 up, 4 down, 5-8 diagonals; zoom: 0 in, 1 out
    int speed = 0;            // on the channel's speed range
    std::string lensTarget;   // "left", "right" or "" (the camera's one lens)
    std::string fisheyeMode;  // the fisheye mode's name, "" none
    int fisheyeView = -1;     // its view index; -1 none
    bool continuousMove = false;
};

class IPtzCommandSink {
public:
    virtual ~IPtzCommandSink() = default;
    // Called on the UI thread. `answered` is to be called once, on the UI
    // thread, when the recorder answered or the command failed; until then
    // the action counts as waiting.
    virtual void SendPtzAction(const PtzAction& action, std::function<void()> answered) = 0;
};

// The lens settings the hosts write for the PTZ channel (any order).
struct LensState {
    int viewEnable = 0;        // 1 Vorn family, 0 plain
    std::string panTiltRange;  // "min,max" of the channel's PTZ speeds
    int continuousMove = 0;    // 1: stop explicitly at the centre
    int viewMode = 0;          // 0, 1 left lens, 2 right lens
    std::string layoutSize;    // "WxH"
    std::string fisheyeMode;
    int fisheyeView = 0;
    int flags = 0;  // bits 0-2 of the fisheye mode's flags
};

// A joystick speed 1-10 on a range "min,max": linear, rounded half to even;
// an empty or malformed range keeps 1-10.
int ScaleJoystickSpeed(int speed, const std::string& range);

class JoystickPtz {
public:
    using Trace = std::function<void(const std::string&)>;
    // Opens the joystick layer and a supported joystick when one is attached.
    JoystickPtz(IPtzCommandSink* sink, Trace trace);
    ~JoystickPtz();
    JoystickPtz(const JoystickPtz&) = delete;
    JoystickPtz& operator=(const JoystickPtz&) = delete;

    // Actions go to `sink` from now on (nullptr: nowhere); answers still
    // owed by the former sink count no more.
    void SetSink(IPtzCommandSink* sink);
    void SetChannel(int32_t globalChannel);
    int32_t Channel() const { return m_channel; }
    LensState& Lens() { return m_lens; }
    // Takes the joystick's report and hands its actions to the sink.
    void Step();
    // Handles one report (Step's work; tests hand reports in directly).
    void OnReport(const JoystickState& state);
    bool HasJoystick() const;
    int Waiting() const { return *m_waiting; }
    // The reader, for tests driving a virtual joystick.
    JoystickReader* Reader() const { return m_reader; }

private:
    void Send(PtzAction::Kind kind, int direction, int speed);
    void OpenJoystick();

    IPtzCommandSink* m_sink;
    Trace m_trace;
    JoystickReader* m_reader = nullptr;
    int32_t m_channel = -1;
    LensState m_lens;
    bool m_moving = false;
    // Shared with the answers the sink still holds: one that comes after
    // the controller is gone or restarted changes nothing here.
    std::shared_ptr<int> m_waiting = std::make_shared<int>(0);
};

}  // namespace dravik
