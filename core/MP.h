// Frame caches: bounded caches of nodes that one writer fills and up to
// sixteen readers consume, each at its own pace.
//
// A writer takes an empty node (MP_TryLockMemory), fills its buffer and
// commits it (MP_UnLockMemory) to the tail of the ready list; each reader
// takes the ready nodes in order, one at a time, reads the buffer in place
// and releases it (MP_UnLockMemory). When the writer finds no empty node it
// either waits or overwrites the oldest ready node, depending on the
// orientation the readers registered with:
//   1 reader priority  nothing this reader still needs is overwritten
//   2 writer priority  the writer may overwrite; this reader skips ahead
// A party that has to wait gets a message of the module message framework
// (payload: its 4-byte user data) once there is something for it.
//
// Every result is a number; negative numbers are errors. All memory is taken
// at module start and at cache creation; nothing is allocated per frame.
// Any thread may call.
#pragma once

#include <cstdint>

// Results.
inline constexpr int MP_OK = 0;
inline constexpr int MP_NOTHING = 1;          // no node now; a message follows
inline constexpr int MP_TOO_LONG = 2;         // writer: length above the node size
inline constexpr int MP_ALREADY_HOLDING = 3;  // reader already holds a node
inline constexpr int MP_NO_SUCH_NODE = 4;     // buffer is not a held node's
inline constexpr int MP_NOT_HOLDING = 5;      // reader holds nothing
inline constexpr int MP_OVERWRITTEN = 8;      // writer took the oldest ready node
inline constexpr int MP_KEPT_FOR_WRITER_PRIORITY = 16;
inline constexpr int MP_FREED = 32;

inline constexpr int MP_ERR_BAD_ARG = -1;
inline constexpr int MP_ERR_NOT_STARTED = -2;
inline constexpr int MP_ERR_STOPPING = -3;
inline constexpr int MP_ERR_CACHE_NOT_IN_USE = -4;
inline constexpr int MP_ERR_SESSION_FREE = -5;
inline constexpr int MP_ERR_NO_MEMORY = -11;
inline constexpr int MP_ERR_NO_LOCK = -12;
inline constexpr int MP_ERR_NO_CACHE_RECORD = -21;
inline constexpr int MP_ERR_NO_CACHE_POOL = -22;
inline constexpr int MP_ERR_SESSIONS_REGISTERED = -23;
inline constexpr int MP_ERR_NO_SESSION_RECORD = -31;
inline constexpr int MP_ERR_WRITER_PRESENT = -32;
inline constexpr int MP_ERR_READERS_FULL = -33;
inline constexpr int MP_ERR_WRITER_HOLDS = -34;
inline constexpr int MP_ERR_POST_FAILED = -35;

// Read/write kinds, orientations and first positions.
inline constexpr int MP_READER = 1;
inline constexpr int MP_WRITER = 2;
inline constexpr int MP_READER_PRIORITY = 1;
inline constexpr int MP_WRITER_PRIORITY = 2;
inline constexpr int MP_START_NEWEST = 1;
inline constexpr int MP_START_OLDEST = 2;

// Default message ids.
inline constexpr uint16_t MP_MSG_DATA_AVAILABLE = 0x1120;  // to a reader
inline constexpr uint16_t MP_MSG_ROOM_AVAILABLE = 0x111F;  // to a writer

// Table sizes of the component build, and the most readers of one cache.
inline constexpr uint32_t MP_DEFAULT_CACHES = 2048;
inline constexpr uint32_t MP_DEFAULT_SESSIONS = 2176;
inline constexpr uint32_t MP_MAX_READERS = 16;
// Nodes a reader may hold at once when it asks for more than one.
inline constexpr uint32_t MP_MAX_READER_HOLDS = 16;

// Sizes the tables for the next first start (the offline player's build
// uses smaller ones). Ignored while the module is started; 0 keeps a size.
void MP_SetTableSizes(uint32_t caches, uint32_t sessions);

// Reference-counted start and stop: the first start creates, later starts
// only count, the last stop destroys.
int MP_InitMemPool();
int MP_ReleaseMemPool();

// A cache of `nodeCount` nodes, each with a buffer of `bufferSize` bytes
// (0: the nodes carry a buffer the user attaches). Returns the cache id.
int MP_CreateCache(uint32_t bufferSize, uint16_t nodeCount);
int MP_Destroy_Cache(int cacheId);

// Returns the session id. A notify module of 0 means no messages.
int MP_RegisterSession(int cacheId, int rwKind, int orientation, int firstPosition, uint16_t notifyModule,
                       uint32_t userData);
int MP_RegisterSessionByKind(int cacheId, int rwKind, int orientation);
int MP_UnRegisterSession(int sessionId);

// Writer: takes an empty node for `*length` bytes; `*buffer` gets its buffer.
// Reader: takes the next ready node; `*length` and `*buffer` get its content.
int MP_TryLockMemory(int sessionId, uint32_t* length, void** buffer);
// Writer: commits the held node with this buffer. Reader: releases it.
int MP_UnLockMemory(int sessionId, void* buffer);
// Reader: gives the held node back unread; the next take returns it again.
// With several held, only the one taken last can go back.
int MP_PutBackMemory(int sessionId, void* buffer);
// Reader: how many nodes it may hold at once (1 to MP_MAX_READER_HOLDS; 1
// when registered). Holding several, it takes the next node while it still
// holds the earlier ones (a sender gathering frames into one write) and
// releases them in any order; a take beyond the limit, or past its first
// node beyond half the cache's nodes (a writer-priority writer always finds
// some to overwrite), answers MP_ALREADY_HOLDING. MP_ERR_BAD_ARG for a
// writer, a count out of range or a count below what the reader holds now.
int MP_SetReaderHolds(int sessionId, uint32_t count);
// Writer: gives a taken node back uncommitted.
int MP_ReleaseMemory(int sessionId, void* buffer);

// Empties a cache's ready list: a plain flush keeps what a reader-priority
// party still needs; a forced flush drops everything (held nodes are
// dropped and freed when released).
int MP_FlushMemory(int cacheId);
int MP_ForceFlushMemory(int cacheId);
