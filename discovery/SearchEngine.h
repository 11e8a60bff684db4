// The discovery engine: one process-wide search context, one search at a
// time, run on its own thread "Search" with an rt::IoLoop.
//
//   SEARCH_Create()                       take an engine reference (the first creates it)
//   SEARCH_Start(&key, T, callback, mask[, table]) → 0, or -1 while a search runs or is not released
//     (thread "Search") every row of the table (the station's 27 by default,
//     the session component's 29) opens its sockets and sends its probe,
//     re-sent every max(1, T div 3) s; at T s the rows close, the lists are
//     finalised and callback(key, total, unreachable, error flag) runs once
//   SEARCH_GetResult(key, i, &record)    → 0, 1 past the total, -1 null argument
//   SEARCH_Stop(key)                      release a finished search (-1 while running)
//   SEARCH_Destroy()                      drop the reference (the last one stops the thread)
//
// Every function may be called from any thread but the callback's own
// (SEARCH_Stop and SEARCH_GetResult may be called from the callback). The
// results are written by the engine thread while a search runs: read them
// after the callback, before the next SEARCH_Start.
//
// Timers run on rt::GetClock(); a test that steps a ManualClock calls SEARCH_Settle.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "discovery/ProbeRows.h"
#include "discovery/SearchTypes.h"
#include "discovery/SsdpContext.h"

namespace veskor {

struct SearchContext;
using SearchKey = SearchContext*;
using SearchDoneCallback =
    std::function<void(SearchKey hSearchKey, uint16_t total, uint16_t unreachable, uint16_t errorFlag)>;

inline constexpr uint16_t kSearchErrorFlag = 0xFFFF;

int SEARCH_Create();
int SEARCH_Destroy();
int SEARCH_Start(SearchKey* hSearchKey, int32_t timeoutSeconds, SearchDoneCallback callback, uint32_t mask,
                 SearchTable table = SearchTable::Station);
int SEARCH_Stop(SearchKey hSearchKey);
int SEARCH_GetResult(SearchKey hSearchKey, int index, SearchDeviceRecord* out);
int SEARCH_ClearTypes();
int SEARCH_AddType(uint16_t portType);

// Where each row's probe goes and which local ports it binds: by default
// the table's (broadcast 255.255.255.255 or the row's multicast group).
// Tests move rows to loopback and to ports they picked.
struct ProbeRoute {
    std::string destination;  // address the probe is sent to
    std::string group;        // multicast group joined, or kBroadcastGroup
    uint16_t portA = 0;
    uint16_t portB = 0;
    uint16_t portC = 0;
    bool enabled = true;  // a disabled row opens nothing and finishes at the time-out
};
struct NetworkPlan {
    std::array<ProbeRoute, kMaxProbeRowCount> rows;  // by row, for either table
    SsdpRoute ssdp;
};
NetworkPlan DefaultNetworkPlan();
// Takes effect at the next SEARCH_Start.
void SEARCH_SetNetworkPlan(const NetworkPlan& plan);
// Returns once the engine thread has run every timer that is due on the
// clock now (at most 2 s of real time): tests call it after stepping a
// ManualClock. False when there is no engine or it did not answer.
bool SEARCH_Settle();
// True while the engine exists (a reference is held).
bool SEARCH_IsRunning();
// Datagrams the rows of the current search have taken in and handled
// (accepted or not), so a test knows its fake devices were heard and listed
// before it steps the clock past the time-out.
int SEARCH_DatagramsReceived();
// CPU time the engine thread has used since the engine was created (as of
// its last pass through its loop).
std::chrono::nanoseconds SEARCH_EngineCpuTime();

}  // namespace veskor
