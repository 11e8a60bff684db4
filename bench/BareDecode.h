// The bare work the decoding benchmarks compare against, shared by the
// media pipeline's and the streaming control's benchmarks: the plain
// libavcodec decoding a committed clip (packets already in memory, in
// reference-counted buffers as a demuxer gives them) plus one
// libswscale conversion of each picture to packed BGR24, at the source size
// or at a given size. Its settings are those of the codec glue, so both
// sides do the same work: one decoder thread, the low-delay flag only for
// live streams, every pixel kept at the source size (SWS_X) and bilinear
// averaging when scaled down (straight to packed pixels or through the
// planes, whichever the library does faster at the sizes; JPEG and MPEG-4
// decoded reduced where the picture is at most half the source's size, as
// the codec glue decodes them), rows top-down without padding. Enlarging
// takes the nearest source pixel (SWS_POINT), as the tile does when it
// shows a picture larger than the stream's: the cheapest of the library's
// enlarging conversions, at the same quality as ours.
//
// Also the processor-time readings both benchmarks take.
#pragma once

#include <sched.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libswscale/swscale.h>
}

#include "tools/testclips/TestClip.h"

namespace benchdecode {

using namespace std::chrono_literals;

inline double ProcessCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// Processor time of this process's threads whose name starts with `prefix`
// (the main thread alone with `mainOnly`), in seconds. It reads /proc, which
// costs more than a small picture's decode: keep it outside measured spans.
inline double ThreadCpuSeconds(const std::string& prefix, bool mainOnly = false) {
    double total = 0;
    std::error_code ec;
    const std::string self = std::to_string(::getpid());
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ec)) {
        const bool isMain = task.path().filename() == self;
        if (mainOnly != isMain) continue;
        if (!mainOnly) {
            std::ifstream comm(task.path() / "comm");
            std::string name;
            std::getline(comm, name);
            if (name.rfind(prefix, 0) != 0) continue;
        }
        std::ifstream stat(task.path() / "schedstat");
        double ns = 0;
        stat >> ns;
        total += ns * 1e-9;
    }
    return total;
}

// The machine's load average over the last minute (0 when unknown), which
// the benchmarks report beside their figures.
inline double LoadAverage() {
    std::ifstream f("/proc/loadavg");
    double load = 0;
    f >> load;
    return load;
}

// Processor time (seconds), voluntary context switches (sleeps) and page
// faults of this process's threads by name, digits at the end of a name
// dropped ("LDC_Worker_3" counts as "LDC_Worker_").
struct ThreadUse {
    double seconds = 0;
    double sleeps = 0;
    double faults = 0;
};
inline std::map<std::string, ThreadUse> ThreadUseByName() {
    std::map<std::string, ThreadUse> byName;
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ec)) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        while (!name.empty() && name.back() >= '0' && name.back() <= '9') name.pop_back();
        std::ifstream stat(task.path() / "schedstat");
        double ns = 0;
        stat >> ns;
        ThreadUse& use = byName[name];
        use.seconds += ns * 1e-9;
        // The fields of "stat" after the name in parentheses: the tenth
        // and twelfth are the minor and major faults.
        std::ifstream taskStat(task.path() / "stat");
        std::string line;
        std::getline(taskStat, line);
        if (const auto close = line.rfind(')'); close != std::string::npos) {
            std::istringstream fields(line.substr(close + 1));
            std::string field;
            for (int i = 3; i <= 12 && fields >> field; ++i)
                if (i == 10 || i == 12) use.faults += std::atof(field.c_str());
        }
        std::ifstream status(task.path() / "status");
        while (std::getline(status, line))
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0) use.sleeps += std::atof(line.c_str() + 24);
    }
    return byName;
}

// The ids of this process's threads whose name starts with `prefix`.
inline std::vector<pid_t> ThreadsNamed(const std::string& prefix) {
    std::vector<pid_t> ids;
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ec)) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        if (name.rfind(prefix, 0) == 0)
            ids.push_back(static_cast<pid_t>(std::stol(task.path().filename().string())));
    }
    return ids;
}

// The processor-time clocks of this process's threads whose name starts
// with `prefix`: reading them costs a system call each, against the
// thousand times more of reading /proc, so they can be read between the
// passes of a measured loop without disturbing them. With `otherThreads`,
// this thread's own clock is left out (the caller reads it around its span
// alone).
inline std::vector<clockid_t> ThreadClocks(const std::string& prefix, bool otherThreads = false) {
    std::vector<clockid_t> clocks;
    for (const pid_t tid : ThreadsNamed(prefix)) {
        if (otherThreads && tid == ::gettid()) continue;
        // The kernel's clock of one thread: its id inverted, shifted, and
        // the per-thread scheduler-clock bits (what pthread_getcpuclockid
        // makes of a thread handle).
        clocks.push_back(static_cast<clockid_t>((~tid) * 8) | 6);
    }
    return clocks;
}

inline double ClocksSeconds(const std::vector<clockid_t>& clocks) {
    double total = 0;
    for (const clockid_t c : clocks) {
        timespec ts{};
        if (clock_gettime(c, &ts) == 0) total += double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
    }
    return total;
}

// Keeps this process's threads whose name starts with `prefix` (this
// thread alone with an empty prefix) on processor `cpu`. The benchmarks put
// the pipeline's decoder and the bare decoder on one processor, so that
// neither side's figure depends on where the scheduler placed it (on a
// shared machine one processor's neighbours differ from another's).
inline bool PinThreads(const std::string& prefix, int cpu) {
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    if (prefix.empty()) return sched_setaffinity(0, sizeof set, &set) == 0;
    bool any = false;
    for (const pid_t tid : ThreadsNamed(prefix)) any = sched_setaffinity(tid, sizeof set, &set) == 0 || any;
    return any;
}

// This thread's processors, given back when it ends: threads it starts
// meanwhile inherit the pinning, later benchmarks must not.
class KeepAffinity {
public:
    KeepAffinity() { m_ok = sched_getaffinity(0, sizeof m_set, &m_set) == 0; }
    ~KeepAffinity() {
        if (m_ok) sched_setaffinity(0, sizeof m_set, &m_set);
    }
    KeepAffinity(const KeepAffinity&) = delete;
    KeepAffinity& operator=(const KeepAffinity&) = delete;

private:
    cpu_set_t m_set{};
    bool m_ok = false;
};

inline AVCodecID CodecId(testclips::Codec c) {
    switch (c) {
        case testclips::Codec::H264:
            return AV_CODEC_ID_H264;
        case testclips::Codec::Mpeg4:
            return AV_CODEC_ID_MPEG4;
        case testclips::Codec::Mjpeg:
            return AV_CODEC_ID_MJPEG;
    }
    return AV_CODEC_ID_NONE;
}

// A converter made once for what it converts. The library's own cache
// (sws_getCachedContext) would make one anew for every picture a JPEG
// decoder gives: it compares the full-range format asked for with the
// plain one the converter holds after its set-up.
class KeptSws {
public:
    KeptSws() = default;
    KeptSws(const KeptSws&) = delete;
    KeptSws& operator=(const KeptSws&) = delete;
    ~KeptSws() { sws_freeContext(m_sws); }
    SwsContext* Get(int sw, int sh, AVPixelFormat from, int dw, int dh, AVPixelFormat to, int flags) {
        const std::array<int, 7> key{sw, sh, from, dw, dh, to, flags};
        if (!m_sws || key != m_key) {
            sws_freeContext(m_sws);
            m_sws = sws_getContext(sw, sh, from, dw, dh, to, flags, nullptr, nullptr, nullptr);
            m_key = key;
        }
        return m_sws;
    }

private:
    SwsContext* m_sws = nullptr;
    std::array<int, 7> m_key{};
};

// Decodes a clip and converts every picture to BGR24 at `width` × `height`
// (0 × 0: the source size).
class BareDecoder {
public:
    BareDecoder(const testclips::Clip& clip, int width, int height, bool lowDelay) : m_clip(clip) {
        av_log_set_level(AV_LOG_QUIET);  // as the codec glue
        const AVCodec* codec = avcodec_find_decoder(CodecId(clip.codec));
        m_ctx = avcodec_alloc_context3(codec);
        m_ctx->thread_count = 1;
        if (lowDelay) m_ctx->flags |= AV_CODEC_FLAG_LOW_DELAY;
        if (codec) m_ctx->lowres = Reduction(codec->max_lowres, clip.width, clip.height, width, height);
        m_ok = codec && avcodec_open2(m_ctx, codec, nullptr) == 0;
        m_frame = av_frame_alloc();
        m_packet = av_packet_alloc();
        m_width = width > 0 && height > 0 ? width : clip.width;
        m_height = width > 0 && height > 0 ? height : clip.height;
        // The library's converters write up to a block of pixels past a
        // row whose width is no multiple of 16: room behind the last one.
        m_out.resize(std::size_t(m_width) * m_height * 3 + 64);
        // Each frame in a reference-counted buffer with zeroed padding, as a
        // demuxer hands its packets over: the decoder takes a reference
        // instead of copying the frame.
        for (const auto& f : clip.frames) {
            AVBufferRef* b = av_buffer_allocz(f.data.size() + AV_INPUT_BUFFER_PADDING_SIZE);
            if (!b) {
                m_ok = false;
                continue;
            }
            std::copy(f.data.begin(), f.data.end(), b->data);
            m_frames.push_back(b);
        }
    }
    ~BareDecoder() {
        for (AVBufferRef*& b : m_frames) av_buffer_unref(&b);
        av_frame_free(&m_small);
        av_packet_free(&m_packet);
        av_frame_free(&m_frame);
        avcodec_free_context(&m_ctx);
    }
    BareDecoder(const BareDecoder&) = delete;
    BareDecoder& operator=(const BareDecoder&) = delete;

    bool Ok() const { return m_ok; }
    std::size_t Frames() const { return m_frames.size(); }

    // From here on each picture is converted once, straight to `format`
    // (BGR24 or BGRA) with the scaling filter `flags` (SWS_POINT where the
    // size stays), in place of the choice described above: what the tiles
    // of a whole client are measured against, filter by filter.
    void ConvertWith(AVPixelFormat format, int flags) {
        if (m_decodeOnly) return;
        m_format = format;
        m_pixel = format == AV_PIX_FMT_BGRA ? 4 : 3;
        m_flags = flags;
        m_out.resize(std::size_t(m_width) * m_height * m_pixel + 64);
    }

    // From here on the pictures are decoded and converted to nothing, as a
    // stream the client decodes for its analysis alone (no tile shows it).
    void DecodeOnly() { m_decodeOnly = true; }
    bool DecodesOnly() const { return m_decodeOnly; }

    // The library's own fastest way to a picture at most half the source's
    // size, where its decoder has one: decoding at 1/2^level of the size
    // (JPEG, MPEG-4), the largest level still at least as large as wanted.
    static int Reduction(int most, int sourceWidth, int sourceHeight, int width, int height) {
        if (width <= 0 || height <= 0) return 0;
        int level = 0;
        while (level < std::min(3, most) && -((-sourceWidth) >> (level + 1)) >= width &&
               -((-sourceHeight) >> (level + 1)) >= height)
            ++level;
        return level;
    }

    // One pass over the clip; the pictures converted. Passes continue one
    // stream, as the pipeline's passes do (the clip starts with a key
    // frame): no flush in between, which would make the decoder free and
    // set up its tables again each pass.
    int64_t Pass() {
        if (!m_ok) return 0;
        int64_t pictures = 0;
        for (std::size_t i = 0; i < m_clip.frames.size(); ++i) pictures += Frame(i);
        return pictures;
    }

    // Decodes frame `i` and converts what comes out; the pictures converted.
    int64_t Frame(std::size_t i) {
        if (!m_ok || i >= m_frames.size()) return 0;
        Send(i);
        return ConvertAll();
    }

    // Decodes frame `i` (a key frame) on its own: an empty packet drains
    // the picture a decoder may hold back, and the decoder is reset for the
    // next one, as the codec glue's single-picture mode does. The picture
    // converted stays in Picture().
    int64_t Single(std::size_t i) {
        if (!m_ok || i >= m_frames.size()) return 0;
        Send(i);
        int64_t pictures = ConvertAll();
        if (pictures == 0) {
            avcodec_send_packet(m_ctx, nullptr);
            pictures = ConvertAll();
        }
        avcodec_flush_buffers(m_ctx);
        return pictures;
    }
    const std::vector<uint8_t>& Picture() const { return m_out; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }

private:
    void Send(std::size_t i) {
        m_packet->buf = av_buffer_ref(m_frames[i]);
        m_packet->data = m_frames[i]->data;
        m_packet->size = int(m_clip.frames[i].data.size());
        avcodec_send_packet(m_ctx, m_packet);
        av_packet_unref(m_packet);
    }

    int64_t ConvertAll() {
        int64_t pictures = 0;
        while (avcodec_receive_frame(m_ctx, m_frame) == 0) {
            if (m_decodeOnly) {
                ++pictures;
                continue;
            }
            if (m_flags) {
                const bool same = m_width == m_frame->width && m_height == m_frame->height;
                Pack(m_sws.Get(m_frame->width, m_frame->height, AVPixelFormat(m_frame->format), m_width,
                               m_height, m_format, same ? SWS_POINT : m_flags),
                     m_frame->data, m_frame->linesize, m_frame->height);
                ++pictures;
                continue;
            }
            const bool scaled = m_width != m_frame->width || m_height != m_frame->height;
            const bool enlarged = m_width > m_frame->width || m_height > m_frame->height;
            if (scaled && !enlarged) {
                ConvertSmaller();
            } else {
                const int flags = enlarged ? SWS_POINT : SWS_X;
                Pack(m_sws.Get(m_frame->width, m_frame->height, AVPixelFormat(m_frame->format), m_width,
                               m_height, AV_PIX_FMT_BGR24, flags),
                     m_frame->data, m_frame->linesize, m_frame->height);
            }
            ++pictures;
        }
        return pictures;
    }

    void Pack(SwsContext* sws, const uint8_t* const* from, const int* strides, int rows) {
        uint8_t* planes[4] = {m_out.data(), nullptr, nullptr, nullptr};
        const int outStrides[4] = {m_width * m_pixel, 0, 0, 0};
        sws_scale(sws, from, strides, 0, rows, planes, outStrides);
    }

    // The library shrinks a picture to packed pixels two ways at the same
    // (bilinear) quality: straight, or its planes shrunk first and then
    // converted at the small size. Which is faster depends on the sizes:
    // the first pictures take each in turn, timed, and the rest the faster.
    void ConvertSmaller() {
        const auto format = AVPixelFormat(m_frame->format);
        const bool trying = m_tried < kTrials;
        const int way = trying ? m_tried % 2 : (m_spent[1] < m_spent[0] ? 1 : 0);
        timespec before{}, after{};
        if (trying) clock_gettime(CLOCK_THREAD_CPUTIME_ID, &before);
        if (way == 0) {
            Pack(m_sws.Get(m_frame->width, m_frame->height, format, m_width, m_height, AV_PIX_FMT_BGR24,
                           SWS_BILINEAR),
                 m_frame->data, m_frame->linesize, m_frame->height);
        } else {
            if (!m_small) {
                m_small = av_frame_alloc();
                m_small->format = format;
                m_small->width = m_width;
                m_small->height = m_height;
                av_frame_get_buffer(m_small, 0);
            }
            sws_scale(m_shrink.Get(m_frame->width, m_frame->height, format, m_width, m_height, format,
                                   SWS_BILINEAR),
                      m_frame->data, m_frame->linesize, 0, m_frame->height, m_small->data, m_small->linesize);
            Pack(m_pack.Get(m_width, m_height, format, m_width, m_height, AV_PIX_FMT_BGR24, SWS_X),
                 m_small->data, m_small->linesize, m_height);
        }
        if (!trying) return;
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &after);
        m_spent[way] += double(after.tv_sec - before.tv_sec) + double(after.tv_nsec - before.tv_nsec) * 1e-9;
        ++m_tried;
    }

    static constexpr int kTrials = 16;
    KeptSws m_shrink;
    KeptSws m_pack;
    AVFrame* m_small = nullptr;
    int m_tried = 0;
    double m_spent[2] = {0, 0};
    const testclips::Clip& m_clip;
    AVCodecContext* m_ctx = nullptr;
    AVFrame* m_frame = nullptr;
    AVPacket* m_packet = nullptr;
    KeptSws m_sws;
    bool m_ok = false;
    int m_width = 0, m_height = 0;
    std::vector<uint8_t> m_out;
    AVPixelFormat m_format = AV_PIX_FMT_BGR24;  // with m_flags (ConvertWith)
    int m_pixel = 3;
    int m_flags = 0;  // 0: the choice described above
    bool m_decodeOnly = false;
    std::vector<AVBufferRef*> m_frames;
};

// The bare work at live streams' pace: `streams` decoders, each decoding
// the clip (looped) one frame per frame interval and converting each
// picture, shared out over `threads` threads (stream s on thread s mod
// threads) that sleep until their next stream's frame is due, as decode
// workers wait for frames. Decoding after a sleep costs more than in a
// tight loop (the caches went cold, the thread is woken): this is the bare
// counterpart of live tiles. The streams' frames are spread evenly over one
// interval.
struct PacedResult {
    double cpuSeconds = 0;  // of the decoding threads, hidden streams' included
    int64_t pictures = 0;   // converted for tiles
    int processors = 0;     // InterleavedBare::Run: the processors its turns ran on
    // InterleavedBare::Run: the share of cpuSeconds its decode-only streams
    // took, and their pictures (not in `pictures`).
    double hiddenSeconds = 0;
    int64_t hiddenPictures = 0;
    void Add(const PacedResult& o) {
        cpuSeconds += o.cpuSeconds;
        pictures += o.pictures;
        processors = std::max(processors, o.processors);
        hiddenSeconds += o.hiddenSeconds;
        hiddenPictures += o.hiddenPictures;
    }
};
// One stream of a bare: its clip and the size its pictures are converted to;
// with `shown` false, decoded alone at the source size (a stream analysed
// and never shown: the client converts none of its pictures).
struct BareTile {
    const testclips::Clip* clip;
    int width, height;
    bool shown = true;
};

// PacedBare of streams of their own clips and sizes (a whole client's
// tiles), each picture converted as BareDecoder::ConvertWith says when
// `flags` is given. `wakeUps`, when given, counts the threads' sleeps (a
// picture already due is decoded without one).
inline PacedResult PacedTiles(const std::vector<BareTile>& tiles, int threads, std::chrono::milliseconds span,
                              AVPixelFormat format = AV_PIX_FMT_BGR24, int flags = 0,
                              int64_t* wakeUps = nullptr) {
    const int streams = static_cast<int>(tiles.size());
    if (streams == 0) return {};
    threads = std::max(1, std::min(threads, streams));
    // The streams' schedule starts once every thread has set its decoders
    // up: a warm-up running past the start would decode the first
    // interval's frames back to back, as a tight loop does.
    std::mutex readyLock;
    std::condition_variable readyWake;
    int ready = 0;
    std::chrono::steady_clock::time_point start{};
    std::vector<PacedResult> results(static_cast<std::size_t>(threads));
    std::vector<int64_t> sleeps(static_cast<std::size_t>(threads), 0);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            struct Stream {
                std::unique_ptr<BareDecoder> bare;
                std::chrono::steady_clock::time_point next;
                std::size_t frame = 0;
                std::chrono::microseconds interval{};
            };
            std::vector<Stream> mine;
            for (int s = t; s < streams; s += threads) {
                const BareTile& tile = tiles[std::size_t(s)];
                mine.push_back({std::make_unique<BareDecoder>(*tile.clip, tile.width, tile.height, true),
                                {},
                                0,
                                std::chrono::microseconds(1'000'000 / std::max(1, int(tile.clip->fps)))});
                if (flags) mine.back().bare->ConvertWith(format, flags);
            }
            // One pass of the clip first sets each decoder and converter up
            // and fills its picture pool, as the live rows measure only once
            // every stream has run that long.
            for (Stream& m : mine)
                for (std::size_t i = 0; i < m.bare->Frames(); ++i) m.bare->Frame(i);
            {
                std::unique_lock lk(readyLock);
                if (++ready == threads) {
                    start = std::chrono::steady_clock::now() + 20ms;
                    readyWake.notify_all();
                }
                readyWake.wait(lk, [&] { return ready == threads; });
            }
            for (std::size_t k = 0; k < mine.size(); ++k)
                mine[k].next = start + mine[k].interval * int(t + k * threads) / streams;
            const auto end = start + span;
            timespec before{}, after{};
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &before);
            for (;;) {
                Stream* due = &mine.front();
                for (Stream& m : mine)
                    if (m.next < due->next) due = &m;
                if (due->next >= end) break;
                if (wakeUps && due->next > std::chrono::steady_clock::now()) ++sleeps[std::size_t(t)];
                std::this_thread::sleep_until(due->next);
                results[std::size_t(t)].pictures += due->bare->Frame(due->frame);
                due->frame = (due->frame + 1) % due->bare->Frames();
                due->next += due->interval;
            }
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &after);
            results[std::size_t(t)].cpuSeconds =
                double(after.tv_sec - before.tv_sec) + double(after.tv_nsec - before.tv_nsec) * 1e-9;
        });
    }
    PacedResult total;
    for (std::size_t t = 0; t < workers.size(); ++t) {
        workers[t].join();
        total.Add(results[t]);
        if (wakeUps) *wakeUps += sleeps[t];
    }
    return total;
}

inline PacedResult PacedBare(const testclips::Clip& clip, int streams, int threads, int width, int height,
                             std::chrono::milliseconds span) {
    return PacedTiles(
        std::vector<BareTile>(std::size_t(std::max(0, streams)), BareTile{&clip, width, height}), threads,
        span);
}

// The tight bare of many streams: `streams` decoders on one thread taking
// turns picture by picture (every stream's frame i, then every stream's
// frame i + 1), with no waits, each picture converted once to the size its
// tile draws it at. As many decoders and pictures in the caches as the live
// tiles keep, but none of their waits: the lower bound of the same work.
// Made once (one pass of the clip sets every decoder and converter up) and
// run for several spans, so that setting up many decoders stays out of the
// measured pairs.
class InterleavedBare {
public:
    InterleavedBare(const testclips::Clip& clip, int streams, int width, int height) {
        for (int s = 0; s < streams; ++s)
            m_bare.push_back(std::make_unique<BareDecoder>(clip, width, height, true));
        m_shown = m_bare.size();
        WarmUp();
    }
    // Streams of their own clips and sizes (a whole client's tiles), the
    // longest clip passed once. Decode-only streams (not `shown`) take their
    // turns in the same rounds, after the shown ones.
    using Tile = BareTile;
    explicit InterleavedBare(const std::vector<Tile>& tiles) {
        for (const bool shown : {true, false})
            for (const Tile& t : tiles) {
                if (t.shown != shown) continue;
                m_bare.push_back(
                    std::make_unique<BareDecoder>(*t.clip, shown ? t.width : 0, shown ? t.height : 0, true));
                if (!shown) m_bare.back()->DecodeOnly();
                m_shown += shown;
            }
        WarmUp();
    }
    bool Ok() const {
        return !m_bare.empty() &&
               std::all_of(m_bare.begin(), m_bare.end(), [](const auto& b) { return b->Ok(); });
    }
    // Every stream converts as BareDecoder::ConvertWith says from the next
    // round on; one round is made at once, unmeasured, to set the
    // converters up.
    void ConvertWith(AVPixelFormat format, int flags) {
        for (auto& b : m_bare) b->ConvertWith(format, flags);
        Round(nullptr);
    }
    // Whole rounds on this thread until `span` of wall time has passed.
    // With `everyProcessor`, the rounds go to each processor this process
    // may run on in turn, a second and a quarter on each (kTurn), the tour
    // going on from one span to the next, as many threads' work spreads
    // over them: on a shared host the processors are not all as fast (the
    // same rounds took from 1.2 to 2.9 ms a picture on different processors
    // of one machine within a minute, and which were slow changed), so a
    // bare left where the scheduler put it measures its processor more than
    // its work. The first three quarters of a second on each processor are
    // not counted (kSettle): after a move the same rounds cost 6-21 % more
    // a picture in their first quarter second than a second later, and
    // still about 10 % more in the second and third quarters, 2-7 % in the
    // fourth, so a tour that counted from the second round after each move
    // read the bare slower than the processors it went round
    // (ScreenBench.h's CheckTour): the bare stays the fastest form of the
    // work on each processor.
    static constexpr auto kTurn = std::chrono::milliseconds(1250);
    static constexpr auto kSettle = std::chrono::milliseconds(750);
    PacedResult Run(std::chrono::milliseconds span, bool everyProcessor = false) {
        return RunOver(span, everyProcessor ? AllowedProcessors() : std::vector<int>{}, m_tour, kTurn,
                       kSettle);
    }
    // Whole rounds for `span` on processor `processor` alone, the first
    // round and the first `settle` after the move not counted, so that
    // what the tour reads can be set beside each processor's own figure;
    // the tour's place is left as it was.
    PacedResult RunPinned(std::chrono::milliseconds span, int processor, std::chrono::milliseconds settle) {
        std::size_t turn = 0;
        return RunOver(span, {processor}, turn, span, settle);
    }
    // The processors this thread may run on.
    static std::vector<int> AllowedProcessors() {
        std::vector<int> processors;
        cpu_set_t allowed;
        CPU_ZERO(&allowed);
        if (sched_getaffinity(0, sizeof allowed, &allowed) == 0)
            for (int c = 0; c < CPU_SETSIZE; ++c)
                if (CPU_ISSET(c, &allowed)) processors.push_back(c);
        return processors;
    }

private:
    // Run's rounds, going round `processors` from `turn` on, `stay` on
    // each, its first round and first `settle` not counted (no processors:
    // left where the scheduler puts them, every round counted).
    PacedResult RunOver(std::chrono::milliseconds span, const std::vector<int>& processors, std::size_t& turn,
                        std::chrono::milliseconds stay, std::chrono::milliseconds settle) {
        cpu_set_t allowed;
        CPU_ZERO(&allowed);
        const bool restore = !processors.empty() && sched_getaffinity(0, sizeof allowed, &allowed) == 0;
        PacedResult r;
        r.processors = std::max<int>(1, int(processors.size()));
        const auto start = std::chrono::steady_clock::now();
        const auto end = start + span;
        auto next = start;
        double counted = ThreadSeconds();
        for (auto now = start; now < end; now = std::chrono::steady_clock::now()) {
            if (!processors.empty() && now >= next) {
                r.cpuSeconds += ThreadSeconds() - counted;
                cpu_set_t one;
                CPU_ZERO(&one);
                CPU_SET(processors[turn++ % processors.size()], &one);
                sched_setaffinity(0, sizeof one, &one);
                const auto settled = now + settle;
                do Round(nullptr);
                while (std::chrono::steady_clock::now() < std::min(settled, end));
                next = now + stay;
                counted = ThreadSeconds();
                continue;
            }
            r.pictures += Round(&r);
        }
        r.cpuSeconds += ThreadSeconds() - counted;
        if (restore) sched_setaffinity(0, sizeof allowed, &allowed);
        return r;
    }

    static double ThreadSeconds() {
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
    }
    void WarmUp() {
        std::size_t longest = 0;
        for (const auto& b : m_bare) longest = std::max(longest, b->Frames());
        for (std::size_t i = 0; i < longest; ++i) Round(nullptr);
    }
    // One picture of every stream; the shown ones' pictures. The decode-only
    // streams' time and pictures go to `hidden` when given: two clock
    // readings a round, and none without such streams.
    int64_t Round(PacedResult* hidden) {
        int64_t pictures = 0;
        const auto frame = [this](BareDecoder& b) {
            return b.Frame(m_next % std::max<std::size_t>(1, b.Frames()));
        };
        for (std::size_t s = 0; s < m_shown; ++s) pictures += frame(*m_bare[s]);
        if (m_shown < m_bare.size()) {
            const double before = hidden ? ThreadSeconds() : 0;
            int64_t decoded = 0;
            for (std::size_t s = m_shown; s < m_bare.size(); ++s) decoded += frame(*m_bare[s]);
            if (hidden) {
                hidden->hiddenSeconds += ThreadSeconds() - before;
                hidden->hiddenPictures += decoded;
            }
        }
        ++m_next;
        return pictures;
    }

    std::vector<std::unique_ptr<BareDecoder>> m_bare;  // the shown streams first
    std::size_t m_shown = 0;
    std::size_t m_next = 0;
    std::size_t m_tour = 0;  // Run's next processor
};

}  // namespace benchdecode
