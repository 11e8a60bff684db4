// g_SyncEventArray: the events read from plain-family recorders' event lists
// that wait to be stored in the event log, oldest first, one text per event
// (its fields joined by ":", led by the recorder number). Like the other
// lists of the service window it is never without elements: empty, it holds
// one empty text.
//
// The event-list reply parser appends; the writer (SyncEventWriter) takes
// the first entry on each tick of Timer_Process. All on the UI thread.
#pragma once

#include <string>
#include <vector>

extern std::vector<std::string> g_SyncEventArray;

namespace SyncEventArray {

// Back to one empty text (the service window's load).
void Reset();
// True when it holds no event.
bool Empty();
void Append(std::string entry);
// Removes and returns the first entry ("" when empty).
std::string TakeFirst();

}  // namespace SyncEventArray
