// The receive machine of each receive cache: login, stream command, link,
// transfer, and the way back (stop, destroy, logout), with a growing pause
// between failed logins.
#include <cstring>

#include "platform/rt/Clock.h"
#include "session/media/MEDR_Internal.h"
#include "session/media/MediaStream.h"

namespace {

// Transport messages.
constexpr uint16_t kLogin = 0x1901, kLogout = 0x1902, kCommand = 0x1903, kLink = 0x190C, kTransfer = 0x190E,
                   kStop = 0x190F, kDestroy = 0x1910;
// medr_ParseMessage must know each of these, because the place of the user data depends on the
// message: offset 0 in kCommandAnswer and kNotice, offset 4 in the others.
constexpr uint16_t kLoginAnswer = 0x1915, kLogoutAnswer = 0x1916, kCommandAnswer = 0x1908, kNotice = 0x1909,
                   kLinkAnswer = 0x190D, kTransferAnswer = 0x1911, kStopAnswer = 0x1912,
                   kDestroyAnswer = 0x1913, kChannelClosed = 0x1914, kError = 0x1918;
// With this status a logout answer carries the remote host id where the user data would be.
constexpr uint32_t kUnknownHost = 22;
constexpr uint32_t kReplyTimedOut = 17;  // SessionError: a command's reply did not come in time
constexpr uint16_t kRefusedHost = 0xFFFF;
// Counted in the engine's units, like the pause it limits.
constexpr uint32_t kMaxPause = 120;

// A field that lies beyond the end of the payload reads as 0. Where 0 would pass for success, the
// caller has to check the length itself, as medr_ConnectResponse does. The copy also allows for
// fields that are not aligned.
uint32_t U32(const void* p, uint32_t length, uint32_t at) {
    uint32_t v = 0;
    if (length >= at + 4) std::memcpy(&v, static_cast<const uint8_t*>(p) + at, 4);
    return v;
}
uint16_t U16(const void* p, uint32_t length, uint32_t at) {
    uint16_t v = 0;
    if (length >= at + 2) std::memcpy(&v, static_cast<const uint8_t*>(p) + at, 2);
    return v;
}
// Writes in the machine's own byte order and checks no bounds; the offset and the type of v
// together fix the layout, so callers name the type.
template <class T>
void Put(uint8_t* buf, std::size_t at, T v) {
    std::memcpy(buf + at, &v, sizeof v);
}
// Copies at most field - 1 bytes and writes no terminator: the buffer must be zeroed beforehand. A
// host of 300 characters in a field of 256 leaves 255 and a zero.
void PutText(uint8_t* buf, std::size_t at, std::size_t field, const std::string& s) {
    std::memcpy(buf + at, s.data(), std::min(s.size(), field - 1));
}

// Travels with a request and comes back in its answer, where medr_ParseMessage splits it again:
// machine 3 in state 32 gives 0x00030020. The machine number has to fit in 16 bits.
uint32_t UserData(int machine, uint16_t state) {
    return (static_cast<uint32_t>(machine) << 16) | state;
}

MedrContext* Ctx(void* p) {
    return static_cast<MedrContext*>(p);
}

// Monotonic, so that setting the system's clock neither shortens nor stretches the pause between
// logins. The value is compared with microseconds.
uint64_t MedrNow() {
    return static_cast<uint64_t>(rt::GetClock().Monotonic().count());
}

// True when the engine accepted the message for the transport; the answer comes later as a message
// of its own.
bool Send(SmeEngine* e, uint16_t id, const void* payload, uint32_t length) {
    return SME_SendMessage(e, id, medr_Module().transport, payload, length) == 0;
}

// The signature the engine calls for every transition. SME_RESULT_OK goes on to the row's next
// state, SME_RESULT_ABORT to its failure state, and SME_RESULT_RETRY stays and tries the same step
// again in a later cycle. A callback therefore must leave the context fit for a repeat before it
// returns SME_RESULT_RETRY.
#define MEDR_CB(name)                                                                               \
    int name(SmeEngine* e, int mid, uint16_t sid, uint16_t target, uint16_t fifth, int kind,        \
             uint16_t command, uint16_t msg, const void* payload, uint32_t length, uint16_t sender, \
             void* context)

// Runs in the idle state for as long as the parameters ask for a connection. While the pause lasts
// it returns SME_RESULT_RETRY, so waiting costs no thread and no timer.
MEDR_CB(medr_RequestConnect) {
    MedrContext* c = Ctx(context);
    if (c->retry > 0) {
        // Keeps the shift below small however long the recorder stays away; the pause has reached
        // its limit well before 16.
        if (c->retry > 16) c->retry = 16;
        // The pause doubles with each login sent: retry 1 waits 1 unit, 2 waits 2, 3 waits 4, 7
        // waits 64, and 8 would wait 128 but is held at 120.
        const uint32_t pause = std::min<uint32_t>(1u << (c->retry - 1), kMaxPause);
        if (MedrNow() - c->lastConnect < SME_UnitsToMicroseconds(e, pause)) return SME_RESULT_RETRY;
    }
    // Whatever an earlier session left behind is dropped, so that no later step names an old link
    // or host.
    c->memoryId = 0;
    c->memoryChannel = 0;
    c->remoteHost = 0;
    MedrModule& m = medr_Module();
    // The index comes from the parameters and is checked against the table as it is now.
    if (c->server < 0 || c->server >= static_cast<int32_t>(m.servers.size())) return SME_RESULT_RETRY;
    const MedrServer& s = m.servers[c->server];
    // Zeroed, because the texts are written without terminators. The fields are host at 0, user at
    // 256, password at 384, port at 512 and user data at 516.
    uint8_t p[524] = {};
    PutText(p, 0, 256, s.host);
    PutText(p, 256, 128, s.user.substr(0, 127));
    PutText(p, 384, 128, s.password.substr(0, 127));
    Put<uint16_t>(p, 512, s.port);
    p[514] = 1;
    p[515] = 0;
    Put<uint32_t>(p, 516, UserData(mid, sid));
    if (!Send(e, kLogin, p, sizeof p)) return SME_RESULT_RETRY;
    // Counted only once the login was sent: a send that fails is tried again without a longer
    // pause.
    ++c->retry;
    c->lastConnect = MedrNow();
    MEDR_LOG(MEDR_LOG_DEBUG, "[MEDR] RequestConnect Real %p %d %d OK, Retry %d", static_cast<void*>(e), mid,
             sid, c->retry);
    return SME_RESULT_OK;
}

// Keeps the remote host id, which the command, the link and the logout all need to name the
// session.
MEDR_CB(medr_ConnectResponse) {
    MedrContext* c = Ctx(context);
    const uint32_t status = U32(payload, length, 0);
    const uint32_t ud = U32(payload, length, 4);
    // The host id occupies bytes 8 and 9, so an answer below 10 bytes is handled as refused even
    // with status 0. Host id 0 is valid and can't serve as the sign of a missing one.
    if (status == 0 && length >= 10) {
        c->remoteHost = U16(payload, length, 8);
        MEDR_LOG(MEDR_LOG_DEBUG, "[MEDR] ConnectResponse OK %p %d %d, RHostID %u, RHostUD %u",
                 static_cast<void*>(e), mid, sid, c->remoteHost, ud);
        return SME_RESULT_OK;
    }
    c->remoteHost = kRefusedHost;
    // Without the restart the machine would rest in idle until its parameters change; with it, the
    // login is tried again after the pause.
    SME_RestartMachine(e, mid);
    medr_NoteFailure(mid, MedrFailure::LoginRefused, status);
    MEDR_LOG(MEDR_LOG_ERROR, "[MEDR] ConnectResponse failed, %p %d %d, RHostID %u, RHostUD %u, status %u",
             static_cast<void*>(e), mid, sid, c->remoteHost, ud, status);
    return SME_RESULT_ABORT;
}

// Asks the recorder for the stream. The user data goes in twice: at offset 0 for the transport,
// which matches the answer with it, and inside the command itself.
MEDR_CB(medr_SendCmd) {
    MedrContext* c = Ctx(context);
    const uint32_t ud = UserData(mid, sid);
    MEDR_LOG(MEDR_LOG_DEBUG, "[MEDR] SendCmd %p %d %d, GID %u, CH %u, RHostUD %u, UD %u",
             static_cast<void*>(e), mid, sid, c->group, c->channel, c->remoteHost, ud);
    uint8_t p[524] = {};
    Put<uint32_t>(p, 0, ud);
    Put<uint16_t>(p, 8, c->remoteHost);
    Put<uint16_t>(p, 10, MEDIA_STREAM_COMMAND_LENGTH);
    MediaStreamCommand cmd{};
    cmd.command = MEDIA_STREAM_COMMAND;
    cmd.type = c->type;
    cmd.group = c->group;
    cmd.userData = ud;
    cmd.channel = c->channel;
    // The command block starts at 12, after the user data, the host id at 8 and the block's length
    // at 10.
    std::memcpy(p + 12, &cmd, sizeof cmd);
    if (!Send(e, kCommand, p, sizeof p)) {
        MEDR_LOG(MEDR_LOG_ERROR, "[MEDR] SendCmd fail");
        return SME_RESULT_RETRY;
    }
    return SME_RESULT_OK;
}

// The recorder's own reply lies inside the transport's message, starting at
// MEDIA_STREAM_ANSWER_DATA.
MEDR_CB(medr_SendCmdResponse) {
    MedrContext* c = Ctx(context);
    constexpr uint32_t at = MEDIA_STREAM_ANSWER_DATA;
    // A reply that is cut short becomes 0xFFFFFFFF, since reading it as 0 would count as an
    // accepted stream.
    const uint32_t result = length >= at + MEDIA_STREAM_REPLY_LENGTH ? U32(payload, length, at) : 0xFFFFFFFFu;
    if (result == 0) {
        // Names the recorder's stream; medr_LinkMemory joins it to the local cache.
        c->memoryId = U16(payload, length, at + 12);
        MEDR_LOG(MEDR_LOG_DEBUG,
                 "[MEDR] SendCmdResponse OK %p %d %d, GID %u, CH %u, MemoryID %u, UD %u, HostID %u",
                 static_cast<void*>(e), mid, sid, U32(payload, length, at + 4), U16(payload, length, at + 14),
                 c->memoryId, U32(payload, length, at + 8), c->remoteHost);
        return SME_RESULT_OK;
    }
    // The session is open here, so the failure state is the logout, and the new login follows from
    // idle.
    SME_RestartMachine(e, mid);
    medr_NoteFailure(mid, MedrFailure::StreamRefused, result);
    MEDR_LOG(MEDR_LOG_ERROR, "[MEDR] SendCmdResponse failed!, Restart Machine %p, %d, result %d, CH %u",
             static_cast<void*>(e), mid, static_cast<int>(result), c->channel);
    return SME_RESULT_ABORT;
}

// Joins the two ends: the recorder's memory id on one side and the local cache id on the other,
// both carried in 16 bits.
MEDR_CB(medr_LinkMemory) {
    MedrContext* c = Ctx(context);
    const uint32_t ud = UserData(mid, sid);
    MEDR_LOG(
        MEDR_LOG_DEBUG, "[MEDR] medr_LinkMemory %p, %d, %d, HostID %u, MemoryID %u, CacheID %u, UserData %u",
        static_cast<void*>(e), mid, sid, c->remoteHost, c->memoryId, static_cast<unsigned>(c->cacheId), ud);
    uint8_t p[16] = {};
    Put<uint16_t>(p, 0, c->remoteHost);
    Put<uint16_t>(p, 2, c->memoryId);
    Put<uint16_t>(p, 4, static_cast<uint16_t>(c->cacheId));
    Put<uint16_t>(p, 6, 1);
    Put<uint32_t>(p, 8, c->type);
    Put<uint32_t>(p, 12, ud);
    return Send(e, kLink, p, sizeof p) ? SME_RESULT_OK : SME_RESULT_RETRY;
}

MEDR_CB(medr_LinkMemoryResponse) {
    MedrContext* c = Ctx(context);
    const uint32_t status = U32(payload, length, 0);
    if (status == 0) {
        // The handle of the link. The transfer, stop and destroy requests consist of this number
        // alone.
        c->memoryChannel = U32(payload, length, 8);
        MEDR_LOG(MEDR_LOG_DEBUG,
                 "[MEDR] LinkMemoryResponse OK %p, %d, %d, status %d, MemoryCh %u, UserData %u",
                 static_cast<void*>(e), mid, sid, static_cast<int>(status), c->memoryChannel,
                 U32(payload, length, 4));
        return SME_RESULT_OK;
    }
    // No link exists yet, so the way back skips the destroy step and goes to the logout.
    SME_RestartMachine(e, mid);
    medr_NoteFailure(mid, MedrFailure::LinkRefused, status);
    MEDR_LOG(MEDR_LOG_ERROR, "[MEDR] LinkMemoryResponse fail %p, %d, %d, status %d", static_cast<void*>(e),
             mid, sid, static_cast<int>(status));
    return SME_RESULT_ABORT;
}

// Tells the transport to start filling the cache over the link. The message holds no user data,
// only the handle.
MEDR_CB(medr_TransferMemory) {
    MedrContext* c = Ctx(context);
    MEDR_LOG(MEDR_LOG_DEBUG, "[MEDR] medr_TransferMemory %p, %d, %d, FS %d, MemChannel %d, CH %d, CacheID %d",
             static_cast<void*>(e), mid, sid, fifth, static_cast<int>(c->memoryChannel), c->channel,
             c->cacheId);
    const uint32_t h = c->memoryChannel;
    if (!Send(e, kTransfer, &h, 4)) {
        MEDR_LOG(MEDR_LOG_ERROR, "[MEDR] medr_TransferMemory fail");
        return SME_RESULT_RETRY;
    }
    return SME_RESULT_OK;
}

MEDR_CB(medr_TransferMemoryResponse) {
    MedrContext* c = Ctx(context);
    const uint32_t status = U32(payload, length, 0);
    if (status == 0) {
        // Only a running transfer resets the count, not an accepted login. A recorder that lets
        // the machine in but keeps refusing the stream is thus asked at longer and longer
        // intervals.
        c->retry = 0;
        medr_NoteRunning(mid);
        MEDR_LOG(MEDR_LOG_DEBUG, "[MEDR] TransferMemoryResponse OK %p, %d, %d, FS %d, Reset RetryCnt",
                 static_cast<void*>(e), mid, sid, fifth);
        return SME_RESULT_OK;
    }
    // The link was made, so the failure state is the destroy step, with the logout after it.
    SME_RestartMachine(e, mid);
    medr_NoteFailure(mid, MedrFailure::TransferRefused, status);
    MEDR_LOG(MEDR_LOG_DEBUG, "[MEDR] TransferMemoryResponse fail %p, %d, %d, status %d",
             static_cast<void*>(e), mid, sid, static_cast<int>(status));
    return SME_RESULT_ABORT;
}

// Entered from the running state when the parameters turn into a stop. The handle stays in the
// context because medr_DestroyMemory needs it next.
MEDR_CB(medr_StopTransfer) {
    MedrContext* c = Ctx(context);
    MEDR_LOG(MEDR_LOG_DEBUG, "[MEDR] StopTransfer %p, %d, %d, MemCh %d", static_cast<void*>(e), mid, sid,
             static_cast<int>(c->memoryChannel));
    const uint32_t h = c->memoryChannel;
    return Send(e, kStop, &h, 4) ? SME_RESULT_OK : SME_RESULT_RETRY;
}

// The answer's status isn't looked at: the link is destroyed next whether or not the stop
// succeeded.
MEDR_CB(medr_StopTransferResponse) {
    MEDR_LOG(MEDR_LOG_DEBUG, "[MEDR] StopTransferResponse %p, %d, %d", static_cast<void*>(e), mid, sid);
    return SME_RESULT_OK;
}

// Gives up the link. The handle is cleared before the request goes out and put back only if it
// could not be sent.
MEDR_CB(medr_DestroyMemory) {
    MedrContext* c = Ctx(context);
    const uint32_t h = c->memoryChannel;
    c->memoryChannel = 0;
    MEDR_LOG(MEDR_LOG_DEBUG, "[MEDR] DestroyMemory %p, %d, %d, FS %d, MemCh %d", static_cast<void*>(e), mid,
             sid, fifth, static_cast<int>(h));
    if (!Send(e, kDestroy, &h, 4)) {
        MEDR_LOG(MEDR_LOG_ERROR, "[MEDR] SME_SendMessage failed");
        c->memoryChannel = h;  // tried again next cycle with the same channel
        return SME_RESULT_RETRY;
    }
    return SME_RESULT_OK;
}

// A bad status is logged but changes nothing, as the logout follows in any case.
MEDR_CB(medr_DestroyMemoryResponse) {
    MedrContext* c = Ctx(context);
    MEDR_LOG(MEDR_LOG_DEBUG, "[MEDR] DestroyMemoryResponse %p, %d, %d, MemID %d, Status %d, %u",
             static_cast<void*>(e), mid, sid, c->memoryId, static_cast<int>(U32(payload, length, 0)),
             U32(payload, length, 4));
    c->memoryId = 0;
    return SME_RESULT_OK;
}

// Ends the session named by the host id. When the session is already gone this send can keep
// failing and returns SME_RESULT_RETRY each time; SME_SetReleasePatience limits how long the
// engine's release waits for it.
MEDR_CB(medr_RequestDisconnect) {
    MedrContext* c = Ctx(context);
    uint8_t p[4] = {};
    Put<uint16_t>(p, 0, c->remoteHost);
    if (!Send(e, kLogout, p, sizeof p)) {
        MEDR_LOG(MEDR_LOG_DEBUG, "[MEDR] RequestDisconnect Fail MID %d, SID %d, RHID %u", mid, sid,
                 c->remoteHost);
        return SME_RESULT_RETRY;
    }
    MEDR_LOG(MEDR_LOG_DEBUG, "[MEDR] RequestDisconnect OK MID %d, SID %d, RHID %u", mid, sid, c->remoteHost);
    return SME_RESULT_OK;
}

// The normal end of a release: the session is closed, so the entry may go to a new user. If the
// entry is still in use, it stays as it is and the machine goes to idle.
MEDR_CB(medr_DisconnectResponse) {
    MedrContext* c = Ctx(context);
    MEDR_LOG(MEDR_LOG_DEBUG, "[MEDR] DisconnectResponse %p MID %d, SID %d, HostID %u", static_cast<void*>(e),
             mid, sid, c->remoteHost);
    c->remoteHost = 0;
    medr_FreeIfReleased(mid);
    return SME_RESULT_OK;
}

// Errors after which the transport has already closed the session: nothing
// is left to log out of.
bool SessionGone(uint32_t code) {
    return code == 1 || code == 5 || code == 9;
}

// The states between an accepted login and a running transfer, whose errors
// leave through the logout.
bool LogsOutAfterError(uint16_t state) {
    // These are the states whose error rows in medr_RegisterMachine name idle as the failure
    // state. The two lists must change together: the other error rows have 0 there, so an abort
    // would have no state to go to.
    switch (state) {
        case MEDR_STATE_SEND_CMD:
        case MEDR_STATE_CMD_SENT:
        case MEDR_STATE_LINK:
        case MEDR_STATE_LINK_SENT:
        case MEDR_STATE_DESTROY_SENT:
        case MEDR_STATE_LOGOUT:
            return true;
        default:
            return false;
    }
}

// Handles the transport's errors in every state but idle, and picks the way out by state and code.
// In MEDR_STATE_LINK_SENT, code 5 means the session is gone and leads straight to idle, while code
// 6 leads to the logout. In MEDR_STATE_RUNNING, code 5 goes through the logout too, since that row
// has no failure state.
MEDR_CB(medr_ErrorProcess) {
    MedrContext* c = Ctx(context);
    const uint32_t code = U32(payload, length, 0);
    MEDR_LOG(MEDR_LOG_DEBUG, "[MEDR] ErrorProcess %p MID %d, SID %d, HostID %u, ErrorCode %d",
             static_cast<void*>(e), mid, sid, c->remoteHost, static_cast<int>(code));
    // The transport gave up on an old command's reply: the machine's own
    // waits already took care of it, and the session is fine.
    if (code == kReplyTimedOut) return 0;
    // Placed after the test above, so a late reply of an old command doesn't replace the failure
    // that users read.
    medr_NoteFailure(mid, MedrFailure::TransportError, code);
    // Only these codes ask for another attempt; with others the machine follows its transition
    // without a restart.
    switch (code) {
        case 1:
        case 4:
        case 5:
        case 6:  // every command tracker of the session waits for a lost answer
        case 9:
        case 10:
        case 26:
            SME_RestartMachine(e, mid);
            break;
        default:
            break;
    }
    // A session that is still open is logged out before the next login, so
    // that a recorder that keeps failing never collects sessions.
    return LogsOutAfterError(sid) && SessionGone(code) ? SME_RESULT_ABORT : SME_RESULT_OK;
}

// Turns the entry's parameters into one of two commands. The table has a row for connect only in
// idle and for stop only in the running state, so a stop that comes during the login or the link
// has no row of its own there.
uint16_t medr_ParseCommand(SmeEngine* e, int mid, uint16_t sid, void* context, const void* params,
                           uint32_t size, int stopForm) {
    MedrContext* c = Ctx(context);
    MEDR_LOG(MEDR_LOG_DEBUG, "[MEDR] ParseCommand %p, %d, %d, param size %d, requst stop %d",
             static_cast<void*>(e), mid, sid, static_cast<int>(size), stopForm);
    if (stopForm || !params || size < sizeof(MedrParams)) {
        // Catches a release that gets no logout answer, for example when the machine was idle all
        // along or the logout ended in an error. In any other state the session may still be open,
        // and the entry has to wait.
        if (sid == MEDR_STATE_IDLE) medr_FreeIfReleased(mid);
        return C_MEDR_CMD_STOP;
    }
    MedrParams p{};
    std::memcpy(&p, params, sizeof p);
    // Equal parameters handed in again leave the retry count alone; otherwise each repeat would
    // cancel the pause after a failed login.
    if (p.type != c->type || p.server != c->server || p.channel != c->channel || p.group != c->group ||
        p.cacheId != c->cacheId) {
        c->type = p.type;
        c->server = p.server;
        c->channel = p.channel;
        c->group = p.group;
        c->cacheId = p.cacheId;
        // New parameters are tried at once: with a count of 0, medr_RequestConnect skips the
        // pause.
        c->retry = 0;
        MEDR_LOG(MEDR_LOG_DEBUG, "[MEDR] CH %d CID %d parameter changed RetryCnt = 0", c->channel,
                 c->cacheId);
    }
    // The block from medr_StopTransferCache has server -1, channel 0 and cache -1 and fails this
    // test, which makes it a stop. A single one of these values would be enough.
    if (c->server != -1 && c->channel != 0 && p.cacheId != -1) {
        MEDR_LOG(MEDR_LOG_DEBUG, "[MEDR] return C_MEDR_CMD_CONNECT");
        return C_MEDR_CMD_CONNECT;
    }
    if (sid == MEDR_STATE_IDLE) medr_FreeIfReleased(mid);
    MEDR_LOG(MEDR_LOG_DEBUG, "[MEDR] return C_MEDR_CMD_STOP, M %u, CH %u, RHID %u",
             static_cast<unsigned>(mid), c->channel, c->remoteHost);
    return C_MEDR_CMD_STOP;
}

int medr_Unhandled(SmeEngine*, int, uint16_t, uint16_t, uint16_t, int, uint16_t, uint16_t, const void*,
                   uint32_t, uint16_t, void*) {
    return 1;
}

// Wraps the id for SME_FindMachine, which passes the key on to the match function as an untyped
// pointer.
struct HostKey {
    uint16_t remoteHost;
};

int MatchRemoteHost(SmeEngine*, int mid, uint16_t sid, void* context, const void* key) {
    const MedrContext* c = Ctx(context);
    // Machines with neither a channel nor a host are left out of the log, which would otherwise
    // get a line for each entry of the table.
    if (c->channel || c->remoteHost)
        MEDR_LOG(MEDR_LOG_DEBUG, "[MEDR] search machine M %u, S %u, CH %u, RHID %u",
                 static_cast<unsigned>(mid), sid, c->channel, c->remoteHost);
    // Only a machine that waits for its logout answer: remote host id 0 is
    // a valid id, and idle machines hold 0 too.
    return sid == MEDR_STATE_LOGOUT_SENT && c->remoteHost == static_cast<const HostKey*>(key)->remoteHost ? 1
                                                                                                          : 0;
}

}  // namespace

int medr_DefaultHandler(SmeEngine*, int, uint16_t, uint16_t, uint16_t, int, uint16_t, uint16_t, const void*,
                        uint32_t, uint16_t, void*) {
    return 1;
}

// Finds the machine and state a transport message belongs to. On false, both outputs are 0xFFFF
// and the message has no receiver.
bool medr_ParseMessage(SmeEngine* e, uint16_t id, const void* payload, uint32_t length, uint16_t* machine,
                       uint16_t* state) {
    MEDR_LOG(MEDR_LOG_DEBUG, "[MEDR] ParseMessage %p, %d", static_cast<const void*>(payload), id);
    uint32_t ud = 0;
    switch (id) {
        case kCommandAnswer:
        case kNotice:
            ud = U32(payload, length, 0);
            break;
        case kLogoutAnswer: {
            const uint32_t status = U32(payload, length, 0);
            ud = U32(payload, length, 4);
            MEDR_LOG(MEDR_LOG_DEBUG, "[MEDR] get DISCONNECT_HOST_RESPONSE_MSG, status %d, RHUD %u",
                     static_cast<int>(status), ud);
            // The answer names no machine, so the one waiting for this host's logout is searched
            // for and its user data rebuilt. Without that, the machine would sit in
            // MEDR_STATE_LOGOUT_SENT until its timeout.
            if (status == kUnknownHost) {
                const HostKey key{static_cast<uint16_t>(ud)};
                int found = -1;
                uint16_t foundState = 0;
                ud = SME_FindMachine(e, medr_Module().type, MatchRemoteHost, &key, &found, &foundState)
                         ? UserData(found, foundState)
                         : 0;
            }
            break;
        }
        case kLoginAnswer:
        case kLinkAnswer:
        case kTransferAnswer:
        case kStopAnswer:
        case kDestroyAnswer:
        case kChannelClosed:
        case kError:
            ud = U32(payload, length, 4);
            break;
        default:
            break;
    }
    // 0 can stand for "none" because a real value always contains a state, and the lowest state is
    // 16: machine 0 in state 33 gives 33, not 0. Message ids not listed above end here as well.
    if (ud == 0) {
        *machine = 0xFFFF;
        *state = 0xFFFF;
        MEDR_LOG(MEDR_LOG_ERROR, "[MEDR] ParseMessage Fail!");
        return false;
    }
    *machine = static_cast<uint16_t>(ud >> 16);
    *state = static_cast<uint16_t>(ud & 0xFFFF);
    MEDR_LOG(MEDR_LOG_DEBUG, "[MEDR] ParseMessage OK %p, %d, MID %u SID %u",
             static_cast<const void*>(payload), id, *machine, *state);
    return true;
}

// Describes the whole machine as tables: its states, the rows of the normal path, then the error
// rows. The returned type index is kept in the module, and medr_ParseMessage needs it to search
// the machines.
int medr_RegisterMachine(SmeEngine* e) {
    const int t =
        SME_AddMachineType(e, sizeof(MedrContext), sizeof(MedrParams), medr_ParseCommand, medr_Unhandled);
    struct StateRow {
        uint16_t id, timeout;
        uint8_t final;
    };
    // The states that wait for an answer have a timeout of 5; the others have 0, because they act
    // on entry or may last as long as they like. Only idle is final. A new waiting state needs a
    // timeout, or a lost answer would hold its machine there.
    static const StateRow states[] = {
        {MEDR_STATE_IDLE, 0, 1},      {MEDR_STATE_LOGIN, 5, 0},         {MEDR_STATE_SEND_CMD, 0, 0},
        {MEDR_STATE_CMD_SENT, 5, 0},  {MEDR_STATE_LINK, 0, 0},          {MEDR_STATE_LINK_SENT, 5, 0},
        {MEDR_STATE_TRANSFER, 0, 0},  {MEDR_STATE_TRANSFER_SENT, 5, 0}, {MEDR_STATE_RUNNING, 0, 0},
        {MEDR_STATE_STOP_SENT, 5, 0}, {MEDR_STATE_DESTROY, 0, 0},       {MEDR_STATE_DESTROY_SENT, 5, 0},
        {MEDR_STATE_LOGOUT, 0, 0},    {MEDR_STATE_LOGOUT_SENT, 5, 0},
    };
    for (const StateRow& s : states) SME_AddState(e, t, s.id, s.timeout, s.final);
    // One row per step. The kind decides what the trigger means: a command, a message id, or
    // nothing for a step that runs on entering the state.
    struct Row {
        uint16_t from;
        int kind;
        uint16_t trigger;
        SmeCallback callback;
        uint16_t next, failure;
    };
    // The failure state undoes just what exists by then: a refused login goes to idle, a failed
    // command or link to the logout, and a failed transfer to the destroy step, which leads on to
    // the logout. The rows of the way back have 0, as their callbacks never abort.
    static const Row rows[] = {
        {MEDR_STATE_IDLE, SME_KIND_COMMAND, C_MEDR_CMD_CONNECT, medr_RequestConnect, MEDR_STATE_LOGIN,
         MEDR_STATE_IDLE},
        {MEDR_STATE_LOGIN, SME_KIND_MESSAGE, kLoginAnswer, medr_ConnectResponse, MEDR_STATE_SEND_CMD,
         MEDR_STATE_IDLE},
        {MEDR_STATE_SEND_CMD, SME_KIND_ENTRY, 0, medr_SendCmd, MEDR_STATE_CMD_SENT, MEDR_STATE_LOGOUT},
        {MEDR_STATE_CMD_SENT, SME_KIND_MESSAGE, kCommandAnswer, medr_SendCmdResponse, MEDR_STATE_LINK,
         MEDR_STATE_LOGOUT},
        {MEDR_STATE_LINK, SME_KIND_ENTRY, 0, medr_LinkMemory, MEDR_STATE_LINK_SENT, MEDR_STATE_LOGOUT},
        {MEDR_STATE_LINK_SENT, SME_KIND_MESSAGE, kLinkAnswer, medr_LinkMemoryResponse, MEDR_STATE_TRANSFER,
         MEDR_STATE_LOGOUT},
        {MEDR_STATE_TRANSFER, SME_KIND_ENTRY, 0, medr_TransferMemory, MEDR_STATE_TRANSFER_SENT,
         MEDR_STATE_DESTROY},
        {MEDR_STATE_TRANSFER_SENT, SME_KIND_MESSAGE, kTransferAnswer, medr_TransferMemoryResponse,
         MEDR_STATE_RUNNING, MEDR_STATE_DESTROY},
        {MEDR_STATE_RUNNING, SME_KIND_COMMAND, C_MEDR_CMD_STOP, medr_StopTransfer, MEDR_STATE_STOP_SENT, 0},
        {MEDR_STATE_STOP_SENT, SME_KIND_MESSAGE, kStopAnswer, medr_StopTransferResponse, MEDR_STATE_DESTROY,
         0},
        {MEDR_STATE_DESTROY, SME_KIND_ENTRY, 0, medr_DestroyMemory, MEDR_STATE_DESTROY_SENT, 0},
        {MEDR_STATE_DESTROY_SENT, SME_KIND_MESSAGE, kDestroyAnswer, medr_DestroyMemoryResponse,
         MEDR_STATE_LOGOUT, 0},
        {MEDR_STATE_LOGOUT, SME_KIND_ENTRY, 0, medr_RequestDisconnect, MEDR_STATE_LOGOUT_SENT, 0},
        {MEDR_STATE_LOGOUT_SENT, SME_KIND_MESSAGE, kLogoutAnswer, medr_DisconnectResponse, MEDR_STATE_IDLE,
         0},
    };
    // Puts the trigger into the slot of its kind and 0 into the other, so a message id is not
    // taken for a command.
    for (const Row& r : rows)
        SME_AddTransition(e, t, r.from, r.next, r.failure, r.kind, r.callback,
                          r.kind == SME_KIND_COMMAND ? r.trigger : 0,
                          r.kind == SME_KIND_MESSAGE ? r.trigger : 0);
    // Errors: before an accepted login and while logging out the machine goes
    // straight back to idle; with a session open it logs out first (idle
    // directly when the transport closed the session itself).
    for (uint16_t s : {MEDR_STATE_LOGIN, MEDR_STATE_LOGOUT_SENT})
        SME_AddTransition(e, t, s, MEDR_STATE_IDLE, 0, SME_KIND_MESSAGE, medr_ErrorProcess, 0, kError);
    // MEDR_STATE_LOGOUT is its own next state here: an error while the session is open repeats the
    // logout request, and one that closed the session goes to idle.
    for (uint16_t s : {MEDR_STATE_SEND_CMD, MEDR_STATE_CMD_SENT, MEDR_STATE_LINK, MEDR_STATE_LOGOUT,
                       MEDR_STATE_LINK_SENT, MEDR_STATE_DESTROY_SENT})
        SME_AddTransition(e, t, s, MEDR_STATE_LOGOUT, MEDR_STATE_IDLE, SME_KIND_MESSAGE, medr_ErrorProcess, 0,
                          kError);
    // Here the error leads to the logout whatever the code, without a separate destroy request for
    // the link.
    for (uint16_t s : {MEDR_STATE_TRANSFER, MEDR_STATE_DESTROY, MEDR_STATE_TRANSFER_SENT,
                       MEDR_STATE_STOP_SENT, MEDR_STATE_RUNNING})
        SME_AddTransition(e, t, s, MEDR_STATE_LOGOUT, 0, SME_KIND_MESSAGE, medr_ErrorProcess, 0, kError);
    // A lost login answer: back in idle the machine logs in again (after
    // its pause) instead of resting there until its parameters change.
    SME_SetTimeoutRestarts(e, t, MEDR_STATE_LOGIN);
    return t;
}
