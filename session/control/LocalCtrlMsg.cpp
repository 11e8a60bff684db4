/*
 * Moves records between two ends through one buffer that holds a ring per direction. Each ring is
 * described by three stored positions, start, read and write, which are offsets into the whole
 * buffer; read equal to write means empty. Send writes to the ring that its handle's role picks,
 * Receive takes from the other one, and both hold the channel's lock while they use the rings.
 * Receive also keeps the liveness counters, so an end that only sends is counted as missing by the
 * other.
 */
#include "session/control/LocalCtrlMsg.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>

#include "platform/rt/Clock.h"

// Offsets of the buffer's header.
namespace {

constexpr uint32_t kRingSizeAt = 1024;
constexpr uint32_t kRingA = 1028;  // start, read, write: client end → server end
constexpr uint32_t kRingB = 1040;  // server end → client end
constexpr uint32_t kClientCheckAt = 1052;
constexpr uint32_t kServerCheckAt = 1056;
// Each missed counter is raised by the other end and set to 0 by the end it is named after.
constexpr uint32_t kServerMissedAt = 1060;
constexpr uint32_t kClientMissedAt = 1062;
constexpr uint32_t kServerLostAt = 1064;
constexpr uint32_t kClientLostAt = 1066;
constexpr uint32_t kDataB = 1068;
// Ring A ends at 525356 + 524288 = 1049644, exactly LOCALCTRLMSG_BUFFER_SIZE, so a new ring size
// or header field needs a new buffer size.
constexpr uint32_t kDataA = 1068 + LOCALCTRLMSG_RING_SIZE;

constexpr uint16_t kFine = 0, kReported = 1, kLost = 2;

}  // namespace

struct LocalCtrlMsgChannel {
    struct FreeBytes {
        // The bytes come from calloc, so they must go back through free, not delete[].
        void operator()(uint8_t* p) const noexcept { std::free(p); }
    };
    std::mutex lock;
    // Zeroed by the system: its pages cost memory only as messages reach them.
    std::unique_ptr<uint8_t[], FreeBytes> buffer{
        static_cast<uint8_t*>(std::calloc(LOCALCTRLMSG_BUFFER_SIZE, 1))};

    template <class T>
    T Get(uint32_t at) const {
        T v;
        std::memcpy(&v, buffer.get() + at, sizeof v);
        return v;
    }
    template <class T>
    void Put(uint32_t at, T v) {
        std::memcpy(buffer.get() + at, &v, sizeof v);
    }
};

namespace {

void PutName(LocalCtrlMsgChannel& c, uint32_t at, const char* name) {
    // No terminator is copied; the zeroed buffer supplies it.
    std::memcpy(c.buffer.get() + at, name, std::strlen(name));
}

// A record's header in a ring; its data follows directly.
struct LocalCtrlMsgRecord {
    uint16_t type = 0;
    uint16_t unused = 0;
    uint32_t dataOffset = 0;  // position of the record + 16
    uint32_t length = 0;
    uint8_t wrap = 0;  // 1 marks a wrap record: continue at the ring start
    uint8_t unused2[3] = {};
};
static_assert(sizeof(LocalCtrlMsgRecord) == LOCALCTRLMSG_RECORD_HEADER);

void WriteHeader(LocalCtrlMsgChannel& c, uint32_t at, uint16_t type, uint32_t length, uint8_t wrap) {
    LocalCtrlMsgRecord record;
    record.type = type;
    record.dataOffset = at + LOCALCTRLMSG_RECORD_HEADER;
    record.length = length;
    record.wrap = wrap;
    std::memcpy(c.buffer.get() + at, &record, sizeof record);
}

LocalCtrlMsgRecord ReadHeader(const LocalCtrlMsgChannel& c, uint32_t at) {
    LocalCtrlMsgRecord record;
    std::memcpy(&record, c.buffer.get() + at, sizeof record);
    return record;
}

bool Usable(const LocalCtrlMsgHandle* h) {
    return h && h->channel && (h->role == LOCALCTRLMSG_SERVER_END || h->role == LOCALCTRLMSG_CLIENT_END) &&
           h->channel->Get<uint32_t>(kRingSizeAt) != 0;
}

// One end's liveness check; → true when it has a notice to give.
bool CheckLiveness(LocalCtrlMsgChannel& c, bool client) {
    const uint32_t ownMissed = client ? kClientMissedAt : kServerMissedAt;
    const uint32_t ownLost = client ? kClientLostAt : kServerLostAt;
    const uint32_t ownCheck = client ? kClientCheckAt : kServerCheckAt;
    const uint32_t otherMissed = client ? kServerMissedAt : kClientMissedAt;
    const uint32_t otherLost = client ? kServerLostAt : kClientLostAt;

    // Receiving is the sign of life: it wipes what the other end has counted against this one.
    c.Put<uint16_t>(ownMissed, 0);
    if (c.Get<uint16_t>(ownLost) == kReported) {
        c.Put<uint16_t>(ownLost, kFine);
        return true;
    }
    const uint32_t now = static_cast<uint32_t>(rt::GetClock().Now().sec);
    // Widened so that the sum cannot overflow. With the last check at 100, 105 is too early and
    // 106 counts.
    if (static_cast<uint64_t>(c.Get<uint32_t>(ownCheck)) + 5 < now) {
        const uint16_t missed = c.Get<uint16_t>(otherMissed);
        // Three checks raise the counter from 0 to 3; the fourth sets kLost, which the test below
        // turns into kReported in this same call, so the notice comes once.
        if (missed <= 2)
            c.Put<uint16_t>(otherMissed, static_cast<uint16_t>(missed + 1));
        else if (c.Get<uint16_t>(otherLost) == kFine)
            c.Put<uint16_t>(otherLost, kLost);
        c.Put<uint32_t>(ownCheck, now);
    }
    const uint16_t state = c.Get<uint16_t>(otherLost);
    if (state != kFine && state != kReported) {
        c.Put<uint16_t>(otherLost, kReported);
        return true;
    }
    return false;
}

}  // namespace

LocalCtrlMsgHandle* LocalCtrlMsg_Create() {
    auto* h = new (std::nothrow) LocalCtrlMsgHandle;
    if (!h) return nullptr;
    try {
        h->channel = std::make_shared<LocalCtrlMsgChannel>();
        // A failed calloc returns null instead of throwing; this sends it down the same cleanup
        // path as a failed make_shared.
        if (!h->channel->buffer) throw std::bad_alloc();
    } catch (const std::bad_alloc&) {
        delete h;
        return nullptr;
    }
    LocalCtrlMsgChannel& c = *h->channel;
    c.Put<uint32_t>(kRingA, kDataA);
    c.Put<uint32_t>(kRingA + 4, kDataA);
    c.Put<uint32_t>(kRingA + 8, kDataA);
    c.Put<uint32_t>(kRingB, kDataB);
    c.Put<uint32_t>(kRingB + 4, kDataB);
    c.Put<uint32_t>(kRingB + 8, kDataB);
    // The names only describe the buffer: the channel is private to its control.
    PutName(c, 0, "LocalCtrlMsg");
    PutName(c, 256, "LocalCtrlMsg_Lock_Mutex");
    PutName(c, 512, "LocalCtrlMsg_Signal_Server_Semaphore");
    PutName(c, 768, "LocalCtrlMsg_Signal_Client_Semaphore");
    c.Put<uint32_t>(kRingSizeAt, LOCALCTRLMSG_RING_SIZE);
    h->role = LOCALCTRLMSG_SERVER_END;
    h->reserved = 0;
    return h;
}

LocalCtrlMsgHandle* LocalCtrlMsg_ClientEnd(const LocalCtrlMsgHandle* server) {
    if (!server || !server->channel) return nullptr;
    // The copy shares the channel through the shared_ptr, so the two handles can be released in
    // either order.
    auto* h = new (std::nothrow) LocalCtrlMsgHandle(*server);
    if (h) h->role = LOCALCTRLMSG_CLIENT_END;
    return h;
}

bool LocalCtrlMsg_Send(LocalCtrlMsgHandle* handle, uint16_t type, const void* data, uint32_t length) {
    if (!Usable(handle) || (length && !data)) return false;
    if (length > LOCALCTRLMSG_RING_SIZE) return false;
    LocalCtrlMsgChannel& c = *handle->channel;
    std::lock_guard lk(c.lock);
    const uint32_t ring = handle->role == LOCALCTRLMSG_SERVER_END ? kRingB : kRingA;
    const uint32_t s = c.Get<uint32_t>(ring);
    uint32_t r = c.Get<uint32_t>(ring + 4), w = c.Get<uint32_t>(ring + 8);
    // An empty ring starts over: a record that fits the ring is never
    // refused because earlier, already read records left the positions late.
    if (r == w && w != s) {
        r = w = s;
        c.Put<uint32_t>(ring + 4, s);
        c.Put<uint32_t>(ring + 8, s);
    }
    const uint64_t n = static_cast<uint64_t>(length) + LOCALCTRLMSG_RECORD_HEADER;
    // A write position behind the read position must stay short of it: landing on it would make a
    // full ring look empty. With r = s + 1000 and w = s + 900, a record of 84 data bytes (n = 100)
    // is refused.
    if (w < r && w + n >= r) return false;
    // Room for one more header is kept after each record, so that a wrap record fits there. In an
    // empty ring the longest data is therefore 524288 - 32 = 524256 bytes.
    if (w + n + LOCALCTRLMSG_RECORD_HEADER > static_cast<uint64_t>(s) + LOCALCTRLMSG_RING_SIZE) {
        // A refusal below leaves this header unseen, as the reader stops at the unmoved write
        // position.
        WriteHeader(c, w, 0, 0, 1);
        // The write position moves to the start only with a record written
        // there: moving it on a refusal would make unread records look gone.
        if (s + n >= r) return false;
        w = s;
    }
    WriteHeader(c, w, type, length, 0);
    if (length) std::memcpy(c.buffer.get() + w + LOCALCTRLMSG_RECORD_HEADER, data, length);
    // Lengths are not rounded: 5 bytes of data advance the position by 21, so headers may start at
    // odd offsets and are copied with memcpy, not read in place.
    c.Put<uint32_t>(ring + 8, static_cast<uint32_t>(w + n));
    return true;
}

uint16_t LocalCtrlMsg_Receive(LocalCtrlMsgHandle* handle, void* buffer, uint32_t* length) {
    if (!Usable(handle)) return 0;
    LocalCtrlMsgChannel& c = *handle->channel;
    std::lock_guard lk(c.lock);
    const bool client = handle->role == LOCALCTRLMSG_CLIENT_END;
    // A notice goes ahead of waiting records and takes none of them; they stay for a later call.
    if (CheckLiveness(c, client)) {
        if (length) *length = 0;
        return LOCALCTRLMSG_LIVENESS;
    }
    const uint32_t ring = client ? kRingB : kRingA;
    const uint32_t s = c.Get<uint32_t>(ring), w = c.Get<uint32_t>(ring + 8);
    uint32_t r = c.Get<uint32_t>(ring + 4);
    if (r == w) return 0;
    if (ReadHeader(c, r).wrap == 1) {
        r = s;
        c.Put<uint32_t>(ring + 4, r);
        if (r == w) return 0;
    }
    const LocalCtrlMsgRecord record = ReadHeader(c, r);
    const uint32_t n = record.length;
    if (buffer && length) {
        if (n != 0 && n <= *length) std::memcpy(buffer, c.buffer.get() + record.dataOffset, n);
        *length = n;
    }
    // dataOffset is the record's position + 16, so this lands where Send put the write position
    // after this record.
    c.Put<uint32_t>(ring + 4, record.dataOffset + n);
    return record.type;
}

void LocalCtrlMsg_Release(LocalCtrlMsgHandle* handle) {
    delete handle;
}

LocalCtrlMsgRing LocalCtrlMsg_WriteRing(const LocalCtrlMsgHandle* handle) {
    if (!handle || !handle->channel) return {};
    LocalCtrlMsgChannel& c = *handle->channel;
    // Held over all three reads, so the positions belong to one moment.
    std::lock_guard lk(c.lock);
    const uint32_t ring = handle->role == LOCALCTRLMSG_SERVER_END ? kRingB : kRingA;
    return {c.Get<uint32_t>(ring), c.Get<uint32_t>(ring + 4), c.Get<uint32_t>(ring + 8)};
}
