// Keeping a writing engine recording as disks fill: the storage check,
// switching the write store, recycling the oldest data file by file, and
// the delete thread that removes the freed files at a limited pace.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/rt/Clock.h"
#include "player/engine/MDB_Internal.h"

namespace {

using namespace mdb;

constexpr int64_t kDeleteSpacingUs = 512'000;
constexpr int64_t kSessionQuietUs = 61'441'024;

int64_t NowUs() {
    return rt::GetClock().Monotonic().count();
}

// Waits on the engine's clock until `deadline`; a stop or fast mode ends the
// wait at once.
void PaceUntil(MDB* e, int64_t deadline) {
    while (!e->deleteStop && !e->deleteFast && NowUs() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

// Sorts numbers across the wrap of the 32-bit counter: 0xFFxxxxxx before 0x00xxxxxx.
uint32_t WrapKey(uint32_t n) {
    return n + 0x01000000u;
}

void MDB_DeleteThread(MDB* e) {
    int64_t lastPause = NowUs();
    int64_t sum = 0;
    int count = 0;
    for (;;) {
        DeleteJob job;
        {
            std::unique_lock<rt::Mutex> lock(e->deleteMutex);
            if (e->deleteQueue.empty()) {
                if (e->deleteStop) break;
                lock.unlock();
                e->deleteWake.WaitFor(std::chrono::milliseconds(100));
                continue;
            }
            job = std::move(e->deleteQueue.front());
            e->deleteQueue.pop_front();
            e->deleteBusy = true;
        }
        for (uint32_t n : job.numbers) {
            if (!e->deleteFast) PaceUntil(e, lastPause + kDeleteSpacingUs);
            std::string path;
            const int64_t t0 = NowUs();
            if (FilePath(job.path, n, &path)) std::remove(path.c_str());
            sum += (NowUs() - t0) / 1024;
            if (++count >= 10 || sum > 30) {
                const int64_t pauseMs = sum > 250 ? 1000 : sum <= 30 ? 30 : 4 * sum;
                if (!e->deleteFast) PaceUntil(e, NowUs() + pauseMs * 1000);
                e->deleteFast = false;
                count = 0;
                sum = 0;
                lastPause = NowUs();
            }
        }
        PaceUntil(e, NowUs() + 500'000);
        {
            std::lock_guard<rt::Mutex> lock(e->deleteMutex);
            --e->deleteJobsInUse;
            e->deleteBusy = false;
        }
        if (job.last) {
            if (e->callback) e->callback(0, -1, job.path.c_str(), e->callbackUser);
            e->recycling = false;
        }
    }
}

RecycleChannel* RecycleHead(MDB* e) {
    RecycleChannel* head = nullptr;
    for (auto& c : e->recycleChannels)
        if (c.listed && (!head || WrapKey(c.oldestFile) < WrapKey(head->oldestFile))) head = &c;
    return head;
}

void DeleteListAdd(MDB* e, uint32_t n) {
    if (std::find(e->deleteList.begin(), e->deleteList.end(), n) != e->deleteList.end()) return;
    e->deleteList.push_back(n);
    if (static_cast<int>(e->deleteList.size()) >= kDeleteListMax) HandDeleteList(e, false);
}

// Index files the cursor has left behind go to the delete list.
void LeftBehind(MDB* e, const TreePath& before, const TreePath& after) {
    for (int i = 0; i < before.depth; ++i) {
        const uint32_t f = before.node[i].file;
        bool kept = false;
        for (int j = 0; j < after.depth && !kept; ++j) kept = after.node[j].file == f;
        if (kept) continue;
        DropFileBlocks(e, e->recycleStore, f);
        DeleteListAdd(e, f);
    }
}

}  // namespace

namespace mdb {

bool CutTreeAt(MDB* e, TreePath& p, uint16_t channelId, uint8_t mediaType) {
    const uint16_t row = p.store;
    uint8_t rec[kRecordSize];
    if (!CurrentRecord(e, &p, CacheClass::Recycle, rec)) {
        Log("Get index cache error on end recycling for channel %d,%d on file %lx, skip to next channel",
            channelId, mediaType, static_cast<unsigned long>(p.depth ? p.Leaf().file : 0u));
        return false;
    }
    const MDB_Time t = GetTime(rec);
    for (int i = p.depth - 1; i >= 0; --i) {
        PathNode& n = p.node[i];
        NodeView v;
        if (!LoadNode(e, row, &n, CacheClass::Recycle, &v) || v.count == 0) {
            Log("Index size too small error on end recycling for channel %d,%d, skip to next channel",
                channelId, mediaType);
            return false;
        }
        if (n.pos < 0 || n.pos >= static_cast<int32_t>(v.count)) {
            Log("Index record position over record count error on end recycling for channel %d,%d, skip to "
                "next "
                "channel",
                channelId, mediaType);
            return false;
        }
        CacheBlock* b = GetBlock(e, row, n.file, n.block, CacheClass::Recycle, false);
        if (!b) {
            Log("Get index group cache error on end recycling for channel %d,%d, file %lx, skip to next "
                "channel",
                channelId, mediaType, static_cast<unsigned long>(n.file));
            return false;
        }
        uint8_t* d = b->buf.get();
        const uint32_t pos = static_cast<uint32_t>(n.pos);
        uint32_t used = 0;
        switch (v.type) {
            case kTypeLeaf:
                std::memmove(d + kLeafHeader, d + kLeafHeader + kRecordSize * pos,
                             kRecordSize * (v.count - pos));
                used = kLeafHeader + kRecordSize * (v.count - pos);
                b->used = used;
                break;
            case kTypeGroup:
                std::memmove(d + kGroupHeader, d + kGroupHeader + kEntrySize * pos,
                             kEntrySize * (v.count - pos));
                used = kGroupHeader + kEntrySize * (v.count - pos);
                b->used = used;
                PutTime(d + 8, t);
                PutTime(d + kGroupHeader, t);
                break;
            case kTypeLevel0:
            case kTypeUpper: {
                const uint32_t at = v.type == kTypeLevel0 ? 4 : 24;
                const uint32_t entries = v.type == kTypeLevel0 ? kTable5Entries : kTable4Entries;
                const uint16_t first = static_cast<uint16_t>(v.first + pos);
                Put16(d + at, first);
                PutTime(d + entries + kEntrySize * first, t);
                if (v.type == kTypeUpper) PutTime(d + 8, t);
                b->used = std::max(b->used, entries + kEntrySize * (Get16(d + at + 2) + 1u));
                break;
            }
            default:
                return false;
        }
        ++b->changes;
        if (i > 0 && used) {
            // The parent's reference to this block: its first time and used bytes.
            PathNode& up = p.node[i - 1];
            NodeView pv;
            if (!LoadNode(e, row, &up, CacheClass::Recycle, &pv)) return false;
            CacheBlock* pb = GetBlock(e, row, up.file, up.block, CacheClass::Recycle, false);
            if (!pb) return false;
            const uint32_t upPos = static_cast<uint32_t>(up.pos);
            uint8_t* en = pv.type == kTypeGroup
                              ? pb->buf.get() + kGroupHeader + kEntrySize * upPos
                              : pb->buf.get() + (pv.type == kTypeLevel0 ? kTable5Entries : kTable4Entries) +
                                    kEntrySize * (pv.first + upPos);
            PutTime(en, t);
            if (pv.type != kTypeGroup) Put32(en + 16, used);
            ++pb->changes;
        } else if (i > 0) {
            PathNode& up = p.node[i - 1];
            NodeView pv;
            if (LoadNode(e, row, &up, CacheClass::Recycle, &pv) && pv.type == kTypeGroup) {
                CacheBlock* pb = GetBlock(e, row, up.file, up.block, CacheClass::Recycle, false);
                if (pb) {
                    PutTime(pb->buf.get() + kGroupHeader + kEntrySize * static_cast<uint32_t>(up.pos), t);
                    ++pb->changes;
                }
            }
        }
        n.pos = 0;
        n.limit = used ? used : n.limit;
    }
    return true;
}

void StartDeleteThread(MDB* e) {
    e->deleteThread = std::make_unique<rt::Thread>(
        "MDB_DeleteThread", [e] { MDB_DeleteThread(e); }, rt::Thread::Start::Running, "MDB_Delete");
}

void StopDeleteThread(MDB* e) {
    if (!e->deleteThread) return;
    e->deleteStop = true;
    e->deleteWake.Set();
    e->deleteThread->Join();
    e->deleteThread.reset();
}

void HandDeleteList(MDB* e, bool last) {
    if (e->deleteList.empty() && !last) return;
    if (e->recycleStore == kNoStore) {
        e->deleteList.clear();
        return;
    }
    for (uint32_t n : e->deleteList) CloseReadHandles(e, e->recycleStore, n);
    for (;;) {
        {
            std::lock_guard<rt::Mutex> lock(e->deleteMutex);
            if (e->deleteJobsInUse < kDeleteJobs) {
                ++e->deleteJobsInUse;
                e->deleteQueue.push_back(DeleteJob{e->deleteList, e->stores[e->recycleStore].path, last});
                break;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    e->deleteList.clear();
    e->deleteWake.Set();
}

bool DeletePending(const MDB* e, uint16_t row, uint32_t file) {
    return row == e->recycleStore &&
           std::find(e->deleteList.begin(), e->deleteList.end(), file) != e->deleteList.end();
}

bool BeforeRecycleBoundary(MDB* e, uint16_t row, uint16_t channelId, uint8_t mediaType, MDB_Time t,
                           MDB_Time* boundary) {
    if (!e->recyclePassOpen || row != e->recycleStore) return false;
    for (auto& c : e->recycleChannels) {
        if (c.channelId != channelId || c.mediaType != mediaType || c.gone || !c.cursor.depth) continue;
        uint8_t rec[kRecordSize];
        if (!CurrentRecord(e, &c.cursor, CacheClass::Recycle, rec)) return false;
        *boundary = GetTime(rec);
        return MDB_TimeLess(t, *boundary);
    }
    return false;
}

uint8_t SwitchWriteStore(MDB* e, uint32_t neededMiB) {
    auto findEmpty = [&] {
        for (uint16_t r = 0; r < kStores; ++r) {
            const MediaStore& s = e->stores[r];
            if (s.level > 8 && s.level != kLevelLoading && FreeMiB(s.path) >= neededMiB)
                return static_cast<int>(r);
        }
        return -1;
    };
    int target = findEmpty();
    if (target < 0) {
        RankStores(e);
        target = findEmpty();
    }
    if (target < 0) {
        if (e->writeStore == kNoStore || FreeMiB(e->stores[e->writeStore].path) <= neededMiB) {
            MDB_FreePreAlloc(e);
            CloseDataFile(e);
            e->writeStore = kNoStore;
            for (auto& s : e->writes)
                if (s.channelId) {
                    FlushWritePath(e, &s);
                    s.store = kNoStore;
                    s.levels = 0;
                    s.waitKey = true;
                }
            return MDB_RET_FAIL;
        }
        target = e->writeStore;
    }
    const uint16_t to = static_cast<uint16_t>(target);
    for (auto& s : e->writes)
        if (s.channelId) {
            FlushWritePath(e, &s);
            s.store = to;
            s.levels = 0;
            s.waitKey = true;
        }
    CloseDataFile(e);
    const int count = static_cast<int>(e->ring.size());
    MDB_FreePreAlloc(e);
    e->writeStore = to;
    e->preallocMode = e->stores[to].header.minor >= 3;
    MDB_PreAlloc(e, count);
    RankStores(e);
    e->stores[to].level = 8;
    return MDB_RET_STORE_SWITCHED;
}

}  // namespace mdb

uint8_t MDB_CheckDBStorage(MDB* engine, uint32_t neededMiB, uint32_t recycleMiB, uint32_t fullMiB) {
    if (!Valid(engine) || !engine->mayWrite) return MDB_RET_FAIL;
    MDB* e = engine;
    uint16_t w = e->writeStore;
    if (w == kNoStore) w = ChooseWriteStore(e);
    const uint32_t free = w == kNoStore ? 0 : FreeMiB(e->stores[w].path);
    bool emptyRoom = false;
    for (const auto& s : e->stores)
        if (s.level > 8 && s.level != kLevelLoading && static_cast<int>(&s - e->stores) != w &&
            FreeMiB(s.path) >= neededMiB)
            emptyRoom = true;
    if (e->fullArmed && free <= fullMiB && !emptyRoom) {
        e->fullArmed = false;
        return MDB_RET_MSG_FULL_THRESHOLD;
    }
    if (!e->fullArmed && free > fullMiB) e->fullArmed = true;
    if (free <= recycleMiB && !emptyRoom && !e->recycling)
        return MDB_StartRecycle(e) == MDB_RET_OK && e->recycling ? MDB_RET_RECYCLE_STARTED : MDB_RET_OK;
    if (free > neededMiB) return MDB_RET_OK;
    return SwitchWriteStore(e, neededMiB);
}

uint8_t MDB_StartRecycle(MDB* engine) {
    if (!Valid(engine)) return MDB_RET_FAIL;
    MDB* e = engine;
    if (e->recycling) return MDB_RET_OK;
    if (e->maxChannels == 0) return MDB_RET_FAIL;
    int row = -1;
    for (int r = 0; r < kStores; ++r) {
        const uint16_t l = e->stores[r].level;
        if (l >= 1 && l <= 8 && (row < 0 || l < e->stores[row].level)) row = r;
    }
    if (row < 0) return MDB_RET_FAIL;
    MediaStore& s = e->stores[row];
    bool otherPath = false;
    for (int r = 0; r < kStores; ++r)
        if (r != row && e->stores[r].level != kLevelFree && e->stores[r].path != s.path) otherPath = true;
    if (otherPath && s.startName == kStartName) {
        // The older generation keeps its own start index while it is recycled.
        const std::string from = s.path + kStartName, to = s.path + kRecycleName;
        std::rename(from.c_str(), to.c_str());
        if (FileExists(from + kBak)) std::rename((from + kBak).c_str(), (to + kBak).c_str());
        s.startName = kRecycleName;
        const uint8_t minor = s.header.minor;
        const uint32_t highest = s.highestFile;
        const std::string dir = s.path;
        const uint16_t fresh = mdb_LoadStartIndex(e, dir.c_str(), kStartName, true);
        if (fresh != MDB_NO_ROW) {
            e->stores[fresh].highestFile = std::max(e->stores[fresh].highestFile, highest);
            if (minor == 2) {
                e->stores[fresh].header.minor = 2;
                MDB_SaveIndexStart(e, fresh);
            }
        }
        if (e->writeStore == row) ChooseWriteStore(e);
    }
    e->recycleStore = static_cast<uint16_t>(row);
    const auto& entries = e->stores[row].entries;
    const std::size_t cap = e->recycleChannels.size();
    if (entries.size() > cap)
        Log("Channel Cnt in Start Index %d is bigger than Max Ch Cnt %d", static_cast<int>(entries.size()),
            static_cast<int>(cap));
    for (auto& c : e->recycleChannels) c = RecycleChannel{};
    for (std::size_t i = 0; i < entries.size() && i < cap; ++i) {
        RecycleChannel& c = e->recycleChannels[i];
        c.channelId = entries[i].channelId;
        c.mediaType = entries[i].mediaType;
        uint8_t rec[kRecordSize];
        bool ok = EdgePath(e, e->recycleStore, entries[i].topFile, +1, CacheClass::Recycle, &c.cursor) &&
                  CurrentRecord(e, &c.cursor, CacheClass::Recycle, rec);
        if (!ok && VerifyTree(e, e->recycleStore, entries[i].topFile, c.channelId, c.mediaType))
            ok = EdgePath(e, e->recycleStore, entries[i].topFile, +1, CacheClass::Recycle, &c.cursor) &&
                 CurrentRecord(e, &c.cursor, CacheClass::Recycle, rec);
        if (!ok) {
            Log("Get index cache error on prepare recycle for channel %d,%d on file %lx", c.channelId,
                c.mediaType, static_cast<unsigned long>(entries[i].topFile));
            c.cursor.depth = 0;
            continue;
        }
        c.oldestFile = Get32(rec + 12);
        c.listed = true;
    }
    e->recycling = true;
    e->recyclePassOpen = true;
    return MDB_RET_OK;
}

int32_t MDB_RecycleStep(MDB* engine) {
    if (!Valid(engine)) return -1;
    MDB* e = engine;
    if (!e->recyclePassOpen || e->maxChannels == 0) return -1;
    RecycleChannel* head = RecycleHead(e);
    if (!head) return -1;
    const uint32_t n = head->oldestFile;
    const uint16_t row = e->recycleStore;
    if (row == e->writeStore && e->dataFile && n == e->dataNumber) return -1;
    const int64_t now = NowUs();
    for (auto& s : e->writes)
        if (s.channelId && s.store == row && s.dataFile == n && now - s.lastWriteUs < kSessionQuietUs)
            return -1;
    for (auto& s : e->writes)
        if (s.channelId && s.store == row && s.dataFile == n) {
            // Closed and opened again: it goes on in a new data file.
            FlushWritePath(e, &s);
            s.levels = 0;
            s.waitKey = true;
            s.dataFile = 0;
        }
    for (auto& c : e->recycleChannels) {
        if (!c.listed || c.oldestFile != n) continue;
        c.listed = false;
        for (;;) {
            const TreePath before = c.cursor;
            if (!StepPath(e, &c.cursor, +1, CacheClass::Recycle)) {
                // Every frame of the channel was in the freed files.
                for (int i = 0; i < c.cursor.depth; ++i) {
                    DropFileBlocks(e, row, c.cursor.node[i].file);
                    DeleteListAdd(e, c.cursor.node[i].file);
                }
                RemoveEntry(e, row, c.channelId, c.mediaType);
                for (auto& r : e->reads)
                    if (r.channelId == c.channelId && r.mediaType == c.mediaType && r.path.store == row)
                        r.positioned = false;
                c.gone = true;
                c.cursor.depth = 0;
                break;
            }
            LeftBehind(e, before, c.cursor);
            uint8_t rec[kRecordSize];
            if (!CurrentRecord(e, &c.cursor, CacheClass::Recycle, rec)) break;
            if (Get32(rec + 12) != n) {
                c.oldestFile = Get32(rec + 12);
                c.listed = true;
                break;
            }
        }
    }
    DeleteListAdd(e, n);
    ReadSessionsToBoundary(e, row);
    return static_cast<int32_t>(kFileSize);
}

uint8_t MDB_EndRecycle(MDB* engine) {
    if (!Valid(engine)) return MDB_RET_FAIL;
    MDB* e = engine;
    if (!e->recyclePassOpen) return MDB_RET_OK;
    if (e->maxChannels == 0) return MDB_RET_FAIL;
    const uint16_t row = e->recycleStore;
    for (auto& c : e->recycleChannels)
        if (c.channelId && !c.gone && c.cursor.depth) CutTreeAt(e, c.cursor, c.channelId, c.mediaType);
    FlushStoreBlocks(e, row, false);
    HandDeleteList(e, true);
    e->recyclePassOpen = false;
    for (auto& c : e->recycleChannels) c = RecycleChannel{};
    for (auto& r : e->reads)
        if (r.channelId && r.positioned && r.path.store == row) {
            uint8_t rec[kRecordSize];
            if (!CurrentRecord(e, &r.path, r.cls, rec)) r.positioned = false;
        }
    MediaStore& s = e->stores[row];
    if (s.entries.empty() && s.startName == kRecycleName) {
        const std::string file = s.path + kRecycleName;
        mdb_RemoveStoreID(e, row, 0);
        std::remove(file.c_str());
        std::remove((file + kBak).c_str());
    } else {
        RankStores(e);
    }
    e->recycleStore = kNoStore;
    return MDB_RET_OK;
}

uint8_t MDB_GetRecycleTime(MDB* engine, MDB_Time* time) {
    if (!Valid(engine) || !time || !engine->recyclePassOpen) return MDB_RET_FAIL;
    RecycleChannel* head = RecycleHead(engine);
    if (!head) return MDB_RET_FAIL;
    const uint32_t n = head->oldestFile;
    bool any = false;
    for (auto& c : engine->recycleChannels) {
        if (!c.listed || c.oldestFile != n) continue;
        TreePath p = c.cursor;
        uint8_t rec[kRecordSize];
        while (CurrentRecord(engine, &p, CacheClass::Recycle, rec) && Get32(rec + 12) == n) {
            if (!any || MDB_TimeLess(*time, GetTime(rec))) *time = GetTime(rec);
            any = true;
            if (!StepPath(engine, &p, +1, CacheClass::Recycle)) break;
        }
    }
    if (any) time->sec += engine->baseSeconds;
    return any ? MDB_RET_OK : MDB_RET_FAIL;
}

bool MDB_IsRecycling(MDB* engine) {
    return Valid(engine) && engine->recycling;
}

const char* MDB_GetRecyclePath(MDB* engine) {
    if (!Valid(engine) || engine->recycleStore == kNoStore) return "";
    return engine->stores[engine->recycleStore].path.c_str();
}

void MDB_ArmFullWarning(MDB* engine) {
    if (Valid(engine)) engine->fullArmed = true;
}

void MDB_DeleteFast(MDB* engine) {
    if (Valid(engine)) engine->deleteFast = true;
}
