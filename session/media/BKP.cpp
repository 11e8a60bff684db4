/*
 * Copies recorded channels from a media server into a folder, as one media database per job or one
 * AVI file per channel. Callers add, start, may poll, and finally stop a job. A receive cache per
 * channel takes the data in, and the database or an AVI maker slot writes it out. One engine
 * thread drains the writers' messages, checks progress about once a second and reports through the
 * callback. Calls and thread share the job table under one recursive lock, and a stopped entry is
 * reused only once its outputs have closed.
 */
#include "session/media/BKP.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>

#include "core/LOG.h"
#include "core/MCT.h"
#include "platform/rt/Clock.h"
#include "platform/rt/Thread.h"
#include "player/engine/MDBM.h"
#include "player/engine/MDBM_Write.h"
#include "session/media/AVIMaker.h"
#include "session/media/MEDR.h"

namespace {

using namespace std::chrono_literals;

constexpr int kDefaultStallSeconds = 30;
// Both the longest idle wait of the engine's thread and the pause between two looks of
// BKP_WaitReceivers.
constexpr auto kCycle = 30ms;
// Passes of kCycle that BKP_WaitReceivers makes: 167 x 30 ms is about 5 s.
constexpr int kWaitPasses = 167;
constexpr auto kRemovePathWait = 5000ms;
// The receive caches' type of a recorded group.
constexpr int kGroupCacheType = 16;

// Shared by all engines of the process and set without a job lock, hence atomic; JobPass loads it
// afresh on each pass.
std::atomic<int> g_stallSeconds{kDefaultStallSeconds};

#define BKP_LOG(...)                             \
    do {                                         \
        LOG_SetLevel(7);                         \
        LOG_SetSource("BackupEngine", __LINE__); \
        LOG_Print(__VA_ARGS__);                  \
    } while (0)

// Idle covers both a job not started yet and one that has ended. Finishing means no more data is
// wanted but outputs are still closing.
enum class JobState : uint8_t { Idle = 0, Running = 1, Finishing = 2 };

// One channel's way from the receiver to its output. `active` says the channel takes part in the
// transfer, `receiving` that its end has not been reached yet. A database channel that is complete
// stays active, and keeps its cache, until its write stop is acknowledged; an AVI channel stays
// active after its slot is gone, so that the final result can count it.
struct BackupChannel {
    uint16_t number = 0;
    int cache = -1;
    int slot = -1;  // AVI maker slot
    // Seconds, cut to the job's own end when the job starts.
    int32_t end = 0;
    int32_t position = 0;  // the latest time written
    bool active = false, receiving = false, failed = false, closing = false;
    bool delivered = false;  // some data reached the output
    // The receiver let the cache go with the job's server: its entry may
    // already serve another job, so it is forgotten, never freed again.
    bool cacheReleased = false;
    // Progress watch: the position last seen and when it last moved.
    int32_t watched = 0;
    // Monotonic time; zero makes the next pass start the watch instead of judging a stall.
    std::chrono::microseconds movedAt{0};
};

// A table entry. `inUse` is the caller's claim on it, Holding() the outputs' claim; BKP_AddJob
// takes an entry only when both are gone, because late messages name a job by its table index
// alone.
struct BackupJob {
    bool inUse = false;
    JobState state = JobState::Idle;
    int type = 0;
    int server = -1;
    uint32_t group = 0;
    std::string folder;  // native, ends in '/'
    std::string name;
    uint32_t sizeLimit = 0;
    uint16_t timeZone = 0, summerTime = 0;
    // `jobEnd` is the latest end among the channels that have a recording in the range, so it can
    // lie before `end`. `progress` is a time on the same scale, not a percentage.
    int32_t begin = 0, end = 0, jobEnd = 0, progress = 0;
    bool result = false;  // no channel delivered data
    // 0xFFFF stands for no database; Holding() and the lookup by sender both depend on that
    // marker.
    uint16_t database = 0xFFFF;
    uint16_t count = 0;
    BackupChannel ch[kBackupMaxChannels];

    bool Closing() const {
        for (uint16_t i = 0; i < count; ++i)
            if (ch[i].closing) return true;
        return false;
    }
    bool Receiving() const {
        for (uint16_t i = 0; i < count; ++i)
            if (ch[i].receiving) return true;
        return false;
    }
    // Outputs that still hold caches, slots or a database: the entry is
    // taken again only once they are done.
    bool Holding() const {
        if (database != 0xFFFF) return true;
        for (uint16_t i = 0; i < count; ++i)
            if (ch[i].cache >= 0 || ch[i].slot >= 0) return true;
        return false;
    }
};

// Every folder entry other than "." and "..": a folder is empty without one.
bool EmptyFolder(const std::string& path) {
    DIR* d = ::opendir(path.c_str());
    // A folder that cannot be read counts as not empty, so a database job is refused there.
    if (!d) return false;
    bool empty = true;
    while (dirent* e = ::readdir(d)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        empty = false;
        break;
    }
    ::closedir(d);
    return empty;
}

// The write path as a native folder ending in '/': the control writes the
// folder with a trailing backslash, which here is only the separator.
std::string NativeFolder(std::string path) {
    while (path.size() > 1 && (path.back() == '\\' || path.back() == '/')) path.pop_back();
    // The loop stops at one character, so only an empty input ends up here. For example
    // "/mnt/usb\" becomes "/mnt/usb/"; separators inside the path are left as they are.
    if (path.empty()) return {};
    return path + "/";
}

// Creating files in a folder needs search permission as well as write permission, so both are
// asked for. access() judges by the real user id, not the effective one.
bool WritableFolder(const std::string& folder) {
    struct stat st {};
    return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
           ::access(folder.c_str(), W_OK | X_OK) == 0;
}

// Monotonic, so setting the wall clock neither causes nor hides a stall.
std::chrono::microseconds Now() {
    return rt::GetClock().Monotonic();
}

// Packs the table index and the channel's position into the one number that writers hand back: job
// 3, position 5 gives 196613, and OnMessage gets 3 and 5 again by dividing by 65536 and taking the
// remainder. The position must stay below 65536.
uint32_t UserValue(int job, int position) {
    return static_cast<uint32_t>(job) * 65536u + static_cast<uint32_t>(position);
}

}  // namespace

// The state behind the handle given to callers. `jobs` gets its size once in BKP_Init and is not
// resized later, so references to entries stay valid while the lock is released for a callback;
// what the entry holds may have changed by then.
struct BackupEngine {
    BackupEngineParams params;
    std::recursive_mutex lock;  // the job table; may be taken again by its holder
    std::vector<BackupJob> jobs;
    uint16_t module = 0xFFFF;
    // Given to the message module as its event and also released by FinishJob and BKP_Shutdown, so
    // the thread need not sit out its full wait.
    rt::Semaphore wake{0, 1};
    std::atomic<bool> quit{false};
    std::thread thread;
    int64_t lastSecond = 0;
    // Which libraries BKP_Init has brought up, so that a failed start undoes just those.
    bool mdb = false, maker = false, medr = false;

    // Null for an index outside the table. It does not look at `inUse`, so callers check that
    // themselves.
    BackupJob* At(int id) {
        return id >= 0 && id < static_cast<int>(jobs.size()) ? &jobs[static_cast<std::size_t>(id)] : nullptr;
    }
    void Report(int job, uint16_t channel, int status) {
        if (params.callback) params.callback(this, params.user, job, channel, status);
    }
    // A callback made with the lock released, for a job still in use.
    void ReportUnlocked(std::unique_lock<std::recursive_mutex>& lk, int job, uint16_t channel, int status) {
        // A stopped job reports nothing more. `lk` must hold the recursive lock exactly once, or
        // the unlock below would leave it taken during the callback. The callback may stop the
        // job, so a caller that goes on with the entry has to check it again.
        if (!jobs[static_cast<std::size_t>(job)].inUse) return;
        lk.unlock();
        Report(job, channel, status);
        lk.lock();
    }
    void FreeChannelCache(BackupChannel& c) {
        // The number is cleared in either case, which makes a second call harmless.
        if (c.cache >= 0 && !c.cacheReleased) MEDR_FreeCache(c.cache);
        c.cache = -1;
        c.cacheReleased = false;
    }
    // A job entry given up: its server goes with it.
    void Forget(BackupJob& j) {
        // The server goes first, since the reset wipes its number.
        RemoveServer(j);
        j = BackupJob{};
    }
    // The job's server entry is its own (the receiver never shares one), so
    // its removal releases every cache taken on it: the caches still held
    // are marked, and a later free of theirs, which could hit the entry of
    // the next job's channel, is left out.
    void RemoveServer(BackupJob& j) {
        if (j.server >= 0) {
            MEDR_RemoveServer(j.server);
            for (uint16_t i = 0; i < j.count; ++i)
                if (j.ch[i].cache >= 0) j.ch[i].cacheReleased = true;
        }
        j.server = -1;
    }

    // Under the lock; only for a running job.
    void FinishJob(int id, bool immediate) {
        BackupJob& j = jobs[static_cast<std::size_t>(id)];
        // Makes a repeated finish do nothing, whether it comes from a cancel, a stop, a write
        // error or the progress pass.
        if (j.state != JobState::Running) return;
        // `immediate` plays no part for a database: its channels are stopped through messages and
        // their acknowledgements awaited either way.
        if (j.type == kBackupDatabase) {
            // How far every channel got, as a look at the progress now would tell.
            int32_t t = j.jobEnd;
            // The slowest active channel decides. With begin 1000, jobEnd 1600 and channels at
            // 1300 and 1450, the job has got to 1300. A position before begin counts as begin and
            // leaves the progress unchanged.
            for (uint16_t i = 0; i < j.count; ++i)
                if (j.ch[i].active) t = std::min(t, std::max(j.ch[i].position, j.begin));
            if (t > j.begin) j.progress = std::max(j.progress, t);
            bool allFailed = true, any = false;
            for (uint16_t i = 0; i < j.count; ++i) {
                BackupChannel& c = j.ch[i];
                if (!c.active) continue;
                any = true;
                allFailed = allFailed && c.failed;
                // Set before the request goes out; the entry's database is closed only when no
                // channel is closing any more. OnMessage clears it on the acknowledgement.
                c.closing = true;
                c.receiving = false;
                MdbWriteRequest q;
                q.cacheId = c.cache;
                q.userValue = UserValue(id, i);
                q.channelId = c.number;
                q.stopInEvent = 1;
                q.forceDrain = 1;
                if (MCT_SendMessage(module, MDB_Req_StopWrite, 0, j.database, 0, 0, &q, sizeof q) != MCT_OK) {
                    // The manager cannot take it: the channel counts as closed.
                    c.closing = false;
                    c.active = false;
                    FreeChannelCache(c);
                }
            }
            // Kept for CloseDatabase, which reports status 1 for it: no channel was active at this
            // point, or all active ones failed.
            j.result = !any || allFailed;
            // The server stays until the database is closed: removing it
            // lets the receiver hand the caches the write channels still
            // drain to the next job.
            j.state = JobState::Finishing;  // the engine's thread closes the database
            wake.Release();
            return;
        }
        // The AVI way out without waiting: slots and caches are given back here, the job is idle
        // at once, and no end is reported because JobPass passes over idle AVI jobs.
        if (immediate) {
            for (uint16_t i = 0; i < j.count; ++i) {
                BackupChannel& c = j.ch[i];
                // Channels that already ended have neither a slot nor data to come.
                if (!c.receiving && c.slot < 0) continue;
                if (c.slot >= 0) AVIMaker_Release(c.slot);  // deletes an unfinished output
                c.slot = -1;
                FreeChannelCache(c);
                c.active = c.receiving = false;
            }
            RemoveServer(j);
            j.state = JobState::Idle;
            return;
        }
        for (uint16_t i = 0; i < j.count; ++i) {
            BackupChannel& c = j.ch[i];
            // Only asks the slot to end. Its notice arrives in OnMessage, which releases slot and
            // cache, and JobPass reports the job once no channel is receiving.
            if (c.receiving && c.slot >= 0) AVIMaker_Finish(c.slot);
        }
        j.state = JobState::Finishing;
    }

    // The engine's thread, under `lk`: the database of a finishing job whose
    // write channels have all closed is closed, and the job reports its end.
    void CloseDatabase(std::unique_lock<std::recursive_mutex>& lk, int id) {
        BackupJob& j = jobs[static_cast<std::size_t>(id)];
        // The acknowledgement handler and JobPass can both get here; the marker lets only the
        // first one close the database.
        if (j.database == 0xFFFF) return;
        const uint16_t database = j.database;
        const std::string folder = j.folder;
        j.database = 0xFFFF;
        j.state = JobState::Idle;
        // Copied, like the folder and the database number, before the entry is changed further.
        const bool nothing = j.result;
        {
            // The store is let go before the instance ends, from a module of
            // its own so that the answer is not mixed with the engine's.
            const uint16_t temp = MCT_RegisterModule(MCT_TYPE_WORKER, 0, 0);
            if (temp != MCT_NO_MODULE) {
                MdbPathRecord r;
                std::snprintf(r.path, sizeof r.path, "%s", folder.c_str());
                if (MCT_SendMessage(temp, MDB_Req_RemovePath, 0, database, 0, 0, &r, sizeof r) == MCT_OK) {
                    // Waits at most 5 s for the answer; other messages to the temporary module are
                    // dropped. The engine's lock stays held meanwhile, so calls that need the job
                    // table wait too.
                    const auto until = std::chrono::steady_clock::now() + kRemovePathWait;
                    uint8_t buffer[512];
                    for (;;) {
                        uint16_t length = sizeof buffer, sender = 0;
                        const uint16_t got = MCT_ReceiveMessage(temp, &length, &sender, buffer);
                        if (got == MDB_Ack_RemovePath || std::chrono::steady_clock::now() >= until) break;
                        if (got == 0) std::this_thread::sleep_for(2ms);
                    }
                }
                MCT_UnregisterModule(temp);
            }
        }
        MDB_Close(database);
        RemoveServer(j);
        BKP_LOG("[BKP] job %d: the media database in %s is closed", id, folder.c_str());
        // Last step, since it releases the lock: the entry is already idle, with no database and
        // no server, when the callback looks at it.
        ReportUnlocked(lk, id, 0, nothing ? 1 : 0);
    }

    void OnMessage(uint16_t id, uint16_t sender, const uint8_t* payload, uint16_t length);
    void JobPass();
    void Run();
};

void BackupEngine::OnMessage(uint16_t id, uint16_t sender, const uint8_t* payload, uint16_t length) {
    std::unique_lock lk(lock);
    // Finds the job that owns the database a message came from, or -1. The marker is excluded
    // because every entry without a database carries it.
    auto jobOfDatabase = [&](uint16_t module) -> int {
        for (std::size_t i = 0; i < jobs.size(); ++i)
            if (jobs[i].database == module && module != 0xFFFF) return static_cast<int>(i);
        return -1;
    };
    if (id == MDB_Ack_StopWrite && length >= sizeof(MdbWriteRequest)) {
        MdbWriteRequest q;
        // Copied out because the byte buffer has no alignment guarantee for the struct.
        std::memcpy(&q, payload, sizeof q);
        const int job = static_cast<int>(q.userValue / 65536u);
        BackupJob* j = At(job);
        // A late answer from a database the entry no longer owns is ignored, even though its index
        // still points into the table.
        if (!j || j->database != sender) return;
        for (uint16_t i = 0; i < j->count; ++i) {
            BackupChannel& c = j->ch[i];
            if (c.number != q.channelId) continue;
            FreeChannelCache(c);
            c.active = c.receiving = c.closing = false;
        }
        // The last acknowledgement closes the database right here, without waiting for the next
        // JobPass.
        if (!j->Closing() && j->state == JobState::Finishing) CloseDatabase(lk, job);
        return;
    }
    if (id == MDB_Notify_WriteError) {
        const int job = jobOfDatabase(sender);
        if (job < 0) return;
        BackupJob& j = jobs[static_cast<std::size_t>(job)];
        BKP_LOG("[BKP] job %d: the media database cannot write into %s any more", job, j.folder.c_str());
        const bool running = j.state == JobState::Running;
        // Stops the write channels first and then tells the caller. The job's ordinary end still
        // follows from CloseDatabase once the channels have closed.
        if (running) FinishJob(job, false);
        ReportUnlocked(lk, job, 0, kBackupStorageFailure);
        return;
    }
    // The answer to the question JobPass asks for each receiving channel: the first and last times
    // stored so far.
    if (id == MDB_Ack_GetChannelTime && length >= sizeof(MdbChannelTimeRecord)) {
        MdbChannelTimeRecord r;
        std::memcpy(&r, payload, sizeof r);
        const int job = jobOfDatabase(sender);
        if (job < 0) return;
        BackupJob& j = jobs[static_cast<std::size_t>(job)];
        if (j.state != JobState::Running) return;
        std::vector<std::pair<uint16_t, int>> reports;
        for (uint16_t i = 0; i < j.count; ++i) {
            BackupChannel& c = j.ch[i];
            if (c.number != r.channelId || !c.receiving) continue;
            const int32_t last = static_cast<int32_t>(r.last.sec);
            const int32_t first = static_cast<int32_t>(r.first.sec);
            if (r.last.sec == 0) continue;  // nothing written yet
            c.delivered = true;
            // With begin 1000 and end 1600, a last time of 1300 moves the position to 1300. The
            // maximum keeps an older answer from moving it back.
            if (last < c.end) {
                c.position = std::max(c.position, last);
                continue;
            }
            // The end is reached, so the position is cut to it: a last time of 1605 gives 1600.
            // JobPass finishes the job when no channel is receiving any more.
            c.position = c.end;
            c.receiving = false;
            // Stored data that starts outside the wanted range, say at 1700 for 1000 to 1600, does
            // not count as a copy of it.
            if (first < j.begin || first > c.end) c.failed = true;
        }
        return;
    }
    // The AVI maker's notices that an output is over, whatever the reason; the first four bytes
    // carry the value made by UserValue.
    if (id >= AVIMAKER_ENDED && id <= AVIMAKER_DURATION_REACHED && length >= 4) {
        uint32_t user = 0;
        std::memcpy(&user, payload, 4);
        const int job = static_cast<int>(user / 65536u);
        const int position = static_cast<int>(user % 65536u);
        BackupJob* j = At(job);
        if (!j || j->type != kBackupAvi || position >= j->count) return;
        BackupChannel& c = j->ch[position];
        // The slot has already been released, so a repeated or late notice changes nothing.
        if (c.slot < 0) return;
        // Copied because Forget below may reset the entry that `c` refers to.
        const uint16_t number = c.number;
        uint32_t sec = 0, ms = 0;
        // Read while the slot is still held; after the release its number no longer belongs to
        // this channel.
        AVIMaker_GetLastFrameTime(c.slot, &sec, &ms);
        AVIMaker_Release(c.slot);
        c.slot = -1;
        FreeChannelCache(c);
        c.receiving = false;
        int status = 0;
        if (id == AVIMAKER_ENDED) {
            if (sec != 0) c.delivered = true;
            j->progress = std::max(j->progress, static_cast<int32_t>(sec));
        } else if (id == AVIMAKER_NO_FILE) {
            // No file came out of it: the channel counts as failed and is reported with status 1.
            c.failed = true;
            status = 1;
        } else {
            // Ended early but with a file, so the channel counts as delivered and the caller gets
            // the notice's own number as status.
            c.delivered = true;
            status = id;
            BKP_LOG("[BKP] job %d channel %u: the AVI output ended early (0x%X)%s", job,
                    static_cast<unsigned>(number), static_cast<unsigned>(id),
                    id == AVIMAKER_DISK_FULL ? ": the disk is full; the file so far is kept" : "");
        }
        // For a job stopped while its files were closing, the last notice frees the entry. The
        // report below then finds it not in use and stays silent.
        if (!j->Holding() && !j->inUse) Forget(*j);
        if (status) ReportUnlocked(lk, job, number, status);
        return;
    }
    // Everything else (write-channel openings, pending stops, skips) is dropped.
}

// The once-a-second round over the table: it clears freed entries, closes databases, watches for
// stalls, asks databases for their progress and reports finished AVI jobs.
void BackupEngine::JobPass() {
    std::unique_lock lk(lock);
    const auto now = Now();
    const auto stall = std::chrono::seconds(std::max(1, g_stallSeconds.load()));
    for (std::size_t n = 0; n < jobs.size(); ++n) {
        const int id = static_cast<int>(n);
        BackupJob& j = jobs[n];
        if (!j.inUse) {
            // A freed entry whose outputs still close.
            if (j.type == kBackupDatabase && j.state == JobState::Finishing && !j.Closing())
                CloseDatabase(lk, id);
            if (!j.Holding()) Forget(j);
            continue;
        }
        // Reached when no acknowledgement is left to trigger the close, for instance when none of
        // the stop requests could be sent.
        if (j.type == kBackupDatabase && j.state == JobState::Finishing && !j.Closing()) {
            CloseDatabase(lk, id);
            continue;
        }
        // The progress watch: a receiving channel whose position stayed put
        // for the stall limit ends.
        std::vector<std::pair<uint16_t, int>> reports;
        if (j.state == JobState::Running) {
            for (uint16_t i = 0; i < j.count; ++i) {
                BackupChannel& c = j.ch[i];
                if (!c.receiving) continue;
                int32_t seen = c.position;
                if (j.type == kBackupAvi && c.slot >= 0) {
                    uint32_t sec = 0, ms = 0;
                    AVIMaker_GetLastFrameTime(c.slot, &sec, &ms);
                    // For AVI the slot knows the time; `position` is not updated during such a
                    // transfer.
                    seen = static_cast<int32_t>(sec);
                }
                // Any change restarts the watch, not just a step forward.
                if (seen != c.watched || c.movedAt.count() == 0) {
                    c.watched = seen;
                    c.movedAt = now;
                    continue;
                }
                // With a limit of 30 s and the last change at 100 s, a pass at 129 s goes on and
                // one at 130 s ends the channel.
                if (now - c.movedAt < stall) continue;
                BKP_LOG("[BKP] job %d channel %u: no data for %d s, ended at %d", id,
                        static_cast<unsigned>(c.number), static_cast<int>(stall.count()),
                        static_cast<int>(seen));
                if (j.type == kBackupAvi) {
                    // The slot ends its output normally (0x1F01, or 0x1F07
                    // without a frame) and is released on its notice.
                    if (c.slot >= 0) AVIMaker_Finish(c.slot);
                    reports.push_back({c.number, kBackupChannelStalled});
                    // A time in the future makes the difference above negative, which holds off
                    // further reports while the slot ends its output.
                    c.movedAt = now + std::chrono::hours(24);  // told once
                } else {
                    c.receiving = false;
                    // A channel that stalls after some data reached the output is not a failure;
                    // what was copied counts.
                    if (!c.delivered) c.failed = true;
                    reports.push_back({c.number, kBackupChannelStalled});
                }
            }
        }
        for (const auto& [channel, status] : reports) ReportUnlocked(lk, id, channel, status);
        // One of the callbacks may have stopped the job.
        if (!j.inUse) continue;
        if (j.type == kBackupDatabase && j.state == JobState::Running) {
            int asked = 0;
            for (uint16_t i = 0; i < j.count; ++i) {
                const BackupChannel& c = j.ch[i];
                if (!c.receiving) continue;
                MdbChannelTimeRecord r;
                r.channelId = c.number;
                r.mediaType = MDB_MEDIA_VIDEO;
                // The answer comes later as a message, so it is the next pass at the earliest that
                // sees the new position.
                MCT_SendMessage(module, MDB_Req_GetChannelTime, 0, j.database, 0, 0, &r, sizeof r);
                ++asked;
            }
            // All channels are complete or have stalled, so the write channels are stopped and the
            // database closes after their acknowledgements.
            if (asked == 0) FinishJob(id, true);
        } else if (j.type == kBackupAvi && j.state != JobState::Idle) {
            // Covers a running job as well as a cancelled one whose slots are still ending.
            if (j.Receiving()) continue;
            bool allFailed = true;
            for (uint16_t i = 0; i < j.count; ++i)
                if (j.ch[i].active && !j.ch[i].failed) allFailed = false;
            RemoveServer(j);
            j.state = JobState::Idle;
            ReportUnlocked(lk, id, 0, allFailed ? 1 : 0);
        }
    }
}

// Handles all waiting messages before each look at the clock, so a pass works with the newest
// answers.
void BackupEngine::Run() {
    uint8_t buffer[512];
    while (!quit.load()) {
        for (;;) {
            uint16_t length = sizeof buffer, sender = 0;
            const uint16_t id = MCT_ReceiveMessage(module, &length, &sender, buffer);
            if (id == 0) break;
            if (id == MCT_MSG_QUIT) {
                quit.store(true);
                break;
            }
            // Keeps the length within the buffer, as OnMessage relies on it for its size checks.
            OnMessage(id, sender, buffer, std::min<uint16_t>(length, sizeof buffer));
        }
        if (quit.load()) break;
        const int64_t second = rt::GetClock().Now().sec;
        // Tests for a different second rather than a later one, so the passes go on after the wall
        // clock is set back.
        if (second != lastSecond) {
            lastSecond = second;
            JobPass();
        }
        wake.AcquireFor(kCycle);
    }
}

int BKP_Init(BackupEngine** out, const BackupEngineParams& p) {
    // Refused before `out` is touched; on later failures it is null.
    if (!out || p.jobCount <= 0 || p.receiveCacheCount <= 0 || !p.callback) return kBkpInvalid;
    *out = nullptr;
    auto* e = new (std::nothrow) BackupEngine;
    if (!e) return -1;
    e->params = p;
    // Reverses just the steps that the flags and the module number show as done, and gives the
    // return value for the failing call.
    auto undo = [&] {
        if (e->medr) MEDR_Shutdown();
        if (e->thread.joinable()) {
            e->quit.store(true);
            e->wake.Release();
            e->thread.join();
        }
        if (e->module != 0xFFFF) {
            MCT_SetModuleEvent(e->module, nullptr);
            MCT_UnregisterModule(e->module);
            MCT_Destroy();
        }
        if (e->maker) AVIMaker_Shutdown();
        if (e->mdb) MDB_PlayerRelease();
        delete e;
        return -1;
    };
    if (MDB_PlayerInit() != 0) return undo();
    e->mdb = true;
    if (AVIMaker_Init(p.receiveCacheCount) != 0) return undo();
    e->maker = true;
    MCT_Create();
    e->module = MCT_RegisterModule(MCT_TYPE_WORKER, 0, 0);
    if (e->module == MCT_NO_MODULE) {
        // Set back to the marker and balanced with MCT_Destroy here, so that undo does not take
        // the module system down a second time.
        e->module = 0xFFFF;
        MCT_Destroy();
        return undo();
    }
    MCT_SetModuleEvent(e->module, &e->wake);
    e->jobs.assign(static_cast<std::size_t>(p.jobCount), BackupJob{});
    if (!MEDR_Init(static_cast<uint16_t>(std::min(p.receiveCacheCount, 0xFFFF)),
                   static_cast<uint32_t>(std::max(p.mediaServerCount, 1))))
        return undo();
    e->medr = true;
    e->lastSecond = rt::GetClock().Now().sec;
    // Started last: the thread uses the module and the job table without any check that they are
    // ready.
    e->thread = std::thread([e] { e->Run(); });
    *out = e;
    return 0;
}

// Must not be called from a callback on the engine's thread, which cannot join itself. No other
// call may be using the engine, since it is deleted at the end.
int BKP_Shutdown(BackupEngine* e) {
    if (!e) return -1;
    {
        std::lock_guard lk(e->lock);
        for (std::size_t i = 0; i < e->jobs.size(); ++i)
            if (e->jobs[i].inUse && e->jobs[i].state == JobState::Running) {
                // Cleared before the finish, because ReportUnlocked tests it.
                e->jobs[i].inUse = false;  // nothing is reported any more
                e->FinishJob(static_cast<int>(i), true);
            }
    }
    e->quit.store(true);
    e->wake.Release();
    // The join comes before the shutdowns below, as the thread may still be in the middle of calls
    // to those libraries.
    if (e->thread.joinable()) e->thread.join();
    MDB_PlayerRelease();
    AVIMaker_Shutdown();
    MEDR_Shutdown();
    MCT_SetModuleEvent(e->module, nullptr);
    MCT_UnregisterModule(e->module);
    MCT_Destroy();
    delete e;
    return 0;
}

// Zero or a negative value restores the default of 30 s. Running jobs follow the new limit from
// their next pass.
void BKP_SetStallLimit(int seconds) {
    g_stallSeconds.store(seconds > 0 ? seconds : kDefaultStallSeconds);
}

int BKP_AddJob(const BackupJobDescription& d, BackupEngine* e) {
    if (!e || (d.type != kBackupDatabase && d.type != kBackupAvi) || d.address.empty() || d.port == 0 ||
        d.channels.empty() || d.channels.size() > kBackupMaxChannels || d.writePath.empty())
        return kBkpInvalid;
    // Channel numbers start at 1, unlike positions in the job's channel array.
    for (int ch : d.channels)
        if (ch < 1 || ch > kBackupMaxChannels) return kBkpInvalid;
    if (d.type == kBackupAvi && d.fileName.empty()) return kBkpInvalid;
    // The folder is checked before anything is taken or sent.
    const std::string folder = NativeFolder(d.writePath);
    if (folder.empty() || !WritableFolder(folder)) return kBkpBadPath;
    // Only a database needs a folder of its own; AVI files may join others.
    if (d.type == kBackupDatabase && !EmptyFolder(folder)) return kBkpBadPath;
    std::lock_guard lk(e->lock);
    int id = -1;
    for (std::size_t i = 0; i < e->jobs.size() && id < 0; ++i)
        if (!e->jobs[i].inUse && !e->jobs[i].Holding()) id = static_cast<int>(i);
    // Checked before the server is taken, so this way out has nothing to give back.
    if (id < 0) return kBkpNoFreeJob;
    // The recorder's media service is reached over the network whatever
    // its address: a backup has no shared tunnel to read.
    const int server = MEDR_SetServer(d.user.c_str(), d.address.c_str(), d.port, d.password.c_str(), true);
    if (server < 0) return kBkpNoSource;
    BackupJob& j = e->jobs[static_cast<std::size_t>(id)];
    // Wipes whatever the entry's previous job left, including its result and channel states.
    j = BackupJob{};
    j.server = server;
    j.count = static_cast<uint16_t>(d.channels.size());
    for (uint16_t i = 0; i < j.count; ++i) j.ch[i].number = static_cast<uint16_t>(d.channels[i]);
    j.folder = folder;
    j.name = d.fileName;
    j.sizeLimit = d.maxFileSize;
    j.timeZone = d.timeZone;
    j.summerTime = d.summerTime;
    j.begin = d.beginTime;
    j.end = d.endTime;
    j.type = d.type;
    j.progress = 0;
    j.inUse = true;
    j.state = JobState::Idle;
    return id;
}

// `ends` holds one time per channel, in the order given to BKP_AddJob. Returns 0 when the transfer
// runs and 1 when there is nothing to copy; in the latter case the job stays idle and no end is
// reported.
int BKP_StartJob(BackupEngine* e, int id, uint32_t groupId, const int32_t* ends, uint16_t count) {
    if (!e || !ends) return kBkpInvalid;
    std::lock_guard lk(e->lock);
    BackupJob* j = e->At(id);
    if (!j) return kBkpInvalid;
    if (!j->inUse || count != j->count) return kBkpNotActive;
    if (j->state != JobState::Idle) return kBkpTransferring;
    // Group 0 names the live streams: never what a backup copies (a range
    // without any recording has nothing to copy whatever the group).
    bool recorded = false;
    // An end before the job's begin marks a channel without a recording in the range: with begin
    // 1000, an end of 900 does not count and 1500 does.
    for (uint16_t i = 0; i < count; ++i) recorded = recorded || ends[i] >= j->begin;
    if (groupId == 0 && recorded) return kBkpInvalid;
    j->group = groupId;
    j->result = false;
    j->jobEnd = 0;
    const auto now = Now();
    bool any = false;
    for (uint16_t i = 0; i < count; ++i) {
        BackupChannel& c = j->ch[i];
        c.active = c.receiving = c.failed = c.closing = c.delivered = false;
        // A recording that goes on past the wanted range is cut: an end of 1500 with a job end of
        // 1400 gives 1400.
        c.end = std::min(ends[i], j->end);
        if (ends[i] < j->begin) {
            // Called on the caller's own thread with the lock held, unlike the engine thread's
            // reports. The lock is recursive, so the callback may call back into the engine from
            // here.
            e->Report(id, c.number, 1);  // no recording in the range
            continue;
        }
        j->jobEnd = std::max(j->jobEnd, c.end);
        c.cache = MEDR_RetrieveCache(j->server, kGroupCacheType, c.number, groupId);
        if (c.cache < 0) continue;
        c.position = j->begin;
        // The watch starts now, so a channel that delivers nothing at all runs into the stall
        // limit too.
        c.watched = j->begin;
        c.movedAt = now;
        c.active = c.receiving = true;
        any = true;
    }
    if (!any) {
        j->result = true;
        return 1;
    }
    if (j->type == kBackupDatabase) {
        MdbWriteConfig w;
        w.writeSessions = j->count;
        MdbEngineConfig cfg;
        cfg.maxChannels = kBackupMaxChannels;
        const uint16_t reads = 1;
        j->database = MDB_Open(j->folder.c_str(), 0, true, &w, &reads, &cfg);
        if (j->database == 0) {
            // MDB_Open tells failure by 0, but the rest of the code knows only 0xFFFF as no
            // database; left at 0, the entry would look as if it still held one.
            j->database = 0xFFFF;
            for (uint16_t i = 0; i < count; ++i) {
                e->FreeChannelCache(j->ch[i]);
                j->ch[i].active = j->ch[i].receiving = false;
            }
            BKP_LOG("[BKP] job %d: no media database can be made in %s", id, j->folder.c_str());
            return kBkpBadPath;
        }
        for (uint16_t i = 0; i < count; ++i) {
            BackupChannel& c = j->ch[i];
            if (!c.active) continue;
            MdbWriteRequest q;
            q.cacheId = c.cache;
            q.userValue = UserValue(id, i);
            q.channelId = c.number;
            q.keepTimes = 1;  // the recorded times, not the arrival
            MCT_SendMessage(e->module, MDB_Req_OpenWrite, 0, j->database, 0, 0, &q, sizeof q);
        }
    } else {
        AviFileInformation info;
        info.timeZone = j->timeZone;
        info.summerTime = j->summerTime;
        bool slots = false;
        for (uint16_t i = 0; i < count; ++i) {
            BackupChannel& c = j->ch[i];
            if (!c.active) continue;
            c.slot = AVIMaker_Open(c.cache, e->module, UserValue(id, i), 1);
            // One channel without a slot does not stop the others; the job goes ahead as long as a
            // single slot was opened.
            if (c.slot < 0) {
                e->FreeChannelCache(c);
                c.active = c.receiving = false;
                continue;
            }
            slots = true;
            AVIMaker_SetEndTime(c.slot, static_cast<uint32_t>(c.end), 0);
            AVIMaker_SetInformation(c.slot, info);
            char name[256];
            // The channel number keeps the files of one job apart: name "door" and channel 2 give
            // "door-CH2".
            std::snprintf(name, sizeof name, "%s-CH%d", j->name.c_str(), static_cast<int>(c.number));
            AVIMaker_SetOutput(c.slot, j->folder.c_str(), name, j->sizeLimit);
        }
        if (!slots) {
            j->result = true;
            return 1;
        }
    }
    // The lock has been held since the outputs were opened, so the engine's thread handles their
    // first messages only with this state in place.
    j->state = JobState::Running;
    return 0;
}

int BKP_CancelJob(BackupEngine* e, int id, bool immediate) {
    if (!e) return kBkpInvalid;
    std::lock_guard lk(e->lock);
    BackupJob* j = e->At(id);
    if (!j) return kBkpInvalid;
    if (!j->inUse) return kBkpNotActive;
    // Also the answer for a job already finishing, so a second cancel changes nothing.
    if (j->state != JobState::Running) return kBkpNoTransfer;
    // `immediate` drops unfinished AVI files; without it they are ended normally and the callback
    // reports the end.
    e->FinishJob(id, immediate);
    return 0;
}

// Waits about 5 s at most for all receiving channels to have a running receiver. The lock is
// released between passes, so the job may end or be stopped meanwhile, which the checks at the top
// of each pass notice.
int BKP_WaitReceivers(int id, BackupEngine* e) {
    if (!e) return kBkpInvalid;
    for (int pass = 0; pass < kWaitPasses; ++pass) {
        {
            std::lock_guard lk(e->lock);
            BackupJob* j = e->At(id);
            if (!j) return kBkpInvalid;
            if (!j->inUse) return kBkpNotActive;
            if (j->state != JobState::Running) return kBkpNoTransfer;
            uint16_t ready = 0;
            for (uint16_t i = 0; i < j->count; ++i) {
                const BackupChannel& c = j->ch[i];
                // The first channel not ready ends the count, which leaves `ready` below the job's
                // count. Channels that are no longer receiving count as ready.
                if (c.receiving && MEDR_GetState(c.cache) != MEDR_STATE_RUNNING) break;
                ++ready;
            }
            if (ready == j->count) return 0;
        }
        std::this_thread::sleep_for(kCycle);
    }
    return kBkpNotReceiving;
}

int BKP_StopJob(int id, BackupEngine* e) {
    if (!e) return kBkpInvalid;
    std::lock_guard lk(e->lock);
    BackupJob* j = e->At(id);
    if (!j) return kBkpInvalid;
    if (!j->inUse) return kBkpNotActive;
    // A job still running is finished first (its files kept, nothing reported).
    j->inUse = false;
    e->FinishJob(id, false);
    // Outputs still closing keep the server (and so their caches) until
    // they are done; the entry is let go then.
    if (!j->Holding()) e->Forget(*j);
    return 0;
}

int BKP_GetPercent(int id, BackupEngine* e, int32_t* progress) {
    if (!e) return kBkpInvalid;
    std::lock_guard lk(e->lock);
    BackupJob* j = e->At(id);
    if (!j) return kBkpInvalid;
    if (!j->inUse) return kBkpNotActive;
    // For a job not started yet jobEnd is 0 and the difference may wrap; the progress of 0 is then
    // not past begin, and percentOf returns 0 before using it.
    const uint32_t span = static_cast<uint32_t>(j->jobEnd - j->begin);
    auto percentOf = [&](int32_t t) -> int {
        if (t <= j->begin || span == 0) return 0;
        // With begin 1000 and jobEnd 1600, a time of 1300 gives 300 x 100 / 600 = 50. Times past
        // the end are held at 100.
        return static_cast<int>(std::min<uint32_t>(100, static_cast<uint32_t>(t - j->begin) * 100u / span));
    };
    int percent = 0;
    if (j->state == JobState::Running) {
        int32_t t = j->jobEnd;
        for (uint16_t i = 0; i < j->count; ++i) {
            const BackupChannel& c = j->ch[i];
            if (!c.active) continue;
            if (j->type == kBackupDatabase) {
                // As in FinishJob, the slowest active channel sets the figure.
                t = std::min(t, std::max(c.position, j->begin));
            } else if (c.slot >= 0) {
                uint32_t sec = 0, ms = 0;
                AVIMaker_GetLastFrameTime(c.slot, &sec, &ms);
                t = std::min(t, static_cast<int32_t>(sec));
            }
        }
        if (t > j->begin) {
            percent = percentOf(t);
            j->progress = std::max(j->progress, t);
        } else {
            j->progress = 0;
            percent = 0;
        }
    } else {
        percent = percentOf(j->progress);
    }
    // All the data may be there while outputs are still closing, so 100 is kept for an idle job.
    // With jobEnd 1600 the caller sees 1599 and 99 until then.
    if (j->state != JobState::Idle && j->progress >= j->jobEnd && j->jobEnd > j->begin) {
        if (progress) *progress = j->jobEnd - 1;
        return 99;
    }
    if (progress) *progress = j->progress;
    return j->state == JobState::Idle ? percent : std::min(percent, 99);
}
