/*
 * Turns the state of a polled PTZ joystick into pan and zoom reports. A background thread runs
 * JCTL_MainThreadStep, which polls the open stick and, at a slower pace, re-reads the list of
 * attached devices; JCTL_GetState turns the last poll into directions, speeds and one-time stop
 * flags on the caller's side. Both work on the reader under its `lock`. Neither creating a reader
 * nor its thread opens a joystick: that takes JCTL_OpenSupportedDevice, after an enumeration has
 * filled the list. JCTL_Release undoes it all in order: thread, stick, reader, SDL layer.
 */
#include "session/media/JCTL.h"

#include "platform/rt/Clock.h"
#include "platform/sdl/SdlThread.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

const std::array<const char*, 3> kSupportedJoysticks = {
    "AXIS 295 VIDEO SURVEILLANCE JOYSTICK",
    "CH PRODUCTS IP DESKTOP CONTROLLER",
    "CH OEM 3 AXIS 2 BUTTON JOYSTICK",
};

namespace {

constexpr std::chrono::milliseconds kJctlPollEvery{33};
constexpr std::chrono::milliseconds kJctlCheckEvery{3000};
constexpr std::chrono::milliseconds kJctlPause{10};
constexpr int kJctlAxes = 6;
constexpr int kJctlMaxSpeed = 10;

std::chrono::microseconds JctlNow() {
    return rt::GetClock().Monotonic();
}

// SDL, once the joystick layer is up (a device's `layer` or `opened`).
const sdl::Api& JctlSdl() {
    return *sdl::Loaded();
}

bool JctlStartLayer() {
    // No window and no event loop: the joystick layer must neither take the
    // process's signals (the programs end on SIGTERM their own way) nor fill
    // an event queue nobody reads; state is read by polling.
    sdl::FreeThreadDataAtExit();
    const sdl::Api* api = sdl::Load();
    if (!api) return false;
    // Hints go in before InitSubSystem because SDL reads them while it initialises.
    api->SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    api->SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (api->InitSubSystem(SDL_INIT_JOYSTICK) != 0) return false;
    // With joystick events off SDL no longer refreshes the state by itself, so every read must
    // follow a JoystickUpdate, as in JCTL_Poll and JCTL_EnumDevices.
    api->JoystickEventState(SDL_IGNORE);
    return true;
}

// May be called with nothing open. The list entry stays; only an enumeration removes it.
void JctlCloseOpened(JoystickDevice* d) {
    if (d->opened) JctlSdl().JoystickClose(d->opened);
    d->opened = nullptr;
    d->openedInstance = -1;
}

// The product is taken in 32 bits before the division, where it fits: 16384 gives 500, 32767 gives
// 1000, and -32768 truncates to -1000.
int32_t JctlScaleAxis(int16_t v) {
    const int32_t scaled = static_cast<int32_t>(v) * kJoystickAxisRange / 32767;
    return std::clamp(scaled, -kJoystickAxisRange, kJoystickAxisRange);
}

// Pan or zoom of one report from a direction and a speed of the latest poll:
// a movement is carried with its direction and speed; one that ended is
// reported once, with the stop flag.
void JctlJudge(bool changesOnly, int16_t direction, int16_t speed, int16_t& lastDirection, int16_t& lastSpeed,
               bool& stopped, int16_t& outDirection, int16_t& outSpeed, bool& outStop) {
    // The outputs keep the -1 and false of a fresh JoystickState, so an unchanged movement reads
    // as "none" in this mode, not as a stop.
    if (changesOnly && direction == lastDirection && speed == lastSpeed) return;
    if (direction != -1 && speed != 0) {
        outDirection = direction;
        outSpeed = speed;
        lastDirection = direction;
        lastSpeed = speed;
        stopped = false;
        return;
    }
    if (!stopped) {
        outDirection = -1;
        outSpeed = -1;
        // Forgetting the speed lets the same movement be reported again after a stop. With
        // changesOnly, direction 2 at speed 5, centre, then 2 at 5 again gives a movement, a stop
        // and a movement; had the 5 been kept, the last would pass for unchanged.
        lastSpeed = -1;
        outStop = true;
    }
    stopped = true;
}

}  // namespace

int JCTL_PanDirection(int mode, int32_t x, int32_t y) {
    if (x == 0 && y == 0) return -1;
    // The stick's y grows downwards, so it is negated to make up a positive angle. For x 0, y -500
    // the angle is about 1.571, which mode 8 finds between 1.178 and 1.963: 3, up.
    const double a = std::atan2(-static_cast<double>(y), static_cast<double>(x));
    switch (mode) {
        case 8:
            if (a >= -0.392699082125 && a < 0.392699082125) return 2;
            if (a >= 0.392699082125 && a < 1.178097246375) return 6;
            if (a >= 1.178097246375 && a < 1.963495410625) return 3;
            if (a >= 1.963495410625 && a < 2.748893574875) return 5;
            if (a >= -2.748893574875 && a < -1.963495410625) return 7;
            if (a >= -1.963495410625 && a < -1.178097246375) return 4;
            if (a >= -1.178097246375 && a < -0.392699082125) return 8;
            // Left lies across the jump from pi to -pi, so it is what remains after the other
            // sectors instead of a range of its own.
            return 1;
        // The bounds lie slightly beyond the exact diagonals, which settles ties: up-right and
        // down-right count as right, up-left as up, down-left as down.
        case 4:
            if (a >= -0.78539816425 && a < 0.78539816425) return 2;
            if (a >= 0.78539816425 && a < 2.35619449275) return 3;
            if (a >= -2.35619449275 && a < -0.78539816425) return 4;
            return 1;
        case 2:
            // Straight up and straight down both fall inside the range and give 2.
            return a >= -1.5707963285 && a < 1.5707963285 ? 2 : 1;
        default:
            return -1;
    }
}

// Errs towards true: any event device with an absolute axis is enough, joystick or not. A wrong
// true only starts the layer early, while a wrong false would keep a joystick from being found.
bool JCTL_MayHaveJoystick(const std::string& inputClass) {
    namespace fs = std::filesystem;
    std::error_code ec;
    for (fs::directory_iterator it(inputClass, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.starts_with("js")) return true;
        if (!name.starts_with("event")) continue;
        // The bits of the absolute axes, in hexadecimal words.
        std::ifstream abs(it->path() / "device" / "capabilities" / "abs");
        std::string word;
        // A device without absolute axes shows only zeros here; "3f 0" returns true at its first
        // word. A file that cannot be opened yields no words and the next device is tried.
        while (abs >> word)
            if (word.find_first_not_of('0') != std::string::npos) return true;
    }
    return false;
}

int JCTL_EnumDevices(JoystickDevice* d) {
    if (!d || d->layer == JctlLayer::Off) return -1;
    if (d->layer == JctlLayer::Waiting) {
        // A program that drives SDL itself may have joysticks of its own
        // (virtual ones) that no input device shows.
        if (!sdl::InProcess() && !JCTL_MayHaveJoystick("/sys/class/input")) return 0;
        if (!JctlStartLayer()) return -1;
        // Set only after a successful start, so a failed one leaves the layer waiting and the next
        // enumeration tries again. JCTL_Create and JCTL_Release also rely on this to know whether
        // there is a subsystem to quit.
        d->layer = JctlLayer::Up;
    }
    // Attachments and removals are found by the layer's update.
    JctlSdl().JoystickUpdate();
    const int n = JctlSdl().NumJoysticks();
    if (n < 0) return -1;
    // Mark and sweep: entries found again get 1, new ones 2, and those still at 0 are erased
    // below. A failed count returns before this point and leaves the list as it was.
    for (JoystickEntry& e : d->list) e.mark = 0;
    bool changed = false;
    for (int i = 0; i < n; ++i) {
        const int32_t instance = JctlSdl().JoystickGetDeviceInstanceID(i);
        const char* name = JctlSdl().JoystickNameForIndex(i);
        auto known = std::find_if(d->list.begin(), d->list.end(), [&](const JoystickEntry& e) {
            // SDL gives a replugged joystick a new instance id, so it counts as one removal and
            // one addition and is reported as a change even though the number of devices is the
            // same.
            return e.instance == instance && e.name == (name ? name : "");
        });
        if (known != d->list.end()) {
            known->mark = 1;
        } else {
            d->list.push_back({instance, name ? name : "", 2, 0, 0});
            changed = true;
        }
    }
    const auto removed = std::erase_if(d->list, [](const JoystickEntry& e) { return e.mark == 0; });
    return changed || removed > 0 ? 1 : 0;
}

// Takes no lock itself. While a reader's thread runs, the caller must hold that reader's `lock`,
// because the thread polls and enumerates the same device.
int JCTL_OpenSupportedDevice(JoystickDevice* d) {
    if (!d || d->layer == JctlLayer::Off) return -1;
    JctlCloseOpened(d);
    for (JoystickEntry& e : d->list) {
        if (std::find_if(kSupportedJoysticks.begin(), kSupportedJoysticks.end(),
                         [&](const char* s) { return e.name == s; }) == kSupportedJoysticks.end())
            continue;
        // The list was read before; find the attachment's index now.
        int index = -1;
        // SDL opens by index, and indexes shift as devices come and go; only the instance id still
        // names the same attachment.
        for (int i = 0; i < JctlSdl().NumJoysticks(); ++i)
            if (JctlSdl().JoystickGetDeviceInstanceID(i) == e.instance) index = i;
        if (index < 0) return -1;
        SDL_Joystick* j = JctlSdl().JoystickOpen(index);
        if (!j) return -1;
        const int axes = std::min(JctlSdl().JoystickNumAxes(j), kJctlAxes);
        // One bit per axis from bit 0: three axes give 7. An SDL error, a negative count, gives 0.
        e.axes = axes > 0 ? (1u << axes) - 1 : 0;
        e.buttons = std::max(JctlSdl().JoystickNumButtons(j), 0);
        d->opened = j;
        d->openedInstance = e.instance;
        return 0;
    }
    return -1;
}

bool JCTL_HasDevice(const JoystickDevice* d) {
    return d && d->opened;
}

int JCTL_Poll(JoystickDevice* d, JoystickPoll* state) {
    if (!d || !d->opened || !state) return -1;
    JctlSdl().JoystickUpdate();
    if (!JctlSdl().JoystickGetAttached(d->opened)) {
        // Gone: reads fail until a supported joystick is opened again.
        JctlCloseOpened(d);
        return -1;
    }
    // Axes the joystick lacks stay 0, which reads as centred.
    int32_t axes[kJctlAxes] = {};
    const int n = std::min(JctlSdl().JoystickNumAxes(d->opened), kJctlAxes);
    for (int i = 0; i < n; ++i) axes[i] = JctlScaleAxis(JctlSdl().JoystickGetAxis(d->opened, i));
    state->x = axes[0];
    state->y = axes[1];
    state->z = axes[2];
    state->rx = axes[3];
    state->ry = axes[4];
    state->rz = axes[5];
    const int buttons = std::min(JctlSdl().JoystickNumButtons(d->opened), kJoystickButtons);
    state->buttons.fill(0);
    for (int i = 0; i < buttons; ++i) state->buttons[i] = JctlSdl().JoystickGetButton(d->opened, i) ? 1 : 0;
    return 0;
}

int JCTL_Create(JoystickReader** reader) {
    if (!reader) return -1;
    *reader = nullptr;
    auto* r = new JoystickReader;
    r->device.layer = JctlLayer::Waiting;
    if (JCTL_EnumDevices(&r->device) < 0) {
        const bool up = r->device.layer == JctlLayer::Up;
        delete r;
        // SDL counts subsystem starts, so each successful one needs exactly one quit; joystick use
        // elsewhere in the process is not ended by it.
        if (up) JctlSdl().QuitSubSystem(SDL_INIT_JOYSTICK);
        return -1;
    }
    r->lastPoll = r->lastCheck = JctlNow();
    *reader = r;
    return 0;
}

// Both intervals must be exceeded, not just reached, and are counted from the pass that did the
// work, so a late pass does not lead to catching up.
void JCTL_MainThreadStep(JoystickReader* r) {
    const auto now = JctlNow();
    if (now - r->lastPoll > kJctlPollEvery) {
        std::lock_guard lk(r->lock);
        JoystickPoll polled;
        if (JCTL_Poll(&r->device, &polled) == 0) {
            for (int i = 0; i < kJoystickReported; ++i)
                if (polled.buttons[i] && !r->previousButtons[i]) r->pressed[i] = 1;
            r->polled = polled;
        }
        r->previousButtons = r->polled.buttons;
        r->lastPoll = now;
    }
    if (now - r->lastCheck > kJctlCheckEvery) {
        std::lock_guard lk(r->lock);
        if (JCTL_EnumDevices(&r->device) == 1) r->deviceChange = true;
        r->lastCheck = now;
    }
}

namespace {

void JCTL_MainThread(JoystickReader* r) {
    while (r->running.load()) {
        JCTL_MainThreadStep(r);
        std::unique_lock lk(r->lock);
        // With no joystick open the only duty is the watch of the attached
        // devices, due 3 s after the last one: the thread sleeps until then
        // (or its stop). A stepped clock moves without waking anyone, so it
        // is looked at every pause.
        std::chrono::microseconds pause = kJctlPause;
        // The extra millisecond carries the wake-up past the step's strict comparison. One second
        // after a check the pause is 2001 ms; the 10 ms minimum covers a check already due.
        if (!JCTL_HasDevice(&r->device) && !rt::GetClock().Stepped())
            pause = std::max(pause, r->lastCheck + kJctlCheckEvery + 1ms - JctlNow());
        r->wake.wait_for(lk, pause, [r] { return !r->running.load(); });
    }
}

}  // namespace

int JCTL_Start(JoystickReader* r) {
    // The flag is set before the thread exists, since its loop would otherwise end at once. A
    // second start fails here and leaves the settings of the running reader alone.
    if (!r || r->running.exchange(true)) return -1;
    r->directionMode = 8;
    r->changesOnly = false;
    r->thread = std::thread(JCTL_MainThread, r);
    return 0;
}

// Joins the thread, so it must not be called with `lock` held or from the reader's own thread:
// either would deadlock.
int JCTL_Stop(JoystickReader* r) {
    if (!r || !r->running.exchange(false)) return -1;
    {
        std::lock_guard lk(r->lock);  // a thread between its test and its wait sees the stop
    }
    r->wake.notify_all();
    if (r->thread.joinable()) r->thread.join();
    return 0;
}

// Taking a report consumes it: the presses, the device change and the stop flags are cleared or
// used up. Two callers on one reader would each see only part of them.
int JCTL_GetState(JoystickReader* r, JoystickState* state) {
    if (!r || !state) return -1;
    std::lock_guard lk(r->lock);
    *state = JoystickState{};
    if (r->deviceChange) {
        r->deviceChange = false;
        state->deviceChange = true;
    }
    std::copy_n(r->pressed.begin(), kJoystickReported, state->buttons.begin());
    r->pressed.fill(0);

    const JoystickPoll& p = r->polled;
    const int16_t panDirection = static_cast<int16_t>(JCTL_PanDirection(r->directionMode, p.x, p.y));
    int16_t panSpeed = 0;
    // Polled axes stay within 1000 either way, so a value beyond 2000 did not come from a poll and
    // counts as no movement.
    if (std::abs(p.x) <= 2000 && std::abs(p.y) <= 2000) {
        const auto length = static_cast<int32_t>(std::sqrt(double(p.x) * p.x + double(p.y) * p.y));
        // x 300, y 400 has length 500 and gives speed 5. A full diagonal, length 1414, is cut from
        // 14 to 10, and a length under 100 gives 0, which JctlJudge treats as the end of the
        // movement.
        panSpeed = static_cast<int16_t>(std::min(length / 100, kJctlMaxSpeed));
    }
    JctlJudge(r->changesOnly, panDirection, panSpeed, r->lastPanDirection, r->lastPanSpeed, r->panStopped,
              state->panDirection, state->panSpeed, state->panStop);

    // z 250 gives direction 0 at speed 2; z 50 still has a direction, but its speed 0 makes it a
    // stop.
    const int16_t zoomDirection = p.z == 0 ? -1 : (p.z > 0 ? 0 : 1);
    const int16_t zoomSpeed =
        std::abs(p.z) > 2000 ? 0 : static_cast<int16_t>(std::min(std::abs(p.z / 100), kJctlMaxSpeed));
    JctlJudge(r->changesOnly, zoomDirection, zoomSpeed, r->lastZoomDirection, r->lastZoomSpeed,
              r->zoomStopped, state->zoomDirection, state->zoomSpeed, state->zoomStop);
    return 0;
}

void JCTL_Release(JoystickReader* r) {
    if (!r) return;
    // The result is ignored because a reader that was never started is released too. With the
    // thread gone, nothing polls the stick while it is closed.
    JCTL_Stop(r);
    {
        std::lock_guard lk(r->lock);
        JctlCloseOpened(&r->device);
    }
    // Read before the delete. The quit comes last because the stick must be closed while the layer
    // is still up.
    const bool layer = r->device.layer == JctlLayer::Up;
    delete r;
    if (layer) JctlSdl().QuitSubSystem(SDL_INIT_JOYSTICK);
}
