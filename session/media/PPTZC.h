// The PTZ controller of a session control: it turns joystick moves into PTZ
// command texts and hands each to its owner (the control's module) to send
// to the recorder that PTZ goes to, counting the commands not yet answered.
//
// Joysticks: only the three supported models would be opened; this platform
// has no joystick layer, so PPTZC_CheckJoystick finds none and joystick
// polling cannot start. Commands still reach the owner through
// PPTZC_PostCommand.
#pragma once

#include <cstdint>
#include <string>

struct PtzController;

inline constexpr uint16_t kPtzMsgCommand = 13116;   // {text[256], 32-bit length}
inline constexpr uint16_t kPtzMsgNotice = 13117;    // {value}
inline constexpr uint16_t kPtzMsgJoystick = 13118;  // {value}; 16: open the joystick again
inline constexpr int kPtzControllers = 64;
inline constexpr std::size_t kPtzCommandText = 256;

// → 0 with the controller; -1 when 64 exist or its module cannot be made.
int PPTZC_Create(PtzController** controller, uint16_t owner);
// From now on the controller reports to its owner with 13116..13118.
void PPTZC_SetNotifyIds(PtzController* controller);
void PPTZC_Release(PtzController* controller);
// → 0 a supported joystick was opened, else -1.
int PPTZC_CheckJoystick(PtzController* controller);
bool PPTZC_HasJoystick(const PtzController* controller);
// → 0, or -1 without controller, without joystick or when already started (stopped).
int PPTZC_StartJoystick(PtzController* controller);
int PPTZC_StopJoystick(PtzController* controller);
int PPTZC_SetTarget(PtzController* controller, int channel);
// Hands a PTZ command text (at most 255 bytes) to the owner as 13116 and
// counts it pending. → 0, or -1 without controller, without notify ids,
// with a longer text or when the owner's queue refused it.
int PPTZC_PostCommand(PtzController* controller, const std::string& text);
// A reply to a PTZ command arrived: one pending fewer (never below 0).
void PPTZC_CommandAnswered(PtzController* controller);
int PPTZC_Pending(const PtzController* controller);
// Controllers alive in the process.
int PPTZC_Count();
