// The time bar of the loaded hour without widgets: which of its 360
// ten-second slots are recorded or hold an event, the event strip's page
// count, positions on the bar as seek times, and one tick of the playback
// clock.
#pragma once

#include "client/playback/PlayBackTransport.h"
#include "client/playback/PlayBackView.h"
#include "client/playback/PlaybackState.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace playback {

inline constexpr int32_t kSlotSeconds = 10;
inline constexpr int32_t kHourSeconds = 3600;

// UTC seconds as "yyyy:mm:dd:hh:mm:ss".
std::string UtcColonText(int32_t utc);
// The UTC seconds of a workstation-local date and time.
int32_t LocalUtc(int year, int month, int day, int hour, int minute, int second);
// The chosen day's text: "2010/5/3 " (no leading zeros, a blank after).
std::string DayText(const PlaybackState& s);

// The merged ten-second map of a plain recorder's "/system/searchpb.cgi"
// reply for `channels` channels: field 13 of lines 2 on; none when the
// reply is empty or its first line is not exactly "OK".
std::optional<std::string> PlainHourMap(const std::string& reply, size_t channels);

// Pads an hour map shorter than 360 characters with "0" (a longer one is
// kept; only its first 360 characters count).
void PadHourMap(std::string& map);

// The bar of the hour from b to e (e = b + 3599) for a padded map and the
// hour's event times; nothing before lRecFirstTime or from the hour after
// the one holding lRecLastTime; events over recorded slots.
std::array<BarSlot, kBarSlots> BarSlots(const std::string& map, const std::vector<int32_t>& eventTimes,
                                        int32_t b, int32_t e, int32_t recFirst, int32_t recLast);

// The event strip's last page index for n events, P per page: (n - 1) \ P,
// 0 without events.
int16_t StripPageCount(int32_t events, int32_t perPage);

// ---- seeking

// The time of bar column p (clamped to 0 to 359).
int32_t BarColumnTime(int32_t hourBegin, int32_t column);

// Where a drag to window x puts the indicator: its left edge and the seek
// time; none when x lies past either end (the indicator stays).
struct DragPlace {
    int32_t left = 0;
    int32_t seekTime = 0;
};
std::optional<DragPlace> DragIndicator(const PlaybackState& s, int32_t x, int32_t indicatorWidth);

// ---- the playback clock

enum class HourRoll : uint8_t { None, Next, Previous, DayEnd };

struct ClockTick {
    // The label's last text of the tick: none when no pane's time was taken.
    std::optional<std::string> label;
    std::optional<int32_t> indicatorLeft;
    HourRoll roll = HourRoll::None;
    int32_t rollLocalTime = 0;  // lPlayTime + g_TimeDifference for a roll
};

// One tick: the panes' times (PlaybackTime, 0 for none) in pane order
// update lPlayTime and lJumpTime; the label and indicator follow the last
// taken time; the tick says whether the hour rolls. `noDataText` is the
// label without play time, `barLeft` the time bar's left edge.
ClockTick TickClock(PlaybackState& s, const std::vector<int32_t>& paneTimes, const RecorderClock& clock,
                    int32_t timeDifference, int32_t indicatorWidth, int32_t barLeft,
                    const std::string& noDataText);

}  // namespace playback
