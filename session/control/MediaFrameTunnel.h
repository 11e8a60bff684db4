// The media frame tunnel: a worker of the session control that hands blocks
// from the media player's buffer caches to the control's frame callback.
//
// The control talks to the worker only through messages 0x0301..0x0308,
// posted by the vcc_Tunnel* wrappers; the worker runs them on its own
// thread between rounds. Each round reads every linked channel of every view
// without waiting and calls the callback for each block; a linked channel
// that stays silent for its time-out (10 s by default, on the runtime clock)
// gets a no-data notice (the callback without a block). Between rounds the
// worker sleeps until a request, a linked cache's commit (it watches each
// local cache it links) or the next silence notice; a shared cache, whose
// writer is another process, is looked at every 10 ms.
//
// Per service slot the worker keeps the media player's server id and a list
// of views: the default view (key 0) and one entry per positive view key,
// each with a link and a reader session per channel slot (channel 1..4096,
// and 0xFFF8 for the whole server in slot 4096).
//
// The callback runs on the worker's thread without the worker's locks held.
#pragma once

#include <cstdint>
#include <string>

#include "core/MCT.h"
#include "session/media/BFC.h"

inline constexpr uint16_t TUNNEL_MSG_LINK = 0x0301;
inline constexpr uint16_t TUNNEL_MSG_UNLINK = 0x0302;
inline constexpr uint16_t TUNNEL_MSG_SET_SERVER = 0x0303;
inline constexpr uint16_t TUNNEL_MSG_SET_TIMEOUT = 0x0304;
inline constexpr uint16_t TUNNEL_MSG_SNAPSHOT = 0x0305;
inline constexpr uint16_t TUNNEL_MSG_REMOVE_SERVER = 0x0306;
inline constexpr uint16_t TUNNEL_MSG_START_AUDIO = 0x0307;
inline constexpr uint16_t TUNNEL_MSG_STOP_AUDIO = 0x0308;

inline constexpr uint32_t kTunnelChannelSlots = 4097;
inline constexpr uint32_t kTunnelWholeServer = 0xFFF8;
inline constexpr uint32_t kTunnelSnapshotAnswer = 0xFFF9;
inline constexpr int64_t kTunnelDefaultTimeout = 10;

struct MediaFrameTunnelContext;
struct TunnelBell;

// (context, block header or none, server slot (the service id), channel,
// view key, data or none, length or none).
using TunnelFrameCallback = void (*)(MediaFrameTunnelContext* context, const BfcBlockHeader* header,
                                     int serverSlot, uint32_t channel, int32_t viewKey, const uint8_t* data,
                                     const uint32_t* length);

struct TunnelConfig {
    int serverSlots = 128;
    int value = 384;
    TunnelFrameCallback callback = nullptr;
};

struct TunnelEntry {
    FreeListNode links;  // the free list's
    TunnelEntry* next;   // the slot's list
    int32_t viewKey;
    int32_t linked;  // channel slots with a session
    BfcCache* link[kTunnelChannelSlots];
    BfcSession* session[kTunnelChannelSlots];
    int64_t lastDelivery[kTunnelChannelSlots];
    int64_t timeout[kTunnelChannelSlots];
};

struct TunnelServerSlot {
    // The slot's server id, -1 while it has none (0 is a server). Kept as
    // the id plus one, so the zeroed slots the pool hands out have no server
    // without a write into each (a slot spans many pages, and one such write
    // made a page of every slot resident).
    int ServerId() const { return serverIdPlusOne - 1; }
    void SetServerId(int id) { serverIdPlusOne = id + 1; }
    int serverIdPlusOne;
    TunnelEntry defaultEntry;  // view key 0; heads the list through `next`
};

struct TunnelSessionNode {
    FreeListNode links;
    BfcSession session;
};

// A worker context of the message framework followed by plain fields only
// (the framework zero-fills it).
struct MediaFrameTunnelContext {
    MctWorkerContext worker;
    TunnelServerSlot* slots;
    int slotCount;
    int value;
    TunnelFrameCallback callback;
    FreeList entries;
    FreeList sessions;
    void* owner;
    TunnelBell* bell;  // what the linked caches' writers ring
    int polled;        // linked channels whose caches ring no bell
};

// → 0; -1 without a context output or a callback; -2 when the worker
// cannot be created.
int MediaFrameTunnel_Start(MediaFrameTunnelContext** context, const TunnelConfig& config, void* owner);
// Ends the worker (closing its sessions and links) and frees the context.
int MediaFrameTunnel_Stop(MediaFrameTunnelContext* context);

// The wrappers post their message and retry a refused post every 100 ms for
// at most two seconds. → 0 queued; -1 without a context; -2 when the
// framework kept refusing.
int vcc_TunnelLink(int serverSlot, uint32_t channel, int32_t viewKey, MediaFrameTunnelContext* context);
int vcc_TunnelUnlink(int serverSlot, uint32_t channel, int32_t viewKey, MediaFrameTunnelContext* context);
int vcc_TunnelSetServer(int serverSlot, const std::string& address, uint16_t port, const std::string& user,
                        const std::string& password, MediaFrameTunnelContext* context);
int vcc_TunnelSetTimeout(int serverSlot, uint32_t channel, int32_t viewKey, int32_t seconds,
                         MediaFrameTunnelContext* context);
int vcc_TunnelSnapshot(int serverSlot, uint32_t channel, int32_t viewKey, MediaFrameTunnelContext* context);
// Removes the media player's entry that the slot's registration made; the
// address and port travel in the message but only describe it.
int vcc_TunnelRemoveServer(int serverSlot, const std::string& address, uint16_t port,
                           MediaFrameTunnelContext* context);
int vcc_TunnelStartAudio(int serverId, uint32_t channel, int32_t viewKey, MediaFrameTunnelContext* context);
int vcc_TunnelStopAudio(int serverId, uint32_t channel, int32_t viewKey, MediaFrameTunnelContext* context);
// A playback action of a group's channel: message 0x0304 with the value as
// the silence time-out of that stream (0: no no-data notices), so a paused
// group is not reported as silent.
int pcc_NotifyPlaybackAction(int serverSlot, uint32_t channel, MediaFrameTunnelContext* context,
                             int32_t group, int32_t value);
// How many 100 ms retries a wrapper makes (default 20).
void vcc_SetTunnelPatience(int tries);
