// The channel status store: per recorder and channel the last state code
// (ZelmInfo::lChannelStatus) and when event intake last wrote it
// (ZelmInfo::lStatusTime, UTC seconds of the process clock). Zero at start,
// never saved. The windows paint from it; five writers fill it, each with
// its own rule (Store):
//
//   writer             codes                         stores when
//   OverviewAnswer     "/camstatus.cgi" items         always
//   ViewerAnswer       "/camstatus.cgi" items         a recorder is chosen in the
//                                                    main viewer, and the code is
//                                                    above 8 or the channel is not
//                                                    event-fresh
//   StatusReply        0, 1, 2 of a GetCHSt reply    the channel is not event-fresh
//   SessionNotify      a session's channel status    always (time untouched)
//   EventIntake        1-3 input, 8193 motion,       only for the chosen recorder;
//                      12290 custom, 99 session      the time becomes now
//
// A channel is event-fresh while its time lies 0 to 10 seconds before now.
// The time is UTC on the process clock, so a change of daylight saving
// cannot hold a channel for an hour; a time ahead of now (the clock was set
// back) does not hold it either. A channel is held against the repaint
// while it is event-fresh and its code is 8 or less (Held).
//
// Recorder indexes outside 0..15 and channels outside 0..63 are refused (the
// answers' items only reach the recorder's channel count). Runs on the UI
// thread; no locks.
#pragma once

#include <cstdint>
#include <string>

namespace ChannelStatusStore {

inline constexpr int32_t kHoldSeconds = 10;
// Codes above this outrank an event's hold (alarms, connection trouble).
inline constexpr int32_t kHoldMaxCode = 8;

enum class Writer : uint8_t { OverviewAnswer, ViewerAnswer, StatusReply, SessionNotify, EventIntake };

// Seconds of the process clock (UTC) that the store's times are counted in.
int64_t Now();

// True when the channel's time lies 0..kHoldSeconds before `now`.
bool EventFresh(int16_t rec, int16_t ch, int64_t now);
// True when the channel is event-fresh and its code is kHoldMaxCode or less.
bool Held(int16_t rec, int16_t ch, int64_t now);

// One code from `writer` for channel `ch` (0-based) of recorder `rec`
// (0-based); `selectedZelmNo` is the recorder number chosen in the main
// viewer (0 none), which the viewer's answers and event intake need. True
// when the code was stored.
bool Store(Writer writer, int16_t rec, int16_t ch, int32_t code, int16_t selectedZelmNo = 0);

// A "/camstatus.cgi" answer ("OK" somewhere, the codes of channels 0, 1, ...
// on its second line, comma-separated) from the overview or main viewer
// writer. Every item of the recorder's channels must be a number, or the
// whole answer is refused. `why` tells a refusal.
enum class AnswerResult : uint8_t { Stored, NotChosen, NoOk, Malformed, NoRecorder };
AnswerResult StoreCamStatusAnswer(Writer writer, int16_t rec, const std::string& answer,
                                  int16_t selectedZelmNo, std::string* why = nullptr);

}  // namespace ChannelStatusStore
