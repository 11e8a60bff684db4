// The manager's storage side: the periodic storage check with its notices,
// the thresholds (0x1034), recycling asked for (0x1041) or started by the
// check, run in slices of the manager's passes, and its report (0x1091).
#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "core/LOG.h"
#include "core/MCT.h"
#include "platform/rt/Clock.h"
#include "player/engine/MDBM_Internal.h"

namespace {

// This interval starts after a completed check. Setting lastCheckUs to -1 bypasses it, as
// MDB_Req_SetStorage does.
constexpr int64_t kStorageCheckEveryUs = 60'000'000;
constexpr int64_t kRecycleSliceEveryUs = 512'000;
// The loop compares this with elapsed time rounded down to whole 1024 µs units, so 31,743 µs still
// counts as 30,720 and goes on, while 31,744 µs ends the slice.
constexpr int64_t kRecycleSliceUs = 30'720;
// Steps count as 16 MiB each, so six steps (96) stay below this and the seventh (112) ends the
// slice.
constexpr uint32_t kRecycleSliceMiB = 100;
constexpr uint32_t kRecycleStepMiB = 16;
constexpr auto kRecycleQuitWait = std::chrono::seconds(5);

bool StorageTimeSet(MDB_Time t) {
    return t.sec != 0 || t.msec != 0;
}

bool StorageTimeLess(MDB_Time a, MDB_Time b) {
    return a.sec != b.sec ? a.sec < b.sec : a.msec < b.msec;
}

// The buffer starts zeroed and at most 255 bytes are copied, so a longer path is cut but still
// terminated.
void StorageNotifyPath(MdbmInstance* m, uint16_t id, const char* path) {
    char record[256] = {};
    std::strncpy(record, path, sizeof record - 1);
    mdbm_Notify(m, id, m->owner, record, sizeof record);
}

// The database's first video time; 0 when it holds no video.
MDB_Time StorageFirstVideo(MdbmInstance* m) {
    MDB_Time first, last;
    // A failed range query gives the zero time, which StorageTimeSet reads as not set.
    if (MDB_GetChannelTimeRange(m->engine, 0, MDB_MEDIA_VIDEO, &first, &last) != MDB_RET_OK) return {};
    return first;
}

// A delete-before time the data has already passed (or with no video
// left) asks for nothing more.
void StorageClearPassedTime(MdbmInstance* m) {
    MdbmInstance::Recycle& r = m->recycle;
    if (!StorageTimeSet(r.before)) return;
    const MDB_Time first = StorageFirstVideo(m);
    if (!StorageTimeSet(first) || !StorageTimeLess(first, r.before)) r.before = MDB_Time{};
}

void StorageCheck(MdbmInstance* m) {
    uint8_t r = MDB_CheckDBStorage(m->engine, m->neededMiB, m->recycleMiB, m->fullMiB);
    LOG_Print("[MDB] MDB_CheckDBStorage: %d\n", r);
    if (r == MDB_RET_MSG_FULL_THRESHOLD) {
        LOG_Print("[MDB] MDB_CheckDBStorage: MDB_RET_MSG_FULL_THRESHOLD\n");
        mdbm_Notify(m, MDB_Notify_FullWarning, m->owner, nullptr, 0);
        // The warning is only announced; this second answer decides what happens below.
        r = MDB_CheckDBStorage(m->engine, m->neededMiB, m->recycleMiB, m->fullMiB);
        LOG_Print("[MDB] MDB_CheckDBStorage: %d\n", r);
    }
    if (r == MDB_RET_RECYCLE_STARTED) {
        // With both flags set, RecycleSlice takes over the pass the engine has begun instead of
        // calling MDB_StartRecycle again.
        m->recycle.inProgress = true;
        m->recycle.started = true;
        m->recycle.toFreeMiB = m->recycleAmountMiB;
        // A requester already waiting keeps its claim to the final report; the owner takes the
        // role only when there is none.
        if (!m->recycle.requester && m->owner) {
            StorageNotifyPath(m, MDB_Notify_RecycleStart, MDB_GetRecyclePath(m->engine));
            m->recycle.requester = m->owner;
        }
    } else if (r == MDB_RET_STORE_SWITCHED) {
        // The count belongs to the store just left, so the new one starts from zero.
        m->writeErrors = 0;
        StorageNotifyPath(m, MDB_Notify_WritePath, MDB_GetWritePath(m->engine));
    } else if (r != MDB_RET_OK) {
        // While this is set, mdbm_WriteStep drops frames and still returns MDB_RET_OK.
        m->storageFull = true;
        if (!m->fullNotified) {
            StorageNotifyPath(m, MDB_Notify_WritePath, MDB_GetWritePath(m->engine));
            mdbm_Notify(m, MDB_Notify_StorageFull, m->owner, nullptr, 0);
        }
    }
    // No room at all stays told until a check finds something else.
    m->fullNotified = r == MDB_RET_FAIL;
}

// Takes the MiB of the current slice that are not yet in freedMiB. Clearing both goals stops
// mdbm_StoragePass from calling RecycleSlice, and the report then waits for recycleEvent.
void RecycleEnd(MdbmInstance* m, uint32_t sliceMiB) {
    MdbmInstance::Recycle& r = m->recycle;
    r.freedMiB += sliceMiB;
    r.toFreeMiB = 0;
    r.before = MDB_Time{};
    // Cleared before the engine call, so that an end signalled during or after that call is not
    // wiped out.
    m->recycleEvent = false;
    MDB_EndRecycle(m->engine);
    // An engine that could not start a pass (nothing to recycle, a
    // read-only engine) has no delete thread's end to report.
    if (!r.started || !MDB_IsRecycling(m->engine)) m->recycleEvent = true;
    r.started = false;
    r.reportDue = true;
}

// One slice of recycling → true when it did work.
bool RecycleSlice(MdbmInstance* m, int64_t now) {
    MdbmInstance::Recycle& r = m->recycle;
    // Also starts a new pass when work arrives after RecycleEnd cleared started. If the start
    // fails, started stays false and the loop below ends the recycling at its first turn.
    if (!r.inProgress || !r.started) {
        r.inProgress = true;
        r.started = MDB_StartRecycle(m->engine) == MDB_RET_OK && MDB_IsRecycling(m->engine);
    }
    // After a busy pass, slices keep their distance; after an idle one the next slice runs at
    // once.
    if (!m->lastPassIdle && now - r.lastSliceUs <= kRecycleSliceEveryUs) return false;
    r.lastSliceUs = now;
    StorageClearPassedTime(m);
    if (r.toFreeMiB == 0 && !StorageTimeSet(r.before)) {
        RecycleEnd(m, 0);
        return true;
    }
    uint32_t sliceMiB = 0;
    // What is still asked for in MiB once this slice's amount is counted.
    const auto left = [&] { return r.toFreeMiB - std::min(r.toFreeMiB, sliceMiB); };
    for (;;) {
        if (StorageTimeSet(r.before)) {
            MDB_Time newest;
            if (MDB_GetRecycleTime(m->engine, &newest) == MDB_RET_OK && StorageTimeLess(r.before, newest)) {
                // The next file holds frames after the time: kept.
                r.before = MDB_Time{};
                // The time goal is met, but an amount in MiB may remain, and then the loop goes on
                // for that alone.
                if (left() == 0) {
                    RecycleEnd(m, sliceMiB);
                    return true;
                }
            }
        }
        if (!r.started || MDB_RecycleStep(m->engine) < 0) {
            RecycleEnd(m, sliceMiB);
            return true;
        }
        sliceMiB += kRecycleStepMiB;
        StorageClearPassedTime(m);
        if (left() == 0 && !StorageTimeSet(r.before)) {
            RecycleEnd(m, sliceMiB);
            return true;
        }
        // Measured from the start of the manager's pass, so a storage check made in the same pass
        // uses up part of the slice.
        const int64_t elapsed = (mdbm_NowUs() - now) / 1024 * 1024;
        if (elapsed > kRecycleSliceUs || sliceMiB >= kRecycleSliceMiB) break;
    }
    r.freedMiB += sliceMiB;
    // With a delete-before time set, a slice may count more than was asked for. The minimum keeps
    // the unsigned value from wrapping: 20 left and 112 counted gives 0.
    r.toFreeMiB -= std::min(r.toFreeMiB, sliceMiB);
    return true;
}

// Reports the first video time as it stands after deletion. The record is reset only after the
// notice, which still needs its requester, and clearing storageFull lets writing resume.
void RecycleReport(MdbmInstance* m) {
    MdbmInstance::Recycle& r = m->recycle;
    MdbRecycleRequest done;
    done.mib = r.freedMiB;
    done.user = r.user;
    done.before = StorageFirstVideo(m);
    mdbm_Notify(m, MDB_Notify_RecycleDone, r.requester, &done, sizeof done);
    r = MdbmInstance::Recycle{};
    m->storageFull = false;
}

}  // namespace

int64_t mdbm_NowUs() {
    return rt::GetClock().Monotonic().count();
}

void mdbm_Notify(MdbmInstance* m, uint16_t id, uint16_t to, const void* record, uint32_t length) {
    if (to) MCT_SendMessage(m->mainModule, id, 0, to, 0, 0, record, length);
}

// True means the message belongs to this side, even when its record cannot be read; in that case
// no reply is sent.
bool mdbm_HandleStorageMessage(MdbmInstance* m, uint16_t id, uint16_t sender, const void* record,
                               uint16_t length) {
    switch (id) {
        case MDB_Req_SetStorage: {
            MdbStorageRecord r;
            if (!mdbm_Record(record, length, &r)) return true;
            // Must run before neededMiB is overwritten below, or the new value would be compared
            // with itself. The same goes for rearm and fullMiB.
            if (r.neededMiB < m->neededMiB || r.recycleMiB != 0) m->storageFull = false;
            const bool rearm = r.fullMiB != m->fullMiB;
            m->recycleMiB = r.recycleMiB;
            m->neededMiB = r.neededMiB;
            m->fullMiB = r.fullMiB;
            if (rearm) MDB_ArmFullWarning(m->engine);
            m->storageCheck = true;
            m->lastCheckUs = -1;
            r.result = 0;
            mdbm_Reply(m, id, sender, &r, sizeof r);
            return true;
        }
        case MDB_Req_Recycle: {
            MdbRecycleRequest r;
            if (!mdbm_Record(record, length, &r)) return true;
            // Amounts add up, while time, user and requester are replaced: requests for 100 and
            // then 50 MiB leave 150 to free and report to the second sender. No reply goes out
            // here; the report is the answer.
            m->recycle.toFreeMiB += r.mib;
            m->recycle.before = r.before;
            m->recycle.user = r.user;
            m->recycle.requester = sender;
            m->storageFull = false;
            return true;
        }
        default:
            return false;
    }
}

void mdbm_PathRemoved(MdbmInstance* m, uint8_t result) {
    if (result == MDB_RET_NO_WRITE_STORE) {
        m->storageFull = true;
        StorageNotifyPath(m, MDB_Notify_WritePath, MDB_GetWritePath(m->engine));
        mdbm_Notify(m, MDB_Notify_StorageFull, m->owner, nullptr, 0);
    } else if (result == MDB_RET_STORE_SWITCHED) {
        StorageNotifyPath(m, MDB_Notify_WritePath, MDB_GetWritePath(m->engine));
    }
}

bool mdbm_StoragePass(MdbmInstance* m) {
    const int64_t now = mdbm_NowUs();
    bool worked = false;
    if (m->writeMode && m->storageCheck &&
        (m->lastCheckUs < 0 || now - m->lastCheckUs >= kStorageCheckEveryUs)) {
        m->lastCheckUs = now;
        StorageCheck(m);
    }
    MdbmInstance::Recycle& r = m->recycle;
    // Runs after the check, so recycling that the check has just started can get its first slice
    // in the same pass.
    if (r.toFreeMiB > 0 || StorageTimeSet(r.before)) worked |= RecycleSlice(m, now);
    if (r.reportDue && m->recycleEvent) {
        RecycleReport(m);
        worked = true;
    }
    return worked;
}

void mdbm_StorageQuit(MdbmInstance* m) {
    MdbmInstance::Recycle& r = m->recycle;
    // A request not taken up yet is answered too: its asker is waiting.
    if (!r.inProgress && !r.reportDue && r.toFreeMiB == 0 && !StorageTimeSet(r.before)) return;
    // A recycling already ended must not be ended twice, since that would clear recycleEvent
    // again.
    if (!r.reportDue) RecycleEnd(m, 0);
    MDB_DeleteFast(m->engine);
    const auto until = std::chrono::steady_clock::now() + kRecycleQuitWait;
    // Polls for at most five seconds; the report goes out afterwards whether or not the event
    // came.
    while (!m->recycleEvent && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    RecycleReport(m);
}
