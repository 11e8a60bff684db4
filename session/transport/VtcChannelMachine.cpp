#include "session/transport/VtcChannelMachine.h"

#include "session/transport/VtcMessages.h"
#include "session/transport/VtcWire.h"

namespace vtc {

namespace {

ChannelAction Do(ChannelAction::Kind kind) {
    return {kind};
}
ChannelAction Send(ChannelOp op) {
    return {ChannelAction::SendRequest, op};
}
ChannelAction Answer(uint16_t event, uint32_t status) {
    return {ChannelAction::Answer, ChannelOp::None, event, status};
}
ChannelAction Error(uint32_t code) {
    return {ChannelAction::SessionError, ChannelOp::None, 0, code};
}
ChannelAction Reply(uint8_t status, uint16_t seq) {
    return {ChannelAction::Reply, ChannelOp::None, 0, status, seq};
}

bool Between(ChannelState s, ChannelState low, ChannelState high) {
    return s >= low && s <= high;
}

}  // namespace

// ---------------------------------------------------------------- client side

ChannelActions ClientChannelMachine::Opened() {
    ChannelActions a;
    state = ChannelState::OpenRequested;
    a.Add(Send(ChannelOp::Open));
    return a;
}

ChannelActions ClientChannelMachine::Start() {
    ChannelActions a;
    if (state != ChannelState::Open) {
        a.Add(Answer(VTC_EVT_TRANSFER_MEMORY_RESPONSE, VTC_CH_BAD_STATE));
        return a;
    }
    state = ChannelState::StartRequested;
    reqOp = ChannelOp::Start;
    a.Add(Do(ChannelAction::StartMemory));
    a.Add(Send(ChannelOp::Start));
    return a;
}

ChannelActions ClientChannelMachine::Stop() {
    ChannelActions a;
    if (state != ChannelState::Started) {
        a.Add(Answer(VTC_EVT_STOP_TRANSFER_RESPONSE, VTC_CH_BAD_STATE));
        return a;
    }
    state = ChannelState::StopRequested;
    reqOp = ChannelOp::Stop;
    a.Add(Send(ChannelOp::Stop));
    return a;
}

ChannelActions ClientChannelMachine::Destroy() {
    ChannelActions a;
    if (state == ChannelState::Open || state == ChannelState::Started) {
        closeReason = CloseReason::Opener;
        state = ChannelState::Closing;
        SendClose(a);
    } else if (state == ChannelState::Closing &&
               (closeReason == CloseReason::Error || closeReason == CloseReason::Server)) {
        a.Add(
            Answer(VTC_EVT_DESTROY_MEMORY_RESPONSE, VTC_CH_BAD_HANDLE));  // already going for another reason
    } else {
        a.Add(Answer(VTC_EVT_DESTROY_MEMORY_RESPONSE, VTC_CH_BAD_STATE));
    }
    return a;
}

void ClientChannelMachine::ReportOutstanding(ChannelActions& a, uint32_t status) {
    if (reqOp == ChannelOp::Start) a.Add(Answer(VTC_EVT_TRANSFER_MEMORY_RESPONSE, status));
    if (reqOp == ChannelOp::Stop) a.Add(Answer(VTC_EVT_STOP_TRANSFER_RESPONSE, status));
    if (reqOp == ChannelOp::Start || reqOp == ChannelOp::Stop) reqOp = ChannelOp::None;
}

void ClientChannelMachine::SendClose(ChannelActions& a) {
    ReportOutstanding(a, VTC_CH_OVERTAKEN);
    reqOp = ChannelOp::Close;
    a.Add(Send(ChannelOp::Close));
}

void ClientChannelMachine::CloseMemory(ChannelActions& a) {
    if (memClosed) {
        a.Add(Do(ChannelAction::Free));
        return;
    }
    memClosePending = true;
    a.Add(Do(ChannelAction::CloseMemory));
}

ChannelActions ClientChannelMachine::OnReply(uint8_t status, uint16_t seq) {
    ChannelActions a;
    if (state == ChannelState::OpenRequested && seq == openSeq) {
        if (status == VTC_STATUS_OK) {
            state = ChannelState::Open;
            a.Add(Answer(VTC_EVT_LINK_MEMORY_RESPONSE, VTC_OK));
            return a;
        }
        a.Add(Answer(VTC_EVT_LINK_MEMORY_RESPONSE, VTC_CH_REFUSED));
        state = ChannelState::Closing;
        closeReason = CloseReason::Refused;
        CloseMemory(a);
        return a;
    }
    if (reqOp == ChannelOp::None || seq != reqSeq) return a;  // nothing expects it
    // A start or stop answered while the channel closes: 26 for the
    // server's refusal, 27 for its consent.
    const uint32_t whileClosing = status ? VTC_CH_REFUSED : VTC_CH_CLOSING_OK;
    switch (reqOp) {
        case ChannelOp::Start:
            reqOp = ChannelOp::None;
            if (state == ChannelState::StartRequested) {
                state = ChannelState::Started;
                a.Add(Answer(VTC_EVT_TRANSFER_MEMORY_RESPONSE, status));
            } else if (state == ChannelState::Closing) {
                a.Add(Answer(VTC_EVT_TRANSFER_MEMORY_RESPONSE, whileClosing));
            }
            break;
        case ChannelOp::Stop:
            if (state == ChannelState::StopRequested) {
                // Answered once the memory channel reports its pause.
                a.Add(Do(ChannelAction::PauseMemory));
            } else if (state == ChannelState::Closing) {
                reqOp = ChannelOp::None;
                a.Add(Answer(VTC_EVT_STOP_TRANSFER_RESPONSE, whileClosing));
            }
            break;
        default:  // the server answered the close
            reqOp = ChannelOp::None;
            if (state == ChannelState::Closing) CloseMemory(a);
            break;
    }
    return a;
}

ChannelActions ClientChannelMachine::OnServerClosed() {
    ChannelActions a;
    if (state == ChannelState::Idle) return a;
    if (state == ChannelState::StopRequested) {
        stopThenClose = true;
        closeReason = CloseReason::Server;
    } else if (state == ChannelState::Closing) {
        closeFlags |= 4;
    } else {
        a.Add(Error(VTC_CH_REFUSED));
        state = ChannelState::Closing;
        closeReason = CloseReason::Server;
        CloseMemory(a);
    }
    return a;
}

ChannelActions ClientChannelMachine::OnMemory(MemoryEvent event, int32_t status) {
    ChannelActions a;
    switch (event) {
        case MemoryEvent::Paused:
            if (state != ChannelState::StopRequested || reqOp != ChannelOp::Stop) break;
            reqOp = ChannelOp::None;
            if (stopThenClose) {
                state = ChannelState::Closing;
                CloseMemory(a);
                break;
            }
            state = ChannelState::Open;
            a.Add(Answer(VTC_EVT_STOP_TRANSFER_RESPONSE, lastStatus));
            break;
        case MemoryEvent::Closed:
            if (state == ChannelState::Closing && memClosePending) {
                ReportOutstanding(a, VTC_CH_OVERTAKEN);
                if (closeReason == CloseReason::Opener)
                    a.Add(Answer(VTC_EVT_DESTROY_MEMORY_RESPONSE, lastStatus));
                a.Add(Do(ChannelAction::Free));
                break;
            }
            memClosed = true;
            break;
        case MemoryEvent::Error:
            lastStatus = static_cast<uint32_t>(status);
            if (Between(state, ChannelState::Open, ChannelState::StopRequested)) {
                a.Add(Error(VTC_CH_OVERTAKEN));
                closeReason = CloseReason::Error;
                state = ChannelState::Closing;
                SendClose(a);
            } else if (state == ChannelState::Closing) {
                closeFlags |= 2;
            }
            break;
    }
    return a;
}

// ---------------------------------------------------------------- listening side

ChannelActions ServerChannelMachine::Opened(uint16_t seq) {
    ChannelActions a;
    state = ChannelState::Open;
    a.Add(Reply(VTC_STATUS_OK, seq));
    return a;
}

ChannelActions ServerChannelMachine::OnRequest(ChannelOp op, uint16_t seq) {
    ChannelActions a;
    const bool closing = state == ChannelState::Closing;
    switch (op) {
        case ChannelOp::Start:
            if (state == ChannelState::Open) {
                a.Add(Do(ChannelAction::StartMemory));
                state = ChannelState::Started;
                a.Add(Reply(VTC_STATUS_OK, seq));
            } else if (closing) {
                a.Add(Reply(VTC_STATUS_CHANNEL_CLOSING, seq));
            }
            break;
        case ChannelOp::Stop:  // answered when the memory channel reports its pause
            if (state == ChannelState::Started) {
                state = ChannelState::StopRequested;
                replySeq = seq;
                replyOwed = true;
                a.Add(Do(ChannelAction::PauseMemory));
            } else if (closing) {
                a.Add(Reply(VTC_STATUS_CHANNEL_CLOSING, seq));
            }
            break;
        case ChannelOp::Close:  // answered when the memory channel reports its close
            if (state == ChannelState::Open || state == ChannelState::Started) {
                state = ChannelState::Closing;
                closeReason = ServerCloseReason::Client;
                replySeq = seq;
                replyOwed = true;
                a.Add(Do(ChannelAction::CloseMemory));
            } else if (closing && closeReason != ServerCloseReason::Client) {
                a.Add(Reply(VTC_STATUS_CHANNEL_CLOSING, seq));
            }
            break;
        default:
            break;
    }
    return a;
}

ChannelActions ServerChannelMachine::ConsumerClose() {
    ChannelActions a;
    if (state == ChannelState::StopRequested || state == ChannelState::Closing) {
        consumerClose = true;  // closes after the stop; or only noted
        return a;
    }
    state = ChannelState::Closing;
    closeReason = ServerCloseReason::Consumer;
    a.Add(Do(ChannelAction::SendClosed));
    a.Add(Do(ChannelAction::CloseMemory));
    return a;
}

ChannelActions ServerChannelMachine::OnMemory(MemoryEvent event, bool rejected) {
    ChannelActions a;
    switch (event) {
        case MemoryEvent::Paused:
            if (state != ChannelState::StopRequested || !replyOwed) break;
            replyOwed = false;
            a.Add(Reply(VTC_STATUS_OK, replySeq));
            state = ChannelState::Open;
            if (consumerClose) {
                state = ChannelState::Closing;
                closeReason = ServerCloseReason::Consumer;
                a.Add(Do(ChannelAction::SendClosed));
                a.Add(Do(ChannelAction::CloseMemory));
            }
            break;
        case MemoryEvent::Closed:
            if (state != ChannelState::Closing) {
                // Closed under the channel (a reject): an error close.
                state = ChannelState::Closing;
                closeReason = ServerCloseReason::Error;
            }
            if (replyOwed) a.Add(Reply(VTC_STATUS_OK, replySeq));
            replyOwed = false;
            a.Add(Do(closeReason == ServerCloseReason::Consumer ? ChannelAction::CloseResult
                                                                : ChannelAction::ChannelClosed));
            a.Add(Do(ChannelAction::Free));
            break;
        case MemoryEvent::Error:
            if (state == ChannelState::Closing) break;
            // The memory channel failed (its send, or the client's reject):
            // the client hears that the channel is gone.
            state = ChannelState::Closing;
            closeReason = ServerCloseReason::Error;
            a.Add(Do(ChannelAction::SendClosed));
            if (!rejected) a.Add(Do(ChannelAction::CloseMemory));  // a reject closes it by itself
            break;
    }
    return a;
}

}  // namespace vtc
