// g_SyncEventArray: the events read from plain-family recorders' event lists
// that wait to be stored in the event log, oldest first, one text per event
// (its fields joined by ":", led by the recorder number). Like the other
// lists of the service window it is never without elements: empty, it holds
// one empty text.
//
// The event-list reply parser appends; the writer (SyncEventWriter) takes
// the first entry on each tick of Timer_Process. All on the UI thread.
//
// It holds at most kMaxEntries events: a recorder that answers faster than
// the writer stores cannot grow it without bound. When it is full the
// oldest entry goes; the writer's tick logs how many went.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

extern std::vector<std::string> g_SyncEventArray;

namespace SyncEventArray {

inline constexpr std::size_t kMaxEntries = 10000;

// Back to one empty text (the service window's load).
void Reset();
// True when it holds no event.
bool Empty();
// Adds an entry at the end; when full, drops the oldest first.
void Append(std::string entry);
// The entries dropped since the last call (and starts counting again).
std::size_t TakeDropped();
// Removes and returns the first entry ("" when empty).
std::string TakeFirst();

}  // namespace SyncEventArray
