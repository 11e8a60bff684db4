// The joystick reader of a PTZ controller: it opens one of the supported PTZ
// joysticks (SDL's joystick layer, no window and no event loop needed), polls
// it every 33 ms on its own thread, watches the attached devices every 3 s,
// and turns the stick, the twist and the buttons into reports of pan and
// zoom: eight directions and speeds 1 to 10.
//
// Axes are scaled to -1000..1000; a stick within 100 units of the centre
// gives speed 0 and so no movement. The reader's thread and whoever takes
// reports meet only under the reader's mutex.
//
// Time comes from rt::GetClock(); JCTL_MainThreadStep is one pass of the
// thread, so a test can drive it on a stepped clock without the thread.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct _SDL_Joystick;

inline constexpr int kJoystickButtons = 128;   // polled
inline constexpr int kJoystickReported = 120;  // carried by a report
inline constexpr int kJoystickAxisRange = 1000;

// The product names of the supported joysticks, compared exactly.
extern const std::array<const char*, 3> kSupportedJoysticks;

// One attached game controller as the device list keeps it.
struct JoystickEntry {
    int32_t instance = -1;  // the joystick layer's id of this attachment
    std::string name;
    int mark = 0;       // 1 present, 2 new, during an enumeration
    uint32_t axes = 0;  // bits 0-5: X, Y, Z, rotation X, Y, Z (the opened one)
    int buttons = 0;
};

// The joystick layer of a device list. A reader's starts with the first
// enumeration that may find a joystick (JCTL_MayHaveJoystick), not before:
// starting it maps SDL2 and its libraries, for a machine that has none.
enum class JctlLayer : uint8_t {
    Off,      // no layer: enumerations and opens fail
    Waiting,  // no joystick could be attached at the last look; the list is empty
    Up,       // initialised
};

struct JoystickDevice {
    JctlLayer layer = JctlLayer::Off;
    std::vector<JoystickEntry> list;
    _SDL_Joystick* opened = nullptr;
    int32_t openedInstance = -1;
};

struct JoystickState {
    std::array<uint8_t, kJoystickReported> buttons{};  // pressed since the last report
    int16_t panSpeed = -1, panDirection = -1;          // -1: none
    int16_t zoomSpeed = -1, zoomDirection = -1;        // 0 in, 1 out; -1: none
    bool panStop = false, zoomStop = false;            // set once when movement ends
    bool deviceChange = false;
};

// The last polled state: six axes in -1000..1000 and the buttons held.
struct JoystickPoll {
    int32_t x = 0, y = 0, z = 0, rx = 0, ry = 0, rz = 0;
    std::array<uint8_t, kJoystickButtons> buttons{};
};

struct JoystickReader {
    JoystickDevice device;
    std::mutex lock;
    bool deviceChange = false;
    int16_t directionMode = 0;  // 8 once started (also 4 and 2)
    bool changesOnly = false;   // false: every report carries the current movement
    int16_t lastPanDirection = -1, lastPanSpeed = -1;
    int16_t lastZoomDirection = -1, lastZoomSpeed = -1;
    bool panStopped = true, zoomStopped = true;
    std::array<uint8_t, kJoystickButtons> pressed{};
    JoystickPoll polled;
    std::array<uint8_t, kJoystickButtons> previousButtons{};
    std::chrono::microseconds lastPoll{0}, lastCheck{0};
    std::atomic<bool> running{false};
    std::condition_variable wake;  // under `lock`: the stop
    std::thread thread;
};

// → 0 with the reader; -1 when the joystick layer, needed because a
// joystick may be attached, cannot start or the first enumeration fails.
int JCTL_Create(JoystickReader** reader);
// → 0, or -1 when running: mode 8, every report current, thread started.
int JCTL_Start(JoystickReader* reader);
// Stops the thread (→ 0), or -1 when it was not running.
int JCTL_Stop(JoystickReader* reader);
// → 0 with the report, -1 without a reader.
int JCTL_GetState(JoystickReader* reader, JoystickState* state);
// Opens the first attached joystick whose product name is one of the
// supported ones (a device already open is closed first). → 0, or -1.
int JCTL_OpenSupportedDevice(JoystickDevice* device);
bool JCTL_HasDevice(const JoystickDevice* device);
void JCTL_Release(JoystickReader* reader);
// Polls the open device. → 0, or -1 with none open or when the read failed
// (a detached device: it is closed).
int JCTL_Poll(JoystickDevice* device, JoystickPoll* state);
// → 1 when the list of attached controllers changed, 0 when not, -1 failed.
// A waiting layer starts here once a joystick may be attached.
int JCTL_EnumDevices(JoystickDevice* device);
// Whether the input devices of `inputClass` (the system's /sys/class/input)
// may hold a joystick: a joystick node (js*) or an event device with
// absolute axes, as every supported joystick's stick is. false for a
// folder that cannot be read.
bool JCTL_MayHaveJoystick(const std::string& inputClass);
// One pass of the reader's thread: a poll when 33 ms passed, a device check
// when 3 s passed.
void JCTL_MainThreadStep(JoystickReader* reader);

// Pan direction of a stick position in a direction mode (8, 4 or 2): 1 left,
// 2 right, 3 up, 4 down, 5 up-left, 6 up-right, 7 down-left, 8 down-right;
// -1 at the centre or in another mode.
int JCTL_PanDirection(int mode, int32_t x, int32_t y);
