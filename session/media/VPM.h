// The live stream manager: stream slots that connect a recorder's channel
// into a media cache. Receiving is not built yet.
//
// Kept to what the session control core and the media frame tunnel use so
// far: reference-counted start and stop (the first start creates, later
// starts only count, the last stop destroys) and the bookkeeping of slots,
// servers and links.
#pragma once

#include <cstdint>
#include <string>

int VPM_Init();
void VPM_Deinit();
// → stream slot 0..63, or -1 when none is free or the host is empty.
int VPM_OpenStream(const std::string& host, uint16_t port, const std::string& user,
                   const std::string& password);
void VPM_CloseStream(int slot);
void VPM_SetStreamOption(int slot, uint16_t value16, uint32_t value32);
int VPM_ConnectMediaStream(int channel, int slot, int mediaCache, uint32_t value);
void VPM_DisconnectMediaStream(int slot);
int VPM_UserCount();
