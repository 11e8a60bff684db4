#include "session/media/BKP.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <new>
#include <thread>

#include <cerrno>

namespace {

struct BackupChannel {
    int number = 0;
    int32_t end = 0;
    int32_t reached = 0;
    bool transferring = false;
};

struct BackupJob {
    bool active = false;
    bool transferring = false;
    int type = 0;
    int32_t begin = 0;
    int group = 0;
    std::vector<BackupChannel> channels;
    uint32_t generation = 0;  // one more per use: a queued end of an earlier use is stale
};

struct Ended {
    int job;
    uint32_t generation;
    int result;
};

std::mutex g_checkLock;
BackupSourceCheck g_check;

// The recorder's media service answers a TCP connection within 3 s.
bool ConnectsWithin3s(const std::string& address, uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    if (port == 0 || inet_pton(AF_INET, address.c_str(), &a.sin_addr) != 1) return false;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    if (!ok && errno == EINPROGRESS) {
        pollfd p{fd, POLLOUT, 0};
        int error = 0;
        socklen_t n = sizeof error;
        ok =
            ::poll(&p, 1, 3000) == 1 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &n) == 0 && error == 0;
    }
    ::close(fd);
    return ok;
}

bool SourceReaches(const std::string& address, uint16_t port) {
    BackupSourceCheck check;
    {
        std::lock_guard lk(g_checkLock);
        check = g_check;
    }
    return check ? check(address, port) : ConnectsWithin3s(address, port);
}

// A folder the engine can write a media database into.
bool WritableFolder(std::string path) {
    while (path.size() > 1 && (path.back() == '\\' || path.back() == '/')) path.pop_back();
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
           ::access(path.c_str(), W_OK) == 0;
}

}  // namespace

struct BackupEngine {
    explicit BackupEngine(const BackupEngineParams& c)
        : config(c), jobs(static_cast<std::size_t>(std::max(1, c.first))) {
        worker = std::thread([this] { BKP_MainThread(); });
    }
    ~BackupEngine() {
        {
            std::lock_guard lk(lock);
            stop = true;
        }
        wake.notify_all();
        worker.join();
    }
    BackupJob* At(int id) {
        return id >= 0 && id < static_cast<int>(jobs.size()) ? &jobs[static_cast<std::size_t>(id)] : nullptr;
    }
    // Under the lock.
    void BKP_FinishJob(int id, int result) {
        BackupJob& j = jobs[static_cast<std::size_t>(id)];
        j.transferring = false;
        ended.push_back({id, j.generation, result});
        wake.notify_all();
    }
    void BKP_MainThread() {
        std::unique_lock lk(lock);
        for (;;) {
            wake.wait(lk, [&] { return stop || !ended.empty(); });
            if (stop) return;
            const Ended e = ended.front();
            ended.pop_front();
            const BackupJob& j = jobs[static_cast<std::size_t>(e.job)];
            if (!j.active || j.generation != e.generation) continue;  // freed meanwhile
            lk.unlock();
            if (config.callback) config.callback(this, config.control, e.job, 0, e.result);
            lk.lock();
        }
    }

    BackupEngineParams config;
    std::mutex lock;
    std::condition_variable wake;
    std::vector<BackupJob> jobs;
    std::deque<Ended> ended;
    bool stop = false;
    std::thread worker;
};

namespace {

// f(job) under the engine's lock for an active job; the lookup's errors otherwise.
template <class F>
int OnActiveJob(BackupEngine* engine, int id, F f) {
    if (!engine) return kBkpInvalid;
    std::lock_guard lk(engine->lock);
    BackupJob* j = engine->At(id);
    if (!j) return kBkpInvalid;
    if (!j->active) return kBkpNotActive;
    return f(*j);
}

}  // namespace

int BKP_Init(BackupEngine** engine, const BackupEngineParams& config) {
    if (!engine) return -1;
    *engine = new (std::nothrow) BackupEngine(config);
    return *engine ? 0 : -1;
}

void BKP_Shutdown(BackupEngine* engine) {
    delete engine;
}

void BKP_SetSourceCheck(BackupSourceCheck check) {
    std::lock_guard lk(g_checkLock);
    g_check = std::move(check);
}

int BKP_AddJob(const BackupJobDescription& d, BackupEngine* engine) {
    if (!engine || (d.type != kBackupDatabase && d.type != kBackupAvi) || d.address.empty() || d.port == 0 ||
        d.channels.empty() || d.channels.size() > kBackupMaxChannels || d.writePath.empty() ||
        d.endTime < d.beginTime)
        return kBkpInvalid;
    for (int ch : d.channels)
        if (ch < 1 || ch > kBackupMaxChannels) return kBkpInvalid;
    if (d.type == kBackupAvi && d.fileName.empty()) return kBkpInvalid;
    if (d.type == kBackupDatabase && !WritableFolder(d.writePath)) return kBkpBadPath;
    int id = -1;
    {
        std::lock_guard lk(engine->lock);
        for (std::size_t i = 0; i < engine->jobs.size() && id < 0; ++i)
            if (!engine->jobs[i].active) id = static_cast<int>(i);
        if (id < 0) return kBkpNoFreeJob;
        BackupJob& j = engine->jobs[static_cast<std::size_t>(id)];
        j = BackupJob{true, false, d.type, d.beginTime, 0, {}, j.generation + 1};
        for (int ch : d.channels) j.channels.push_back({ch, 0, d.beginTime, false});
    }
    // The connection check may take seconds: the job is held meanwhile.
    if (!SourceReaches(d.address, d.port)) {
        BKP_StopJob(id, engine);
        return kBkpNoSource;
    }
    return id;
}

int BKP_StartJob(BackupEngine* engine, int id, int groupId, const int32_t* endTimes, uint16_t count) {
    if (!engine || (!endTimes && count)) return kBkpInvalid;
    std::lock_guard lk(engine->lock);
    BackupJob* j = engine->At(id);
    if (!j) return kBkpInvalid;
    if (!j->active || count != j->channels.size()) return kBkpNotActive;
    if (j->transferring) return kBkpTransferring;
    j->group = groupId;
    bool any = false;
    for (uint16_t i = 0; i < count; ++i) {
        BackupChannel& c = j->channels[i];
        c.end = endTimes[i];
        c.reached = j->begin;
        c.transferring = c.end >= j->begin;
        any = any || c.transferring;
    }
    if (!any) return 1;
    j->transferring = true;
    return 0;
}

int BKP_CancelJob(BackupEngine* engine, int id, bool cancel) {
    return OnActiveJob(engine, id, [&](BackupJob& j) {
        if (!j.transferring) return kBkpNoTransfer;
        if (cancel)
            j.transferring = false;
        else
            engine->BKP_FinishJob(id, 0);
        return 0;
    });
}

int BKP_StopJob(int id, BackupEngine* engine) {
    return OnActiveJob(engine, id, [](BackupJob& j) {
        j.active = false;
        j.transferring = false;
        return 0;
    });
}

int BKP_GetPercent(int id, BackupEngine* engine, int32_t* current) {
    return OnActiveJob(engine, id, [&](BackupJob& j) {
        int64_t total = 0, done = 0;
        int32_t earliest = INT32_MAX;
        bool complete = true;
        for (const BackupChannel& c : j.channels) {
            if (!c.transferring) continue;
            total += static_cast<int64_t>(c.end) - j.begin;
            done += static_cast<int64_t>(std::min(c.reached, c.end)) - j.begin;
            earliest = std::min(earliest, c.reached);
            complete = complete && c.reached >= c.end;
        }
        if (current) *current = earliest == INT32_MAX ? j.begin : earliest;
        if (!j.transferring && total == 0) return 0;
        const int percent = total > 0 ? static_cast<int>(done * 100 / total) : 100;
        return complete ? 100 : std::min(percent, 99);
    });
}

int BKP_ReportProgress(BackupEngine* engine, int id, int channel, int32_t time, bool failed) {
    return OnActiveJob(engine, id, [&](BackupJob& j) {
        if (!j.transferring) return kBkpNoTransfer;
        bool complete = !failed;
        for (BackupChannel& c : j.channels) {
            if (c.number == channel && c.transferring) c.reached = std::max(c.reached, time);
            complete = complete && (!c.transferring || c.reached >= c.end);
        }
        if (failed || complete) engine->BKP_FinishJob(id, failed ? 1 : 0);
        return 0;
    });
}
