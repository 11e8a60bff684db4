// SDL2, opened when a program first makes a sound, records talk-back or
// reads a joystick. Linking it would map it and the twenty-odd sound,
// window-system and file-format libraries it stands on into every start of
// every program, for a live-video session that never calls it.
//
// SDL's own headers still give the types, the constants and, through
// decltype, the exact type of every function resolved here. The library and
// its functions are looked up once per process and never closed; a program
// that also links SDL2 itself (the tests that drive a virtual joystick) gets
// the same library, already mapped under the same name.
#pragma once

#include <SDL.h>

#include <optional>
#include <string>

namespace sdl {

// One row for each SDL function the programs call: SDL_<name>.
#define CADDOW_SDL_FUNCTIONS(X)    \
    X(InitSubSystem)               \
    X(QuitSubSystem)               \
    X(SetHint)                     \
    X(TLSCleanup)                  \
    X(OpenAudioDevice)             \
    X(CloseAudioDevice)            \
    X(PauseAudioDevice)            \
    X(QueueAudio)                  \
    X(GetAudioDeviceStatus)        \
    X(RWFromFile)                  \
    X(LoadWAV_RW)                  \
    X(FreeWAV)                     \
    X(JoystickEventState)          \
    X(JoystickUpdate)              \
    X(NumJoysticks)                \
    X(JoystickGetDeviceInstanceID) \
    X(JoystickNameForIndex)        \
    X(JoystickOpen)                \
    X(JoystickClose)               \
    X(JoystickNumAxes)             \
    X(JoystickNumButtons)          \
    X(JoystickGetAttached)         \
    X(JoystickGetAxis)             \
    X(JoystickGetButton)

// The functions of one opened library, every one of them set.
struct Api {
#define CADDOW_SDL_MEMBER(name) decltype(&SDL_##name) name = nullptr;
    CADDOW_SDL_FUNCTIONS(CADDOW_SDL_MEMBER)
#undef CADDOW_SDL_MEMBER
};

// The library's name: the soname SDL2's programs are linked against.
inline constexpr const char* kLibraryName = "libSDL2-2.0.so.0";
// An environment variable naming another library to open in its place
// (a test's way to take the path of a machine without SDL2).
inline constexpr const char* kLibraryNameVariable = "CADDOW_SDL2_LIBRARY";

// Opens `name` and resolves every function of the table; nothing, with the
// reason in `error` (the loader's text, or the first function missing),
// when either fails. Each call opens again: the programs use Load.
std::optional<Api> Open(const char* name, std::string* error);

// The process's SDL2, opened by the first call from any thread; nullptr when
// it cannot be had, which the first call writes to the standard error
// once: the caller then takes its path of a failed SDL_InitSubSystem.
const Api* Load();

// The library with `subsystems` started by its SDL_InitSubSystem; nullptr
// when the library or the start fails. The caller ends each success with
// QuitSubSystem.
const Api* StartSubSystem(Uint32 subsystems);

// The library when a Load has opened it, else nullptr; never opens it.
const Api* Loaded();

// Whether SDL2 is in the process already: opened by Load, or linked by a
// program that drives SDL itself. Never opens it.
bool InProcess();

}  // namespace sdl
