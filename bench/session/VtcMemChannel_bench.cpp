// Megabytes per second of video carried by one media channel over one
// loopback session (listening side's cache → client's cache, both ends on
// one I/O loop and one thread, as the transport's poll thread carries both;
// the caches' messages reach that thread as the transport's do),
// beside a bare TCP copy of the same whole frames (both ends on one loop and
// one thread, the same socket options). Every iteration copies a round of
// frames the bare way and then carries a round over the session, so both
// see the same load of the machine: vs_bare is the median over the rounds
// of the session's speed as a share of the bare copy's (goal 0.8 and
// above; vs_bare_mean the share of the totals), cpu_ms_per_MB and
// bare_cpu_ms_per_MB the processor time per megabyte (both ends together).
//
// With acknowledgements a unit leaves only once the previous one was
// acknowledged, so a frame costs a round trip; the second bare counterpart
// (vs_bare_rt) copies the same frames with a 12-byte answer awaited after
// each, the least any sender of that rule can do.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

#include "core/MCT.h"
#include "core/MP.h"
#include "core/MPM.h"
#include "platform/rt/IoLoop.h"
#include "session/transport/VTCMEM.h"
#include "session/transport/VtcClient.h"
#include "session/transport/VtcModulePump.h"
#include "session/transport/VtcServer.h"

using namespace vtc;
using namespace std::chrono_literals;

namespace {

const char* const kHost = "127.0.0.2";

double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}
double WallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
constexpr uint32_t kFrameBytes = 50 * 1024;
constexpr int kFramesPerRound = 16;
constexpr uint32_t kBlocksPerFrame = (kFrameBytes + MPM_VIDEO_BLOCK_BYTES - 1) / MPM_VIDEO_BLOCK_BYTES;
// The video pool holds a round's frames in each cache and the blocks a
// receive takes ahead: about the memory the bare copy's frames take (its
// blocks are reused oldest first, so a larger pool only sends every copy
// through memory the processor's cache no longer holds).
constexpr int kVideoBlocks = 2 * kFramesPerRound * kBlocksPerFrame + 256;

bool WriteFrame(int writer, bool key) {
    VideoFrameRecord* f = nullptr;
    if (MPM_GetVideoFrame(writer, &f) != 0) return false;
    f->frameType = key ? MPM_KEY_FRAME : 0;
    f->totalBytes = kFrameBytes;
    f->blockCount = 0;
    f->firstBlock = nullptr;
    // The frame's blocks are taken in one call, as a producer of whole frames does.
    VideoBlock* blocks[64];
    uint32_t taken = 0;
    if (MPM_GetVideoBuffers(writer, kBlocksPerFrame, blocks, &taken) != 0 || taken != kBlocksPerFrame)
        return false;
    VideoBlock* prev = nullptr;
    for (uint32_t done = 0, i = 0; done < kFrameBytes; ++i) {
        VideoBlock* b = blocks[i];
        b->dataStart = b->data;
        b->used = std::min(b->capacity, kFrameBytes - done);
        b->next = b->prev = nullptr;
        // The bytes are left as they are: filling them is the producer's
        // work, which the bare copy does not do either.
        done += b->used;
        (prev ? prev->next : f->firstBlock) = b;
        b->prev = prev;
        prev = b;
        ++f->blockCount;
    }
    return MPM_RetVideoFrame(writer, f) == 0;
}

// Two connected loopback sockets on their own loop, with the options the
// transport gives its links (no delay). A round's frames lie apart on both
// sides, as the frames of a round do in the caches (not one buffer sent and
// received again and again, which stays in the processor's cache).
struct BarePair {
    rt::IoLoop loop;
    rt::TcpListener listener{loop};
    rt::TcpSocket a{loop}, b{loop};
    static constexpr std::size_t kRoundBytes = std::size_t(kFramesPerRound) * kFrameBytes;
    std::vector<uint8_t> out = std::vector<uint8_t>(kRoundBytes, 0x5A),
                         in = std::vector<uint8_t>(kRoundBytes);
    uint8_t answer[VTCMEM_HEADER_SIZE] = {}, answerIn[VTCMEM_HEADER_SIZE] = {};

    bool Open() {
        int connected = 0;
        if (listener.Listen(kHost, 0) != rt::kSuccess) return false;
        listener.Accept(b, [&](rt::Status st, std::size_t) { connected += st == rt::kSuccess; });
        a.Connect({kHost, listener.Port()},
                  [&](rt::Status st, std::size_t) { connected += st == rt::kSuccess; });
        for (int i = 0; i < 5000 && connected < 2; ++i) loop.Poll(1ms);
        return connected == 2 && a.SetNoDelay(true) == rt::kSuccess && b.SetNoDelay(true) == rt::kSuccess;
    }

    // A round of whole frames from a to b: written back to back, or, with
    // `answered`, each one after b's answer to the one before.
    bool Round(bool answered) {
        const std::size_t round = kRoundBytes;
        std::size_t sent = 0, received = 0, answers = 0, answerBytes = 0;
        bool sending = false, receiving = false, answering = false, awaiting = false, failed = false;
        for (int spins = 0; received < round || (answered && answers < kFramesPerRound); ++spins) {
            if (failed || spins > 100000) return false;
            const bool mayWrite = !answered || answers * kFrameBytes == sent;
            if (!sending && sent < round && mayWrite) {
                sending = true;
                a.Send(out.data() + sent, kFrameBytes, [&](rt::Status st, std::size_t n) {
                    failed |= st != rt::kSuccess;
                    sent += n;
                    sending = false;
                });
            }
            if (!receiving && received < round) {
                // A frame is read whole before its answer; never beyond it.
                const std::size_t room = answered ? kFrameBytes - received % kFrameBytes : round - received;
                receiving = true;
                b.Receive(in.data() + received, room, [&](rt::Status st, std::size_t n) {
                    failed |= st != rt::kSuccess;
                    received += n;
                    receiving = false;
                    if (answered && received % kFrameBytes == 0) {
                        answering = true;
                        b.Send(answer, sizeof answer, [&](rt::Status s2, std::size_t) {
                            failed |= s2 != rt::kSuccess;
                            answering = false;
                        });
                    }
                });
            }
            if (answered && !awaiting && answers * kFrameBytes < sent) {
                awaiting = true;
                a.Receive(answerIn + answerBytes, sizeof answerIn - answerBytes,
                          [&](rt::Status st, std::size_t n) {
                              failed |= st != rt::kSuccess;
                              answerBytes += n;
                              if (answerBytes == sizeof answerIn) {
                                  answerBytes = 0;
                                  ++answers;
                              }
                              awaiting = false;
                          });
            }
            loop.Poll(1ms);
        }
        while (answering) loop.Poll(1ms);
        return !failed;
    }
};

// One media channel of a session on loopback, started: frames written into
// the listening side's cache come out of the client's.
struct Session {
    explicit Session(uint8_t ack) {
        MCT_Create();
        notify = MCT_RegisterModule(9, 0, 0);
        MPM_InitMemPoolMedia(256, kVideoBlocks, 512);
        VTCMEM_Init(&loop, 1, 1, notify);
        // The caches' messages go to the memory channels on the poll
        // thread: their sender takes them off the module's queue and wakes
        // it, as the transport's requests do.
        pump = std::make_unique<ModulePump>(
            loop, notify, sizeof(uint32_t), [](uint16_t id, uint16_t, std::span<const uint8_t> payload) {
                if (payload.size() == sizeof(uint32_t))
                    VTCMEM_OnCacheMessage(payload.data(), sizeof(uint32_t), id);
            });
        pump->Start();
        src = MPM_Create_Media_Cache(64, 64);
        dst = MPM_Create_Media_Cache(64, 64);
        writer = MPM_RegisterSession(src, 1, MP_WRITER, 0, 0);
        reader = MPM_RegisterSession(dst, 1, MP_READER, 0, 0);
        server = std::make_unique<VtcServerSide>(
            loop, 1, 1,
            [this](uint16_t, uint16_t id, const void* p, uint32_t) {
                if (id == VTC_EVT_SERVER_CHANNEL_ADDED)
                    memoryId = static_cast<const ServerChannelAdded*>(p)->memoryId;
                return true;
            },
            [](const std::string&, const std::string&, const std::string&) { return true; });
        client = std::make_unique<VtcClientSide>(
            loop, 1,
            [this](uint16_t, uint16_t id, const void* p, uint32_t) {
                if (id == VTC_EVT_CONNECT_RESPONSE) {
                    const auto* r = static_cast<const ConnectResponse*>(p);
                    hostId = r->hostId;
                    opened = r->status == 0;
                }
                if (id == VTC_EVT_LINK_MEMORY_RESPONSE)
                    handle = static_cast<const LinkMemoryResponse*>(p)->handle;
                if (id == VTC_EVT_TRANSFER_MEMORY_RESPONSE)
                    started = static_cast<const StatusPair*>(p)->status == 0;
                return true;
            },
            Resolver{});
        RequestConnect c{};
        CopyField(c.host, sizeof c.host, kHost);
        CopyField(c.user, sizeof c.user, "bench");
        CopyField(c.password, sizeof c.password, "bench");
        c.ctrlAck = c.dataAck = ack;
        if (server->Listen(kHost, 0) != rt::kSuccess) return;
        c.port = server->Port();
        client->RequestConnect(1, c);
        Run([&] { return opened; });
        server->ServerAddChannel({static_cast<uint16_t>(src), VTCMEM_CHANNEL_MEDIA, 1, 0, 1});
        client->LinkMemory(1, {hostId, memoryId, static_cast<uint16_t>(dst), VTCMEM_CHANNEL_MEDIA, 1, 0});
        Run([&] { return handle != 0; });
        client->TransferMemory(1, handle);
        Run([&] { return started; });
    }
    ~Session() {
        pump->Stop();
        client.reset();
        server.reset();
        MPM_UnregisterSession(writer);
        MPM_UnregisterSession(reader);
        mpm_DestroyCache(src);
        mpm_DestroyCache(dst);
        VTCMEM_Shutdown();
        MPM_ReleaseMemPoolMedia();
        MCT_UnregisterModule(notify);
        MCT_Destroy();
    }

    template <class Done>
    bool Run(Done done) {
        for (int i = 0; i < 5000 && !done(); ++i) loop.Poll(1ms);
        return done();
    }

    bool Round() {
        for (int i = 0; i < kFramesPerRound; ++i) {
            if (!WriteFrame(writer, first)) return false;
            first = false;
        }
        int got = 0;
        Run([&] {
            VideoFrameRecord* f = nullptr;
            while (MPM_GetVideoFrame(reader, &f) == 0) {
                MPM_RetVideoFrame(reader, f);
                ++got;
            }
            return got == kFramesPerRound;
        });
        return got == kFramesPerRound;
    }

    rt::IoLoop loop;
    uint16_t notify = 0;
    std::unique_ptr<ModulePump> pump;
    int src = 0, dst = 0, writer = 0, reader = 0;
    std::unique_ptr<VtcServerSide> server;
    std::unique_ptr<VtcClientSide> client;
    uint16_t hostId = 0, memoryId = 0;
    uint32_t handle = 0;
    bool opened = false, started = false, first = true;
};

// Wall and processor seconds of the rounds of one side, and each round's wall time.
struct Spent {
    double wall = 0, cpu = 0;
    std::vector<double> rounds;
    template <class Fn>
    bool Time(Fn fn) {
        const double w0 = WallSeconds(), c0 = ProcessCpuSeconds();
        const bool ok = fn();
        rounds.push_back(WallSeconds() - w0);
        wall += rounds.back();
        cpu += ProcessCpuSeconds() - c0;
        return ok;
    }
};

// The median of the session's speed as a share of the bare copy's, round by
// round: the two rounds of an iteration ran one after the other, so the
// share holds for the same load of the machine, and the rounds a busy
// machine took the processor from do not move the median.
double MedianShare(const Spent& bare, const Spent& ours) {
    std::vector<double> share;
    for (std::size_t i = 0; i < ours.rounds.size() && i < bare.rounds.size(); ++i)
        share.push_back(bare.rounds[i] / ours.rounds[i]);
    if (share.empty()) return 0;
    std::nth_element(share.begin(), share.begin() + share.size() / 2, share.end());
    return share[share.size() / 2];
}

void BM_VideoOverSession(benchmark::State& state) {
    const uint8_t ack = static_cast<uint8_t>(state.range(0));
    BarePair bare;
    if (!bare.Open()) {
        state.SkipWithError("cannot connect on loopback");
        return;
    }
    Session session(ack);
    if (!session.started) {
        state.SkipWithError("the channel did not start");
        return;
    }
    Spent ours, plain, answered;
    for (auto _ : state) {
        bool ok = plain.Time([&] { return bare.Round(false); });
        if (ack) ok = ok && answered.Time([&] { return bare.Round(true); });
        ok = ok && ours.Time([&] { return session.Round(); });
        if (!ok) {
            state.SkipWithError("frames were lost");
            return;
        }
        state.SetIterationTime(ours.rounds.back());
    }
    const double bytes = double(state.iterations()) * kFramesPerRound * kFrameBytes;
    const double megabytes = bytes / (1024.0 * 1024.0);
    state.SetBytesProcessed(int64_t(bytes));
    state.counters["cpu_ms_per_MB"] = ours.cpu * 1000.0 / megabytes;
    state.counters["bare_cpu_ms_per_MB"] = plain.cpu * 1000.0 / megabytes;
    state.counters["vs_bare"] = MedianShare(plain, ours);
    state.counters["vs_bare_mean"] = plain.wall / ours.wall;
    if (ack) {
        state.counters["bare_rt_cpu_ms_per_MB"] = answered.cpu * 1000.0 / megabytes;
        state.counters["vs_bare_rt"] = MedianShare(answered, ours);
    }
}
BENCHMARK(BM_VideoOverSession)->Arg(0)->Arg(1)->ArgNames({"ack"})->MinTime(1.0)->UseManualTime();

}  // namespace
