/*
 * Computes what the time bar shows and how playback time moves it: a recorder's reply becomes a
 * slot map, map and event times become slots, and pane times become a label, an indicator position
 * and a possible hour change. TickClock is the one function here that writes to PlaybackState: it
 * moves lPlayTime and ends a jump by clearing lJumpTime. It only reports an hour roll and leaves
 * lHourBegin as it is, so the caller has to act on the result.
 */
#include "client/playback/PlaybackTimeBar.h"

#include "common/runtime/Module_PublicFunction_Checks.h"
#include "common/runtime/Module_PublicFunction_Time.h"
#include "common/runtime/modTimeZone.h"

#include <cstdio>

#include <algorithm>
#include <ctime>

namespace playback {

namespace {

// Applies no time zone, so a caller who wants the local day adds the offset first.
int TbDayOfMonth(int64_t seconds) {
    const std::time_t t = std::time_t(seconds);
    std::tm f{};
    gmtime_r(&t, &f);
    return f.tm_mday;
}

}  // namespace

std::string UtcColonText(int32_t utc) {
    return DateTimeText(utc, ':', ':');
}

int32_t LocalUtc(int year, int month, int day, int hour, int minute, int second) {
    return modTimeZone::LocalToUTC_L(modTimeZone::MakeDateTime(year, month, day, hour, minute, second));
}

std::string DayText(const PlaybackState& s) {
    return std::to_string(s.iYear) + "/" + std::to_string(s.iMonth) + "/" + std::to_string(s.iDay) + " ";
}

std::optional<std::string> PlainHourMap(const std::string& reply, size_t channels) {
    std::vector<std::string> lines;
    // The bound is <= so that text ending in a newline still yields a last, empty line; the loop
    // ends at the break once no newline is left.
    for (size_t at = 0; at <= reply.size();) {
        const size_t nl = reply.find('\n', at);
        lines.push_back(reply.substr(at, nl == std::string::npos ? std::string::npos : nl - at));
        // A line may end in CR LF, as the recorders write them.
        if (nl != std::string::npos && !lines.back().empty() && lines.back().back() == '\r')
            lines.back().pop_back();
        if (nl == std::string::npos) break;
        at = nl + 1;
    }
    if (reply.empty() || lines.front() != "OK") return std::nullopt;
    std::string map;
    for (size_t i = 1; i <= channels && i < lines.size(); ++i) {
        size_t field = 0, at = 0;
        // Each pass steps over one colon, so 13 passes end at the start of field 13, counted from
        // 0. A line with fewer colons adds nothing to the map.
        while (field < 13 && at != std::string::npos) {
            at = lines[i].find(':', at);
            if (at != std::string::npos) ++at;
            ++field;
        }
        if (at == std::string::npos) continue;
        const size_t end = lines[i].find(':', at);
        const std::string f = lines[i].substr(at, end == std::string::npos ? std::string::npos : end - at);
        map = Module_PublicFunction::OROperation(map, f.substr(0, kBarSlots));
    }
    return map;
}

void PadHourMap(std::string& map) {
    // The length test matters because resize alone would cut a longer map.
    if (map.size() < size_t(kBarSlots)) map.resize(size_t(kBarSlots), '0');
}

std::array<BarSlot, kBarSlots> BarSlots(const std::string& map, const std::vector<int32_t>& eventTimes,
                                        int32_t b, int32_t e, int32_t recFirst, int32_t recLast) {
    std::array<BarSlot, kBarSlots> bar{};
    const int64_t after = Module_PublicFunction::ReCaculateHourTime(recLast, 1);
    for (int k = 0; k < kBarSlots && size_t(k) < map.size(); ++k) {
        const int64_t t = int64_t{b} + int64_t{kSlotSeconds} * k;
        // Both bounds are exclusive: a slot that starts exactly at recFirst stays empty.
        if (map[size_t(k)] != '0' && recFirst < t && t < after) bar[size_t(k)] = BarSlot::Recorded;
    }
    // An event belongs to the slot whose (t, t + 10] holds it.
    for (const int32_t ts : eventTimes) {
        if (ts <= b || !(recFirst < ts && ts < recLast)) continue;
        // The - 1 keeps an event on a slot's end in that slot: with b = 1000, an event at 1010
        // gives 9 / 10 = 0 and one at 1011 gives slot 1. An event at b itself was skipped above,
        // as it closes the slot before this hour.
        const int64_t i = (int64_t{ts} - b - 1) / kSlotSeconds;
        if (i < kBarSlots && int64_t{b} + kSlotSeconds * i <= e) bar[size_t(i)] = BarSlot::Event;
    }
    return bar;
}

int16_t StripPageCount(int32_t events, int32_t perPage) {
    if (events <= 0 || perPage <= 0) return 0;
    // A last page that is exactly full opens no further one: at 5 per page, 10 events give 1 and
    // 11 give 2.
    return int16_t((events - 1) / perPage);
}

int32_t BarColumnTime(int32_t hourBegin, int32_t column) {
    return hourBegin + kSlotSeconds * std::clamp(column, 0, kBarSlots - 1);
}

std::optional<DragPlace> DragIndicator(const PlaybackState& s, int32_t x, int32_t indicatorWidth) {
    const int32_t half = indicatorWidth / 2;
    // lIndicatorX marks the indicator's middle while x is its left edge, so half the width comes
    // off both ends. One pixel is one slot: with a left end of 100 and a width of 10, x = 105 lies
    // 10 pixels past 95 and seeks to lHourBegin + 100.
    const int32_t first = s.lIndicatorX[0] - half;
    if (x < first || x > s.lIndicatorX[1] - half) return std::nullopt;
    return DragPlace{x, s.lHourBegin + kSlotSeconds * (x - first)};
}

// Panes are handled in order, each taken time working on the lPlayTime the pane before it left, so
// the last taken pane decides the label and the indicator.
ClockTick TickClock(PlaybackState& s, const std::vector<int32_t>& paneTimes, const RecorderClock& clock,
                    int32_t timeDifference, int32_t indicatorWidth, int32_t barLeft,
                    const std::string& noDataText) {
    ClockTick tick;
    if (!s.bHourLoaded) return tick;
    bool noTime = true;
    std::array<bool, kPanes> settled{};
    const size_t panes = std::min(paneTimes.size(), size_t(kPanes));
    for (size_t i = 0; i < panes; ++i) {
        const int32_t t = paneTimes[i];
        bool taken = false;
        if (t == 0) {
            // A pane without a time counts as settled, otherwise an empty pane would keep the jump
            // open for good.
            if (s.lJumpTime != 0) settled[i] = true;
        } else {
            noTime = false;
            if (s.lJumpTime != 0) {
                // Pictures from before a backward jump still come in a while.
                if (s.iPlayDirection != 1 || t < s.lJumpTime) settled[i] = taken = true;
            } else {
                taken = s.iPlayDirection != 1 || t >= s.lHourBegin;
            }
        }
        if (taken) {
            // Forward play follows any changed time; backward play accepts only an earlier one, or
            // one before the loaded hour. With direction 0 lPlayTime stays, yet label and
            // indicator are still set from it.
            if (s.iPlayDirection == 1 && t != s.lPlayTime)
                s.lPlayTime = t;
            else if (s.iPlayDirection == -1 && (t < s.lPlayTime || t < s.lHourBegin))
                s.lPlayTime = t;
            tick.label = RecorderTimeText(clock, s.lPlayTime);
            if (s.lPlayTime < 1) {
                tick.label = noDataText;
                tick.indicatorLeft = barLeft - indicatorWidth / 2;
            } else {
                const int32_t half = indicatorWidth / 2;
                // With a left end of 100, a half width of 5 and a play time 125 seconds into the
                // hour, the left edge is 100 + 12 - 5 = 107.
                const int32_t left = s.lIndicatorX[0] + (s.lPlayTime - s.lHourBegin) / kSlotSeconds - half;
                if (left < s.lIndicatorX[0] - half) {
                    tick.indicatorLeft = s.lIndicatorX[0] - half;
                } else if (left > s.lIndicatorX[1] - half) {
                    tick.indicatorLeft = s.lIndicatorX[1] - half;
                } else {
                    tick.label = RecorderTimeText(clock, s.lPlayTime, 1);
                    tick.indicatorLeft = left;
                }
            }
        }
        // Tested at the last pane only, so that all panes of a tick are judged by the same
        // lJumpTime.
        if (i + 1 == panes && s.lJumpTime != 0 &&
            std::all_of(settled.begin(), settled.begin() + long(panes), [](bool b) { return b; }))
            s.lJumpTime = 0;
    }
    const auto roll = [&](HourRoll way) {
        const int64_t local = int64_t{s.lPlayTime} + timeDifference;
        // Both times are compared as local days. If the loaded hour is 23:00 and play has reached
        // 00:00:05, the days differ: DayEnd is reported and rollLocalTime stays 0.
        if (TbDayOfMonth(local) != TbDayOfMonth(int64_t{s.lHourBegin} + timeDifference)) {
            tick.roll = HourRoll::DayEnd;
            return;
        }
        tick.roll = way;
        tick.rollLocalTime = int32_t(local);
    };
    // The comparison is strict, so a play time equal to lHourEnd does not roll yet.
    if (s.lPlayTime > s.lHourEnd && s.lPlayTime != 0) roll(HourRoll::Next);
    // A play time of 0 names no hour to roll back to.
    else if (s.lPlayTime < s.lHourBegin && !noTime && s.lPlayTime != 0)
        roll(HourRoll::Previous);
    return tick;
}

}  // namespace playback
