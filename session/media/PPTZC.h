// The PTZ controller of a session control: it reads a supported PTZ joystick
// (JCTL) every 100 ms while the joystick is started for a channel and turns
// its moves into PTZ command texts, handed to its owner (the control's
// module) to send to the recorder that PTZ goes to. At most five commands
// wait for an answer at a time; releasing the stick sends no stop, commands
// simply cease.
//
// Notices to the owner: 13116 {text[256], 32-bit length, 32-bit user value}
// a command to send; 13117 {16-bit channel, 16-bit button, user value} a
// joystick button went down; 13118 {32-bit 16, user value} the attached game
// controllers changed (the owner opens the joystick again).
#pragma once

#include <cstdint>
#include <string>

struct PtzController;
struct JoystickState;

inline constexpr uint16_t kPtzMsgCommand = 13116;
inline constexpr uint16_t kPtzMsgNotice = 13117;
inline constexpr uint16_t kPtzMsgJoystick = 13118;
inline constexpr int kPtzControllers = 64;
inline constexpr std::size_t kPtzCommandText = 256;
inline constexpr int kPtzCommandsInFlight = 5;

// → 0 with the controller and its polling thread; -1 when 64 exist, its
// module cannot be made or the joystick reader cannot start.
int PPTZC_Create(PtzController** controller, uint16_t owner);
// From now on the controller reports to its owner with 13116..13118.
void PPTZC_SetNotifyIds(PtzController* controller);
void PPTZC_Release(PtzController* controller);
// → 0 a supported joystick was opened, else -1.
int PPTZC_CheckJoystick(PtzController* controller);
bool PPTZC_HasJoystick(const PtzController* controller);
// → 0, or -1 without controller or when already started (stopped). A start
// forgets commands of an earlier start still unanswered.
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

// The texts of a report's moves for a channel (pan direction 1-8, zoom
// direction 0 in / 1 out, speeds 1-10).
std::string PPTZC_MoveText(int channel, int direction, int speed);
std::string PPTZC_ZoomText(int channel, int direction, int speed);
// What one pass sends for a report when `inFlight` commands wait for an
// answer: a move and a zoom, each only below five waiting (both may go in
// one pass, so six can wait).
struct PtzPass {
    bool move = false;
    bool zoom = false;
};
PtzPass PPTZC_Judge(const JoystickState& state, int inFlight);
