// Stores the events that the plain-family event-list synchronisation read
// (g_SyncEventArray) in the event log, one entry per tick of the service
// window's 200 ms timer Timer_Process, in arrival order, as imported events
// (Source_ID 0, finished, no picture). An event the log already holds on
// that recorder channel at that second under the same name is not written
// again, so a synchronised event never doubles one received live. An entry
// that cannot be read is dropped with one log line; the next ones still go.
// Events stored here raise no trigger, action or pop-up.
//
// Also the one table that names an event type code for the event log
// (GetTriggerEventType), which the Vorn-family synchronisation shares.
#pragma once

#include <cstdint>
#include <string>

namespace SyncEventWriter {

// The event-log name of a recorder's event type code: "DI" for 1..3, "MD"
// for 2001, the analytics names for 2002..2009 and 2011, "MANUAL" for 4001,
// else the code in decimal.
std::string GetTriggerEventType(int32_t code);

// One tick: false once the program closes (the timer then stops for good).
bool Timer_Process();

// Stores (unless logged already) and removes the first entry of
// g_SyncEventArray.
void SetEvent2DB();

}  // namespace SyncEventWriter
