// The session transport as a module of the message framework.
//
// Other modules use it only by posting requests (VtcMessages.h) to its
// module id and receiving its events. It owns an I/O loop run by one thread,
// "VTCPollEvent": it runs every socket completion and timer; a request's
// sender hands it straight into the transport's own list (the module's
// sink) and wakes the thread, which carries the requests out in arrival
// order. Start and stop are reference
// counted: the first VTC_Init builds everything, the last VTC_Shutdown
// takes it down again (every session closed without events).
#pragma once

#include <cstdint>
#include <string>

#include "platform/rt/IoLoop.h"
#include "platform/rt/Status.h"
#include "session/transport/VtcServer.h"

namespace vtc {

// The first call starts the transport with `clientCount` client sessions
// and, when `serverCount` is not 0, a listening side on `port` (0 picks a
// free port) whose events go to `dispatcherId`. Returns 0 or a runtime
// status; the first call stores the module id in `*moduleId`, later calls
// only count and leave it alone (VTC_ModuleId gives it).
rt::Status VTC_Init(uint16_t serverCount, uint16_t clientCount, uint16_t port, uint16_t dispatcherId,
                    uint16_t* moduleId);
// Counts down; the last call stops the transport. -1 when it was not started.
int VTC_Shutdown();
uint16_t VTC_ModuleId();

// The owner of a listening side supplies the check of its accounts before
// the transport starts; without one every login to the listening side is
// refused.
void VTC_SetAccountCheck(AccountCheck check);
// The address the listening side binds ("" for all interfaces, the default).
void VTC_SetListenAddress(const std::string& address);
// The port the listening side listens on (0 when there is none).
uint16_t VTC_ListeningPort();
// The transport's I/O loop (null when it is not started), for a listening
// side of another owner in the same process (the simulated recorder): the
// memory channels of the process run their timers on this loop, so every
// side that carries channels must run on its poll thread too.
rt::IoLoop* VTC_Loop();

}  // namespace vtc
