#include "client/service/RecorderTimeZones.h"

#include <charconv>
#include <cmath>
#include <optional>

#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/modTimeZone.h"
#include "platform/rt/Clock.h"

std::array<int32_t, 16> g_ZelmTimeOffset{};
std::array<int32_t, 16> g_ZelmSummerTime{};

namespace {

constexpr std::size_t kSlots = 16;

// A text taken as a whole number: blanks around it allowed, nothing else.
std::optional<int32_t> WholeNumber(const std::string& text) {
    std::size_t b = text.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return std::nullopt;
    std::size_t e = text.find_last_not_of(" \t\r\n") + 1;
    if (text[b] == '+') ++b;
    int32_t value = 0;
    const char* end = text.data() + e;
    auto r = std::from_chars(text.data() + b, end, value);
    if (r.ec != std::errc() || r.ptr != end) return std::nullopt;
    return value;
}

std::chrono::microseconds Now() {
    return rt::GetClock().Monotonic();
}

ZelmInfo& Recorder(int16_t rec) {
    return g_ZelmInfo[static_cast<std::size_t>(rec)];
}

}  // namespace

RecorderTimeZones::RecorderTimeZones(Requests& requests, LogFn log)
    : requests_(requests), log_(std::move(log)) {}

void RecorderTimeZones::Start(std::span<const double> offsetTable) {
    table_ = offsetTable;
    g_LocalTimeDifference = modTimeZone::GetTimeDifference();
    for (int16_t r = 0; r < static_cast<int16_t>(kSlots); ++r) {
        const ZelmInfo& z = Recorder(r);
        if (z.sZelm_IP.empty()) continue;
        const std::string& type = z.sZelm_DeviceType;
        if (type == "Zelm") {
            // In place until the recorder's own answer replaces them; an
            // unusable stored number is told only if the recorder fails too.
            if (z.iZelm_TimeZoneNum >= 1 && z.iZelm_TimeZoneNum <= static_cast<int32_t>(table_.size()))
                UseStored(r);
            else
                g_ZelmSummerTime[static_cast<std::size_t>(r)] = z.iZelm_SummerTime;
            Ask(r, Phase::Checking);
        } else if (type == "Zelm740") {
            if (z.iZelm_TimeZoneNum >= 1) UseStored(r);
        } else if (type == "CaddowVorn") {
            // Seconds like the other types (a zone of 0 stands for UTC).
            if (z.iZelm_TimeZoneNum == 0)
                g_ZelmTimeOffset[static_cast<std::size_t>(r)] = 0;
            else
                SetOffset(r, z.iZelm_TimeZoneNum);
            g_ZelmSummerTime[static_cast<std::size_t>(r)] = z.iZelm_SummerTime;
        }
    }
}

void RecorderTimeZones::CheckGetGIDReturn(int16_t rec, const std::string& reply) {
    if (rec < 0 || rec >= static_cast<int16_t>(kSlots)) return;
    if (slots_[static_cast<std::size_t>(rec)].phase != Phase::Checking) return;
    if (reply.find("OK") == std::string::npos) {
        FallBack(rec);
        return;
    }
    Ask(rec, Phase::Reading);
}

void RecorderTimeZones::GetTimeZoneReturn(int16_t rec, int32_t status, const std::string& zone,
                                          const std::string& summer) {
    if (rec < 0 || rec >= static_cast<int16_t>(kSlots)) return;
    Slot& slot = slots_[static_cast<std::size_t>(rec)];
    if (slot.phase != Phase::Reading) return;
    const std::optional<int32_t> reported = WholeNumber(zone);
    if (status < 0 || !reported || *reported < 0) {
        FallBack(rec);
        return;
    }
    slot.phase = Phase::Done;
    ZelmInfo& z = Recorder(rec);
    int32_t n = *reported;
    if (n > static_cast<int32_t>(table_.size())) n = 1;
    if (n != 0) {
        z.iZelm_TimeZoneNum = static_cast<int16_t>(n);  // in memory only
        SetOffset(rec, n);
    } else {
        SetOffset(rec, z.iZelm_TimeZoneNum);
        z.iZelm_TimeZoneNum = 0;
    }
    if (const std::optional<int32_t> flag = WholeNumber(summer))
        g_ZelmSummerTime[static_cast<std::size_t>(rec)] = *flag;
    else
        log_("Summer-time flag \"" + summer + "\" of recorder " + std::to_string(rec + 1) +
             " is not a number");
}

void RecorderTimeZones::Tick() {
    const auto now = Now();
    for (int16_t r = 0; r < static_cast<int16_t>(kSlots); ++r) {
        const Slot& s = slots_[static_cast<std::size_t>(r)];
        if ((s.phase == Phase::Checking || s.phase == Phase::Reading) && now >= s.deadline) FallBack(r);
    }
}

bool RecorderTimeZones::Pending() const {
    for (const Slot& s : slots_)
        if (s.phase == Phase::Checking || s.phase == Phase::Reading) return true;
    return false;
}

void RecorderTimeZones::SetOffset(int16_t rec, int32_t zone) {
    if (zone < 1 || zone > static_cast<int32_t>(table_.size())) {
        log_("Time-zone number " + std::to_string(zone) + " of recorder " + std::to_string(rec + 1) +
             " is outside 1 to " + std::to_string(table_.size()));
        return;
    }
    g_ZelmTimeOffset[static_cast<std::size_t>(rec)] =
        static_cast<int32_t>(std::lround(table_[static_cast<std::size_t>(zone - 1)] * 3600.0));
}

void RecorderTimeZones::UseStored(int16_t rec) {
    const ZelmInfo& z = Recorder(rec);
    SetOffset(rec, z.iZelm_TimeZoneNum);
    g_ZelmSummerTime[static_cast<std::size_t>(rec)] = z.iZelm_SummerTime;
}

void RecorderTimeZones::FallBack(int16_t rec) {
    slots_[static_cast<std::size_t>(rec)].phase = Phase::Done;
    UseStored(rec);
    log_(kFallbackLine);
}

void RecorderTimeZones::Ask(int16_t rec, Phase phase) {
    Slot& slot = slots_[static_cast<std::size_t>(rec)];
    slot.phase = phase;
    slot.deadline = Now() + std::chrono::microseconds(phase == Phase::Checking ? kCheckBound : kGroupBound);
    bool sent = false;
    try {
        sent = phase == Phase::Checking ? requests_.SendCheck(rec) : requests_.SendTimeZoneGroup(rec);
    } catch (const std::exception& e) {
        log_(e.what());
    }
    if (!sent) FallBack(rec);
}
