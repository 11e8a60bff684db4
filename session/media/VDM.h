// The video decode manager: decodes the video of linked streams into the
// links' buffer caches.
//
// For every started slot a decode step reads frames from the stream's media
// cache, waits for a key frame, skips ahead to the newest key frame when a
// live stream lags, decodes each frame with the codec glue straight into a
// writer block of the link's cache (at the size the reader asked for with
// BFC_SetWantedSize, else the source size) and commits it with the
// picture's time, size and channel. A scheduler (LDC) runs the steps of all
// started slots on a pool of worker threads, one per processor (at least
// four); a slot's steps all run on one worker, which the slot's media-cache
// notices and its reader's consumption wake.
//
// Threads: VDM_Start and VDM_Stop may be called from any thread (the media
// player serialises them); VDM_Stop waits for a step that is running.
#pragma once

#include <chrono>
#include <cstdint>

struct BfcCache;
struct LdcScheduler;
namespace rt {
class Semaphore;
}  // namespace rt

int VDM_Init(uint16_t slotCount);
int VDM_Release();
int VDM_Start(int slot, int streamCacheId, BfcCache* cache, int live, int closeAfterEachPicture);
int VDM_Stop(int slot);
// Pictures committed and decodes that failed since the start (for tests and benchmarks).
uint64_t VDM_PictureCount(int slot);
uint64_t VDM_FailureCount(int slot);

// The scheduler. A step returns 0 when it made progress (the decode step:
// took a frame), -1 when it had nothing to do, LDC_STEP_BLOCKED when it
// waits for its reader, LDC_STEP_DRAINED when it made progress and found
// nothing more to do (its wake-up armed); a worker walks its objects again
// at once after progress, unless every step that made any was drained. An
// object stays with one worker while it is listed (by default the worker
// with the fewest objects); each worker walks its own objects in the order
// they were added. Idle workers sleep until their semaphore is released
// (LDC_WorkerSemaphore: the wake-ups of that worker's objects) or a bounded
// while: 10 ms when a step waits for its reader, else the idle wait (100 ms
// unless set).
inline constexpr int LDC_STEP_BLOCKED = -2;
inline constexpr int LDC_STEP_DRAINED = -3;
using LdcStep = int (*)(int slot, void* argument);
using LdcIdle = void (*)(void* argument, int worker);
LdcScheduler* LDC_Create(uint32_t stackSize, int priority, int objectCount, int listCount, LdcStep step);
void LDC_Destroy(LdcScheduler* scheduler);
// `worker` -1: the worker with the fewest objects.
int LDC_AddObject(int slot, LdcScheduler* scheduler, void* argument, int worker = -1);
int LDC_RemoveObject(LdcScheduler* scheduler, int slot);
int LDC_WorkerCount(const LdcScheduler* scheduler);
// The worker with the fewest objects, which LDC_AddObject takes by default.
int LDC_PickWorker(LdcScheduler* scheduler);
// The worker of a listed object; -1 when it is not listed.
int LDC_ObjectWorker(LdcScheduler* scheduler, int slot);
void LDC_SetIdleWait(LdcScheduler* scheduler, std::chrono::milliseconds wait);
// Called by a worker before it sleeps, with the worker's index.
void LDC_SetIdleHook(LdcScheduler* scheduler, LdcIdle idle, void* argument);
rt::Semaphore* LDC_WorkerSemaphore(LdcScheduler* scheduler, int worker);
// Wakes every worker.
void LDC_Wake(LdcScheduler* scheduler);

// The grid of motion cells for a picture: columns and rows of at most 32 ×
// 24 cells of a power-of-two size. false when the width is below 32 or the
// height 24 or below.
bool MotionGrid_Compute(int width, int height, int* columns, int* rows, int* columnShift, int* rowShift,
                        int* widthRemainder, int* heightRemainder);

// Elapsed time between two readings of the monotonic clock (microseconds).
double PerfElapsedMs(uint64_t start, uint64_t end);
double PerfElapsedUs(uint64_t start, uint64_t end);
int64_t PerfElapsedMsInt(uint64_t start, uint64_t end);
int64_t PerfElapsedUsInt(uint64_t start, uint64_t end);
