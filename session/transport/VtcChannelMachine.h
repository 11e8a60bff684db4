// The media channel's states and transitions, apart from sockets and the
// memory-channel layer: each input (an opener's or consumer's request, a
// class 6 answer or class 7 request, an event of the memory channel) changes
// the record and returns the actions that the side then carries out, in
// order. The client side and the listening side each keep one machine per
// channel record; tests drive the machines directly.
//
// An action that closes the memory channel is always the last one: its
// close event may come back into the machine before the call returns.
#pragma once

#include <cstdint>

namespace vtc {

// A client channel's state; the listening side's records use Idle for a
// registered channel and the states from Open on.
enum class ChannelState : uint8_t {
    Idle = 0,
    OpenRequested = 1,
    Open = 2,
    StartRequested = 3,
    Started = 4,
    StopRequested = 5,
    Closing = 6,
};

// The class 7 operation (its byte on the wire).
enum class ChannelOp : uint8_t { Open = 0, Start = 1, Stop = 2, Close = 3, None = 0xFF };

// Why a client channel closes.
enum class CloseReason : uint8_t { None = 0, Opener = 1, Error = 2, Server = 4, Refused = 8 };
// Why a listening side's channel closes.
enum class ServerCloseReason : uint8_t { None = 0, Client = 1, Error = 2, Consumer = 4 };

// A link of the listening side, by what its login made it.
enum class LinkRole : uint8_t { None = 0, Control = 1, Data = 2 };

struct ChannelAction {
    enum Kind : uint8_t {
        // client side
        SendRequest,   // class 7 with `op`; the side stores its seq in the machine
        Answer,        // event `event` to the opener with `status`
        SessionError,  // SessionError `status` to the opener
        // listening side
        Reply,          // class 6 with `status` and `seq`
        SendClosed,     // class 8 with the channel's number
        ChannelClosed,  // ServerChannelClosed to the consumer
        CloseResult,    // ServerCloseResult 0 to the consumer
        // both
        StartMemory,
        PauseMemory,
        CloseMemory,  // the memory channel's close; its close event follows
        Free,         // the record is done with
    };
    Kind kind;
    ChannelOp op = ChannelOp::None;
    uint16_t event = 0;
    uint32_t status = 0;
    uint16_t seq = 0;
};

// Up to four actions per input.
struct ChannelActions {
    ChannelAction list[4];
    int count = 0;
    void Add(ChannelAction a) { list[count++] = a; }
    const ChannelAction* begin() const { return list; }
    const ChannelAction* end() const { return list + count; }
};

// The memory channel's events, as the machines take them.
enum class MemoryEvent : uint8_t { Paused, Closed, Error };

// The client side's channel (one per session).
struct ClientChannelMachine {
    ChannelState state = ChannelState::Idle;
    uint16_t openSeq = 0;
    uint16_t reqSeq = 0;
    ChannelOp reqOp = ChannelOp::None;  // the start, stop or close in flight
    CloseReason closeReason = CloseReason::None;
    uint8_t closeFlags = 0;        // bit 1 error close, bit 2 server's close, while already closing
    bool memClosePending = false;  // the memory channel's close was asked for
    bool memClosed = false;        // it reported its close before being asked
    bool stopThenClose = false;    // the server closed the channel while a stop was in flight
    uint32_t lastStatus = 0;       // the memory channel's last error

    // LinkMemory, once the memory channel exists.
    ChannelActions Opened();
    ChannelActions Start();                                // TransferMemory
    ChannelActions Stop();                                 // StopTransfer
    ChannelActions Destroy();                              // DestroyMemory
    ChannelActions OnReply(uint8_t status, uint16_t seq);  // class 6
    ChannelActions OnServerClosed();                       // class 8 for this channel
    ChannelActions OnMemory(MemoryEvent event, int32_t status = 0);

private:
    void SendClose(ChannelActions& a);
    void CloseMemory(ChannelActions& a);
    void ReportOutstanding(ChannelActions& a, uint32_t status);
};

// The listening side's channel record, once a client opened it.
struct ServerChannelMachine {
    ChannelState state = ChannelState::Idle;
    ServerCloseReason closeReason = ServerCloseReason::None;
    uint16_t replySeq = 0;
    bool replyOwed = false;      // a client's stop or close waits for the memory channel
    bool consumerClose = false;  // the consumer closed it while a stop or close was under way

    ChannelActions Opened(uint16_t seq);                   // the memory channel was created
    ChannelActions OnRequest(ChannelOp op, uint16_t seq);  // start, stop or close
    ChannelActions ConsumerClose();                        // ServerCloseChannel
    // `rejected`: the error was the client's reject, which closes the
    // memory channel by itself.
    ChannelActions OnMemory(MemoryEvent event, bool rejected = false);
};

}  // namespace vtc
