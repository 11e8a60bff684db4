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
// four); a slot's step never runs on two workers at once.
//
// Threads: VDM_Start and VDM_Stop may be called from any thread (the media
// player serialises them); VDM_Stop waits for a step that is running.
#pragma once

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

// The scheduler. A step returns 0 when it produced a picture, -1 when it
// had nothing to do, LDC_STEP_BLOCKED when it waits for its reader. Idle
// workers sleep until LDC_Wake (or the scheduler's semaphore, which a
// module of the message framework may signal) or a bounded while.
inline constexpr int LDC_STEP_BLOCKED = -2;
using LdcStep = int (*)(int slot, void* argument);
using LdcIdle = void (*)(void* argument);
LdcScheduler* LDC_Create(uint32_t stackSize, int priority, int objectCount, int listCount, LdcStep step);
void LDC_Destroy(LdcScheduler* scheduler);
int LDC_AddObject(int slot, LdcScheduler* scheduler, void* argument);
int LDC_RemoveObject(LdcScheduler* scheduler, int slot);
int LDC_WorkerCount(const LdcScheduler* scheduler);
// Called by a worker before it sleeps.
void LDC_SetIdleHook(LdcScheduler* scheduler, LdcIdle idle, void* argument);
rt::Semaphore* LDC_WakeSemaphore(LdcScheduler* scheduler);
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
