// The media player: servers and the buffer caches that links share. A
// buffer cache is a media cache of the media pools (core/MPM.h), so
// whatever writes frames into it feeds its readers. Decoding and audio
// output are not built yet.
//
// Kept to what the session control core and the media frame tunnel use so
// far: reference-counted start and stop (the first start creates, later
// starts only count, the last stop destroys) and the bookkeeping of slots,
// servers and links.
#pragma once

#include <cstdint>
#include <string>

bool MPR_Init(int first, int second, uint16_t ownerModule);
// Counts down; the last call stops the player and destroys every buffer
// cache (two session controls in one process each start it).
void MPR_Shutdown();
// → server id 1.., or -1.
int MPR_SetServer(uint16_t port, const std::string& address, int kind, const std::string& user,
                  const std::string& password);
void MPR_RemoveServer(int serverId);
// → link handle 1.. of the buffer cache shared by every link of (server,
// channel, group), or 0 when the server is unknown.
int MPR_LinkBuffer(int serverId, int channel, int windowChannel, uint32_t group);
// The last link frees the buffer cache.
void MPR_UnlinkBuffer(int link);
// The buffer cache (a media cache id) behind a link, or -1.
int MPR_BufferCache(int link);
bool MPR_StartAudioPlay(uint32_t group, int serverId, int channel);
bool MPR_StopAudioPlay(int serverId, int channel, uint32_t group);
bool MPR_Running();
