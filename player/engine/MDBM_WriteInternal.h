// The manager's write side as its thread sees it (MDBM_Write.cpp,
// MDBM_PreRecord.cpp). The instance holds it behind one pointer.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/MPM.h"
#include "player/engine/MDBM_Write.h"
#include "player/engine/PRF.h"
#include "player/engine/PreRecordBuffer.h"

// Store modes of a medium.
inline constexpr uint8_t MDBM_STORE_DIRECT = 1;
inline constexpr uint8_t MDBM_STORE_BUFFER = 2;
inline constexpr uint8_t MDBM_STORE_PREVIEW = 3;
// A drain answer: the frame is not due yet.
inline constexpr uint8_t MDBM_NOT_DUE = 20;

struct MdbmWriteSettings {
    bool keyFramesOnly = false;
    uint32_t preRecordMs = 0;
    uint16_t intervalMs = 0;  // 1,000 / fps; 0 = no limit
    bool recordingOff = false;
    bool audioOff = false;
};

struct MdbmWriteSession {
    bool inUse = false;
    uint16_t requester = 0;
    uint32_t userValue = 0;
    uint16_t channelId = 0;
    int cacheSession = -1;
    int videoChannel = -1, audioChannel = -1;  // the engine's write channels
    uint8_t videoFormat = 0, audioFormat = 0;
    int prfVideo = -1, prfAudio = -1;  // preview rows
    uint8_t videoMode = MDBM_STORE_DIRECT, audioMode = MDBM_STORE_DIRECT;
    bool videoDrain = false, audioDrain = false;
    MdbmWriteSettings now, pending;
    uint32_t switchBack = 0;  // seconds; 0 = no event period
    bool continueAfterEvent = true;
    bool keepTimes = false;
    uint32_t startSec = 0;
    int64_t nextSlotMs = 0;
    VideoFrameRecord* heldFrame = nullptr;
    int videoBudget = 1, videoCounter = 0;
    int drainBudget = 1, drainCounter = 0;
    bool videoEmpty = false, audioEmpty = false;
    bool stopPending = false, forceDrain = false;
    bool recordingVideo = false, recordingAudio = false;  // as the recording marks switched it
    int32_t markVideo = 0, markAudio = 0;                 // pending marks
    bool writtenRecently = false;
    bool announced = false;  // 0x1065 sent since the last idle
    int64_t idleSinceUs = -1;
    bool EventPeriod() const { return switchBack != 0; }
};

struct MdbmInstance;

struct MdbmWriteSide {
    std::vector<MdbmWriteSession> sessions;
    PrfStore* prf = nullptr;
    std::unique_ptr<PreRecordBuffer> buffer;
    bool writeMode = false;
    uint64_t bytesWritten = 0;
    uint32_t writeByteRate = 0;
    int64_t rateSinceUs = -1;
    uint32_t longestPreRecordMs = 0;
    int waitBudgetMs = 1000;
    int saturatedPasses = 0;
    int64_t preallocAtUs = -1;
    MdbmFrameWriter writer = nullptr;
    std::vector<uint8_t> scratch;  // a preview frame on its way to the database
    // Told when a preview frame under a reader went into the database (the
    // read sessions move on there).
    void (*previewGivenUp)(MdbmInstance* m, int reader, MDB_Time to) = nullptr;
};

struct MdbmInstance;

// Created with the instance (nullptr: no memory for the buffer).
MdbmWriteSide* mdbm_CreateWriteSide(MdbmInstance* m, uint16_t writeSessions, uint16_t bufferMiB,
                                    bool writeMode);
void mdbm_DestroyWriteSide(MdbmInstance* m);
// A path mounted (its saved preview state is taken) or about to be unmounted.
void mdbm_WritePathAdded(MdbmInstance* m, const char* path);
void mdbm_WritePathRemoving(MdbmInstance* m, const char* path);
bool mdbm_HandleWriteMessage(MdbmInstance* m, uint16_t id, uint16_t sender, const void* record,
                             uint16_t length);
// One pass of the write sessions → how long the thread may sleep (ms).
int mdbm_WritePass(MdbmInstance* m);
void mdbm_StopAllWriteSessions(MdbmInstance* m);

int mdbm_SetWriteChannel(const MdbWriteRequest& request, uint16_t sender, MdbmInstance* m);
uint8_t mdbm_StopWriteSession(int index, bool stopInEvent, uint16_t requester, uint32_t userValue,
                              MdbmInstance* m);
uint8_t mdbm_SwitchBack(MdbmInstance* m, int index, uint32_t frameSec);

// Shared by the direct path and the pre-record stores (MDBM_Write.cpp).
struct MdbmFrame {
    MDB_Time time;
    uint8_t frameType = 0;
    uint8_t format = 0;
    uint32_t length = 0;
    const MDB_BufferNode* chain = nullptr;
};
// A cache frame's blocks as a chain for the engine and the stores.
inline constexpr uint32_t MDBM_CHAIN_MAX = 64;
struct MdbmChain {
    MDB_BufferNode nodes[MDBM_CHAIN_MAX];
    uint32_t length = 0;
};
// The held frame or the cache's next (nullptr: the cache is empty).
VideoFrameRecord* mdbm_TakeVideoFrame(MdbmWriteSession& s);
uint8_t mdbm_VideoFormatOf(uint32_t codec);
// The cache's next audio buffer as a frame, its time corrected (nullptr: empty).
AudioBlock* mdbm_TakeAudioFrame(const MdbmInstance* m, MdbmWriteSession& s, MdbmChain* chain,
                                MdbmFrame* frame);
void mdbm_ChainOf(const MediaBlock* first, MdbmChain* c);
MdbmFrame mdbm_VideoFrameOf(const VideoFrameRecord* f, MdbmChain* c);
MdbmFrame mdbm_AudioFrameOf(const AudioBlock* b, MdbmChain* c);
MDB_Time mdbm_WriteNow(const MdbmInstance* m);
MDB_Time mdbm_CorrectTime(const MdbmInstance* m, const MdbmWriteSession& s, MDB_Time t);
bool mdbm_PassesFilter(const MdbmWriteSession& s, const MdbmFrame& f);
// Due rule: → 0 when due, else the milliseconds until it is.
int64_t mdbm_DueIn(const MdbmInstance* m, const MdbmWriteSession& s, MDB_Time t);
void mdbm_AdvanceSlot(MdbmWriteSession& s, const MdbmFrame& f);
uint8_t mdbm_WriteStep(MdbmInstance* m, int index, bool video, const MdbmFrame& f, bool advance);
void mdbm_SendToRequester(MdbmInstance* m, const MdbmWriteSession& s, uint16_t id, const void* record,
                          uint32_t length);
void mdbm_SendStopped(MdbmInstance* m, int index);
void mdbm_SendWritePath(MdbmInstance* m);
void mdbm_WrittenRecently(MdbmInstance* m, MdbmWriteSession& s);
// Stops with force and tells the owner when no write session is left.
void mdbm_ForceStop(MdbmInstance* m, int index);
int mdbm_WriteSessionCount(const MdbmInstance* m);

// The pre-record stores (MDBM_PreRecord.cpp).
void mdbm_ComputeStoreModes(MdbmInstance* m, MdbmWriteSession& s);
void mdbm_PlaceRecordingMark(MdbmInstance* m, int index, bool on);
bool mdbm_StoreInput(MdbmInstance* m, int index);
bool mdbm_DrainBuffer(MdbmInstance* m, int index);
bool mdbm_DrainPreview(MdbmInstance* m, int index);
void mdbm_DropStores(MdbmInstance* m, int index, bool keepPreview);
void mdbm_EnsurePreview(MdbmInstance* m, int index);
bool mdbm_BufferHolds(const MdbmInstance* m, int index, bool video);
bool mdbm_PreviewHolds(const MdbmInstance* m, int index, bool video);
// The preview store's report of a frame given up under a reader.
void mdbm_PreviewGivenUp(void* manager, int reader, MDB_Time to);
