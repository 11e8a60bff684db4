// Backups of four D1 channels from the simulated recorder on loopback,
// through the session control as the main client asks for them, beside a
// plain buffered write of the same bytes.
//
//   BM_BackupExport/<kind>: two minutes of four channels of a camera-sized
//     D1 clip made for the run (25 pictures a second, a key frame a second)
//     copied as AVI files (kind 0) or as a media database (kind 1), from
//     the start command to the end's status. "xRealTime" is how many times
//     real time the copy ran (goal at least 10), "MB" what it left on disk.
//   For the AVI files, in the same iteration, the bare side writes the very
//   bytes the export left in its folder (read back beforehand) into new
//   files with fwrite through stdio's buffer, a frame's size of each file in
//   turn as the recorder's channels arrive, and closes them. "ours_ms" is
//   the processor time of the AVI maker's thread, which takes the frames
//   from the receive caches and writes them, "plain_ms" the bare thread's,
//   "ratio" ours over plain; "waits" how often the maker's thread gave the
//   processor up (its voluntary context switches: sleeps for frames and
//   waits for locks). The maker's thread also pays for the receive: taking
//   each frame from its cache and waking the receiver when it frees room
//   (the receiver's message pump runs on the thread that sends to it),
//   which the plain write, its bytes at hand, does not. So the same
//   iteration also times the writing alone, the AVI file writer on the same
//   frames: the export's pictures, read back with their stamps beforehand,
//   written into new files one frame of each in turn; "writer_ms" is that
//   thread's processor time, "writer_ratio" writer over plain (the writing's
//   cost beside the plain write of the same bytes: goal at most 1.10), and
//   "same_bytes" 1 when those files equal the export's byte for byte.
//   Beside them the floor, the least a hand-over of every frame between
//   two threads costs the writing thread: the same bytes in the same frames
//   and order handed by a producer thread (standing for the receiver, which
//   copies each frame in as it arrives) to a writer thread through four
//   queues of four frames, one a file as the receive caches are, the writer
//   writing them with fwrite as the plain side does; a lock-free ring a
//   queue, each side woken through a futex only when it said it waits, the
//   writer taking all that the queues hold in a pass and waking the
//   producer once a pass (a lock and condition variable form cost half as
//   much again). The producer runs as fast as it can; the writer still
//   sleeps about once a pass, while the producer it woke gets going.
//   "floor_ms" is the writer thread's processor time,
//   "floor_ratio" floor over plain, "over_floor" the maker over the floor
//   and "floor_waits" how often the floor's writer gave the processor up.
//   (A media database's files are made at their full size before they
//   fill, and its manager's thread ends with the job: its bytes on disk are
//   not what was written, so the database kind reports its speed only.)
#include <benchmark/benchmark.h>
#include <linux/futex.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/RunClips.h"
#include "player/engine/AviExportReader.h"
#include "session/VornControlCOM.h"
#include "session/media/AviFile.h"
#include "tests/session/media/BackupTestSupport.h"

namespace {

using namespace backuptest;
using namespace std::chrono_literals;

constexpr int64_t kRange = 120;  // seconds of recording copied
const std::vector<int> kChannels = {1, 2, 3, 4};

// The sum of `read(folder)` over the threads of this process named `name`
// (their folders under /proc/self/task).
template <class Read>
double OverThreadsNamed(const std::string& name, Read read) {
    double total = 0;
    std::error_code ec;
    for (const auto& task : fs::directory_iterator("/proc/self/task", ec)) {
        std::ifstream comm(task.path() / "comm");
        std::string n;
        std::getline(comm, n);
        if (n == name) total += read(task.path());
    }
    return total;
}

// The processor time a thread of this process named `name` has had, in
// seconds (the scheduler's count, nanoseconds); 0 when there is none.
double ThreadCpuSeconds(const std::string& name) {
    return OverThreadsNamed(name, [](const fs::path& task) {
        std::ifstream stat(task / "schedstat");
        double ns = 0;
        stat >> ns;
        return ns * 1e-9;
    });
}

// How often the threads of this process named `name` gave the processor up
// to wait (their voluntary context switches).
double ThreadWaits(const std::string& name) {
    return OverThreadsNamed(name, [](const fs::path& task) {
        std::ifstream status(task / "status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::stod(line.substr(24));
        return 0.0;
    });
}

double OwnThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// How often this thread gave the processor up to wait.
double OwnThreadWaits() {
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return double(u.ru_nvcsw);
}

uint64_t FolderBytes(const fs::path& folder) {
    uint64_t bytes = 0;
    std::error_code ec;
    for (const auto& f : fs::recursive_directory_iterator(folder, ec))
        if (f.is_regular_file(ec)) bytes += f.file_size(ec);
    return bytes;
}

struct StatusSink : DVornControlCOMEvents {
    std::vector<long> statuses, database;
    std::vector<std::pair<long, long>> avi;
    void OnNotifyServiceStatus(long, long status) override { statuses.push_back(status); }
    void OnBackupDatabaseStatus(long status) override { database.push_back(status); }
    void OnBackupToAVIStatus(long id, long status) override { avi.emplace_back(id, status); }
};

const std::string& D1Clip() {
    static const std::string path = benchrec::H264CameraClip(false, false);
    return path;
}

// The clip's frame sizes, in the order the recorder sends them.
const std::vector<std::size_t>& ClipFrameSizes() {
    static const std::vector<std::size_t> sizes = [] {
        std::vector<std::size_t> s;
        if (auto clip = testclips::ReadClip(D1Clip()))
            for (const auto& frame : clip->frames) s.push_back(frame.data.size());
        return s;
    }();
    return sizes;
}

// The export's files in `folder`, by name.
std::vector<fs::path> AviFiles(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& f : fs::directory_iterator(folder, ec))
        if (f.is_regular_file(ec) && f.path().extension() == ".avi") files.push_back(f.path());
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<char> FileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The files an export wrote into `folder`, read back, by name.
std::vector<std::vector<char>> ExportBytes(const fs::path& folder) {
    std::vector<std::vector<char>> files;
    for (const fs::path& path : AviFiles(folder)) files.push_back(FileBytes(path));
    return files;
}

// Calls `chunk(file, at, n)` for a frame's size of each file in turn, as the
// recorder's channels arrive, until every file's bytes were passed.
template <class Chunk>
void InFrameOrder(const std::vector<std::vector<char>>& files, Chunk chunk) {
    const auto& sizes = ClipFrameSizes();
    std::vector<std::size_t> at(files.size(), 0);
    for (std::size_t frame = 0, left = files.size(); left > 0; ++frame) {
        left = 0;
        const std::size_t size = sizes.empty() ? 65536 : sizes[frame % sizes.size()];
        for (std::size_t i = 0; i < files.size(); ++i) {
            if (at[i] >= files[i].size()) continue;
            const std::size_t n = std::min(size, files[i].size() - at[i]);
            chunk(i, at[i], n);
            at[i] += n;
            if (at[i] < files[i].size()) ++left;
        }
    }
}

// A new folder `kind` in `folder` for a bare side's files.
fs::path BareFolder(const fs::path& folder, const char* kind) {
    const fs::path bare = folder / kind;
    std::error_code ec;
    fs::create_directories(bare, ec);
    return bare;
}

std::vector<FILE*> OpenOutputs(const fs::path& bare, std::size_t count) {
    std::vector<FILE*> files;
    for (std::size_t i = 0; i < count; ++i)
        files.push_back(std::fopen((bare / ("out" + std::to_string(i))).c_str(), "wb"));
    return files;
}

void CloseOutputs(const std::vector<FILE*>& files) {
    for (FILE* f : files)
        if (f) std::fclose(f);
}

// The bare side: the files an export wrote into `folder`, read back first,
// written again beside them by fwrite through stdio's buffer, a frame's size
// of each file in turn, and closed. → its thread's processor time (s).
double PlainWrite(const fs::path& folder) {
    const std::vector<std::vector<char>> files = ExportBytes(folder);
    const fs::path bare = BareFolder(folder, "plain");
    const double cpu0 = OwnThreadCpuSeconds();
    const std::vector<FILE*> outs = OpenOutputs(bare, files.size());
    InFrameOrder(files, [&](std::size_t i, std::size_t at, std::size_t n) {
        if (outs[i]) std::fwrite(files[i].data() + at, 1, n, outs[i]);
    });
    CloseOutputs(outs);
    return OwnThreadCpuSeconds() - cpu0;
}

// The floor's hand-over: a bounded queue of four frames for each file, as
// the receive caches hold, filled by one producer thread (standing for the
// receiver) and emptied by one writer thread. The producer copies each
// frame's bytes into the queue's next place as the receiver fills a cache's
// blocks, so the writer gets them only through the queue, from another
// processor's stores.
constexpr uint32_t kFloorFrames = 4;

struct FloorQueue {
    std::vector<char> frames[kFloorFrames];
    std::size_t sizes[kFloorFrames] = {};
    alignas(64) std::atomic<uint32_t> put{0};    // the producer's count of frames put in
    alignas(64) std::atomic<uint32_t> freed{0};  // the writer's count of frames written and freed
};

// One side's sleep: a futex on a count, which the other side calls only
// when this side said it waits (no system call while both run).
struct FutexSleep {
    std::atomic<uint32_t> round{0};
    std::atomic<bool> waits{false};
    template <class Ready>
    void Until(Ready ready) {
        while (!ready()) {
            const uint32_t r = round.load();
            waits.store(true);
            if (ready()) break;
            syscall(SYS_futex, &round, FUTEX_WAIT_PRIVATE, r, nullptr, nullptr, 0);
        }
        waits.store(false);
    }
    void Wake() {
        if (!waits.load() || !waits.exchange(false)) return;
        round.fetch_add(1);
        syscall(SYS_futex, &round, FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
    }
};

// The floor: the plain side's bytes in the same frames and order, handed by
// a producer thread to a writer thread through a four-frame queue a file,
// and written with fwrite as the plain side does. The writer takes every
// frame each queue holds in a pass, frees each queue's run with one store
// and wakes the producer once a pass, only when it waits. → the writer
// thread's processor time (s).
double FloorWrite(const fs::path& folder, double* waits) {
    const std::vector<std::vector<char>> files = ExportBytes(folder);
    const auto& sizes = ClipFrameSizes();
    const std::size_t largest = sizes.empty() ? 65536 : *std::max_element(sizes.begin(), sizes.end());
    std::vector<FloorQueue> queues(files.size());
    for (FloorQueue& q : queues)
        for (auto& f : q.frames) f.resize(largest);
    const fs::path bare = BareFolder(folder, "floor");
    FutexSleep producerSleep, writerSleep;
    std::atomic<bool> done{false};
    std::thread producer([&] {
        InFrameOrder(files, [&](std::size_t i, std::size_t at, std::size_t n) {
            FloorQueue& q = queues[i];
            const uint32_t put = q.put.load(std::memory_order_relaxed);
            producerSleep.Until([&] { return put - q.freed.load() < kFloorFrames; });
            std::memcpy(q.frames[put % kFloorFrames].data(), files[i].data() + at, n);
            q.sizes[put % kFloorFrames] = n;
            q.put.store(put + 1);
            writerSleep.Wake();
        });
        done.store(true);
        writerSleep.Wake();
    });
    const double cpu0 = OwnThreadCpuSeconds(), waits0 = OwnThreadWaits();
    const std::vector<FILE*> outs = OpenOutputs(bare, files.size());
    auto waiting = [&] {
        return std::any_of(queues.begin(), queues.end(), [](const FloorQueue& q) {
            return q.put.load() != q.freed.load(std::memory_order_relaxed);
        });
    };
    for (;;) {
        bool wrote = false;
        for (std::size_t i = 0; i < queues.size(); ++i) {
            FloorQueue& q = queues[i];
            const uint32_t put = q.put.load(std::memory_order_acquire);
            uint32_t freed = q.freed.load(std::memory_order_relaxed);
            if (put == freed) continue;
            for (; freed != put; ++freed)
                if (outs[i])
                    std::fwrite(q.frames[freed % kFloorFrames].data(), 1, q.sizes[freed % kFloorFrames],
                                outs[i]);
            q.freed.store(put);
            wrote = true;
        }
        if (wrote) {
            producerSleep.Wake();
            continue;
        }
        if (done.load() && !waiting()) break;
        writerSleep.Until([&] { return done.load() || waiting(); });
    }
    CloseOutputs(outs);
    const double cpu = OwnThreadCpuSeconds() - cpu0;
    *waits += OwnThreadWaits() - waits0;
    producer.join();
    return cpu;
}

// The writer alone: the pictures of the export's files in `folder`, read
// back with their stamps first, written by the AVI file writer into new
// files beside them, one frame of each in turn, and closed. → its thread's
// processor time (s); `same` tells whether the new files equal the export's.
double WriterWrite(const fs::path& folder, bool* same) {
    struct Picture {
        std::vector<uint8_t> data;
        bool key = false;
        uint32_t seconds = 0, milliseconds = 0;
    };
    struct Out {
        fs::path source;
        uint16_t codec = 0;
        int width = 0, height = 0;
        AviFileInformation information;
        std::vector<Picture> pictures;
        int file = -1;
    };
    std::vector<Out> outs;
    for (const fs::path& path : AviFiles(folder)) {
        AviExportReader r;
        if (!r.Open(path.string())) continue;
        Out o;
        o.source = path;
        o.codec = r.VideoKind();
        o.width = r.Width();
        o.height = r.Height();
        o.information.timeZone = r.Tag().timeZone;
        o.information.summerTime = r.Tag().summerTime;
        for (std::size_t i = 0; i < r.VideoIndex().size(); ++i) {
            if (r.VideoIndex()[i].size == 0) continue;
            Picture p;
            p.key = r.VideoIndex()[i].flags != 0;
            if (r.ReadVideo(i, p.data, &p.seconds, &p.milliseconds)) o.pictures.push_back(std::move(p));
        }
        outs.push_back(std::move(o));
    }
    const fs::path written = folder / "writer";
    std::error_code ec;
    fs::create_directories(written, ec);
    const std::string slash = written.string() + "/";
    AviFile_Init(int(outs.size()) + 1);
    const double cpu0 = OwnThreadCpuSeconds();
    for (Out& o : outs)
        o.file = AviFile_Create(slash.c_str(), o.source.stem().c_str(), o.codec, AVI_NOMINAL_FRAME_RATE,
                                o.width, o.height, 0, 0, 0, &o.information);
    for (std::size_t frame = 0, left = outs.size(); left > 0; ++frame) {
        left = 0;
        for (Out& o : outs) {
            if (o.file < 0 || frame >= o.pictures.size()) continue;
            const Picture& p = o.pictures[frame];
            AviFile_WriteVideo(o.file, p.data.data(), uint32_t(p.data.size()), p.key ? 1 : 0, o.codec,
                               o.width, o.height, p.seconds, p.milliseconds);
            if (frame + 1 < o.pictures.size()) ++left;
        }
    }
    for (Out& o : outs)
        if (o.file >= 0) AviFile_Close(o.file);
    const double cpu = OwnThreadCpuSeconds() - cpu0;
    AviFile_Shutdown();
    *same = !outs.empty();
    for (const Out& o : outs)
        *same = *same && FileBytes(o.source) == FileBytes(written / o.source.filename());
    return cpu;
}

std::string Command(int64_t begin, int64_t end, const std::string& folder) {
    return "<CMD ID=\"28677\"><Param><BeginTime>" + std::to_string(begin) + "</BeginTime><EndTime>" +
           std::to_string(end) + "</EndTime><WritePath>" + folder + "</WritePath><FileName>bench</FileName>" +
           ChannelList(kChannels) + "</Param></CMD>";
}

void BM_BackupExport(benchmark::State& state) {
    const bool database = state.range(0) == 1;
    if (D1Clip().empty()) {
        state.SkipWithError("the D1 clip could not be made");
        return;
    }
    simrec::SimRecorder recorder(RecorderOf(int(kChannels.size()), D1Clip().c_str()));
    std::string error;
    if (recorder.Start(&error) != rt::kSuccess) {
        state.SkipWithError(error.c_str());
        return;
    }
    StatusSink sink;
    auto control = CreateVornControl();
    control->Advise(&sink);
    const long service = control->ConnectService(recorder.Address(), recorder.VtcPort(), "admin", "test-pass",
                                                 "Caddow Feltmark");
    auto tickUntil = [&](auto done) {
        const auto end = std::chrono::steady_clock::now() + 300s;
        while (!done() && std::chrono::steady_clock::now() < end) {
            control->Tick();
            std::this_thread::sleep_for(2ms);
        }
        return done();
    };
    if (service < 0 || !tickUntil([&] { return !sink.statuses.empty() && sink.statuses.back() == 9; })) {
        state.SkipWithError("the recorder's service did not come up");
        return;
    }
    double seconds = 0, makerCpu = 0, makerWaits = 0, writerCpu = 0, plainCpu = 0, floorCpu = 0,
           floorWaits = 0;
    uint64_t bytes = 0;
    int runs = 0;
    bool same = true;
    for (auto _ : state) {
        Folder folder(database ? "bench-bkp-db" : "bench-bkp-avi");
        sink.avi.clear();
        sink.database.clear();
        const double cpu0 = ThreadCpuSeconds("AVIMaker"), waits0 = ThreadWaits("AVIMaker");
        const auto t0 = std::chrono::steady_clock::now();
        const std::string command = Command(kRecorded, kRecorded + kRange, folder.path.string());
        const long started = database ? control->StartBackupDatabase(service, command)
                                      : control->StartBackupToAVI(service, command);
        // A database backup answers 1 when it started, an AVI export 0.
        if (started != (database ? 1 : 0)) {
            state.SkipWithError("the backup did not start");
            return;
        }
        const bool ended = tickUntil([&] { return database ? !sink.database.empty() : !sink.avi.empty(); });
        const auto t1 = std::chrono::steady_clock::now();
        if (!ended) {
            state.SkipWithError("the backup did not end");
            return;
        }
        seconds += std::chrono::duration<double>(t1 - t0).count();
        bytes += FolderBytes(folder.path);
        if (!database) {
            makerCpu += ThreadCpuSeconds("AVIMaker") - cpu0;
            makerWaits += ThreadWaits("AVIMaker") - waits0;
            bool sameBytes = false;
            writerCpu += WriterWrite(folder.path, &sameBytes);
            same = same && sameBytes;
            plainCpu += PlainWrite(folder.path);
            floorCpu += FloorWrite(folder.path, &floorWaits);
        }
        ++runs;
    }
    state.counters["xRealTime"] = double(kRange) * runs / seconds;
    if (!database) {
        state.counters["ours_ms"] = makerCpu * 1000 / runs;
        state.counters["waits"] = makerWaits / runs;
        state.counters["writer_ms"] = writerCpu * 1000 / runs;
        state.counters["plain_ms"] = plainCpu * 1000 / runs;
        state.counters["ratio"] = plainCpu > 0 ? makerCpu / plainCpu : 0;
        state.counters["floor_ms"] = floorCpu * 1000 / runs;
        state.counters["floor_waits"] = floorWaits / runs;
        state.counters["floor_ratio"] = plainCpu > 0 ? floorCpu / plainCpu : 0;
        state.counters["over_floor"] = floorCpu > 0 ? makerCpu / floorCpu : 0;
        state.counters["writer_ratio"] = plainCpu > 0 ? writerCpu / plainCpu : 0;
        state.counters["same_bytes"] = same ? 1 : 0;
    }
    state.counters["MB"] = double(bytes) / 1e6 / runs;
    control.reset();
}
BENCHMARK(BM_BackupExport)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("database")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

}  // namespace
