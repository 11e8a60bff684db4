// The transport dispatcher: modules register in one of five lists, and the
// dispatcher copies the transport's broadcast events (those addressed to the
// dispatcher, chiefly the listening side's) to the modules of the lists
// that each event concerns. Its thread is "VTC_Dispatcher_Thread".
//
// VTCD_Init starts the transport too (VTC_Init) and VTCD_Shutdown stops it;
// both are reference counted, and only the first start's arguments count.
#pragma once

#include <cstdint>

namespace vtc {

inline constexpr int VTCD_LISTS = 5;
inline constexpr int VTCD_LIST_SIZE = 128;
inline constexpr uint16_t VTCD_REFUSED = 0xFFFF;

bool VTCD_Init(uint16_t serverCount, uint16_t clientCount, uint16_t port);
// Puts the module into the list's first free entry and returns the
// transport's module id (to which the module posts its requests);
// VTCD_REFUSED for a list above 4 or a full list.
uint16_t VTCD_AddModule(int list, uint16_t module);
// Clears the module from lists 1 to 4.
void VTCD_RemoveModule(uint16_t module);
// Counts down; the last call stops the dispatcher and the transport.
// -1 when it was not started.
int VTCD_Shutdown();
uint16_t VTCD_ModuleId();

// The lists that an event goes to (bit n for list n), by id and payload.
uint32_t VTCD_ListsFor(uint16_t id, const void* payload, uint32_t length);

}  // namespace vtc
