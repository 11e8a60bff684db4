// The six transport buttons without widgets or requests: what a press does
// to the window's fields and which control it sends. The caller sends the
// control (asynchronously), shows the state and runs the timers.
//
//   TransportPress p = PressTransport(state, button, vorn);
//   if (p.acted) { send p.control; show p.statePicture, p.speedText ... }
#pragma once

#include "client/playback/PlaybackState.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace playback {

// Buttons of Img_PlayControl.
enum TransportButton : int16_t { kFastReverse = 0, kStop, kPlay, kPause, kFastForward, kNext };

inline constexpr int16_t kLadderStopped = 6;  // vSpeedList entry of speed 0
inline constexpr int16_t kLadderNormal = 7;   // vSpeedList entry of speed 1
// The first play from the start of an hour is sent again this much later.
inline constexpr int32_t kFirstPlayRepeatMs = 2000;
// Times up to 2000-01-01 00:00:00 UTC are no valid playback times.
inline constexpr int32_t kFirstShownTime = 946684801;

// One playback control. Vorn family: PlayBackControl4Vorn(code, speed, time);
// plain family: PlayBackControl4Zelm(action, timeText).
struct TransportControl {
    bool vorn = false;
    int16_t code = 0;
    int16_t speed = 0;
    int32_t time = 0;
    int16_t action = 0;
    std::string timeText;
};

struct TransportPress {
    bool acted = false;  // false: the press did nothing
    TransportControl control;
    // Send the same control again kFirstPlayRepeatMs later, unless another
    // press comes first.
    bool repeatLater = false;
    // Vorn family: the shown speed (the plain family's comes with the reply).
    std::optional<int32_t> shownSpeed;
    int32_t stateText = 0;     // string-table text of the state word
    int16_t statePicture = 0;  // ImageList1 picture of imgPlayState
    bool clockOn = false;      // Timer_VideoStatus started (else stopped)
    bool stopped = false;      // stop: the play-time label and indicator go back to the hour's start
};

// Reverse and forward ladder steps of iSpeedIndex.
int16_t ReverseLadderStep(int16_t index);
int16_t ForwardLadderStep(int16_t index);

// The text of a speed: "1", "" for 0, "FF x n", "RF x n".
std::string SpeedDisp(int32_t lSpeed);

// The speed a plain recorder reports in its reply to a control: line 2 when
// the reply contains "OK", -1 without "OK", 0 when line 2 is missing or no
// number (the caller logs that).
int32_t PlainControlSpeed(const std::string& reply, std::string* error = nullptr);

// Applies a press of button 0 to 5 to the fields; any other index, or any
// press before an hour is loaded, does nothing.
TransportPress PressTransport(PlaybackState& s, int16_t button, bool vorn);

// The recorder's local time of a UTC time for the play-time label.
struct RecorderClock {
    bool caddowVorn = false;                      // "CaddowVorn": the fixed offset, no summer-time mark
    int32_t tzOffset = 0;                         // lZelmTZOffset
    std::function<int32_t(int32_t utc)> toLocal;  // Dravik.UTCToLocalTime
    std::function<bool(int32_t utc)> summer;      // Dravik.IsSummerTime
};
// "yyyy/mm/dd hh:mm:ss" of t in the recorder's time ("(DST)" appended in
// summer time, never for "CaddowVorn"); "--" below `threshold`.
std::string RecorderTimeText(const RecorderClock& clock, int32_t t, int32_t threshold = kFirstShownTime);
// "yyyy<d>mm<d>dd<b>hh:mm:ss" of seconds counted from 1970-01-01 00:00:00.
std::string DateTimeText(int64_t seconds, char dateSep, char between);
// "yyyy/mm/dd hh:mm:ss" of seconds counted from 1970-01-01 00:00:00.
std::string SlashDateTime(int64_t seconds);

}  // namespace playback
