// Megabytes per second of video carried by one media channel over one
// loopback session (listening side's cache → client's cache, both ends on
// one I/O loop and one thread, as the transport's poll thread carries both;
// the caches' messages reach that thread as the transport's do),
// beside a plain non-blocking socket copy of the same whole frames (both
// ends on one thread, the same socket option, poll() only when neither end
// can move). The plain copy's fastest form on loopback writes whole frames
// while the socket takes them and then reads all that has arrived, many
// frames a read; the form that writes one frame and then reads it is mostly
// slower there (a fifth on a quiet machine), and is reported on its own too
// (vs_bare_alternate...). Every iteration copies a round of frames each
// plain way and then carries a round over the session, so all see the same
// load of the machine; the plain copy's round is the faster of its two.
// vs_bare is the median over the rounds of the session's speed as a share
// of the plain copy's (goal 0.8 and above), vs_bare_total the share of the totals
// (all bytes over all time of each side: bytes_per_second and
// bare_bytes_per_second), cpu_ms_per_MB and bare_cpu_ms_per_MB the
// processor time per megabyte (both ends together).
//
// Without acknowledgements the session's sending channel gathers the frames
// that are ready into one write (up to 256 kB); a plain copy writing as many
// frames a write is reported too (vs_bare_gathered...).
//
// Without acknowledgements, what bounds the session is reported beside: a
// round of the same cache operations without any I/O (caches_of_bare, as a
// share of the plain round: the frames written into one cache, taken and
// given back by a sender, written into a second cache as a receiver fills
// its blocks and read from it, as the session's ends and the benchmark's
// writer and reader do). The session's kernel work is at least the plain
// copy's (the same bytes through the same sockets, and the plain copy is
// the fastest form of it), so ceiling, the plain round over the plain round
// and the caches' one together, is the most the session could reach if its
// transport and loop cost nothing.
//
// The second bare, without acknowledgements, is a lean copy of the same
// frames through pooled blocks of the session's video block size: a plain
// pool (a last-in-first-out stack of free blocks, one lock a call), the
// frames written into its blocks, sent from them and received straight into
// them over the plain pair's sockets, with the session's batch of 256 kB a
// write and a read (vs_lean, vs_lean_total: the session's share of it;
// lean_of_bare: its own share of the plain copy; lean_pool_of_bare: its
// pool's calls of a round alone, beside caches_of_bare).
//
// Beside the caches' round, the blocks' own life cycle as the pools keep it
// (oldest given back used first, every state checked and set, every field
// cleared), in its plainest form and without the rest of the caches:
// keeper_of_bare with as many blocks as the program's pool, and
// keeper_small_of_bare with as few as the lean pool's, whose headers stay in
// the processor's caches from round to round.
//
// With acknowledgements a unit leaves only once the previous one was
// acknowledged, so a frame costs a round trip; the third plain counterpart
// (vs_bare_rt, vs_bare_rt_total) copies the same frames with a 12-byte
// answer awaited after each, the least any sender of that rule can do.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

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
// The video pool is as large as the one the control's service link starts
// (session/control/ServiceLink.cpp): far more blocks than a round's frames
// take, as in the program, so the cost of the memory a frame goes through
// is the program's and not that of a pool sized to the benchmark.
constexpr int kVideoBlocks = 76800;

bool WriteFrame(int writer, bool key) {
    // The frame record and its blocks are taken in one call, as a producer
    // of whole frames and the receiving end do.
    VideoFrameRecord* f = nullptr;
    VideoBlock* blocks[64];
    uint32_t taken = 0;
    if (MPM_GetVideoFrameBuffers(writer, &f, kBlocksPerFrame, blocks, &taken) != 0 ||
        taken != kBlocksPerFrame)
        return false;
    f->frameType = key ? MPM_KEY_FRAME : 0;
    f->totalBytes = kFrameBytes;
    f->blockCount = 0;
    f->firstBlock = nullptr;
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

// As the receiving end takes and fills a frame: the record with its blocks
// chained to it in one call, each block marked with the bytes it is to
// receive and the frame's first word (the bytes themselves are the kernel's
// copies, counted apart), then committed.
bool ReceiveFrame(int receiver, bool key) {
    VideoFrameRecord* f = nullptr;
    VideoBlock* last = nullptr;
    if (MPM_GetVideoFrameChain(receiver, &f, kBlocksPerFrame, &last) != 0 || f->blockCount != kBlocksPerFrame)
        return false;
    f->frameType = key ? MPM_KEY_FRAME : 0;
    f->totalBytes = kFrameBytes;
    uint32_t done = 0;
    for (VideoBlock* b = f->firstBlock; b; b = mpm_Following(b)) {
        b->used = std::min(b->capacity, kFrameBytes - done);
        b->mediaWord[0] = 1;
        done += b->used;
    }
    return MPM_RetVideoFrame(receiver, f) == 0;
}

// Memory for the bytes a side copies, starting on a page as the session's
// block areas do (their own mapping). The heap placed such buffers 16 bytes
// off a cache line, and the kernel's copies into and out of them were up to
// a third slower: the sides differed by where their bytes lay.
struct PageBytes {
    static constexpr std::size_t kPage = 4096;
    struct Free {
        void operator()(uint8_t* p) const { std::free(p); }
    };
    PageBytes(std::size_t size, uint8_t fill)
        : bytes(static_cast<uint8_t*>(std::aligned_alloc(kPage, (size + kPage - 1) / kPage * kPage))) {
        if (!bytes) throw std::bad_alloc();
        std::memset(bytes.get(), fill, size);
    }
    uint8_t* data() const { return bytes.get(); }
    std::unique_ptr<uint8_t, Free> bytes;
};

// Two connected loopback sockets, non-blocking, with the option the
// transport gives its links (no delay), driven by a plain send/receive loop
// on one thread that waits in poll() only when neither end can move: the
// least any program can do to carry the same frames. A round's frames lie
// apart on both sides, as the frames of a round do in the caches (not one
// buffer sent and received again and again, which stays in the processor's
// cache).
struct BarePair {
    int listening = -1, a = -1, b = -1;
    static constexpr std::size_t kRoundBytes = std::size_t(kFramesPerRound) * kFrameBytes;
    PageBytes out{kRoundBytes, 0x5A}, in{kRoundBytes, 0};
    uint8_t answer[VTCMEM_HEADER_SIZE] = {}, answerIn[VTCMEM_HEADER_SIZE] = {};

    ~BarePair() {
        for (int fd : {listening, a, b})
            if (fd >= 0) ::close(fd);
    }

    bool Open() {
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        ::inet_pton(AF_INET, kHost, &addr.sin_addr);
        socklen_t len = sizeof addr;
        listening = ::socket(AF_INET, SOCK_STREAM, 0);
        a = ::socket(AF_INET, SOCK_STREAM, 0);
        if (listening < 0 || a < 0 || ::bind(listening, reinterpret_cast<sockaddr*>(&addr), len) != 0 ||
            ::listen(listening, 1) != 0 ||
            ::getsockname(listening, reinterpret_cast<sockaddr*>(&addr), &len) != 0 ||
            ::connect(a, reinterpret_cast<sockaddr*>(&addr), len) != 0)
            return false;
        b = ::accept(listening, nullptr, nullptr);
        if (b < 0) return false;
        const int one = 1;
        for (int fd : {a, b})
            if (::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one) != 0 ||
                ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK) != 0)
                return false;
        return true;
    }

    // How a round goes. Drain: the sender writes whole frames while the
    // socket takes them, then the receiver reads all that has arrived (one
    // read takes many frames), until neither moves: the fastest plain form
    // on loopback. Alternate: one write of a frame, then one read, and
    // again (the form this benchmark compared against before). Answered:
    // each frame only after b's answer to the one before. Gathered: as
    // Drain, with up to kGatheredFrames frames a write, as the session's
    // sending channel gathers the frames that are ready (reported beside
    // the others, not part of the plain copy the goal is read against).
    enum class Form { Drain, Alternate, Answered, Gathered };
    static constexpr std::size_t kGatheredFrames = 5;  // the session's batch: 256 kB

    bool Round(Form form) {
        const bool answered = form == Form::Answered, gathered = form == Form::Gathered;
        const bool drain = form == Form::Drain || gathered;
        const std::size_t framesAWrite = gathered ? kGatheredFrames : 1;
        const std::size_t round = kRoundBytes, h = sizeof answer;
        std::size_t sent = 0, received = 0, answersIn = 0, answersOwed = 0, owedBytes = 0;
        auto moved = [](ssize_t n) { return n > 0 ? std::size_t(n) : 0; };
        while (received < round || (answered && answersIn < kFramesPerRound * h)) {
            bool progress = false;
            // The sender: the rest of the current frame, once the answer to
            // the one before came.
            bool mayWrite = false;
            for (std::size_t n = 1; n > 0;) {
                const std::size_t frameEnd =
                    std::min(round, (sent / kFrameBytes + framesAWrite) * kFrameBytes);
                mayWrite =
                    sent < round && (!answered || answersIn / h * kFrameBytes >= sent - sent % kFrameBytes);
                if (!mayWrite) break;
                n = moved(::send(a, out.data() + sent, frameEnd - sent, MSG_NOSIGNAL));
                sent += n;
                progress |= n > 0;
                if (!drain) break;
            }
            for (std::size_t n = 1; n > 0 && received < round;) {
                const std::size_t room = answered ? kFrameBytes - received % kFrameBytes : round - received;
                n = moved(::recv(b, in.data() + received, room, 0));
                if (answered && n > 0 && (received + n) % kFrameBytes == 0) ++answersOwed;
                received += n;
                progress |= n > 0;
                if (!drain) break;
            }
            while (answersOwed > 0) {
                const std::size_t n = moved(::send(b, answer + owedBytes, h - owedBytes, MSG_NOSIGNAL));
                if (n == 0) break;
                owedBytes += n;
                if (owedBytes == h) owedBytes = 0, --answersOwed;
                progress = true;
            }
            if (answered && answersIn < kFramesPerRound * h) {
                const std::size_t n = moved(::recv(a, answerIn, h - answersIn % h, 0));
                answersIn += n;
                progress |= n > 0;
            }
            if (progress) continue;
            pollfd fds[2] = {{a, short(POLLIN | (mayWrite ? POLLOUT : 0)), 0}, {b, POLLIN, 0}};
            if (answersOwed > 0) fds[1].events |= POLLOUT;
            if (::poll(fds, 2, 1000) <= 0) return false;
        }
        return true;
    }
};

// The lean copy: the plain pair's sockets carrying whole frames from and
// into blocks of a plain pool of the session's video blocks (1600 bytes): a
// last-in-first-out stack of free blocks under one lock a call. Per frame
// the writer takes its blocks in one call, the sender writes them as one
// gathered write (the rest of it while the socket takes it, frame after
// frame), the receiver takes the blocks of the next frame in one call and
// reads into them (at most the rest of the frame a read), and the reader and
// the sender each give a frame's blocks back in one call. Like the session
// it leaves the bytes as they are (filling them is the producer's work): the
// least a program that moves frames through pooled blocks has to do on top
// of the plain copy.
struct LeanPool {
    struct Block {
        uint8_t* data;
        uint32_t used;
    };
    explicit LeanPool(std::size_t count) : area(count * MPM_VIDEO_BLOCK_BYTES, 0x5A), blocks(count) {
        for (std::size_t i = 0; i < count; ++i) {
            blocks[i].data = area.data() + i * MPM_VIDEO_BLOCK_BYTES;
            free.push_back(&blocks[count - 1 - i]);
        }
    }
    bool Take(uint32_t n, Block** out) {
        std::lock_guard lk(lock);
        if (free.size() < n) return false;
        for (uint32_t i = 0; i < n; ++i) {
            out[i] = free.back();
            free.pop_back();
        }
        return true;
    }
    void Give(uint32_t n, Block* const* in) {
        std::lock_guard lk(lock);
        for (uint32_t i = 0; i < n; ++i) free.push_back(in[i]);
    }
    PageBytes area;
    std::vector<Block> blocks;
    std::vector<Block*> free;
    std::mutex lock;
};

struct LeanFrame {
    LeanPool::Block* blocks[kBlocksPerFrame];
};

// Frames of a round in blocks: written into them (the writer's take),
// sent and received straight from and into them, given back by both ends.
struct LeanCopy {
    // As the session's ends: a write carries up to the sending channel's
    // batch (five frames, 256 kB), a read offers the blocks of as many.
    static constexpr int kWriteFrames = int(BarePair::kGatheredFrames), kReadAhead = kWriteFrames;
    explicit LeanCopy(BarePair& pair) : pair(pair), pool(4 * kFramesPerRound * kBlocksPerFrame) {}

    bool Write(LeanFrame& f) {
        if (!pool.Take(kBlocksPerFrame, f.blocks)) return false;
        for (uint32_t done = 0, i = 0; i < kBlocksPerFrame; ++i) {
            f.blocks[i]->used = std::min(MPM_VIDEO_BLOCK_BYTES, kFrameBytes - done);
            done += f.blocks[i]->used;
        }
        return true;
    }
    // The pieces of frame `f` from byte `from` on.
    static int Pieces(const LeanFrame& f, uint32_t from, iovec* iov, bool room) {
        int n = 0;
        for (uint32_t i = from / MPM_VIDEO_BLOCK_BYTES; i < kBlocksPerFrame; ++i) {
            const uint32_t skip = i == from / MPM_VIDEO_BLOCK_BYTES ? from % MPM_VIDEO_BLOCK_BYTES : 0;
            const uint32_t size =
                room ? std::min(MPM_VIDEO_BLOCK_BYTES, kFrameBytes - i * MPM_VIDEO_BLOCK_BYTES)
                     : f.blocks[i]->used;
            iov[n++] = {f.blocks[i]->data + skip, size - skip};
        }
        return n;
    }

    // The pieces of frames [from, to), from byte `offset` of the first on.
    static int Gather(const LeanFrame* frames, int from, int to, uint32_t offset, iovec* iov, bool room) {
        int n = 0;
        for (int k = from; k < to; ++k) n += Pieces(frames[k], k == from ? offset : 0, iov + n, room);
        return n;
    }
    // `n` more bytes of the frames from `at` (and `atBytes` into it) moved:
    // each frame done goes back to the pool.
    void Done(uint32_t n, LeanFrame* frames, int& at, uint32_t& atBytes) {
        while (n > 0) {
            const uint32_t part = std::min(n, kFrameBytes - atBytes);
            atBytes += part;
            n -= part;
            if (atBytes < kFrameBytes) return;
            pool.Give(kBlocksPerFrame, frames[at].blocks);
            ++at;
            atBytes = 0;
        }
    }

    [[gnu::noinline]] bool Round() {
        LeanFrame out[kFramesPerRound], in[kFramesPerRound];
        for (auto& f : out)
            if (!Write(f)) return false;
        int sent = 0, received = 0, takenIn = 0;
        uint32_t sentBytes = 0, receivedBytes = 0;
        iovec iov[kFramesPerRound * kBlocksPerFrame];
        auto moved = [](ssize_t n) { return n > 0 ? uint32_t(n) : 0; };
        while (received < kFramesPerRound) {
            bool progress = false;
            while (sent < kFramesPerRound) {
                msghdr m{};
                m.msg_iov = iov;
                m.msg_iovlen =
                    Gather(out, sent, std::min(sent + kWriteFrames, kFramesPerRound), sentBytes, iov, false);
                const uint32_t n = moved(::sendmsg(pair.a, &m, MSG_NOSIGNAL));
                if (n == 0) break;
                progress = true;
                Done(n, out, sent, sentBytes);  // the sender is done with them
            }
            while (received < kFramesPerRound) {
                // The blocks of the frame being received and of those after
                // it, as far as the receiver reads ahead.
                for (; takenIn < std::min(received + kReadAhead, kFramesPerRound); ++takenIn)
                    if (!pool.Take(kBlocksPerFrame, in[takenIn].blocks)) return false;
                msghdr m{};
                m.msg_iov = iov;
                m.msg_iovlen = Gather(in, received, takenIn, receivedBytes, iov, true);
                const uint32_t n = moved(::recvmsg(pair.b, &m, 0));
                if (n == 0) break;
                progress = true;
                Done(n, in, received, receivedBytes);  // the reader read them in place
            }
            if (progress) continue;
            pollfd fds[2] = {{pair.a, short(sent < kFramesPerRound ? POLLOUT : 0), 0}, {pair.b, POLLIN, 0}};
            if (::poll(fds, 2, 1000) <= 0) return false;
        }
        return true;
    }
    // The pool's calls of a round alone (no I/O): what the lean copy's
    // bookkeeping costs beside the caches'.
    bool PoolRound() {
        LeanFrame out[kFramesPerRound], in;
        for (auto& f : out)
            if (!Write(f)) return false;
        for (auto& f : out) {
            if (!pool.Take(kBlocksPerFrame, in.blocks)) return false;
            pool.Give(kBlocksPerFrame, f.blocks);
            pool.Give(kBlocksPerFrame, in.blocks);
        }
        return true;
    }

    BarePair& pair;
    LeanPool pool;
};

// The blocks' own life cycle in its plainest form, as the media pools keep
// it: a doubly linked free list with a sentinel, taken from the head (links
// cleared, state set) and given back at the tail after a check of the state
// and every field cleared, so the oldest block given back is used first; a
// frame's blocks chained through their links and marked committed one by
// one. Headers of a cache line each in one table, one lock a call; nothing
// else of the caches (no frame records, nodes, sessions or messages). A
// round is the blocks' part of the caches' round: a frame's blocks taken and
// committed in the first cache and again in the second, then given back by
// the sender and by the reader. With as many blocks as the program's pool
// the headers a round meets have left the processor's caches since they
// were last used; with as few as the lean pool's they have not.
struct PlainKeeper {
    using Header = MediaBlock;  // the pools' own header of a cache line
    explicit PlainKeeper(std::size_t count) : headers(count + 1) {
        sentinel = &headers[count];
        sentinel->next = sentinel->prev = sentinel;
        for (std::size_t i = 0; i < count; ++i) {
            headers[i].capacity = MPM_VIDEO_BLOCK_BYTES;
            Append(&headers[i]);
        }
    }
    void Append(Header* h) {
        h->prev = sentinel->prev;
        h->next = sentinel;
        sentinel->prev->next = h;
        sentinel->prev = h;
    }
    // `n` blocks from the head, chained in the order taken.
    Header* Take(uint32_t n) {
        std::lock_guard lk(lock);
        Header *first = sentinel->next, *h = first, *last = nullptr;
        for (uint32_t i = 0; i < n; ++i, h = h->next) {
            if (h == sentinel) return nullptr;  // the round never asks for more than there are
            h->state = MPM_VIDEO_TAKEN;
            h->prev = last;
            last = h;
        }
        last->next = nullptr;
        sentinel->next = h;
        h->prev = sentinel;
        return first;
    }
    static void Commit(Header* chain) {
        for (; chain; chain = chain->next) chain->state = MPM_VIDEO_COMMITTED;
    }
    void Give(Header* chain) {
        std::lock_guard lk(lock);
        while (chain) {
            Header* const following = chain->next;
            if (chain->state != MPM_VIDEO_TAKEN && chain->state != MPM_VIDEO_COMMITTED) return;
            uint8_t* const area = chain->data;
            *chain = Header{};
            chain->data = area;
            chain->capacity = MPM_VIDEO_BLOCK_BYTES;
            Append(chain);
            chain = following;
        }
    }
    [[gnu::noinline]] bool Round() {
        Header* sent[kFramesPerRound];
        for (auto& f : sent) {
            if (!(f = Take(kBlocksPerFrame))) return false;
            Commit(f);
        }
        for (Header* f : sent) {
            Header* const received = Take(kBlocksPerFrame);
            if (!received) return false;
            Commit(received);
            Give(f);
            Give(received);
        }
        return true;
    }
    std::vector<Header> headers;
    Header* sentinel;
    std::mutex lock;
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
        // thread: their sender hands them into the pump's list and wakes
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

    [[gnu::noinline]] bool Round() {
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

// The session's cache operations alone, without I/O: a round of frames
// written into one cache (as the benchmark's writer does), each taken by a
// reader and given back once its bytes are in a frame of a second cache (as
// the sending and receiving ends do: a frame record and the blocks for the
// bytes, filled and committed), then read from the second cache and given
// back (as the benchmark's reader does). The bytes are not copied: the
// copies are the kernel's work, counted apart.
struct CachesAlone {
    CachesAlone() {
        src = MPM_Create_Media_Cache(64, 64);
        dst = MPM_Create_Media_Cache(64, 64);
        writer = MPM_RegisterSession(src, 1, MP_WRITER, 0, 0);
        sender = MPM_RegisterSession(src, 1, MP_READER, 0, 0);
        receiver = MPM_RegisterSession(dst, 1, MP_WRITER, 0, 0);
        reader = MPM_RegisterSession(dst, 1, MP_READER, 0, 0);
    }
    ~CachesAlone() {
        for (int s : {writer, sender, receiver, reader}) MPM_UnregisterSession(s);
        mpm_DestroyCache(src);
        mpm_DestroyCache(dst);
    }
    [[gnu::noinline]] bool Round() {
        for (int i = 0; i < kFramesPerRound; ++i) {
            if (!WriteFrame(writer, first)) return false;
            first = false;
        }
        int moved = 0;
        VideoFrameRecord* f = nullptr;
        while (MPM_GetVideoFrame(sender, &f) == 0 && f) {
            // As the receiving end: a frame record and the frame's blocks
            // in one call, marked filled and committed.
            if (!ReceiveFrame(receiver, f->frameType == MPM_KEY_FRAME)) return false;
            MPM_RetVideoFrame(sender, f);
            ++moved;
        }
        int got = 0;
        while (MPM_GetVideoFrame(reader, &f) == 0 && f) {
            MPM_RetVideoFrame(reader, f);
            ++got;
        }
        return moved == kFramesPerRound && got == kFramesPerRound;
    }
    int src = 0, dst = 0, writer = 0, sender = 0, receiver = 0, reader = 0;
    bool first = true;
};

// Wall and processor seconds of the rounds of one side, and each round's wall time.
struct Spent {
    double wall = 0, cpu = 0;
    std::vector<double> rounds, roundsCpu;
    template <class Fn>
    bool Time(Fn fn) {
        // The process clock (a system call) is read outside the wall span.
        const double c0 = ProcessCpuSeconds(), w0 = WallSeconds();
        const bool ok = fn();
        Add(WallSeconds() - w0, ProcessCpuSeconds() - c0);
        return ok;
    }
    void Add(double roundWall, double roundCpu) {
        rounds.push_back(roundWall);
        roundsCpu.push_back(roundCpu);
        wall += roundWall;
        cpu += roundCpu;
    }
};

// Round by round, the faster of two forms of the same work.
Spent Faster(const Spent& x, const Spent& y) {
    Spent best;
    for (std::size_t i = 0; i < x.rounds.size() && i < y.rounds.size(); ++i) {
        const bool first = x.rounds[i] <= y.rounds[i];
        best.Add(first ? x.rounds[i] : y.rounds[i], first ? x.roundsCpu[i] : y.roundsCpu[i]);
    }
    return best;
}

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
    CachesAlone caches;
    PlainKeeper keeper(kVideoBlocks), smallKeeper(4 * kFramesPerRound * kBlocksPerFrame);
    LeanCopy lean(bare);
    using Form = BarePair::Form;
    Spent ours, drained, alternate, answered, gathered, alone, leaned, leanAlone, kept, keptSmall;
    for (auto _ : state) {
        // Each side is timed right after a round of its own, untimed: it runs
        // in the caches its own work left, not in those the other side's
        // left (a plain round straight after the session's is a fifth slower
        // than after one of its own; the session's is the same either way).
        bool ok = bare.Round(Form::Drain);
        ok = ok && drained.Time([&] { return bare.Round(Form::Drain); });
        ok = ok && alternate.Time([&] { return bare.Round(Form::Alternate); });
        if (!ack) ok = ok && gathered.Time([&] { return bare.Round(Form::Gathered); });
        if (ack) ok = ok && answered.Time([&] { return bare.Round(Form::Answered); });
        if (!ack) ok = ok && caches.Round() && alone.Time([&] { return caches.Round(); });
        if (!ack) ok = ok && lean.Round() && leaned.Time([&] { return lean.Round(); });
        if (!ack) ok = ok && lean.PoolRound() && leanAlone.Time([&] { return lean.PoolRound(); });
        if (!ack) ok = ok && keeper.Round() && kept.Time([&] { return keeper.Round(); });
        if (!ack) ok = ok && smallKeeper.Round() && keptSmall.Time([&] { return smallKeeper.Round(); });
        ok = ok && session.Round();
        ok = ok && ours.Time([&] { return session.Round(); });
        if (!ok) {
            state.SkipWithError("frames were lost");
            return;
        }
        state.SetIterationTime(ours.rounds.back());
    }
    // The plain copy is the faster of its two forms in each round (which one
    // wins depends on the machine and its load).
    const Spent plain = Faster(drained, alternate);
    const double bytes = double(state.iterations()) * kFramesPerRound * kFrameBytes;
    const double megabytes = bytes / (1024.0 * 1024.0);
    state.SetBytesProcessed(int64_t(bytes));
    state.counters["cpu_ms_per_MB"] = ours.cpu * 1000.0 / megabytes;
    state.counters["bare_cpu_ms_per_MB"] = plain.cpu * 1000.0 / megabytes;
    state.counters["vs_bare"] = MedianShare(plain, ours);
    // Total bytes over total time of each side (the session's is bytes_per_second).
    state.counters["bare_bytes_per_second"] =
        benchmark::Counter(bytes / plain.wall, benchmark::Counter::kDefaults, benchmark::Counter::kIs1024);
    state.counters["vs_bare_total"] = plain.wall / ours.wall;
    state.counters["vs_bare_alternate"] = MedianShare(alternate, ours);
    state.counters["vs_bare_alternate_total"] = alternate.wall / ours.wall;
    if (!ack) {
        state.counters["caches_of_bare"] = 1.0 / MedianShare(plain, alone);
        state.counters["ceiling"] = plain.wall / (plain.wall + alone.wall);
        state.counters["vs_bare_gathered"] = MedianShare(gathered, ours);
        state.counters["vs_bare_gathered_total"] = gathered.wall / ours.wall;
        state.counters["vs_lean"] = MedianShare(leaned, ours);
        state.counters["vs_lean_total"] = leaned.wall / ours.wall;
        state.counters["lean_of_bare"] = MedianShare(plain, leaned);
        state.counters["lean_pool_of_bare"] = 1.0 / MedianShare(plain, leanAlone);
        state.counters["keeper_of_bare"] = 1.0 / MedianShare(plain, kept);
        state.counters["keeper_small_of_bare"] = 1.0 / MedianShare(plain, keptSmall);
    }
    if (ack) {
        state.counters["bare_rt_cpu_ms_per_MB"] = answered.cpu * 1000.0 / megabytes;
        state.counters["vs_bare_rt"] = MedianShare(answered, ours);
        state.counters["vs_bare_rt_total"] = answered.wall / ours.wall;
    }
}
BENCHMARK(BM_VideoOverSession)->Arg(0)->Arg(1)->ArgNames({"ack"})->MinTime(1.0)->UseManualTime();

}  // namespace
