// The manager's write side (MDBM.h): write sessions that record a channel,
// video and audio, from a media cache into the database, with pre-record
// stores, event periods that switch back, MJPEG thinning, format changes
// and failing disks. Clients (the backup engine) talk to it by the messages
// below; the records are typed structs copied through the framework.
#pragma once

#include <cstdint>

#include "player/engine/MDBM.h"

inline constexpr uint16_t MDB_Req_OpenWrite = 0x1011;      // record: MdbWriteRequest; reply 0x1061
inline constexpr uint16_t MDB_Req_StopWrite = 0x1012;      // record: MdbWriteRequest; reply 0x1062 or 0x1063
inline constexpr uint16_t MDB_Req_SetWriteParam = 0x101A;  // record: MdbWriteParamRecord; reply 0x106A
inline constexpr uint16_t MDB_Ack_OpenWrite = 0x1061;
inline constexpr uint16_t MDB_Ack_StopWrite = 0x1062;         // also the notice of a deferred stop's end
inline constexpr uint16_t MDB_Ack_StopWritePending = 0x1063;  // the stop waits (event period, stores)
inline constexpr uint16_t MDB_Notify_SwitchBack = 0x1064;     // record: MdbWriteRequest
inline constexpr uint16_t MDB_Notify_WriteStarted = 0x1065;   // record: MdbWriteNotice
inline constexpr uint16_t MDB_Notify_WriteIdle = 0x1066;      // record: MdbWriteNotice
inline constexpr uint16_t MDB_Notify_WriteError = 0x1069;     // record: MdbPathNotice
inline constexpr uint16_t MDB_Ack_SetWriteParam = 0x106A;

// Pre-record times from this one on are kept in preview files, shorter
// ones in the memory buffer.
inline constexpr uint32_t MDBM_PREVIEW_FROM_MS = 11000;

// 0x1011 opens or updates the write session of `channelId`; 0x1012 stops it.
// Replies and the notices 0x1062 / 0x1064 carry the same record.
struct MdbWriteRequest {
    int32_t cacheId = 0;       // the recording's media cache (opening: 0 or more)
    uint32_t switchBack = 0;   // seconds; 0 = no event period. 0x1064: the frame that ended it
    uint32_t userValue = 0;    // returned in every notice
    uint32_t videoFormat = 0;  // bits 8-15: video format byte (1 MJPEG, 3 MPEG-4, 4 H.264)
    uint32_t audioFormat = 0;  // low byte: audio format byte (the codec id)
    uint16_t channelId = 0;
    int16_t session = -1;  // reply: session index
    uint32_t preRecordMs = 0;
    uint16_t fps = 0;  // 0 = no limit
    uint8_t keyFramesOnly = 0;
    uint8_t result = MDBM_RESULT_FAIL;  // 0x1011: 0 / 255; 0x1012: 0 stopped, 255 deferred
    uint8_t stopInEvent = 0;            // 0x1012: stop even during an event period
    uint8_t keepTimes = 0;              // frame times as delivered (backups must set it)
    uint8_t recordingOff = 0;
    uint8_t audioOff = 0;
    uint8_t forceDrain = 0;  // 0x1012: write the preview files out before stopping
};

// 0x101A: recording parameters of a channel's session; `eventValues` sets
// those of the running event period.
struct MdbWriteParamRecord {
    uint32_t preRecordMs = 0;
    uint16_t channelId = 0;
    uint16_t fps = 0;
    uint8_t keyFramesOnly = 0;
    uint8_t eventValues = 0;
    uint8_t result = MDBM_RESULT_FAIL;
    uint8_t recordingOff = 0;
    uint8_t audioOff = 0;
};

// 0x1065 / 0x1066.
struct MdbWriteNotice {
    uint32_t userValue = 0;
    uint16_t channelId = 0;
};

// 0x1067 / 0x1069: a store path ("" when none).
struct MdbPathNotice {
    char path[256] = {};
};

struct MdbmInstance;

// The frame write of the write sessions, replaceable for tests of failing
// disks (nullptr restores the engine's).
using MdbmFrameWriter = uint8_t (*)(MDB* engine, int channel, uint32_t msec, uint32_t sec, uint8_t frameType,
                                    const MDB_BufferNode* chain);
void MDBM_SetFrameWriter(MdbmInstance* instance, MdbmFrameWriter writer);
MdbmInstance* MDBM_InstanceOf(uint16_t managerId);
