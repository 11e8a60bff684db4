#include "client/events/SyncEventWriter.h"

#include <algorithm>
#include <array>
#include <utility>

#include "client/events/SyncEventArray.h"
#include "client/events/SyncText.h"
#include "common/config/Module_DB_Access.h"
#include "common/config/Module_DB_Access_EventLog.h"
#include "common/config/Module_DB_Access_EventQuery.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_Log.h"

namespace SyncEventWriter {

namespace {

constexpr int32_t kCustomEvent = 12290;
constexpr int32_t kMotion = 8193;

constexpr std::array<std::pair<int32_t, const char*>, 14> kEventNames{{
    {1, "DI"},
    {2, "DI"},
    {3, "DI"},
    {2001, "MD"},
    {2002, "THREAT"},
    {2003, "OBJECT_LOSS"},
    {2004, "TRIPLE_WIRE"},
    {2005, "THREAT_RESET"},
    {2006, "OBJECT_LOSS_RESET"},
    {2007, "OBJECT_COUNT"},
    {2008, "UNATTENDED_OBJECT"},
    {2009, "UNATTENDED_OBJECT_RESET"},
    {2011, "FACE_COUNT"},
    {4001, "MANUAL"},
}};

struct SyncedEvent {
    std::string name;
    int16_t zelm = 0;
    int16_t ch = 0;
    int32_t time = 0;
};

// The fields of one entry by the form its recorder answers in; nothing when
// they cannot be read.
std::optional<SyncedEvent> Read(const std::string& entry) {
    const std::vector<std::string> f = Module_DB_Access::SplitText(entry, ':');
    if (f.size() < 4) return std::nullopt;
    const std::optional<int32_t> zelm = SyncText::Number(f[0]);
    const std::optional<int32_t> ch = SyncText::Number(f[1]);
    if (!zelm || *zelm < 1 || *zelm > Module_DB_Access::kMaxZelm || !ch || *ch < 1 ||
        *ch > Module_DB_Access::kMaxChannel)
        return std::nullopt;
    SyncedEvent e{{}, static_cast<int16_t>(*zelm), static_cast<int16_t>(*ch), 0};
    if (g_ZelmInfo[static_cast<std::size_t>(*zelm - 1)].bZelm_CEventSupport) {
        // Event search: channel, code, second code, time, one more field.
        const std::optional<int32_t> code = f.size() >= 6 ? SyncText::Number(f[2]) : std::nullopt;
        const std::optional<int32_t> second = f.size() >= 6 ? SyncText::Number(f[3]) : std::nullopt;
        const std::optional<int32_t> time = f.size() >= 6 ? SyncText::Number(f[4]) : std::nullopt;
        if (!code || !second || !time) return std::nullopt;
        if (*code == kCustomEvent)
            e.name = GetTriggerEventType(*second);
        else if (*code >= 1 && *code <= 3)
            e.name = "DI";
        else if (*code == kMotion)
            e.name = "MD";
        else
            e.name = std::to_string(*code);
        e.time = *time;
    } else {
        // Per type and channel list: channel, the recorder's name, time.
        const std::optional<int32_t> time = SyncText::Number(f[3]);
        if (!time || f[2].empty()) return std::nullopt;
        e.name = f[2] == "MANUAL_RECORD" ? "MANUAL" : f[2];
        e.time = *time;
    }
    return e;
}

}  // namespace

std::string GetTriggerEventType(int32_t code) {
    for (const auto& [c, name] : kEventNames)
        if (c == code) return name;
    return std::to_string(code);
}

bool Timer_Process() {
    if (g_bClosing == kFlagTrue) return false;
    try {
        LogDropped();
        if (!SyncEventArray::Empty()) SetEvent2DB();
    } catch (const std::exception& e) {
        Module_Log::LogError("Form_Service - Timer_Process_Timer :", e.what());
    }
    return true;
}

void SetEvent2DB() {
    if (WriteFirst()) SyncEventArray::TakeFirst();
}

bool WriteFirst() {
    if (SyncEventArray::Empty()) return false;
    const std::string& entry = g_SyncEventArray.front();
    const std::optional<SyncedEvent> e = Read(entry);
    if (!e) {
        Module_Log::LogError("Form_Service - SetEvent2DB :",
                             "unreadable event \"" + entry.substr(0, 80) + "\"");
        SyncEventArray::TakeFirst();
        return false;
    }
    if (Module_DB_Access::DiffEventWithDB(0, e->name, e->zelm, e->ch, e->time) == 1)
        Module_DB_Access::SetEventLog(e->name, e->zelm, e->ch, e->time, 0, 0, 0, 0, "", 0, 0, 0, kFlagTrue);
    return true;
}

void LogDropped() {
    const std::size_t dropped = SyncEventArray::TakeDropped();
    if (dropped > 0)
        Module_Log::LogError("Form_Service - Timer_Process_Timer :",
                             std::to_string(dropped) + " synchronised events dropped, the oldest first: " +
                                 std::to_string(SyncEventArray::kMaxEntries) + " were waiting");
}

}  // namespace SyncEventWriter
