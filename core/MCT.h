// The module message framework of the components.
//
// Every module of the session component, the device command component and
// the player's engine is a numbered mailbox (module id 1..255). Any thread
// may send a numbered message with an optional payload to a module; the one
// thread that serves the module takes the messages out in arrival order.
// Payloads are copied into fixed-size blocks that the framework carves once
// at start (no heap allocation per message) and copied out again on receive.
//
// The framework is process-wide and reference counted:
//
//   MCT_Create()                      first call starts it, later calls count
//   id = MCT_RegisterModule(type, flags, owner)
//   MCT_SendMessage(...) / MCT_ReceiveMessage(...) / MCT_WaitMessage(...)
//   MCT_UnregisterModule(id)
//   MCT_Destroy()                     last call stops it
//
// A module's thread either polls MCT_ReceiveMessage, blocks in
// MCT_WaitMessage, waits on a semaphore it attached with MCT_SetModuleEvent,
// or is the framework's own module thread (a module registered with a
// callback). A module that needs a worker thread of its own and a private
// pool gets both with MCT_CreateModuleThread.
//
// Results are numbers, never exceptions: MCT_OK (0) and MCT_FAILED (255).
// Message id 0 means "none"; MCT_MSG_QUIT (0x9999) ends the dispatch thread,
// module threads and worker threads that take it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "platform/rt/Status.h"
#include "platform/rt/Thread.h"

namespace rt {
class Pool;
}  // namespace rt

inline constexpr uint16_t MCT_MSG_QUIT = 0x9999;
inline constexpr uint8_t MCT_OK = 0;
inline constexpr uint8_t MCT_FAILED = 255;
inline constexpr uint8_t MCT_NOT_REGISTERED = 10;  // MCT_UnregisterModule on a free slot
inline constexpr uint16_t MCT_NO_MODULE = 0xFFFF;  // MCT_RegisterModule refused
inline constexpr uint16_t MCT_MAX_MODULE_ID = 255;
inline constexpr uint16_t MCT_QUEUE_LENGTH = 128;  // messages waiting per module
inline constexpr uint16_t MCT_RING_LENGTH = 256;   // undirected messages waiting
// The receive length word is 16-bit, so longer payloads are refused at send.
inline constexpr uint32_t MCT_MAX_PAYLOAD = 0xFFFF;
// Module type of worker contexts and of the control core's own modules.
inline constexpr uint16_t MCT_TYPE_WORKER = 90;

// One payload block. A payload that fits a size class uses one block; a
// longer one is a chain of blocks of the largest class linked through `next`.
struct MctParameterBlock {
    MctParameterBlock* prev;
    MctParameterBlock* next;
    uint8_t* data;
    uint32_t length;    // whole payload length, in the first block of a chain
    uint16_t refCount;  // in the first block of a chain
    uint16_t classIndex;
};

// One message record, as queued.
struct MctMessage {
    MctParameterBlock* parameter;  // first payload block, or none
    uint16_t id;                   // 0 marks a free queue slot
    uint16_t value;                // caller's value, passed to module-thread callbacks
    uint16_t sender;
    uint16_t destination;  // 0: to the dispatcher
    uint8_t spareA;        // carried, delivered to nobody
    uint8_t spareB;
};

// Payload memory layouts. The session component uses the larger one; the
// player and the device command component were built for the compact one.
// All features (module threads, worker contexts, MCT_WaitMessage) are
// available with either.
enum class MctProfile { Kestrun, Compact };

struct MctConfig {
    int classCount;
    uint32_t blockSize[6];
    uint32_t blockCount[6];
    uint32_t areaSize;        // bytes of the payload area
    uint32_t chainBlockSize;  // block size of payload chains (the largest class)
};

const MctConfig& MCT_ConfigFor(MctProfile profile);
// Chooses the layout of the next start. MCT_FAILED while the framework runs
// with another layout (the first component to start decides for the process).
uint8_t MCT_SetProfile(MctProfile profile);
MctProfile MCT_GetProfile();

uint8_t MCT_Create();
uint8_t MCT_Destroy();

// Called on the module's own thread for every message when a module is
// registered with one: (message id | value << 16, module id,
// sender | destination << 16, payload or none, payload length). The payload
// is valid during the call only.
using MctModuleCallback =
    std::function<void(uint32_t idAndValue, uint16_t module, uint32_t senderAndDestination,
                       const void* payload, uint32_t length)>;

// → module id 1..255, or MCT_NO_MODULE when `type` is 0, every slot is taken
// or the framework is not running. With a callback the framework starts the
// module's thread ("MCT_Module_Thread_<id>") and stores no owner.
uint16_t MCT_RegisterModule(uint16_t type, uint16_t flags, uintptr_t owner, MctModuleCallback callback = {});
// → MCT_OK; MCT_NOT_REGISTERED for a free slot; MCT_FAILED for ids outside
// 1..255. Queued payloads are freed; a module thread is stopped first; a
// thread blocked in MCT_WaitMessage on the module returns 0.
uint8_t MCT_UnregisterModule(uint16_t id);
// Sets the owner once: MCT_FAILED for owner 0, a bad or free id, or an owner
// already set. The framework never reads the owner.
uint8_t MCT_SetModuleOwner(uint16_t id, uintptr_t owner);
uintptr_t MCT_GetModuleOwner(uint16_t id);
// Attaches a semaphore signalled on every message posted to the module
// (nullptr detaches it). The semaphore stays the caller's.
uint8_t MCT_SetModuleEvent(uint16_t id, rt::Semaphore* event);
// Attaches a function called with `context` on every message posted to the
// module (nullptr detaches it), so a module served by an event loop can wake
// that loop without a thread of its own. It runs on the sender's thread once
// the message is queued and the module's lock let go, so it may take the
// module's messages; it must be short. Detaching (nullptr) waits for hook
// calls under way on other threads: never detach from inside the hook.
uint8_t MCT_SetModuleHook(uint16_t id, void (*hook)(void*), void* context);
// A function that takes a module's messages on their senders' threads
// instead of its queue: (context, message id, sender, payload, payload
// length); the payload is valid during the call only. True when it took the
// message (the send answers MCT_OK), false when it refused it.
using MctSink = bool (*)(void* context, uint16_t id, uint16_t sender, const void* payload, uint32_t length);
// Attaches a sink (nullptr detaches it): while one is attached, a message
// sent to the module is neither copied into the framework's payload blocks
// nor queued, but handed to the sink once the module's lock is let go; what
// was queued before stays queued for the caller to take. For a module whose
// server keeps its own list (an event loop's pump): a message then costs its
// sender one lock round of the module. Sinks run on several senders'
// threads at once. Detaching waits for sink calls under way on other
// threads: never detach from inside the sink.
uint8_t MCT_SetModuleSink(uint16_t id, MctSink sink, void* context);

// Sends a message; the payload is copied and the caller keeps its buffer.
// → MCT_OK when queued (or taken by the module's sink); MCT_FAILED when
// refused: id 0, payload longer than MCT_MAX_PAYLOAD, no payload memory,
// destination outside 1..255 or not registered, full queue (the receiver is
// woken all the same), full ring, a sink that refused it.
// Destination 0 goes to the dispatcher, which discards it (nothing
// subscribes in this system) unless it is MCT_MSG_QUIT. The sender keeps
// the processor: the receiver is woken, never handed the processor (which
// would cost a sender holding a lock the receiver takes two sleeps, and any
// sender a turn of the run queue on a busy machine).
uint8_t MCT_SendMessage(uint16_t sender, uint16_t messageId, uint16_t value, uint16_t destination,
                        uint8_t spareB, uint8_t spareA, const void* payload, uint32_t length);
// Takes the oldest message of `module` → its id, or 0 when the queue is
// empty or the module is invalid. `*length` holds the buffer size on input
// and the payload length on output (0 without payload). When the payload
// does not fit, nothing is copied, `*length` is set to the length needed and
// the message stays queued: the caller can receive it again with a larger
// buffer. Without a buffer or a length word the payload is discarded.
uint16_t MCT_ReceiveMessage(uint16_t module, uint16_t* length, uint16_t* sender, void* buffer);

// Drops every message waiting for `module` under one hold of its lock
// → how many were dropped. For a module whose
// messages only wake its owner (the owner waits on the attached event and
// has nothing to read in them).
uint16_t MCT_DiscardMessages(uint16_t module);

// As MCT_ReceiveMessage, but waits for a message. timeout 0 waits without
// limit (until a message comes or the module is unregistered); otherwise it
// is a count of units of 1.024 ms on the runtime clock, after which 0 is
// returned.
uint16_t MCT_WaitMessage(uint16_t module, uint16_t* sender, void* buffer, uint16_t* length, uint16_t timeout);

// → MCT_OK, or MCT_FAILED when the service-message table (256) is full.
uint8_t MCT_RegisterServiceMessage(uint16_t type, uint16_t messageId);

// Drops the message's reference on its payload and clears its parameter.
void MCT_FreeParameter(MctMessage* message);

// Diagnostics: free blocks of a size class, messages waiting for a module,
// the framework's user count.
uint32_t MCT_FreeBlockCount(int classIndex);
uint16_t MCT_QueuedCount(uint16_t module);
uint16_t MCT_UserCount();

// How many times a shutdown retries a refused quit message, 100 ms apart,
// before it forces the quit through (default 50: five seconds).
void MCT_SetQuitPatience(uint32_t tries);

// ---------------------------------------------------------------- worker contexts

// The framework's part of a worker context. A caller's context record starts
// with this record (its first member) and may only add plain fields: the
// record is zero-filled, not constructed.
struct MctWorkerContext {
    rt::Pool* pool;             // the context's own pool (1024 bytes, +1024)
    rt::Thread* thread;         // the worker thread, created suspended
    rt::Semaphore* semaphore;   // the module's attached event (max 16)
    rt::RecursiveMutex* mutex;  // for the caller's fields
    uint16_t module;            // the worker's module (type 90)
};

// The worker's body: serves ctx->module and returns when it takes MCT_MSG_QUIT.
using MctThreadBody = std::function<void(MctWorkerContext* context)>;

// Allocates a zeroed context of `size` bytes (at least the framework's part)
// from a new pool, with its mutex. With a body: registers a module of type 90,
// attaches the semaphore and creates the worker thread suspended; the caller
// fills its fields and then calls context->thread->Resume().
// → 0; -1 when `context` is missing or no module slot is free.
int MCT_CreateModuleThread(MctWorkerContext** context, std::size_t size, MctThreadBody body);
// Stops the worker (quit message, then join), unregisters its module and
// releases the context with its pool. → 0, or -1 when `context` is missing.
int MCT_DestroyModuleThread(MctWorkerContext* context);
// The process-wide lock of the worker contexts, for reference counts that
// modules keep beside their workers.
rt::RecursiveMutex& MCT_WorkerLock();

// ---------------------------------------------------------------- runtime reference count

// A process-wide count of users of the component runtime: the first
// reference starts it, the last release stops it. → rt::kSuccess;
// PjlibRelease without a reference → rt::kNotFound.
rt::Status PjlibAddRef();
rt::Status PjlibRelease();

// ---------------------------------------------------------------- free lists

// A node of a free list: a caller-sized record whose first two fields are
// these links.
struct FreeListNode {
    FreeListNode* prev;
    FreeListNode* next;
};

struct FreeList {
    rt::Pool* pool;
    rt::RecursiveMutex* mutex;
    std::size_t nodeSize;
    FreeListNode* sentinel;
    bool initialised;
};

// → 1; 0 when `list` or `pool` is missing or the list is already initialised.
// Without a mutex one is made from the pool.
int FreeList_Init(rt::RecursiveMutex* mutex, std::size_t nodeSize, FreeList* list, rt::Pool* pool);
// The oldest node put back, or a new zeroed node from the pool when the list
// is empty; nullptr when the list is not initialised.
void* FreeList_Get(FreeList* list);
// Appends the node (first in, first out), unlinking it from any list first.
void FreeList_Put(void* node, FreeList* list);
