// The local control-message channel: worker threads of the session control
// hand records to the control's host thread, which polls them on its tick.
//
// One channel per control, private to it: two controls, in one process or in
// two, never read each other's records. A channel is a byte ring in one
// buffer with two ends. Writers use the server end (ring B, read by the
// client end); the client end can write back (ring A, read by the server
// end). Nobody blocks on the channel: a writer that finds the ring full is
// refused and learns it from the result; the reader polls.
//
// Record in the ring: u16 type, 2 unused, u32 data offset (position + 16),
// u32 length, u8 wrap flag, 3 unused, then the data. A record never leaves
// fewer than 16 bytes before the ring's end: the writer puts a wrap record
// there (type 0, wrap flag 1) and continues at the ring start.
//
// Liveness: each end counts, once per at least 5 seconds of its own
// receives, how often the other end has not received meanwhile; at the
// fourth count the other end is taken as lost and the receiver gets one
// LOCALCTRLMSG_LIVENESS record (length 0). When the lost end receives again
// it gets one of its own. Time comes from the runtime clock.
//
// Any thread may send; one thread receives at each end. The handles are
// released by their owner only after every user has stopped.
#pragma once

#include <cstdint>
#include <memory>

inline constexpr uint32_t LOCALCTRLMSG_BUFFER_SIZE = 1'049'644;
inline constexpr uint32_t LOCALCTRLMSG_RING_SIZE = 0x80000;
inline constexpr uint32_t LOCALCTRLMSG_RECORD_HEADER = 16;
inline constexpr uint16_t LOCALCTRLMSG_LIVENESS = 0x9899;
inline constexpr uint16_t LOCALCTRLMSG_SERVER_END = 1;
inline constexpr uint16_t LOCALCTRLMSG_CLIENT_END = 2;

struct LocalCtrlMsgChannel;

struct LocalCtrlMsgHandle {
    uint16_t role = 0;
    uint16_t reserved = 0;
    std::shared_ptr<LocalCtrlMsgChannel> channel;
};

// A new channel's server end, or nullptr when the buffer cannot be had.
LocalCtrlMsgHandle* LocalCtrlMsg_Create();
// The client end: a copy of the server end's handle with the client's role.
LocalCtrlMsgHandle* LocalCtrlMsg_ClientEnd(const LocalCtrlMsgHandle* server);
// → true when the record was written; false when the handle is unusable or
// the ring has no room now.
bool LocalCtrlMsg_Send(LocalCtrlMsgHandle* handle, uint16_t type, const void* data, uint32_t length);
// → the type of the record taken, LOCALCTRLMSG_LIVENESS, or 0 when nothing
// waits or the handle is unusable. With a buffer and a length word: the
// data is copied when it fits, and the length word gets the record's length
// either way; a record that did not fit is consumed all the same.
uint16_t LocalCtrlMsg_Receive(LocalCtrlMsgHandle* handle, void* buffer, uint32_t* length);
// Frees a handle of either end; the channel goes with its last handle.
void LocalCtrlMsg_Release(LocalCtrlMsgHandle* handle);

// Ring positions, for tests: (start, read, write) of the ring the end writes.
struct LocalCtrlMsgRing {
    uint32_t start, read, write;
};
LocalCtrlMsgRing LocalCtrlMsg_WriteRing(const LocalCtrlMsgHandle* handle);
