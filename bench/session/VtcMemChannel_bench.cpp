// Megabytes per second of video carried by one media channel over one
// loopback session (listening side's cache → client's cache, both ends on
// one I/O loop), beside a bare TCP copy of the same whole frames on the same
// loop. The bare copy runs first; the channel's runs report their speed as
// a share of it (vs_bare, goal 0.8 and above) and the processor time they
// spent per megabyte (cpu_ms_per_MB, both ends together).
#include <benchmark/benchmark.h>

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
#include "session/transport/VtcServer.h"

using namespace vtc;
using namespace std::chrono_literals;

namespace {

const char* const kHost = "127.0.0.2";

double g_bareBytesPerSecond = 0;  // set by BM_BareTcpCopy, which runs first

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

// Hands the caches' messages to the memory channels.
void Drain(uint16_t module) {
    for (;;) {
        uint32_t payload = 0;
        uint16_t length = sizeof payload, sender = 0;
        const uint16_t id = MCT_ReceiveMessage(module, &length, &sender, &payload);
        if (id == 0) return;
        VTCMEM_OnCacheMessage(&payload, length, id);
    }
}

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
    constexpr uint32_t kBlocks = (kFrameBytes + MPM_VIDEO_BLOCK_BYTES - 1) / MPM_VIDEO_BLOCK_BYTES;
    if (MPM_GetVideoBuffers(writer, kBlocks, blocks, &taken) != 0 || taken != kBlocks) return false;
    VideoBlock* prev = nullptr;
    for (uint32_t done = 0, i = 0; done < kFrameBytes; ++i) {
        VideoBlock* b = blocks[i];
        b->dataStart = b->data;
        b->used = std::min(b->capacity, kFrameBytes - done);
        b->next = b->prev = nullptr;
        std::memset(b->dataStart, 0x5A, b->used);
        done += b->used;
        (prev ? prev->next : f->firstBlock) = b;
        b->prev = prev;
        prev = b;
        ++f->blockCount;
    }
    return MPM_RetVideoFrame(writer, f) == 0;
}

void BM_VideoOverSession(benchmark::State& state) {
    const uint8_t ack = static_cast<uint8_t>(state.range(0));
    MCT_Create();
    const uint16_t notify = MCT_RegisterModule(9, 0, 0);
    MPM_InitMemPoolMedia(256, 4096, 512);
    rt::IoLoop loop;
    VTCMEM_Init(&loop, 1, 1, notify);
    const int src = MPM_Create_Media_Cache(64, 64);
    const int dst = MPM_Create_Media_Cache(64, 64);
    const int writer = MPM_RegisterSession(src, 1, MP_WRITER, 0, 0);
    const int reader = MPM_RegisterSession(dst, 1, MP_READER, 0, 0);
    uint16_t hostId = 0, memoryId = 0;
    uint32_t handle = 0;
    bool opened = false, started = false;
    auto serverPost = [&](uint16_t, uint16_t id, const void* p, uint32_t) {
        if (id == VTC_EVT_SERVER_CHANNEL_ADDED)
            memoryId = static_cast<const ServerChannelAdded*>(p)->memoryId;
        return true;
    };
    auto clientPost = [&](uint16_t, uint16_t id, const void* p, uint32_t) {
        if (id == VTC_EVT_CONNECT_RESPONSE) {
            const auto* r = static_cast<const ConnectResponse*>(p);
            hostId = r->hostId;
            opened = r->status == 0;
        }
        if (id == VTC_EVT_LINK_MEMORY_RESPONSE) handle = static_cast<const LinkMemoryResponse*>(p)->handle;
        if (id == VTC_EVT_TRANSFER_MEMORY_RESPONSE) started = static_cast<const StatusPair*>(p)->status == 0;
        return true;
    };
    // The caches' messages are handed over before each poll, as the
    // transport's message thread does at once (its wake-up ends the poll).
    auto run = [&](auto done) {
        for (int i = 0; i < 5000 && !done(); ++i) {
            Drain(notify);
            loop.Poll(1ms);
        }
        return done();
    };
    {
        VtcServerSide server(loop, 1, 1, serverPost,
                             [](const std::string&, const std::string&, const std::string&) { return true; });
        VtcClientSide client(loop, 1, clientPost, Resolver{});
        RequestConnect c{};
        CopyField(c.host, sizeof c.host, kHost);
        CopyField(c.user, sizeof c.user, "bench");
        CopyField(c.password, sizeof c.password, "bench");
        c.ctrlAck = c.dataAck = ack;
        if (server.Listen(kHost, 0) == rt::kSuccess) {
            c.port = server.Port();
            client.RequestConnect(1, c);
        }
        run([&] { return opened; });
        server.ServerAddChannel({static_cast<uint16_t>(src), VTCMEM_CHANNEL_MEDIA, 1, 0, 1});
        client.LinkMemory(1, {hostId, memoryId, static_cast<uint16_t>(dst), VTCMEM_CHANNEL_MEDIA, 1, 0});
        run([&] { return handle != 0; });
        client.TransferMemory(1, handle);
        if (!run([&] { return started; })) {
            state.SkipWithError("the channel did not start");
        } else {
            bool first = true;
            const double cpu0 = ProcessCpuSeconds(), wall0 = WallSeconds();
            for (auto _ : state) {
                for (int i = 0; i < kFramesPerRound; ++i) {
                    WriteFrame(writer, first);
                    first = false;
                }
                int got = 0;
                run([&] {
                    VideoFrameRecord* f = nullptr;
                    while (MPM_GetVideoFrame(reader, &f) == 0) {
                        MPM_RetVideoFrame(reader, f);
                        ++got;
                    }
                    return got == kFramesPerRound;
                });
                if (got != kFramesPerRound) {
                    state.SkipWithError("frames were lost");
                    break;
                }
            }
            const double bytes = double(state.iterations()) * kFramesPerRound * kFrameBytes;
            state.SetBytesProcessed(int64_t(bytes));
            const double megabytes = bytes / (1024.0 * 1024.0);
            state.counters["cpu_ms_per_MB"] = (ProcessCpuSeconds() - cpu0) * 1000.0 / megabytes;
            if (g_bareBytesPerSecond > 0)
                state.counters["vs_bare"] = bytes / (WallSeconds() - wall0) / g_bareBytesPerSecond;
        }
    }
    MPM_UnregisterSession(writer);
    MPM_UnregisterSession(reader);
    mpm_DestroyCache(src);
    mpm_DestroyCache(dst);
    VTCMEM_Shutdown();
    MPM_ReleaseMemPoolMedia();
    MCT_UnregisterModule(notify);
    MCT_Destroy();
}

// The same bytes copied over a bare loopback TCP connection on one loop.
void BM_BareTcpCopy(benchmark::State& state) {
    rt::IoLoop loop;
    rt::TcpListener listener(loop);
    rt::TcpSocket a(loop), b(loop);
    int connected = 0;
    if (listener.Listen(kHost, 0) != rt::kSuccess) {
        state.SkipWithError("cannot listen on loopback");
        return;
    }
    listener.Accept(b, [&](rt::Status st, std::size_t) { connected += st == rt::kSuccess; });
    a.Connect({kHost, listener.Port()}, [&](rt::Status st, std::size_t) { connected += st == rt::kSuccess; });
    for (int i = 0; i < 5000 && connected < 2; ++i) loop.Poll(1ms);
    std::vector<uint8_t> out(kFrameBytes, 0x5A), in(kFrameBytes);
    const std::size_t round = std::size_t(kFramesPerRound) * kFrameBytes;
    const double cpu0 = ProcessCpuSeconds(), wall0 = WallSeconds();
    for (auto _ : state) {
        std::size_t sent = 0, received = 0;
        bool sending = false, receiving = false;
        while (received < round) {
            if (!sending && sent < round) {
                sending = true;
                a.Send(out.data(), out.size(), [&](rt::Status, std::size_t n) {
                    sent += n;
                    sending = false;
                });
            }
            if (!receiving) {
                receiving = true;
                b.Receive(in.data(), in.size(), [&](rt::Status st, std::size_t n) {
                    received += st == rt::kSuccess ? n : round;
                    receiving = false;
                });
            }
            loop.Poll(1ms);
        }
    }
    const double bytes = double(state.iterations()) * double(round);
    state.SetBytesProcessed(int64_t(bytes));
    state.counters["cpu_ms_per_MB"] = (ProcessCpuSeconds() - cpu0) * 1000.0 / (bytes / (1024.0 * 1024.0));
    g_bareBytesPerSecond = bytes / (WallSeconds() - wall0);
}
// The bare copy first: the channel's runs compare themselves with it.
BENCHMARK(BM_BareTcpCopy)->MinTime(1.0)->UseRealTime();
BENCHMARK(BM_VideoOverSession)->Arg(0)->Arg(1)->ArgNames({"ack"})->MinTime(1.0)->UseRealTime();

}  // namespace
