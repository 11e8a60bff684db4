// Memory channels: the contents of caches carried over a connection of the
// session transport.
//
// A sending channel is a reader of a local cache: it takes each committed
// entry, sends it and gives it back. A receiving channel is a writer of a
// local cache: it receives each entry straight into cache memory and
// commits it. A media channel carries a media cache (audio entries and video
// frames, MPM.h); a data channel carries a frame cache whose nodes hold
// bytes (MP.h). Each transport connection used for media gets one memory
// connection, which multiplexes up to two channels by channel id.
//
// The module does no socket work of its own: it reads and writes through the
// I/O function that the transport hands over with each connection, and the
// transport forwards read and write completions (VTCMEM_OnReceived,
// VTCMEM_OnSent) and the caches' messages (VTCMEM_OnCacheMessage) to it.
//
// Units on the wire (every integer big-endian unless noted):
//   header, 12 bytes: u16 magic 0x0E0F, u16 channel id, u16 sequence number,
//                     u16 kind, u32 length
//   kind 1    length 46: a video record, then the frame's bytes
//   kind 18   length 18: an audio record, then the entry's bytes
//   kind 35   length n:  n data bytes (one frame-cache node)
//   kind 4094 length 0:  acknowledgement of the unit with this sequence number
//   kind 4095 length 0:  reject: the channel id does not exist at the receiver
//
// Results are runtime statuses (platform/rt/Status.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "platform/rt/IoLoop.h"
#include "platform/rt/Status.h"

namespace vtc {

inline constexpr uint16_t VTCMEM_MAGIC = 0x0E0F;
inline constexpr std::size_t VTCMEM_HEADER_SIZE = 12;
inline constexpr std::size_t VTCMEM_VIDEO_RECORD_SIZE = 46;
inline constexpr std::size_t VTCMEM_AUDIO_RECORD_SIZE = 18;

inline constexpr uint16_t VTCMEM_KIND_VIDEO = 1;
inline constexpr uint16_t VTCMEM_KIND_AUDIO = 18;
inline constexpr uint16_t VTCMEM_KIND_DATA = 35;
inline constexpr uint16_t VTCMEM_KIND_ACK = 4094;
inline constexpr uint16_t VTCMEM_KIND_REJECT = 4095;

// Connection sides.
inline constexpr uint16_t VTCMEM_SIDE_SEND = 1;
inline constexpr uint16_t VTCMEM_SIDE_RECEIVE = 2;
// Channel kinds.
inline constexpr uint16_t VTCMEM_CHANNEL_MEDIA = 1;
inline constexpr uint16_t VTCMEM_CHANNEL_DATA = 2;

// Channel events.
inline constexpr int VTCMEM_EVENT_PAUSED = 2;
inline constexpr int VTCMEM_EVENT_CLOSED = 3;
inline constexpr int VTCMEM_EVENT_REJECTED = -5;     // always followed by VTCMEM_EVENT_CLOSED
inline constexpr int VTCMEM_EVENT_SEND_FAILED = -6;  // the channel sends nothing more until started again

// I/O operations.
inline constexpr int VTCMEM_IO_RECEIVE = 1;
inline constexpr int VTCMEM_IO_SEND = 2;
inline constexpr int VTCMEM_IO_CANCEL = 3;
// The connection cannot go on (a malformed unit or a failed receive): the
// transport ends the link. No other argument.
inline constexpr int VTCMEM_IO_FAIL = 5;

inline constexpr uint32_t VTCMEM_IO_ASYNC = 0x80000000u;
// A send that may go at once: the I/O function answers kSuccess when the
// link took every byte within the call (no completion follows), else as
// for any send. A receive that may complete at once: kSuccess with
// `*length` set to the bytes read when some had arrived (no completion
// follows), else as for any receive. Functions that do not know it simply
// send or receive as usual.
inline constexpr uint32_t VTCMEM_IO_NOW = 0x40000000u;

// The key of one operation slot: the connection's receive, the connection's
// reject send, or a channel's send. The transport only passes it back.
struct MemOpKey;

// One piece of a gathered send or a scattered receive.
struct MemIoPiece {
    void* data;
    uint32_t length;
};

struct MemIoArgs {
    MemOpKey* key = nullptr;
    void* buffer = nullptr;
    uint32_t* length = nullptr;  // in: bytes to send or room to receive into
    uint32_t flags = 0;
    // A send of a whole unit, or a receive into several blocks, names its
    // pieces here (`buffer` is then the first piece and `length` the
    // total): one gathered write or scattered read, one completion.
    const MemIoPiece* pieces = nullptr;
    uint32_t pieceCount = 0;
};

// (operation, user data, arguments) → kPending (the completion comes later
// through VTCMEM_OnReceived / VTCMEM_OnSent, never inside the call), kSuccess
// for a send with VTCMEM_IO_NOW that went whole at once, or an error. Cancel answers 0; a cancelled operation
// never completes.
using MemIoFn = std::function<rt::Status(int op, void* userData, const MemIoArgs& args)>;

struct MemConnection;
struct MemChannel;

// Called without the connection's lock held.
using MemEventFn = std::function<void(MemChannel* channel, void* userData, int event)>;

// Starts the module: the loop runs the channels' timers; cache messages go to
// `notifyModule`, with the channel's 4-byte handle as payload.
rt::Status VTCMEM_Init(rt::IoLoop* loop, uint16_t side2Count, uint16_t side1Count, uint16_t notifyModule);
rt::Status VTCMEM_Shutdown();

rt::Status VTCMEM_CreateConnection(uint16_t side, uint16_t ackMode, MemIoFn io, void* ioUserData,
                                   MemConnection** out);
rt::Status VTCMEM_ReleaseConnection(MemConnection* connection);

// kind 1: `cacheId` is a media cache, `orientation` 1 reader or 2 writer
// priority; kind 2: `cacheId` is a frame cache.
rt::Status VTCMEM_OpenChannel(MemConnection* connection, uint16_t kind, int cacheId, int orientation,
                              uint16_t channelId, void* userData, uint32_t tag, MemEventFn callback,
                              MemChannel** out);
rt::Status VTCMEM_StartChannel(MemChannel* channel);
rt::Status VTCMEM_PauseChannel(MemChannel* channel);
// A unit in the middle of being sent is finished first, so that the stream
// stays whole; the close event follows then.
rt::Status VTCMEM_CloseChannel(MemChannel* channel);

// Completions. `bytes` above 0: that many bytes arrived; 0 or below: the
// receive ended or failed. `result` 0 or an error status.
rt::Status VTCMEM_OnReceived(MemOpKey* key, long bytes);
rt::Status VTCMEM_OnSent(MemOpKey* key, rt::Status result);
void VTCMEM_OnCacheMessage(const void* payload, uint32_t length, uint16_t messageId);

// The 4-byte handle a channel's cache messages carry (never 0).
uint32_t VTCMEM_ChannelHandle(const MemChannel* channel);
// For inspection: the channel's progress and sequence number.
uint8_t VTCMEM_ChannelProgress(const MemChannel* channel);
uint16_t VTCMEM_ChannelSequence(const MemChannel* channel);

// Wire records, exposed for tests of the byte layout.
struct MemVideoRecord {
    uint32_t words[6];  // the frame record's media words 0-5, little-endian on the wire
    uint32_t blockCount;
    uint32_t totalBytes;
    uint32_t laterWords[2];   // the frame record's media words 6 and 7
    uint32_t firstBlockWord;  // media word 0 of the first block
    uint8_t frameType;
    uint8_t lastRecord;
};
struct MemAudioRecord {
    uint32_t totalBytes;
    uint32_t words[3];  // media words 0-2 of the first block
    uint8_t mediaByte;
    uint8_t lastBlock;
};
void VtcMemPutVideoRecord(uint8_t* out, const MemVideoRecord& r);
MemVideoRecord VtcMemGetVideoRecord(const uint8_t* in);
void VtcMemPutAudioRecord(uint8_t* out, const MemAudioRecord& r);
MemAudioRecord VtcMemGetAudioRecord(const uint8_t* in);
void VtcMemPutHeader(uint8_t* out, uint16_t channelId, uint16_t seq, uint16_t kind, uint32_t length);

// The wake-up pair: a one-byte datagram from the second socket to the first
// wakes the loop's poll.
struct WakeupPair;
int VTCMEM_CreateWakeupPair(rt::IoLoop* loop, WakeupPair** out);
int VTCMEM_Wake(WakeupPair* pair);
int VTCMEM_DestroyWakeupPair(WakeupPair* pair);

}  // namespace vtc
