// Each recorder's offset from UTC and summer-time flag, settled once per run
// when the service window loads: the event lists, the playback window and
// the reset lists read them to show recorder-local times.
//
// Nothing here waits. Start() puts every recorder's stored values in place
// at once and asks each recorder of type "Zelm" for its current setting:
// first its identification ("/getgid.cgi", answered within kCheckBound),
// then its time-zone group (answered within kGroupBound). The answers come
// back later on the UI thread through the reply routing; a recorder that
// does not answer in time keeps its stored values and gets one log line.
//
//   RecorderTimeZones zones(requests, log);
//   zones.Start(offsetTable);                 // the load goes on at once
//   ... reply routing: zones.CheckGetGIDReturn(rec, reply);
//                      zones.GetTimeZoneReturn(rec, status, zone, summer);
//   ... a timer while zones.Pending(): zones.Tick();
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "common/runtime/AppGlobals.h"

// Per recorder slot: the offset from UTC in seconds and the summer-time
// flag. 0 until the service window's start settles them.
extern std::array<int32_t, 16> g_ZelmTimeOffset;
extern std::array<int32_t, 16> g_ZelmSummerTime;
// The workstation's own offset from UTC in seconds, taken at the same time
// (the one value other parts know as g_TimeDifference).
inline int32_t& g_LocalTimeDifference = g_TimeDifference;

class RecorderTimeZones {
public:
    static constexpr std::chrono::seconds kCheckBound{2};
    static constexpr std::chrono::seconds kGroupBound{5};
    // The line of a recorder that keeps its stored values.
    static constexpr const char* kFallbackLine = "Request TimeZone ERR .DB data replace it!";

    // The two asynchronous requests of one recorder slot; false when the
    // request could not be sent.
    class Requests {
    public:
        virtual ~Requests() = default;
        virtual bool SendCheck(int16_t rec) = 0;
        virtual bool SendTimeZoneGroup(int16_t rec) = 0;
    };
    // One system-log line of the service window's start.
    using LogFn = std::function<void(const std::string& message)>;

    RecorderTimeZones(Requests& requests, LogFn log);

    // Takes the workstation's offset, puts the stored values of every
    // recorder in place by its device type and sends the identification
    // request of every "Zelm" recorder. offsetTable: hours from UTC by
    // time-zone number - 1 (its size is the highest valid number).
    void Start(std::span<const double> offsetTable);

    // The identification answer: "OK" in it leads to the time-zone group,
    // anything else (an empty text for a failed request) to the stored values.
    void CheckGetGIDReturn(int16_t rec, const std::string& reply);
    // The time-zone group's answer: status below 0 for a failed request,
    // else the zone number (item 4) and summer-time flag (item 3) as texts.
    void GetTimeZoneReturn(int16_t rec, int32_t status, const std::string& zone, const std::string& summer);

    // Gives up on every request past its bound (stored values, log line).
    void Tick();
    // True while a request waits for its answer.
    bool Pending() const;

private:
    enum class Phase : uint8_t { Idle, Checking, Reading, Done };
    struct Slot {
        Phase phase = Phase::Idle;
        std::chrono::microseconds deadline{};
    };

    // Entry r of g_ZelmTimeOffset from a time-zone number; logs and leaves
    // the entry when the number is outside the table.
    void SetOffset(int16_t rec, int32_t zone);
    void UseStored(int16_t rec);
    void FallBack(int16_t rec);
    void Ask(int16_t rec, Phase phase);

    Requests& requests_;
    LogFn log_;
    std::span<const double> table_;
    std::array<Slot, 16> slots_{};
};
