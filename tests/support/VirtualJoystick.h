// A joystick that exists only in the joystick layer: named as the test
// wants, with axes and buttons the test sets. No hardware needed.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace testsupport {

// Keeps the joystick layer up for the test's virtual devices (the reader
// under test starts and stops it too: the layer counts its users).
class JoystickLayer {
public:
    JoystickLayer() {
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        ok_ = SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
    }
    ~JoystickLayer() {
        if (ok_) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    }
    bool ok() const { return ok_; }

private:
    bool ok_ = false;
};

class VirtualJoystick {
public:
    explicit VirtualJoystick(const std::string& name, int axes = 3, int buttons = 4) : name_(name) {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = static_cast<Uint16>(axes);
        desc.nbuttons = static_cast<Uint16>(buttons);
        desc.name = name_.c_str();
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        if (index >= 0) {
            instance_ = SDL_JoystickGetDeviceInstanceID(index);
            handle_ = SDL_JoystickOpen(index);
        }
    }
    ~VirtualJoystick() { Detach(); }
    VirtualJoystick(const VirtualJoystick&) = delete;
    VirtualJoystick& operator=(const VirtualJoystick&) = delete;

    bool ok() const { return handle_ != nullptr; }
    // An axis in the reader's units, -1000..1000 (0 X, 1 Y, 2 Z twist).
    void Axis(int axis, int units) {
        if (!handle_) return;
        // Rounded away from zero so the reader's scaling gives `units` back.
        const long raw = (std::labs(units) * 32767L + 999) / 1000;
        SDL_JoystickSetVirtualAxis(handle_, axis, static_cast<Sint16>(units < 0 ? -raw : raw));
    }
    void Button(int button, bool down) {
        if (handle_) SDL_JoystickSetVirtualButton(handle_, button, down ? 1 : 0);
    }
    void Detach() {
        if (!handle_) return;
        SDL_JoystickClose(handle_);
        handle_ = nullptr;
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == instance_) {
                SDL_JoystickDetachVirtual(i);
                break;
            }
    }

private:
    std::string name_;
    SDL_Joystick* handle_ = nullptr;
    SDL_JoystickID instance_ = -1;
};

}  // namespace testsupport
