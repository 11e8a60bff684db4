/*
 * Runs one manager per opened database: a message module, an engine and a thread that serves
 * requests and then drives the storage, write and read passes. A request enters through MCT, is
 * handled by ManagerHandle under engineLock, and its record goes back to the sender through
 * mdbm_Reply. The password calls skip the messages and take the same lock from the caller's
 * thread. MDB_PlayerInit must come before MDB_Open, and the last MDB_PlayerRelease closes the
 * databases still listed.
 */
#include "player/engine/MDBM.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/LOG.h"
#include "core/MCT.h"
#include "core/XMLU.h"
#include "platform/rt/Thread.h"
#include "player/engine/MDBINFO.h"
#include "player/engine/MDBM_Internal.h"
#include "player/engine/MDBM_WriteInternal.h"
#include "player/engine/SYS.h"

namespace {

// The opened databases. Whichever thread opens or closes one changes the list
// (the backup engine closes its database on its own thread while a caller
// may be opening the next), so it is only read or changed under its lock.
std::mutex g_mdbmInstancesLock;
std::vector<MdbmInstance*> g_mdbmInstances;
// The direct calls' users; their set-up and release run under their own lock.
std::mutex g_mdbmPlayerLock;
// Atomic because MDB_Open reads it without the lock; changes are made under the lock.
std::atomic<int> g_mdbmPlayerUsers{0};

// The time range of one channel (0: every channel), zero times when none.
void ManagerChannelTime(MDB* e, uint16_t channel, uint32_t mediaType, MDB_Time* first, MDB_Time* last) {
    // A media type other than audio is taken as video. When the engine finds nothing, both times
    // are zeroed, so the caller's old values don't pass for a result.
    const uint8_t media = mediaType == MDB_MEDIA_AUDIO ? MDB_MEDIA_AUDIO : MDB_MEDIA_VIDEO;
    if (MDB_GetChannelTimeRange(e, channel, media, first, last) != MDB_RET_OK) *first = *last = MDB_Time{};
}

// Returns MDBM_RESULT_OK or MDBM_RESULT_FAIL; the engine's own status code is not passed on. The
// write side hears of the path after the engine has accepted it.
uint8_t ManagerAddPath(MdbmInstance* m, const char* path) {
    LOG_Print("[MDB] Add Path:%s\n", path);
    uint64_t total = 0, free = 0;
    if (SYS_GetDiskFreeSpace(path, &total, &free) != 0) {
        LOG_Print("[MDB] Add Path Fail, Get Space Fail\n");
        return MDBM_RESULT_FAIL;
    }
    // Compares the disk's whole size, not its free space, so a full disk can pass. The shift turns
    // bytes into MiB: 10,737,418,240 bytes give 10,240.
    if ((total >> 20) < m->neededMiB) {
        LOG_Print("[MDB] Add Path Fail, Space Size %d is smaller than the reserved size:%d\n",
                  static_cast<int>(total >> 20), static_cast<int>(m->neededMiB));
        return MDBM_RESULT_FAIL;
    }
    if (MDB_AddStorePath(m->engine, path) != MDB_RET_OK) {
        LOG_Print("[MDB] Add Path into MDB FAIL\n");
        return MDBM_RESULT_FAIL;
    }
    mdbm_WritePathAdded(m, path);
    return MDBM_RESULT_OK;
}

// Handles one message with engineLock held from start to reply. The write, read and storage
// handlers are asked in turn, and the first that returns true ends the search; the switch takes
// what is left. A request whose record mdbm_Record refuses gets no reply. `length` must not exceed
// the buffer, which the main loop checks beforehand.
void ManagerHandle(MdbmInstance* m, uint16_t id, uint16_t sender, const std::vector<uint8_t>& buf,
                   uint16_t length) {
    std::lock_guard lock(m->engineLock);
    if (mdbm_HandleWriteMessage(m, id, sender, buf.data(), length)) return;
    if (mdbm_HandleReadMessage(m, id, sender, buf.data(), length)) return;
    if (mdbm_HandleStorageMessage(m, id, sender, buf.data(), length)) return;
    switch (id) {
        case MDB_Req_GetInfo: {
            MdbGetInfoRecord r;
            if (!mdbm_Record(buf.data(), length, &r)) return;
            r.result = MDBM_RESULT_OK;
            // The ids go straight into the array the record points to, so the sender must keep it
            // alive until the reply. Ids beyond the capacity are counted but not stored: 20
            // channels with a capacity of 16 give found 20 and 16 ids.
            if (r.channels && r.capacity) {
                const int n = MDB_GetChannelList(m->engine, r.channels, r.capacity);
                r.found = static_cast<uint16_t>(std::max(n, 0));
                if (n < 0) r.result = MDBM_RESULT_FAIL;
            }
            // Channel 0 asks for the span of all video channels. Without one the result is a
            // failure, though `found` keeps its count.
            if (r.result == MDBM_RESULT_OK &&
                MDB_GetChannelTimeRange(m->engine, 0, MDB_MEDIA_VIDEO, &r.first, &r.last) != MDB_RET_OK)
                r.result = MDBM_RESULT_FAIL;
            r.recycling = m->recycle.inProgress || MDB_IsRecycling(m->engine) ? 1 : 0;
            r.writeByteRate = m->writeSide ? m->writeSide->writeByteRate : 0;
            r.readByteRate = m->readByteRate;
            mdbm_Reply(m, id, sender, &r, sizeof r);
            return;
        }
        case MDB_Req_GetChannelTime: {
            MdbChannelTimeRecord r;
            if (!mdbm_Record(buf.data(), length, &r)) return;
            ManagerChannelTime(m->engine, r.channelId, r.mediaType, &r.first, &r.last);
            mdbm_PreviewTimes(m, r.channelId, r.mediaType, &r.first, &r.last);
            mdbm_Reply(m, id, sender, &r, sizeof r);
            return;
        }
        case MDB_Req_GetPathInfo: {
            MdbPathInfoRecord r;
            if (!mdbm_Record(buf.data(), length, &r)) return;
            // The path comes from the sender's bytes; the forced zero keeps the string calls
            // inside the record.
            r.path[sizeof r.path - 1] = 0;
            LOG_Print("[LINUX] GET REQ INFO {%d}\n", id);
            MDB_GetPathInfo(m->engine, r.path, &r.info);
            mdbm_Reply(m, id, sender, &r, sizeof r);
            return;
        }
        case MDB_Req_GetChannelTimes: {
            MdbChannelTimesRecord r;
            if (!mdbm_Record(buf.data(), length, &r)) return;
            // The three arrays are the sender's and are filled in place. If one of them is null
            // the loop does nothing and the record is still sent back.
            for (uint16_t i = 0; r.firsts && r.lasts && r.channelIds && i < r.count; ++i) {
                ManagerChannelTime(m->engine, r.channelIds[i], r.mediaType, &r.firsts[i], &r.lasts[i]);
                mdbm_PreviewTimes(m, r.channelIds[i], r.mediaType, &r.firsts[i], &r.lasts[i]);
            }
            mdbm_Reply(m, id, sender, &r, sizeof r);
            return;
        }
        case MDB_Req_WriteInfo: {
            // Written to every store; the write's result is not reported.
            MdbInfoRecord r;
            if (!mdbm_Record(buf.data(), length, &r)) return;
            char text[MDBINFO_TEXT_MAX];
            uint32_t size = sizeof text;
            // A text that does not fit gives return 0 with size 0, so the size is tested too;
            // otherwise the stores' information files would be written with no content.
            if (MDB_WriteUserData(text, &size, &r) == 0 && size > 0)
                MDB_WriteUserDataFile(m->engine, reinterpret_cast<const uint8_t*>(text), size);
            mdbm_Reply(m, id, sender, &r, sizeof r);
            return;
        }
        case MDB_Req_ReadInfo: {
            // From the write store; the record stays as it was when there is none.
            MdbInfoRecord r;
            if (!mdbm_Record(buf.data(), length, &r)) return;
            const char* path = MDB_GetWritePath(m->engine);
            // r.count goes in as the capacity of the sender's channel array and comes back as the
            // number of entries read.
            if (*path) MDB_ReadInfo(path, &r);
            mdbm_Reply(m, id, sender, &r, sizeof r);
            return;
        }
        case MDB_Req_AddPath:
        case MDB_Req_RemovePath: {
            MdbPathRecord r;
            if (!mdbm_Record(buf.data(), length, &r)) return;
            r.path[sizeof r.path - 1] = 0;
            if (id == MDB_Req_AddPath) {
                // The owner is set before the path is added, because loading the store may report
                // dropped channels and ManagerEngineEvent drops that notice while there is no
                // owner. An owner already set stays.
                if (m->owner == 0) m->owner = sender;
                r.result = ManagerAddPath(m, r.path);
                if (r.result == MDBM_RESULT_OK) m->storageFull = false;
            } else {
                LOG_Print("[MDB] Remove Path:%s\n", r.path);
                // The write side is told before the engine gives up the store, and
                // mdbm_PathRemoved gets the outcome afterwards; keep this order.
                mdbm_WritePathRemoving(m, r.path);
                r.result = MDB_RemoveStorePath(m->engine, r.path, m->neededMiB);
                mdbm_PathRemoved(m, r.result);
            }
            mdbm_Reply(m, id, sender, &r, sizeof r);
            return;
        }
        case MDB_Req_SetTimeOffset: {
            MdbTimeOffsetRecord r;
            if (!mdbm_Record(buf.data(), length, &r)) return;
            m->timeOffset = r.seconds;
            mdbm_Reply(m, id, sender, &r, sizeof r);
            return;
        }
        case MDB_Req_SetRecycle: {
            MdbRecycleRecord r;
            if (!mdbm_Record(buf.data(), length, &r)) return;
            // Off is stored as a threshold of 0. Switching on fills in a default only when there
            // is none: with 1,024 MiB needed it becomes 3,072, while a threshold already set
            // stays.
            if (!r.on)
                m->recycleMiB = 0;
            else if (m->recycleMiB == 0)
                m->recycleMiB = m->neededMiB + 2048;
            // The amount is capped, and the reply carries the value really kept, so the sender can
            // see a cut.
            m->recycleAmountMiB = std::min(r.amountMiB, MDBM_RECYCLE_AMOUNT_MAX);
            m->storageCheck = true;
            m->lastCheckUs = -1;
            r.result = 0;
            r.amountMiB = m->recycleAmountMiB;
            mdbm_Reply(m, id, sender, &r, sizeof r);
            return;
        }
        case MDB_Req_SetOwner:
            m->owner = sender;
            mdbm_Reply(m, id, sender, nullptr, 0);
            return;
        case MDB_Req_StartCheck:
            mdbm_Reply(m, id, sender, nullptr, 0);
            // The last check time is reset only when checking was off, so repeating this request
            // does not disturb a check cycle already running.
            if (!m->storageCheck) m->lastCheckUs = -1;
            m->storageCheck = true;
            return;
        case MDBM_QUIT:
            LOG_Print("MDB main thread stopping...\n");
            m->quit = true;
            return;
        default:
            return;  // not served: no reply
    }
}

constexpr int64_t kManagerFlagResetUs = 3'000'000;

// Blocked and exhausted flags wait for the caches' notices; a reset every
// few seconds keeps a lost notice from stalling a session for good.
void ManagerResetFlags(MdbmInstance* m) {
    const int64_t now = mdbm_NowUs();
    // A last reset time of 0 means none yet, so the first call resets at once. Later the gap must
    // exceed 3,000,000 µs: after a reset at 10,000,000 the next comes from 13,000,001 on.
    if (m->lastFlagResetUs && now - m->lastFlagResetUs <= kManagerFlagResetUs) return;
    m->lastFlagResetUs = now;
    for (MdbmReadSession& s : m->reads) s.video.blocked = s.audio.blocked = false;
    m->audioBuffersOut = m->videoBuffersOut = false;
}

// Waits up to `ms` of the injected clock for a message (or another wake).
void ManagerIdleWait(MdbmInstance* m, int ms) {
    // The delete thread may hurry while the manager has nothing to do.
    MDB_DeleteFast(m->engine);
    const int64_t until = mdbm_NowUs() + int64_t{ms} * 1000;
    // Waits in slices of 10 ms of real time and looks at the injected clock between them, since
    // that clock may run differently. A wake ends the wait early.
    while (mdbm_NowUs() < until)
        if (m->wake.AcquireFor(std::chrono::milliseconds(10))) return;
}

// The manager's loop: storage pass, all waiting messages, then the write and read passes, then a
// wait if there was nothing to do. engineLock is taken separately for each of these steps, which
// gives direct calls from other threads a chance to get in between.
void MDBM_Main_Thread(MdbmInstance* m) {
    std::vector<uint8_t> buf(1024);
    while (!m->quit) {
        // Drained before the queue is read, so a wake released during this pass is kept and cuts
        // the idle wait short.
        m->wake.Drain();
        bool worked;
        {
            std::lock_guard lock(m->engineLock);
            worked = mdbm_StoragePass(m);
        }
        bool any = false;
        for (;;) {
            uint16_t length = static_cast<uint16_t>(buf.size()), sender = 0;
            const uint16_t id = MCT_ReceiveMessage(m->mainModule, &length, &sender, buf.data());
            if (id == 0) break;
            // The receive reports the message's real length here. The second call, without a
            // buffer, takes it off the queue; without that the loop would meet the same message
            // again.
            if (length > buf.size()) {
                // Larger than any record of this interface: dropped.
                MCT_ReceiveMessage(m->mainModule, nullptr, &sender, nullptr);
                continue;
            }
            any = true;
            ManagerHandle(m, id, sender, buf, length);
            if (m->quit) break;
        }
        if (m->quit) break;
        int waitMs;
        {
            std::lock_guard lock(m->engineLock);
            const int writeWaitMs = mdbm_WritePass(m);
            // The shorter wish counts: 5 ms from the write pass and 20 from the read pass give 5,
            // and a 0 from either starts the next round without waiting.
            waitMs = std::min(writeWaitMs, mdbm_ReadPass(m));
            ManagerResetFlags(m);
        }
        m->lastPassIdle = !any && !worked && waitMs > 0;
        if (m->lastPassIdle) ManagerIdleWait(m, waitMs);
    }
    {
        // Sessions are stopped on this thread, while the engine and the write side still exist;
        // MDBM_Destroy frees those after the join.
        std::lock_guard lock(m->engineLock);
        mdbm_StopAllReadSessions(m);
        mdbm_StopAllWriteSessions(m);
        mdbm_StorageQuit(m);
    }
    LOG_Print("MDB main thread stopped\n");
    // Set last: once it is true, MDBM_Destroy goes on to join the thread and delete the instance.
    m->ended = true;
}

// Engine events: a recycling pass carried out, damaged channels dropped
// while a store loaded.
void ManagerEngineEvent(int what, int row, const char* path, void* user) {
    auto* m = static_cast<MdbmInstance*>(user);
    if (what == 0) {
        // The delete thread carried out the last job of a recycling pass.
        m->recycleEvent = true;
        m->wake.Release();
        return;
    }
    if (what != 1 || !m->owner) return;
    // The record starts zeroed and at most 255 bytes are copied, so a long path is cut but still
    // ends in a zero.
    char record[256] = {};
    std::strncpy(record, path, sizeof record - 1);
    MCT_SendMessage(m->mainModule, MDB_Notify_StoreRepaired, static_cast<uint16_t>(row), m->owner, 0, 0,
                    record, sizeof record);
}

// The lock covers the search, not the use of the result: the pointer is good until the instance is
// destroyed.
MdbmInstance* ManagerById(uint16_t id) {
    std::lock_guard lk(g_mdbmInstancesLock);
    for (MdbmInstance* m : g_mdbmInstances)
        if (m->mainModule == id) return m;
    return nullptr;
}

}  // namespace

// A receiver of 0 means nobody waits for an answer, and nothing is sent. The reply's id is the
// request's id plus MDBM_REPLY.
void mdbm_Reply(MdbmInstance* m, uint16_t request, uint16_t to, const void* record, uint32_t length) {
    if (to)
        MCT_SendMessage(m->mainModule, static_cast<uint16_t>(request + MDBM_REPLY), 0, to, 0, 0, record,
                        length);
}

// Builds an instance in the order module, engine, write side, path, thread; a failure undoes the
// steps already taken in reverse and returns nullptr. A path that cannot be added is no failure:
// the manager starts without it, and one can be added later by message.
MdbmInstance* MDBM_Init(const char* path, uint16_t maxChannels, uint16_t writeSessions, uint16_t readSessions,
                        uint16_t bufferMiB, bool writeMode, uint32_t neededMiB, uint32_t recycleMiB,
                        uint32_t fullMiB, int32_t timeOffset) {
    const uint16_t module = MCT_RegisterModule(MDBM_MODULE_TYPE, 0, 0);
    if (module == MCT_NO_MODULE) return nullptr;
    auto* m = new MdbmInstance;
    m->mainModule = module;
    m->neededMiB = neededMiB;
    m->recycleMiB = recycleMiB;
    m->fullMiB = fullMiB;
    m->writeMode = writeMode;
    m->timeOffset = timeOffset;
    m->reads.resize(readSessions);
    m->engine = MDB_Create(maxChannels, writeSessions, readSessions + 1, writeMode);
    if (!m->engine) {
        MCT_UnregisterModule(module);
        delete m;
        return nullptr;
    }
    MDB_SetCallback(m->engine, ManagerEngineEvent, m);
    if (!mdbm_CreateWriteSide(m, writeSessions, bufferMiB, writeMode)) {
        MDB_Destroy(m->engine);
        MCT_UnregisterModule(module);
        delete m;
        return nullptr;
    }
    // No engineLock is needed here, as the manager thread does not run yet and the instance is not
    // in the list.
    if (path && *path) ManagerAddPath(m, path);
    // The wake is tied to the module before the thread starts, so messages can end its very first
    // idle wait.
    MCT_SetModuleEvent(module, &m->wake);
    m->thread = std::make_unique<rt::Thread>(
        "MDBM_Main_Thread", [m] { MDBM_Main_Thread(m); }, rt::Thread::Start::Running, "MDBM_Main");
    std::lock_guard lk(g_mdbmInstancesLock);
    g_mdbmInstances.push_back(m);
    return m;
}

// Taking the instance off the list comes first: ManagerById no longer finds it, and a second call
// for the same instance, or one with nullptr, returns here without touching it.
void MDBM_Destroy(MdbmInstance* instance) {
    {
        std::lock_guard lk(g_mdbmInstancesLock);
        const auto it = std::find(g_mdbmInstances.begin(), g_mdbmInstances.end(), instance);
        if (it == g_mdbmInstances.end()) return;
        g_mdbmInstances.erase(it);
    }
    MdbmInstance* m = instance;
    // The quit request goes through the manager's own queue. Sending is tried up to 50 times, 100
    // ms apart, about 5 seconds in all; the wait for the thread's end is 1,000 times 5 ms, again
    // about 5 seconds.
    for (int tries = 0; tries < 50; ++tries) {
        if (MCT_SendMessage(m->mainModule, MDBM_QUIT, 0, m->mainModule, 0, 0, nullptr, 0) == MCT_OK) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    for (int waits = 0; waits < 1000 && !m->ended; ++waits)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (!m->ended) {
        // Its memory stays for the thread that still runs on it.
        LOG_Print("MDB main thread did not stop, instance left\n");
        return;
    }
    m->thread->Join();
    // The event is taken from the module before the instance goes, because `wake` is a member of
    // it.
    MCT_SetModuleEvent(m->mainModule, nullptr);
    MCT_UnregisterModule(m->mainModule);
    mdbm_DestroyWriteSide(m);
    MDB_Destroy(m->engine);
    delete m;
}

MdbmInstance* MDBM_InstanceOf(uint16_t managerId) {
    return ManagerById(managerId);
}

uint16_t MDBM_ModuleId(const MdbmInstance* instance) {
    return instance ? instance->mainModule : 0;
}

int MDB_PlayerInit() {
    std::lock_guard lk(g_mdbmPlayerLock);
    // Only the first user sets up the shared services; later ones just raise the count, and each
    // needs its own MDB_PlayerRelease.
    if (g_mdbmPlayerUsers++ > 0) return 0;
    MCT_SetProfile(MctProfile::Compact);
    MCT_Create();
    XMLU_Init();
    for (uint16_t id : {0x1001, 0x1002, 0x1003, 0x1011, 0x1012, 0x101A, 0x1021, 0x1041})
        MCT_RegisterServiceMessage(MDBM_MODULE_TYPE, id);
    MDB_Init(0);
    return 0;
}

int MDB_PlayerRelease() {
    std::lock_guard lk(g_mdbmPlayerLock);
    // A release without a matching start changes nothing, so the count cannot fall below zero.
    if (g_mdbmPlayerUsers <= 0) return 0;
    if (--g_mdbmPlayerUsers > 0) return 0;
    for (;;) {
        MdbmInstance* first = nullptr;
        {
            // The list's lock must be let go before MDBM_Destroy, which takes the same
            // non-recursive mutex. The loop ends because each call removes the front instance from
            // the list, even when its thread does not stop.
            std::lock_guard instances(g_mdbmInstancesLock);
            if (g_mdbmInstances.empty()) break;
            first = g_mdbmInstances.front();
        }
        MDBM_Destroy(first);
    }
    MDB_Release();
    MCT_Destroy();
    XMLU_Release();
    return 0;
}

uint16_t MDB_Open(const char* path, int32_t timeOffset, bool writeMode, const MdbWriteConfig* write,
                  const uint16_t* readSessions, const MdbEngineConfig* engine) {
    // Returns 0 when the player was not started or when all three settings are missing. A single
    // missing one is replaced by its default record, or by 0 read sessions.
    if (g_mdbmPlayerUsers < 1 || (!write && !readSessions && !engine)) return 0;
    const MdbWriteConfig w = write ? *write : MdbWriteConfig{};
    const MdbEngineConfig c = engine ? *engine : MdbEngineConfig{};
    MdbmInstance* m =
        MDBM_Init(path, c.maxChannels, w.writeSessions, readSessions ? *readSessions : 0, w.bufferMiB,
                  writeMode, w.neededMiB, c.recycleMiB, w.fullWarningMiB, timeOffset);
    return m ? m->mainModule : 0;
}

int MDB_Close(uint16_t managerId) {
    MdbmInstance* m = ManagerById(managerId);
    if (!m) return -1;
    MDBM_Destroy(m);
    return 0;
}

// Answers on the caller's thread; engineLock keeps the manager's passes out meanwhile. An unknown
// manager id gives 0, the same as an unprotected store.
uint8_t MDB_IsProtected(uint16_t managerId) {
    MdbmInstance* m = ManagerById(managerId);
    if (!m) return 0;
    std::lock_guard lock(m->engineLock);
    return MDB_IsProtected(m->engine);
}

uint8_t MDB_CheckPassword(uint16_t managerId, const char* password) {
    MdbmInstance* m = ManagerById(managerId);
    if (!m) return MDBM_RESULT_FAIL;
    std::lock_guard lock(m->engineLock);
    return MDB_CheckPassword(m->engine, password);
}
