// The memory-channel layer's own records and the steps its parts share:
// the channel and connection records, the module state, the connection's
// I/O and the channel's reset (VTCMEM_Channel.cpp), the sending pumps
// (VTCMEM_Send.cpp), the receiving steps (VTCMEM_Receive.cpp), the wire
// records (VTCMEM_Records.cpp) and the module's calls (VTCMEM.cpp).
// Internal to those files.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <vector>

#include "core/MPM.h"
#include "platform/rt/IoLoop.h"
#include "session/transport/VTCMEM.h"

namespace vtc {

struct MemOpKey {
    enum Type : uint8_t { Receive = 0, Reject = 1, ChannelSend = 2 } type;
    MemConnection* connection;
    MemChannel* channel;
};

namespace memch {

// Channel states.
enum : uint8_t { ChFree = 0, ChRunning = 1, ChPaused = 2, ChClosing = 3 };
// Receive states of a connection.
enum : uint8_t { RxStopped = 0, RxHeader = 1, RxRecord = 2, RxData = 3, RxReject = 4 };
// Progress values of a channel.
enum : uint8_t {
    PIdle = 0,
    PReady = 1,
    PWaitCache = 5,
    PReceiving = 6,
    PAckSending = 7,
    PDataTimer = 11,
    PWaitFrame = 12,
    PWaitVideoBlock = 13,
    PWaitAudioBlock = 14,
    PWaitAudioRoom = 15,
    PDataHeader = 50,
    PDataBody = 51,
    PDataAck = 52,
    PAudioHeader = 66,
    PAudioBody = 67,
    PAudioAck = 68,
    PVideoHeader = 82,
    PVideoBody = 83,
    PVideoAck = 84,
};

// The media byte of a block that marks the last block of a received frame,
// and the one the audio record carries.
inline constexpr int kLastBlockByte = 3;
inline constexpr int kAudioMediaByte = 0;

inline constexpr int kAudioBurst = 16;
inline constexpr auto kDataStartDelay = std::chrono::milliseconds(20);
inline constexpr auto kRetryDelay = std::chrono::milliseconds(50);
inline constexpr auto kCatchUpTime = std::chrono::milliseconds(500);
inline constexpr uint32_t kCatchUpFrames = 3;
inline constexpr std::size_t kDiscardChunk = 256;
inline constexpr uint32_t kBlockBatch = 64;  // video blocks taken with one call
// A read takes up to this many bytes beyond the awaited piece: what follows
// a unit (the next units' headers, records and bodies, when the link runs
// ahead of the reader) then comes with the same read, and a link carrying
// many small units costs a read per stage-full rather than one or two per
// unit. Staged bytes are copied once more into their pieces, which costs
// less than the reads they spare while the units are small; a link whose
// units are big (kBigUnitBytes and more) reads each unit's body straight
// into its blocks and stages only what a unit's header and record take,
// so that the next unit's head comes with the same read: a read per unit,
// and no body copied twice.
inline constexpr uint32_t kStageBytes = 64 * 1024;
inline constexpr uint32_t kBigUnitBytes = 16 * 1024;
// Without acknowledgements the units that are ready leave together, in one
// gathered write of at most this many units, bytes and pieces.
inline constexpr uint32_t kBatchUnits = 16;
inline constexpr uint32_t kBatchBytes = 256 * 1024;
inline constexpr uint32_t kBatchPieces = 900;
inline constexpr uint32_t kUnitHeadBytes = 64;  // header and record of one unit
inline constexpr uint32_t kPumpUnits = 32;      // units sent at once before the pump yields
inline constexpr uint32_t kReadsNow = 16;       // reads of arrived bytes at once before a turn of the loop

}  // namespace memch

struct MemChannel {
    uint8_t state = memch::ChFree;
    MemConnection* connection = nullptr;
    uint32_t handle = 0;  // index + 1 in the module's table
    uint16_t kind = 0;
    uint16_t ack = 0;
    uint16_t direction = 0;
    int cacheId = 0;
    int sessionId = -1;
    int orientation = 1;
    uint16_t channelId = 0;
    uint16_t seq = 0;
    void* userData = nullptr;
    uint32_t tag = 0;
    MemEventFn callback;
    MemOpKey sendKey{MemOpKey::ChannelSend, nullptr, nullptr};
    std::vector<MemIoPiece> pieces;  // of the unit (or units) being sent
    // Units gathered into one write (no acknowledgements): their heads, and
    // what each holds until the write completes.
    uint32_t batchUnits = 0, batchBytes = 0;
    uint8_t batchHeads[memch::kBatchUnits][memch::kUnitHeadBytes] = {};
    VideoFrameRecord* batchFrames[memch::kBatchUnits] = {};
    MediaBlock* batchAudio[memch::kBatchUnits] = {};
    // The rooms of the video blocks taken for the frame being received (their
    // data areas, as many bytes as each receives), joined where they follow
    // each other in memory: a read's rooms are these past the bytes already
    // come, so the blocks' headers are walked once a take, not once a read.
    std::vector<MemIoPiece> frameRooms;
    bool sendPending = false;
    bool closeAfterSend = false;  // closed while a unit was on its way out
    uint8_t sendBuf[128] = {};
    uint32_t sendLen = 0;
    uint8_t progress = memch::PIdle;
    // receiving
    uint16_t unitSeq = 0;
    uint32_t dataLength = 0, received = 0;
    MemVideoRecord vrec{};
    MemAudioRecord arec{};
    uint32_t pieceWant = 0;  // bytes asked for the current block or node
    // sending
    bool audioWait = false, videoWait = false;
    bool videoTurn = true;
    int audioLeft = 0;
    bool keySeen = false;
    VideoFrameRecord* frame = nullptr;
    MediaBlock* block = nullptr;       // current video or audio block
    MediaBlock* audioFirst = nullptr;  // first block of the audio entry
    void* node = nullptr;
    uint32_t nodeLength = 0;
    rt::IoLoop::TimerId timer = 0;
    uint64_t gen = 0;  // bumped on every reset: stale timers see it
    uint32_t catchUp = 0;
    std::chrono::microseconds catchUpStart{0};
};

struct MemConnection {
    uint8_t state = 0;
    uint16_t ack = 0;
    uint16_t side = 0;
    MemIoFn io;
    void* ioUserData = nullptr;
    MemOpKey rxKey{MemOpKey::Receive, nullptr, nullptr};
    uint8_t rxBuf[memch::kDiscardChunk] = {};
    uint32_t rxWant = 0, rxGot = 0;
    MemChannel* current = nullptr;
    bool reject = false;
    bool rxPending = false;  // a read is posted to the I/O function
    // The piece being received goes into these rooms (rxAsked bytes in all);
    // every read also offers the stage, so that the next unit's header and
    // record come with the end of this one. Staged bytes feed the next
    // pieces before the socket is read again.
    std::vector<MemIoPiece> rxRooms;
    std::vector<MemIoPiece> ioRooms;  // the rooms and the stage, as posted
    uint32_t rxAsked = 0;
    bool rxArmed = false;     // a piece waits for bytes
    bool pumping = false;     // staged bytes are being handed to the pieces
    bool pumpPosted = false;  // a turn of the loop will hand them over
    uint64_t rxGen = 0;       // bumped on every reset
    uint32_t stageAt = 0, stageEnd = 0;
    uint32_t stageAsked = 0;  // stage bytes the posted read offered
    uint32_t unitBytes = 0;   // body bytes the last unit's header or record announced
    // Left unset when the record is made: only bytes a read brought are
    // read from it, and a link that never runs ahead keeps most of its
    // pages untouched.
    uint8_t stage[memch::kStageBytes];
    uint8_t rxState = memch::RxStopped;
    uint32_t discardLeft = 0;
    MemOpKey rejectKey{MemOpKey::Reject, nullptr, nullptr};
    uint8_t rejectBuf[VTCMEM_HEADER_SIZE] = {};
    bool rejectPending = false;
    uint16_t hChannel = 0, hSeq = 0, hKind = 0;
    uint32_t hLength = 0;
    std::recursive_mutex lock;
    MemChannel channels[2];
    struct Deferred {
        MemEventFn fn;
        MemChannel* channel;
        void* userData;
        int event;
    };
    std::vector<Deferred> events;
};

namespace memch {

// The free connections of one side: those of table positions fresh..end-1
// were never used (their records are not made yet), those of `returned`
// were given back, oldest first.
struct FreeConnections {
    std::size_t fresh = 0, end = 0;
    std::list<MemConnection*> returned;
};

struct Module {
    std::mutex lock;
    rt::IoLoop* loop = nullptr;
    uint16_t notify = 0;
    std::vector<std::unique_ptr<MemConnection>> connections;  // null until first taken
    std::vector<std::atomic<MemChannel*>> channels;           // by handle - 1; null until made
    FreeConnections side1, side2;
    std::shared_ptr<int> alive;
};

Module* M();
// Starts and stops are serialised by this lock; M() is the running module.
std::mutex& StartLock();
std::unique_ptr<Module>& ModuleState();

using Lock = std::unique_lock<std::recursive_mutex>;

// Adds a piece to a gathered send's or a scattered receive's list, joined to
// the one before when it follows it in memory: the blocks of a frame taken
// from the pool one after another lie back to back, so a frame's 32 blocks
// usually make one piece, and each layer below copies and walks the list.
inline void AppendPiece(std::vector<MemIoPiece>& pieces, uint8_t* data, uint32_t length) {
    if (length == 0) return;
    if (!pieces.empty()) {
        MemIoPiece& last = pieces.back();
        if (static_cast<uint8_t*>(last.data) + last.length == data && last.length <= UINT32_MAX - length) {
            last.length += length;
            return;
        }
    }
    pieces.push_back({data, length});
}

void FireEvents(MemConnection* c, Lock& lk);
void Event(MemChannel* ch, int event);
bool Sending(const MemChannel* ch);
rt::Status Io(MemConnection* c, int op, MemOpKey* key, void* buffer, uint32_t length, uint32_t flags);
void FailConnection(MemConnection* c, const char* why);
void PostReceive(MemConnection* c, void* buffer, uint32_t want);
void AwaitRooms(MemConnection* c);
rt::Status StartRead(MemConnection* c, uint32_t* now = nullptr);
// `n` bytes arrived for the posted read: the awaited piece gets its share
// (the rest is staged); false when the connection failed for them.
bool TakeRead(MemConnection* c, uint32_t n);
void PumpStage(MemConnection* c);
void DeliverBytes(MemConnection* c, uint32_t n);
void ReceiveHeader(MemConnection* c);
rt::Status ChannelSendUnit(MemChannel* ch, uint32_t head, MediaBlock* first, uint32_t maxBlocks);
bool BatchFull(const MemChannel* ch);
bool FlushBatch(MemChannel* ch);
rt::Status ChannelSend(MemChannel* ch, const void* data, uint32_t length);
void CancelTimer(MemChannel* ch);
void DropUnit(MemChannel* ch);
void ResetChannel(MemChannel* ch, bool cancelSend);
void CloseNow(MemChannel* ch, bool cancelSend);
void SendFailed(MemChannel* ch);
bool AfterUnit(MemChannel* ch);
void SchedulePump(MemChannel* ch, std::chrono::microseconds delay);
void DataPump(MemChannel* ch);
bool StartVideo(MemChannel* ch);
bool StartAudio(MemChannel* ch);
void MediaPump(MemChannel* ch);
void Continue(MemChannel* ch);
void UnitSent(MemChannel* ch);
void OnChannelSent(MemChannel* ch, rt::Status result);
void SendAck(MemChannel* ch, uint16_t seq);
void Malformed(MemConnection* c, MemChannel* ch, const char* why);
void ReceiveIntoBlock(MemChannel* ch, MediaBlock* b, uint32_t total);
void PostBlocksReceive(MemChannel* ch);
void VideoTakeFrame(MemChannel* ch);
void VideoTakeBlock(MemChannel* ch);
void AudioTakeBlock(MemChannel* ch);
void AudioCommit(MemChannel* ch);
void DataTakeNode(MemChannel* ch);
void UnitBytes(MemChannel* ch, uint32_t n);
void Discard(MemConnection* c);
void HandleAck(MemChannel* ch, uint16_t seq);
void HandleReject(MemChannel* ch, uint16_t seq);
uint32_t UnitRest(const MemChannel* ch, uint32_t more);
MemChannel* FindChannel(MemConnection* c, uint16_t id);
void OnHeader(MemConnection* c);
void OnRecord(MemConnection* c);
MemConnection* OpenConnection(MemConnection* c);
void ResetConnection(MemConnection* c);

template <class Fn>
void Arm(MemChannel* ch, std::chrono::microseconds delay, Fn fn) {
    Module* m = M();
    if (!m || !m->loop) return;
    CancelTimer(ch);
    MemConnection* c = ch->connection;
    const uint64_t gen = ch->gen;
    ch->timer = m->loop->Schedule(delay, [c, ch, gen, fn, alive = std::weak_ptr<int>(m->alive)] {
        if (alive.expired()) return;
        Lock lk(c->lock);
        if (ch->gen != gen || ch->state == ChFree) return;
        ch->timer = 0;
        fn(ch);
        FireEvents(c, lk);
    });
}

}  // namespace memch

}  // namespace vtc
