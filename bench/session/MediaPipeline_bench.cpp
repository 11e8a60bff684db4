// Decoding through the media pipeline (media cache → decode workers →
// buffer cache → a reader) beside the bare work: libavcodec decoding each
// frame plus one libswscale conversion to BGR24, in the same run. Both
// report processor time per picture (the whole process's, since the
// pipeline decodes on its worker threads); each pipeline row interleaves
// bare passes with its own, so both see the same load of the machine, and
// reports the ratio to them: of the totals (ratio_to_bare) and the median
// of the iterations' paired ratios (median_ratio), which a neighbour's
// burst on a shared machine moves least. The pipeline's side also writes
// the clip's frames into the media caches (a few microseconds a frame, the
// receiver's part) and reads the pictures on a reader woken by the commit
// hook (once a run of pictures, as the decoder tells its readers). Beside
// the ratios: the processor time and sleeps per picture of the decode
// workers and of the benchmark's own thread (writer and reader), and the
// writing's share. The decode worker and the bare thread run on one
// processor (pinned), so a neighbour on one processor of a shared machine
// does not weigh on one side only. The ".../one_processor" rows put the
// benchmark's thread there too: they compare the pipeline's work with the
// bare work. The other rows put the writer and reader on another
// processor, as a receiving thread and a display usually are: to the same
// work they add what moving each frame's lines and the pipeline's two
// wake-ups a pass (writer to decoder, decoder to reader) from one
// processor to another costs on the machine. The ".../unpinned/one_by_one"
// rows pin nothing (each thread where the scheduler puts it, as in the
// program) and write each frame only once the picture of the one before
// was read, as a live stream's frames arrive: a hand-over to the decoder
// and one to the reader every picture. They run on the committed 176 x 144
// clips and on D1 and 1080p clips made for the run, and report floor_ratio:
// the bare work plus those two hand-overs alone, over the bare work, the
// least any pipeline with a thread that sleeps between pictures could reach
// there, and shared_median_ratio: the same pairs again with the decode
// worker and the bare thread on one processor by turns, which leaves out
// how fast the two processors a run gave them are.
// The BM_Wake rows measure one such wake-up alone, across processors and
// on one; BM_HandOverRoundTrip the two hand-overs of a picture alone
// around a 60 us busy span, through the runtime's semaphore and through a
// mutex and condition variable a side.
// Then the pictures per second of 16 and 64 links decoding at once in one
// process.
#include <benchmark/benchmark.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "bench/BareDecode.h"
#include "bench/RunClips.h"
#include "core/MCT.h"
#include "core/MP.h"
#include "core/MPM.h"
#include "platform/rt/Thread.h"
#include "session/media/BFC.h"
#include "session/media/VDM.h"
#include "tests/session/media/ClipFrames.h"
#include "tools/testclips/TestClip.h"

using namespace std::chrono_literals;

namespace {

using benchdecode::ProcessCpuSeconds;

// D1 and 1080p clips made for the run by MakeTestClips (25 a second, a key
// frame a second, 2 s), beside the committed 176 x 144 ones. The 1080p
// H.264 clip is Main profile, as a megapixel camera's stream is.
constexpr const char* kClipD1H264 = "d1-h264-baseline";
constexpr const char* kClipD1Mpeg4 = "d1-mpeg4";
constexpr const char* kClipD1Mjpeg = "d1-mjpeg";
constexpr const char* kClipHdH264 = "1080p-h264-main";
constexpr const char* kClipHdMpeg4 = "1080p-mpeg4";
constexpr const char* kClipHdMjpeg = "1080p-mjpeg";

std::string ClipFile(const std::string& name) {
    const std::string d1 = "--size d1 --fps 25 --frames 50";
    const std::string hd = "--size 1080p --fps 25 --frames 50";
    if (name == kClipD1H264)
        return benchrec::RunClip(name, d1 + " --profile baseline --key 25 --preset veryfast");
    if (name == kClipD1Mpeg4) return benchrec::RunClip(name, d1 + " --codec mpeg4 --key 25");
    if (name == kClipD1Mjpeg) return benchrec::RunClip(name, d1 + " --codec mjpeg");
    if (name == kClipHdH264) return benchrec::H264CameraClip(true, true);
    if (name == kClipHdMpeg4) return benchrec::RunClip(name, hd + " --codec mpeg4 --key 25");
    if (name == kClipHdMjpeg) return benchrec::RunClip(name, hd + " --codec mjpeg");
    return testclips::ClipPath(name);
}

// The clip of that name; one without frames when it could not be read or made.
const testclips::Clip& Clip(const char* name) {
    static std::map<std::string, testclips::Clip> clips;
    auto it = clips.find(name);
    if (it == clips.end()) {
        const auto clip = testclips::ReadClip(ClipFile(name));
        it = clips.emplace(name, clip ? *clip : testclips::Clip{}).first;
    }
    return it->second;
}

void BM_BareDecodeAndConvert(benchmark::State& state, const char* name) {
    // As the pipeline's decoders of recorded (not live) streams: one
    // thread, no low-delay flag, source size.
    benchdecode::BareDecoder bare(Clip(name), 0, 0, false);
    if (!bare.Ok()) {
        state.SkipWithError("no decoder");
        return;
    }
    int64_t pictures = 0;
    double cpu = 0;
    for (auto _ : state) {
        const double start = ProcessCpuSeconds();
        pictures += bare.Pass();
        const double used = ProcessCpuSeconds() - start;
        cpu += used;
        state.SetIterationTime(used);
    }
    if (pictures > 0) {
        state.counters["cpu_us_per_picture"] = cpu / static_cast<double>(pictures) * 1e6;
    }
}

double ThreadCpuSecondsNow() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// This thread's page faults and sleeps (voluntary context switches) so far.
struct ThreadCounts {
    double faults = 0, sleeps = 0;
};
ThreadCounts ThreadCountsNow() {
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return {static_cast<double>(u.ru_minflt + u.ru_majflt), static_cast<double>(u.ru_nvcsw)};
}

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

constexpr int kVideoBlocks = 8192;

// Passes until the frames written have gone through every block of the
// media pool once. The pool hands out its blocks oldest first, so before
// that every frame lands in memory never touched (a page fault per few
// blocks), which a receiving process pays once, not per frame.
int PassesThroughPool(const testclips::Clip& clip, int links) {
    std::size_t blocks = 0;
    for (const auto& f : clip.frames)
        blocks += (f.data.size() + MPM_VIDEO_BLOCK_BYTES - 1) / MPM_VIDEO_BLOCK_BYTES;
    return static_cast<int>(kVideoBlocks /
                            std::max<std::size_t>(blocks * static_cast<std::size_t>(links), 1)) +
           1;
}

// One link: its media cache, the decode slot's buffer cache and a reader.
struct Link {
    int stream = 0, writer = 0;
    BfcCache* cache = nullptr;
    BfcSession reader;
};

// The reader is told of each commit, as a display reader is: it sleeps
// until a picture is there instead of polling.
void Committed(void* argument) {
    static_cast<rt::Semaphore*>(argument)->Release();
}

struct Pipeline {
    explicit Pipeline(int links) {
        MCT_Create();
        MP_SetTableSizes(MP_DEFAULT_CACHES, MP_DEFAULT_SESSIONS);
        MPM_SetTableSizes(MPM_DEFAULT_MEDIA_CACHES, MPM_DEFAULT_MEDIA_SESSIONS);
        MPM_InitMemPoolMedia(256, kVideoBlocks, 4096);
        VDM_Init(static_cast<uint16_t>(links));
        for (int i = 0; i < links; ++i) {
            Link l;
            l.stream = MPM_Create_Media_Cache(8, 48);
            l.writer = MPM_RegisterSessionEx(l.stream, 0, 1, 2, 2, 0);
            // As the media player makes a link's cache.
            l.cache = BFC_CreateCache(BFC_KIND_LOCAL, nullptr, BFC_MAX_BLOCKS);
            BFC_OpenSession(&l.reader, l.cache, BFC_READER, 1);
            BFC_SetCommitHook(l.cache, &hook);
            VDM_Start(i + 1, l.stream, l.cache, 0, 0);
            all.push_back(l);
        }
    }
    ~Pipeline() {
        for (std::size_t i = 0; i < all.size(); ++i) VDM_Stop(static_cast<int>(i + 1));
        VDM_Release();
        for (Link& l : all) {
            BFC_SetCommitHook(l.cache, nullptr);
            BFC_CloseSession(&l.reader);
            BFC_DestroyCache(l.cache);
            MPM_UnregisterSession(l.writer);
            mpm_DestroyCache(l.stream);
        }
        MPM_ReleaseMemPoolMedia();
        MCT_Destroy();
    }
    // Streams one pass of the clip into every link and reads every picture;
    // returns the pictures read. All frames of the pass at once, or, with
    // `oneByOne`, each frame once the picture of the one before was read,
    // as a live stream's frames arrive.
    int64_t Pass(const testclips::Clip& clip, bool oneByOne = false) {
        if (!oneByOne) {
            for (std::size_t i = 0; i < clip.frames.size(); ++i) Write(clip, i);
            return Read(static_cast<int64_t>(clip.frames.size() * all.size()), 20s);
        }
        int64_t got = 0;
        for (std::size_t i = 0; i < clip.frames.size(); ++i) {
            Write(clip, i);
            got += Read(static_cast<int64_t>(all.size()), 1s);
        }
        return got;
    }
    void Write(const testclips::Clip& clip, std::size_t i) {
        // The thread's clock is a system call: read around each frame only
        // in the passes that measure the writing, not in those measured
        // against the bare work.
        const double w0 = timeWrites ? ThreadCpuSecondsNow() : 0;
        for (Link& l : all)
            mediatest::WriteClipFrame(l.writer, clip.frames[i], 1'700'000'000, static_cast<uint32_t>(i), 1);
        if (timeWrites) writeCpu += ThreadCpuSecondsNow() - w0;
    }
    // Reads pictures until `want` came or `limit` passed; the pictures read.
    int64_t Read(int64_t want, std::chrono::milliseconds limit) {
        int64_t got = 0;
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (got < want && std::chrono::steady_clock::now() < deadline) {
            for (Link& l : all) {
                uint8_t* data = nullptr;
                uint32_t size = 0;
                while (BFC_GetBuffer(&l.reader, 0, BFC_READ_NEXT, &data, &size) == 0) {
                    BFC_ReleaseBuffer(&l.reader, 0);
                    ++got;
                }
            }
            if (got < want) committed.AcquireFor(20ms);
        }
        return got;
    }
    bool timeWrites = false;
    double writeCpu = 0;
    rt::Semaphore committed{0, 1u << 20};
    BfcCommitHook hook{Committed, &committed};
    std::vector<Link> all;
};

// The bare decoder on a thread of its own, as the pipeline's decoder has its
// worker: each Pass() runs one bare pass there and returns its processor
// time (that thread's clock), pictures and page faults.
class BareThread {
public:
    explicit BareThread(const testclips::Clip& clip) : m_bare(clip, 0, 0, false) {
        m_thread = std::thread([this] {
            pthread_setname_np(pthread_self(), "bare");
            for (;;) {
                m_go.Acquire();
                if (m_quit) return;
                // The fault count is a system call: read before the clock,
                // so the bare pass's time holds the bare work alone.
                const double faults = ThreadCountsNow().faults;
                const double start = ThreadCpuSecondsNow();
                m_pictures = m_bare.Pass();
                m_seconds = ThreadCpuSecondsNow() - start;
                m_faults += ThreadCountsNow().faults - faults;
                m_processor = sched_getcpu();
                m_done.Release();
            }
        });
    }
    ~BareThread() {
        m_quit = true;
        m_go.Release();
        m_thread.join();
    }
    bool Ok() const { return m_bare.Ok(); }
    // Page faults of the passes so far (read between passes).
    double Faults() const { return m_faults; }
    // The processor the last pass ended on (read between passes).
    int Processor() const { return m_processor; }
    std::pair<double, int64_t> Pass() {
        m_go.Release();
        m_done.Acquire();
        return {m_seconds, m_pictures};
    }

private:
    benchdecode::BareDecoder m_bare;
    rt::Semaphore m_go{0, 1}, m_done{0, 1};
    std::atomic<bool> m_quit{false};
    double m_seconds = 0;
    int64_t m_pictures = 0;
    double m_faults = 0;
    int m_processor = -1;
    std::thread m_thread;
};

// A token handed from one thread to another and back, as a frame to the
// decode worker and its picture to the reader: through the runtime's
// semaphore, and the plain way, a mutex and condition variable a side.
struct SemaphorePair {
    rt::Semaphore there{0, 1}, back{0, 1};
    static void Give(rt::Semaphore& s) { s.Release(); }
    // Timed waits, as the pipeline's worker and reader wait.
    static void Take(rt::Semaphore& s) { s.AcquireFor(1s); }
};
struct CondVarPair {
    struct Side {
        std::mutex m;
        std::condition_variable cv;
        bool set = false;
    } there, back;
    static void Give(Side& s) {
        {
            std::lock_guard lk(s.m);
            s.set = true;
        }
        s.cv.notify_one();
    }
    static void Take(Side& s) {
        std::unique_lock lk(s.m);
        s.cv.wait_for(lk, 1s, [&] { return s.set; });
        s.set = false;
    }
};

// Processor time of both threads per round trip beyond the `workUs` of
// work the far side does each time (busy, as a decoder is).
template <class Pair>
double RoundTripCost(int trips, int workUs) {
    Pair p;
    double echoCpu = 0;
    std::thread echo([&] {
        const double start = ThreadCpuSecondsNow();
        for (int i = 0; i < trips; ++i) {
            Pair::Take(p.there);
            const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(workUs);
            while (std::chrono::steady_clock::now() < until) {
            }
            Pair::Give(p.back);
        }
        echoCpu = ThreadCpuSecondsNow() - start;
    });
    const double start = ThreadCpuSecondsNow();
    for (int i = 0; i < trips; ++i) {
        Pair::Give(p.there);
        Pair::Take(p.back);
    }
    const double mainCpu = ThreadCpuSecondsNow() - start;
    echo.join();
    return (mainCpu + echoCpu) / trips - workUs * 1e-6;
}

// Where the threads run: every one on one processor; the decode worker and
// the bare thread on one, the writer and reader on another; or where the
// scheduler puts them, as in the program (nothing pinned).
enum class Placement { OneProcessor, TwoProcessors, Unpinned };

void BM_PipelineDecode(benchmark::State& state, const char* name, Placement placement, bool oneByOne) {
    const testclips::Clip& clip = Clip(name);
    if (clip.frames.empty()) {
        state.SkipWithError("no clip");
        return;
    }
    const benchdecode::KeepAffinity keep;
    BareThread bare(clip);
    Pipeline p(1);
    const int cpus = static_cast<int>(std::max(2u, std::thread::hardware_concurrency()));
    if (placement != Placement::Unpinned) {
        benchdecode::PinThreads("LDC_Worker_", cpus - 1);
        benchdecode::PinThreads("bare", cpus - 1);
        benchdecode::PinThreads("", placement == Placement::OneProcessor ? cpus - 1 : cpus - 2);
    }
    // Passes before measuring open the link's decoder and converter, as the
    // bare decoder is opened before its measured span, and take the media
    // pool's memory into use.
    for (int i = PassesThroughPool(clip, 1); i > 0; --i) p.Pass(clip, oneByOne);
    bare.Pass();
    const double bareFaultsBefore = bare.Faults();
    int64_t pictures = 0, barePictures = 0;
    double cpu = 0, bareCpu = 0, mainCpu = 0, mainFaults = 0;
    // The decode workers' processor time is read from their clocks around
    // each pass; their sleeps and page faults from /proc once around the
    // loop (reading /proc costs about a millisecond, which before each pass
    // would leave the pass's processors and caches to it).
    const auto workerClocks = benchdecode::ThreadClocks("LDC_Worker_");
    // The whole process's time is the sum of every thread's clock: the
    // process's own clock leaves out what a thread running on another
    // processor used since its last tick or switch (up to a tick, as long
    // as a pass), which a worker that spins instead of sleeping at the end
    // of a pass would leave out of every pass. The other threads' clocks
    // are read before this thread's at the start and after it at the end:
    // reading them costs this thread a system call each (some 20 a
    // sweep), which would otherwise count as the pipeline's work.
    const auto otherClocks = benchdecode::ThreadClocks("", true);
    const auto useBefore = benchdecode::ThreadUseByName();
    double workers = 0, mainSleeps = 0;
    // Each iteration's ratios (its pipeline pass to the bare pass beside
    // it): their medians are the figures a neighbour's burst on this shared
    // machine moves least.
    std::vector<double> ratios, workerRatios;
    for (auto _ : state) {
        const auto [bareSeconds, bareCount] = bare.Pass();
        bareCpu += bareSeconds;
        barePictures += bareCount;
        const double workersStart = benchdecode::ClocksSeconds(workerClocks);
        const ThreadCounts mainStart = ThreadCountsNow();
        const double othersStart = benchdecode::ClocksSeconds(otherClocks);
        const double mainCpuStart = ThreadCpuSecondsNow();
        const int64_t got = p.Pass(clip, oneByOne);
        pictures += got;
        const double mainSeconds = ThreadCpuSecondsNow() - mainCpuStart;
        mainCpu += mainSeconds;
        const double used = mainSeconds + benchdecode::ClocksSeconds(otherClocks) - othersStart;
        const ThreadCounts mainEnd = ThreadCountsNow();
        mainFaults += mainEnd.faults - mainStart.faults;
        mainSleeps += mainEnd.sleeps - mainStart.sleeps;
        const double workerSeconds = benchdecode::ClocksSeconds(workerClocks) - workersStart;
        workers += workerSeconds;
        if (got > 0 && bareCount > 0 && bareSeconds > 0) {
            const double barePicture = bareSeconds / static_cast<double>(bareCount);
            ratios.push_back(used / static_cast<double>(got) / barePicture);
            workerRatios.push_back(workerSeconds / static_cast<double>(got) / barePicture);
        }
        cpu += used;
        state.SetIterationTime(used);
    }
    const auto useAfter = benchdecode::ThreadUseByName();
    // The writing's share, from passes of their own.
    p.timeWrites = true;
    int64_t timedPictures = 0;
    for (int i = 0; i < 10; ++i) timedPictures += p.Pass(clip, oneByOne);
    p.timeWrites = false;
    // Then the same pairs with the decode worker and the bare thread on one
    // processor, the one the bare thread last ran on (the writer and reader
    // left where the scheduler puts it). The processors of a shared host do
    // not run the same work equally fast, and which are slow changes within
    // a minute; above, each side keeps the processor it woke on for most of
    // a run, so a run's ratio holds the two processors' speeds beside the
    // pipeline's cost. Here both run on the one processor by turns, so that
    // a slow or fast processor weighs on both sides alike. A pass of each
    // after the move is not counted.
    std::vector<double> sharedRatios;
    const int sharedProcessor = bare.Processor();
    if (oneByOne && sharedProcessor >= 0 && benchdecode::PinThreads("LDC_Worker_", sharedProcessor) &&
        benchdecode::PinThreads("bare", sharedProcessor)) {
        p.Pass(clip, true);
        bare.Pass();
        const int pairs = std::max(5, static_cast<int>(state.iterations() / 4));
        for (int i = 0; i < pairs; ++i) {
            const auto [bareSeconds, bareCount] = bare.Pass();
            const double othersStart = benchdecode::ClocksSeconds(otherClocks);
            const double mainCpuStart = ThreadCpuSecondsNow();
            const int64_t got = p.Pass(clip, true);
            const double used =
                ThreadCpuSecondsNow() - mainCpuStart + benchdecode::ClocksSeconds(otherClocks) - othersStart;
            if (got > 0 && bareCount > 0 && bareSeconds > 0)
                sharedRatios.push_back(used / static_cast<double>(got) /
                                       (bareSeconds / static_cast<double>(bareCount)));
        }
    }
    const auto workerUse = [&](double benchdecode::ThreadUse::*field) {
        const auto a = useAfter.find("LDC_Worker_"), b = useBefore.find("LDC_Worker_");
        return (a == useAfter.end() ? 0 : a->second.*field) - (b == useBefore.end() ? 0 : b->second.*field);
    };
    if (pictures > 0 && barePictures > 0) {
        // The whole process (decode workers, the test's reader and writer,
        // idle wake-ups), and the decode workers alone.
        const double perPicture = cpu / static_cast<double>(pictures);
        const double workersPerPicture = workers / static_cast<double>(pictures);
        const double barePerPicture = bareCpu / static_cast<double>(barePictures);
        state.counters["cpu_us_per_picture"] = perPicture * 1e6;
        state.counters["worker_us_per_picture"] = workersPerPicture * 1e6;
        state.counters["bare_us_per_picture"] = barePerPicture * 1e6;
        state.counters["ratio_to_bare"] = perPicture / barePerPicture;
        state.counters["worker_ratio_to_bare"] = workersPerPicture / barePerPicture;
        const double n = static_cast<double>(pictures);
        // The workers' over the whole loop: they sleep through the bare passes.
        state.counters["worker_sleeps_per_picture"] = workerUse(&benchdecode::ThreadUse::sleeps) / n;
        state.counters["main_us_per_picture"] = mainCpu / n * 1e6;
        state.counters["write_us_per_picture"] =
            timedPictures > 0 ? p.writeCpu / static_cast<double>(timedPictures) * 1e6 : 0;
        state.counters["main_sleeps_per_picture"] = mainSleeps / n;
        // Page faults: a fault costs a decoder several microseconds here.
        state.counters["worker_faults_per_picture"] = workerUse(&benchdecode::ThreadUse::faults) / n;
        state.counters["main_faults_per_picture"] = mainFaults / n;
        state.counters["bare_faults_per_picture"] =
            (bare.Faults() - bareFaultsBefore) / static_cast<double>(barePictures);
        state.counters["median_ratio"] = Median(ratios);
        state.counters["median_worker_ratio"] = Median(workerRatios);
        if (oneByOne) {
            // The least any pipeline of the program's threads could reach
            // here: the bare work plus the two hand-overs a picture alone
            // (the cheaper of the runtime's semaphore and a mutex and
            // condition variable a side), measured now around a busy span
            // as long as the bare work of a picture.
            const int workUs = std::max(1, static_cast<int>(barePerPicture * 1e6 + 0.5));
            const double handOver =
                std::min(RoundTripCost<SemaphorePair>(200, workUs), RoundTripCost<CondVarPair>(200, workUs));
            state.counters["floor_ratio"] = 1.0 + std::max(handOver, 0.0) / barePerPicture;
            if (!sharedRatios.empty()) state.counters["shared_median_ratio"] = Median(sharedRatios);
        }
    }
}

void BM_Links(benchmark::State& state) {
    const testclips::Clip& clip = Clip(testclips::kClipH264);
    Pipeline p(static_cast<int>(state.range(0)));
    for (int i = PassesThroughPool(clip, static_cast<int>(state.range(0))); i > 0; --i) p.Pass(clip);
    int64_t pictures = 0;
    double wall = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        pictures += p.Pass(clip);
        const double used = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        wall += used;
        state.SetIterationTime(used);
    }
    state.counters["pictures_per_s"] = wall > 0 ? static_cast<double>(pictures) / wall : 0;
}

// What one hand-over costs on this machine: a thread releasing the
// semaphore another thread sleeps on (as the media cache's notice wakes a
// decode worker and the commit hook a reader), on the same processor or on
// another one. Reported per wake: the waker's processor time in the
// release, and the sleeper's from the moment it goes to sleep until it
// runs again (both threads' clocks). The waker spins a while before each
// release so the sleeper is surely asleep and its processor idle, as
// between a pipeline's passes.
void BM_Wake(benchmark::State& state, bool sameProcessor) {
    const benchdecode::KeepAffinity keep;
    const int cpus = static_cast<int>(std::max(2u, std::thread::hardware_concurrency()));
    rt::Semaphore wake{0, 1};
    std::atomic<int> woken{0};
    std::atomic<bool> quit{false};
    double sleeperCpu = 0;
    std::thread sleeper([&] {
        cpu_set_t set;
        CPU_ZERO(&set);
        CPU_SET(cpus - 1, &set);
        sched_setaffinity(0, sizeof set, &set);
        for (;;) {
            const double start = ThreadCpuSecondsNow();
            wake.Acquire();
            sleeperCpu += ThreadCpuSecondsNow() - start;
            if (quit) return;
            woken.fetch_add(1, std::memory_order_release);
        }
    });
    benchdecode::PinThreads("", sameProcessor ? cpus - 1 : cpus - 2);
    double wakerCpu = 0;
    int64_t wakes = 0;
    for (auto _ : state) {
        // Long enough for the sleeper to be asleep and its processor idle.
        const auto until = std::chrono::steady_clock::now() + 300us;
        while (std::chrono::steady_clock::now() < until) {
        }
        const int before = woken.load(std::memory_order_acquire);
        const double start = ThreadCpuSecondsNow();
        wake.Release();
        const double used = ThreadCpuSecondsNow() - start;
        wakerCpu += used;
        state.SetIterationTime(used);
        ++wakes;
        // On one processor the sleeper runs once this thread sleeps.
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (woken.load(std::memory_order_acquire) == before && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(50us);
        if (woken.load(std::memory_order_acquire) == before) {
            state.SkipWithError("the sleeper was not woken");
            break;
        }
    }
    quit = true;
    wake.Release();
    sleeper.join();
    if (wakes > 0) {
        state.counters["waker_us_per_wake"] = wakerCpu / static_cast<double>(wakes) * 1e6;
        state.counters["sleeper_us_per_wake"] = sleeperCpu / static_cast<double>(wakes) * 1e6;
    }
}

// The least the two hand-overs of a picture add when frames come one at a
// time, with nothing else around them: the floor under the one_by_one
// rows' cost beyond the bare work. Unpinned, as those rows.
void BM_HandOverRoundTrip(benchmark::State& state) {
    const int workUs = static_cast<int>(state.range(0));
    constexpr int kTrips = 200;
    double semaphore = 0, condvar = 0;
    std::vector<double> ratios;
    for (auto _ : state) {
        const double s = RoundTripCost<SemaphorePair>(kTrips, workUs);
        const double c = RoundTripCost<CondVarPair>(kTrips, workUs);
        semaphore += s;
        condvar += c;
        if (c > 0) ratios.push_back(s / c);
        state.SetIterationTime(s * kTrips);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["semaphore_us_per_round_trip"] = semaphore / n * 1e6;
    state.counters["condvar_us_per_round_trip"] = condvar / n * 1e6;
    state.counters["median_ratio"] = Median(ratios);
}

}  // namespace

// The bare rows alone, for reference; the pipeline rows measure their own
// bare passes between theirs.
BENCHMARK_CAPTURE(BM_BareDecodeAndConvert, h264, testclips::kClipH264)->UseManualTime()->Iterations(30);
BENCHMARK_CAPTURE(BM_BareDecodeAndConvert, mpeg4, testclips::kClipMpeg4)->UseManualTime()->Iterations(30);
BENCHMARK_CAPTURE(BM_BareDecodeAndConvert, mjpeg, testclips::kClipMjpeg)->UseManualTime()->Iterations(30);
BENCHMARK_CAPTURE(BM_PipelineDecode, h264, testclips::kClipH264, Placement::TwoProcessors, false)
    ->UseManualTime()
    ->Iterations(200);
BENCHMARK_CAPTURE(BM_PipelineDecode, mpeg4, testclips::kClipMpeg4, Placement::TwoProcessors, false)
    ->UseManualTime()
    ->Iterations(200);
BENCHMARK_CAPTURE(BM_PipelineDecode, mjpeg, testclips::kClipMjpeg, Placement::TwoProcessors, false)
    ->UseManualTime()
    ->Iterations(200);
BENCHMARK_CAPTURE(BM_PipelineDecode, h264 / one_processor, testclips::kClipH264, Placement::OneProcessor,
                  false)
    ->UseManualTime()
    ->Iterations(200);
BENCHMARK_CAPTURE(BM_PipelineDecode, mpeg4 / one_processor, testclips::kClipMpeg4, Placement::OneProcessor,
                  false)
    ->UseManualTime()
    ->Iterations(200);
BENCHMARK_CAPTURE(BM_PipelineDecode, mjpeg / one_processor, testclips::kClipMjpeg, Placement::OneProcessor,
                  false)
    ->UseManualTime()
    ->Iterations(200);
// Threads where the program puts them, frames arriving one at a time (the
// goal's rows), at 176 x 144, D1 and 1080p.
BENCHMARK_CAPTURE(BM_PipelineDecode, h264 / unpinned / one_by_one, testclips::kClipH264, Placement::Unpinned,
                  true)
    ->UseManualTime()
    ->Iterations(200);
BENCHMARK_CAPTURE(BM_PipelineDecode, mpeg4 / unpinned / one_by_one, testclips::kClipMpeg4,
                  Placement::Unpinned, true)
    ->UseManualTime()
    ->Iterations(200);
BENCHMARK_CAPTURE(BM_PipelineDecode, mjpeg / unpinned / one_by_one, testclips::kClipMjpeg,
                  Placement::Unpinned, true)
    ->UseManualTime()
    ->Iterations(200);
BENCHMARK_CAPTURE(BM_PipelineDecode, d1_h264 / unpinned / one_by_one, kClipD1H264, Placement::Unpinned, true)
    ->UseManualTime()
    ->Iterations(40);
BENCHMARK_CAPTURE(BM_PipelineDecode, d1_mpeg4 / unpinned / one_by_one, kClipD1Mpeg4, Placement::Unpinned,
                  true)
    ->UseManualTime()
    ->Iterations(40);
BENCHMARK_CAPTURE(BM_PipelineDecode, d1_mjpeg / unpinned / one_by_one, kClipD1Mjpeg, Placement::Unpinned,
                  true)
    ->UseManualTime()
    ->Iterations(40);
BENCHMARK_CAPTURE(BM_PipelineDecode, 1080p_h264 / unpinned / one_by_one, kClipHdH264, Placement::Unpinned,
                  true)
    ->UseManualTime()
    ->Iterations(20);
BENCHMARK_CAPTURE(BM_PipelineDecode, 1080p_mpeg4 / unpinned / one_by_one, kClipHdMpeg4, Placement::Unpinned,
                  true)
    ->UseManualTime()
    ->Iterations(20);
BENCHMARK_CAPTURE(BM_PipelineDecode, 1080p_mjpeg / unpinned / one_by_one, kClipHdMjpeg, Placement::Unpinned,
                  true)
    ->UseManualTime()
    ->Iterations(20);
BENCHMARK_CAPTURE(BM_Wake, other_processor, false)->UseManualTime()->Iterations(2000);
BENCHMARK_CAPTURE(BM_Wake, same_processor, true)->UseManualTime()->Iterations(2000);
BENCHMARK(BM_HandOverRoundTrip)->Arg(0)->Arg(60)->ArgNames({"work_us"})->UseManualTime()->Iterations(20);
BENCHMARK(BM_Links)->Arg(16)->Arg(64)->UseManualTime()->Iterations(3);
