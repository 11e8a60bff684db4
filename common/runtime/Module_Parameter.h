// The table of the event types the recorders report.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct EventTypeItem {
    int16_t Code = 0;  // the recorder's event-type code
    std::string Name;
};

// Filled once by Module_Parameter::InitEventTypeTable, 16 entries.
extern std::vector<EventTypeItem> g_EventType;

namespace Module_Parameter {

// Code of the manual event trigger, which is never asked of a recorder.
inline constexpr int16_t kManualEventTrigger = 4101;

// Fills g_EventType with its 16 entries, replacing any earlier content.
void InitEventTypeTable();

}  // namespace Module_Parameter
