#include "common/runtime/Module_Parameter.h"

#include "common/runtime/StateReset.h"

std::vector<EventTypeItem> g_EventType;

namespace {
const StateReset::Group kParameterReset([] { StateReset::Renew(g_EventType); });
}  // namespace

namespace Module_Parameter {

namespace {

struct EventTypeRow {
    int16_t code;
    const char* name;
};

// Table order matters: the recorder synchronisation asks for the codes in
// this order. The codes are not sorted.
constexpr EventTypeRow kEventTypes[] = {
    {1, "DI open"},
    {2, "DI close"},
    {3, "DI change state"},
    {2001, "motion event trigger"},
    {2002, "Malicious Attack detection event trigger"},
    {2003, "object loss event trigger"},
    {2004, "tripwire detection event trigger"},
    {2005, "reset threat detection event"},
    {2006, "reset object loss event"},
    {4001, "start manual record"},
    {2007, "object counting event trigger"},
    {2008, "unattended object event trigger"},
    {2009, "reset unattended object event trigger"},
    {2011, "Face Counting Event"},
    {kManualEventTrigger, "manual event trigger"},
    {3002, "Custom Event"},
};

}  // namespace

void InitEventTypeTable() {
    g_EventType.clear();
    for (const auto& row : kEventTypes) g_EventType.push_back(EventTypeItem{row.code, row.name});
}

}  // namespace Module_Parameter
