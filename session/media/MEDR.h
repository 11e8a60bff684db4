// The media receiver: the recorders' media servers, by address and port.
//
// Kept to what the session control core and the media frame tunnel use so
// far: reference-counted start and stop (the first start creates, later
// starts only count, the last stop destroys) and the bookkeeping of slots,
// servers and links.
#pragma once

#include <cstdint>
#include <string>

int MEDR_Init(int first, int second);
void MEDR_Shutdown();
// → the server id registered for that address (host names compared in
// lower case) and port, or -1.
int MEDR_FindServer(const std::string& address, uint16_t port);
int MEDR_UserCount();
