#include "player/engine/COD.h"

#include "platform/rt/HeapTrim.h"
#include "player/engine/PictureConvert.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <malloc.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

struct CodecSlot {
    const AVCodec* codec = nullptr;
    bool lowDelay = false;
    AVCodecContext* context = nullptr;  // made at the first decode (Ready)
    AVFrame* picture = nullptr;
    AVFrame* incoming = nullptr;  // receives; a picture moves from it to `picture`
    AVPacket* packet = nullptr;
    cod::PictureConverter convert;  // the JPEG encoder's converter is its scaler
    // The coded frame with zeroed padding behind it, in a reference-counted
    // buffer the decoder takes its own reference to instead of copying the
    // frame into a buffer it allocates; reused once the decoder has let go.
    AVBufferRef* input = nullptr;
    uint64_t inputAllocations = 0;
    int16_t index = -1;
    uint16_t codecId = 0;
    uint8_t kind = 0;      // CodKind
    bool pending = false;  // a decoded picture waits for a larger output
    // Reduced decoding: the library's decoder made at 1/2^lowres of the
    // source size, whether the slot may be, and the last source size.
    int lowres = 0;
    bool reducible = true;
    int pixelSize = 3;  // of the pictures COD_DecodeVideoScaled gives: 3 BGR24, 4 BGRA
    int sourceWidth = 0, sourceHeight = 0;
    std::vector<uint8_t> bgrInput;  // a picture to encode, with room behind it for the converter
    int64_t pts = 0;
};

// What a slot holds.
enum CodKind : uint8_t { kCodDecoder = 0, kCodJpegEncoder = 1, kCodAudioEncoder = 2 };

struct Module {
    std::mutex lock;
    int starts = 0;
    // Each slot made the first time the search for a free one reaches it:
    // the table holds 144, a station opens a few dozen at most, and a
    // slot's converters and shrinker come to some 6 kB before it holds
    // anything. A slot once made stays, as the table's did.
    std::vector<std::unique_ptr<CodecSlot>> slots;
};

Module& M() {
    static Module m;
    return m;
}

// A library decoder made or freed changes which decode worker's heap holds
// pictures: the heaps are trimmed once the decoders have settled.
void FreeDecoder(CodecSlot& s) {
    if (s.context) rt::TrimHeapsSoon();
    av_frame_free(&s.picture);
    av_frame_free(&s.incoming);
    av_packet_free(&s.packet);
    avcodec_free_context(&s.context);
}

// What a slot keeps to take coded frames and convert its pictures.
void FreeConversions(CodecSlot& s) {
    av_buffer_unref(&s.input);
    s.convert.Free();
}

void FreeSlot(CodecSlot& s) {
    FreeConversions(s);
    FreeDecoder(s);
    s = CodecSlot{};
}

// The library's decoder of an open slot, made at its first use: a decoder
// holds megabytes of tables, and the session control opens three at its
// start that may never decode. On the slot's own thread, as decoding is.
bool Ready(CodecSlot& s) {
    if (s.context) return true;
    s.context = avcodec_alloc_context3(s.codec);
    s.picture = av_frame_alloc();
    s.incoming = av_frame_alloc();
    s.packet = av_packet_alloc();
    if (s.context && s.picture && s.incoming && s.packet) {
        // Decode workers run many links side by side: one thread each.
        s.context->thread_count = 1;
        s.context->lowres = s.lowres;
        if (s.lowDelay) s.context->flags |= AV_CODEC_FLAG_LOW_DELAY;
        if (avcodec_open2(s.context, s.codec, nullptr) == 0) {
            rt::TrimHeapsSoon();
            return true;
        }
    }
    FreeDecoder(s);
    return false;
}

CodecSlot* SlotInUse(int16_t slot) {
    Module& m = M();
    if (slot < 0 || slot >= static_cast<int>(m.slots.size()) || !m.slots[slot]) return nullptr;
    CodecSlot& s = *m.slots[slot];
    return s.index == slot ? &s : nullptr;
}

// A side reduced `level` times, as the library rounds it.
int ReducedSide(int side, int level) {
    return -((-side) >> level);
}

// Whether a decoder made afresh may begin at this coded frame: every JPEG
// picture; an MPEG-4 intra picture (the first picture header's coding type
// is 0) that carries its stream's layer header before it, which gives the
// new decoder the picture size (a camera that sends that header only once
// is never switched).
bool StartsAlone(const CodecSlot& s, const uint8_t* data, int length) {
    if (s.codecId == COD_VIDEO_JPEG) return true;
    if (s.codecId != COD_VIDEO_MPEG4 || !data) return false;
    bool layer = false;
    for (int i = 0; i + 4 < length; ++i) {
        if (data[i] != 0 || data[i + 1] != 0 || data[i + 2] != 1) continue;
        const uint8_t code = data[i + 3];
        if (code >= 0x20 && code <= 0x2F) layer = true;
        if (code == 0xB6) return layer && (data[i + 4] >> 6) == 0;
    }
    return false;
}

// The reduction for a wanted size: the library decodes JPEG and MPEG-4
// pictures at a half, a quarter or an eighth of their size for a fraction
// of the full decode (smaller transforms, smaller references), so a picture
// shown at most half as large is decoded at the smallest reduced size still
// at least as large as the wanted one, and converted down from there.
// H.264 decoders have no reduced decoding.
int ReductionFor(const CodecSlot& s, int wantWidth, int wantHeight) {
    if (!s.reducible || wantWidth <= 0 || wantHeight <= 0 || s.sourceWidth <= 0 || s.sourceHeight <= 0 ||
        (s.codecId != COD_VIDEO_JPEG && s.codecId != COD_VIDEO_MPEG4))
        return 0;
    const int most = std::min<int>(3, s.codec ? s.codec->max_lowres : 0);
    int level = 0;
    while (level < most && ReducedSide(s.sourceWidth, level + 1) >= wantWidth &&
           ReducedSide(s.sourceHeight, level + 1) >= wantHeight)
        ++level;
    return level;
}

// Makes the library's decoder again at `level` when it differs, at a frame
// decoding may begin at (the references of a reduced decoder are reduced
// too); until then pictures keep the old reduction.
void ReduceAt(CodecSlot& s, int level, const uint8_t* data, int length) {
    if (level == s.lowres || s.pending || !StartsAlone(s, data, length)) return;
    FreeDecoder(s);
    s.lowres = level;
}

// Notes the source size of the picture just decoded (a reduced decoder
// keeps it as the coded size).
void NoteSource(CodecSlot& s) {
    const AVFrame* f = s.picture;
    const bool reduced = s.lowres > 0 && s.context && s.context->coded_width > 0;
    s.sourceWidth = reduced ? s.context->coded_width : f->width;
    s.sourceHeight = reduced ? s.context->coded_height : f->height;
}

// Takes every picture the decoder has ready and keeps the newest (a failed
// receive clears its frame, so pictures arrive in a frame of their own).
bool ReceiveAll(CodecSlot& s) {
    bool got = false;
    while (avcodec_receive_frame(s.context, s.incoming) == 0) {
        av_frame_unref(s.picture);
        av_frame_move_ref(s.picture, s.incoming);
        got = true;
    }
    return got;
}

// Puts the coded frame into the slot's input buffer and the packet: the
// buffer is reused while the slot holds the only reference and it is large
// enough, else a new one (twice the size, so growth stays rare) takes its
// place.
bool FillInput(CodecSlot& s, const uint8_t* data, int length) {
    const std::size_t need = static_cast<std::size_t>(length) + AV_INPUT_BUFFER_PADDING_SIZE;
    if (!s.input || !av_buffer_is_writable(s.input) || s.input->size < need) {
        const std::size_t size = s.input && s.input->size >= need ? s.input->size : need * 2;
        av_buffer_unref(&s.input);
        s.input = av_buffer_alloc(size);
        if (!s.input) return false;
        ++s.inputAllocations;
    }
    std::memcpy(s.input->data, data, static_cast<std::size_t>(length));
    std::memset(s.input->data + length, 0, AV_INPUT_BUFFER_PADDING_SIZE);
    s.packet->buf = av_buffer_ref(s.input);
    if (!s.packet->buf) return false;
    s.packet->data = s.input->data;
    s.packet->size = length;
    return true;
}

// Sends one coded frame and takes the newest picture into `picture`.
bool DecodeFrame(CodecSlot& s, const uint8_t* data, int length, int single) {
    if (length > 0 && data) {
        if (!FillInput(s, data, length)) return false;
    } else {
        s.packet->data = nullptr;
        s.packet->size = 0;
    }
    int r = avcodec_send_packet(s.context, s.packet);
    if (r == AVERROR(EAGAIN)) {
        // Pictures were left in the decoder: take them, then send again.
        ReceiveAll(s);
        r = avcodec_send_packet(s.context, s.packet);
    }
    av_packet_unref(s.packet);
    if (r < 0 && r != AVERROR_EOF) return false;
    bool got = ReceiveAll(s);
    if (single) {
        if (!got && length > 0 && s.codecId != COD_VIDEO_JPEG) {
            // Drain the picture the decoder holds back.
            avcodec_send_packet(s.context, nullptr);
            got = ReceiveAll(s);
        }
        avcodec_flush_buffers(s.context);
    }
    return got;
}

// An H.264 decoder allocates and frees a picture parameter set of more than
// 100 KB with every key frame. With the allocator's own thresholds (a few
// hundred KB while no larger block was freed) that free hands the top of a
// decode thread's heap back to the system, and the next key frame takes
// those pages again, each with a page fault (costly on a virtual machine:
// the faults made H.264 decoding in a worker several per cent slower than
// in a thread of its own). The thresholds are set once to what the
// allocator reaches by itself after a high-definition stream's pictures:
// blocks below 4 MiB come from the heaps, and a heap keeps up to 8 MiB
// free at its top.
constexpr int kMmapThreshold = 4 << 20;
constexpr int kTrimThreshold = 8 << 20;

// Every thread that allocates gets a heap of its own up to eight a
// processor, and each heap keeps its own free blocks and pages: sixteen
// decode workers left half a megabyte each free in theirs. Four heaps serve
// the workers as well (their pictures come from the decoders' own pools;
// few of their allocations take a heap's lock) and pool what is free. The
// limit is read when a thread first needs a heap of its own, so it is set
// as the library loads, before the program starts a thread.
constexpr int kHeaps = 4;
[[maybe_unused]] const bool g_heapsLimited = mallopt(M_ARENA_MAX, kHeaps) == 1;

void KeepDecoderHeaps() {
    static std::once_flag once;
    std::call_once(once, [] {
        mallopt(M_MMAP_THRESHOLD, kMmapThreshold);
        mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
    });
}

// Takes the first free slot and readies it with `setup`, under the module
// lock; a setup that fails leaves the slot free (it frees what it made).
template <typename Setup>
int16_t CodTakeSlot(uint16_t type, uint8_t kind, Setup setup) {
    Module& m = M();
    int16_t result = -1;
    {
        std::lock_guard lk(m.lock);
        for (std::size_t i = 0; i < m.slots.size(); ++i) {
            if (!m.slots[i]) m.slots[i] = std::make_unique<CodecSlot>();
            CodecSlot& s = *m.slots[i];
            if (s.index >= 0) continue;
            if (!setup(s)) {
                FreeSlot(s);
                break;
            }
            s.index = static_cast<int16_t>(i);
            s.codecId = type;
            s.kind = kind;
            result = s.index;
            break;
        }
    }
    std::this_thread::yield();
    return result;
}

// An encoder slot's context, frame and packet (the caller frees the slot
// when this fails).
bool CodAllocEncoder(CodecSlot& s, const AVCodec* codec) {
    s.codec = codec;
    if (!s.codec) return false;
    s.context = avcodec_alloc_context3(s.codec);
    s.picture = av_frame_alloc();
    s.packet = av_packet_alloc();
    return s.context && s.picture && s.packet;
}

// Sends the slot's frame to its encoder and copies the first packet that
// fits `capacity` to `out` (every packet is taken out).
bool CodSendAndTake(CodecSlot& s, uint8_t* out, int capacity, int* outLength) {
    if (avcodec_send_frame(s.context, s.picture) < 0) return false;
    bool ok = false;
    while (avcodec_receive_packet(s.context, s.packet) == 0) {
        if (!ok && s.packet->size > 0 && s.packet->size <= capacity) {
            std::memcpy(out, s.packet->data, static_cast<std::size_t>(s.packet->size));
            *outLength = s.packet->size;
            ok = true;
        }
        av_packet_unref(s.packet);
    }
    return ok;
}

// One decoded audio frame appended to `out` as interleaved 16-bit samples.
// False when it does not fit or its sample format is not one decoders give.
bool CodAppendPcm(const AVFrame* f, uint8_t* out, int capacity, int* at) {
    const int channels = f->ch_layout.nb_channels;
    const int samples = f->nb_samples;
    if (channels <= 0 || samples < 0) return false;
    const int64_t bytes = int64_t(samples) * channels * 2;
    if (bytes > capacity - *at) return false;
    const auto format = static_cast<AVSampleFormat>(f->format);
    const bool planar = av_sample_fmt_is_planar(format) != 0;
    auto* to = reinterpret_cast<int16_t*>(out + *at);
    // Sample k of plane c goes to interleaved position i × channels + c.
    auto each = [&](auto convert) {
        for (int c = 0; c < channels; ++c) {
            const uint8_t* plane = f->extended_data[planar ? c : 0];
            const int step = planar ? 1 : channels;
            const int first = planar ? 0 : c;
            for (int i = 0; i < samples; ++i) to[i * channels + c] = convert(plane, first + i * step);
        }
    };
    switch (av_get_packed_sample_fmt(format)) {
        case AV_SAMPLE_FMT_S16:
            each([](const uint8_t* p, int k) { return reinterpret_cast<const int16_t*>(p)[k]; });
            break;
        case AV_SAMPLE_FMT_S32:
            each([](const uint8_t* p, int k) {
                return static_cast<int16_t>(reinterpret_cast<const int32_t*>(p)[k] >> 16);
            });
            break;
        case AV_SAMPLE_FMT_FLT:
            each([](const uint8_t* p, int k) {
                return static_cast<int16_t>(
                    std::clamp(lrintf(reinterpret_cast<const float*>(p)[k] * 32768.0f), -32768L, 32767L));
            });
            break;
        case AV_SAMPLE_FMT_DBL:
            each([](const uint8_t* p, int k) {
                return static_cast<int16_t>(
                    std::clamp(lrint(reinterpret_cast<const double*>(p)[k] * 32768.0), -32768L, 32767L));
            });
            break;
        case AV_SAMPLE_FMT_U8:
            each([](const uint8_t* p, int k) { return static_cast<int16_t>((p[k] - 128) << 8); });
            break;
        default:
            return false;
    }
    *at += static_cast<int>(bytes);
    return true;
}

}  // namespace

int COD_Init(int count) {
    Module& m = M();
    std::lock_guard lk(m.lock);
    if (m.starts++ > 0) return 0;
    av_log_set_level(AV_LOG_QUIET);
    KeepDecoderHeaps();
    m.slots.resize(count > 0 ? count : 144);
    return 0;
}

int COD_Shutdown() {
    Module& m = M();
    std::lock_guard lk(m.lock);
    if (m.starts == 0) return -1;
    if (--m.starts > 0) return 0;
    for (auto& s : m.slots)
        if (s && s->index >= 0) FreeSlot(*s);
    m.slots.clear();
    return 0;
}

int16_t COD_OpenVideoDecoder(uint16_t type, bool lowDelay) {
    AVCodecID id = AV_CODEC_ID_NONE;
    switch (type) {
        case COD_VIDEO_JPEG:
            id = AV_CODEC_ID_MJPEG;
            break;
        case COD_VIDEO_MPEG4:
            id = AV_CODEC_ID_MPEG4;
            break;
        case COD_VIDEO_H264:
            id = AV_CODEC_ID_H264;
            break;
        default:
            return -1;
    }
    return CodTakeSlot(type, kCodDecoder, [&](CodecSlot& s) {
        s.codec = avcodec_find_decoder(id);
        s.lowDelay = lowDelay;
        return s.codec != nullptr;
    });
}

int COD_CloseVideoDecoder(int16_t slot) {
    Module& m = M();
    {
        std::lock_guard lk(m.lock);
        CodecSlot* s = SlotInUse(slot);
        if (!s) return -1;
        FreeSlot(*s);
    }
    std::this_thread::yield();
    return 0;
}

int COD_FlushDecoder(int16_t slot) {
    CodecSlot* s = SlotInUse(slot);
    if (!s) return 0;
    // A flushed decoder's library keeps its picture pools (megabytes at
    // 1080p) for a stream that may never come back to this slot: an H.264
    // or JPEG one is let go and made again at the next decode, which starts
    // at a key frame with its parameter sets. An MPEG-4 stream may carry
    // its layer header once only: that decoder keeps what it learnt.
    if (s->kind == kCodDecoder && (s->codecId == COD_VIDEO_H264 || s->codecId == COD_VIDEO_JPEG)) {
        FreeDecoder(*s);
        FreeConversions(*s);
    } else if (s->context)
        avcodec_flush_buffers(s->context);
    s->pending = false;
    return 1;
}

int COD_DecodeVideoScaled(int16_t slot, const uint8_t* data, int length, uint8_t* out, int* outSize,
                          int* width, int* height, int single, int wantWidth, int wantHeight,
                          int* sourceWidth, int* sourceHeight) {
    int w = 0, h = 0;
    auto report = [&](int r) {
        if (width) *width = w;
        if (height) *height = h;
        return r;
    };
    CodecSlot* s = SlotInUse(slot);
    if (s && s->kind == kCodDecoder) ReduceAt(*s, ReductionFor(*s, wantWidth, wantHeight), data, length);
    if (!s || !outSize || s->kind != kCodDecoder || !Ready(*s) ||
        s->context->codec_type != AVMEDIA_TYPE_VIDEO)
        return report(COD_DECODE_FAILED);
    if (!s->pending) {
        if (!DecodeFrame(*s, data, length, single)) return report(COD_DECODE_FAILED);
        s->pending = true;
        NoteSource(*s);
    }
    const AVFrame* f = s->picture;
    if (f->width <= 0 || f->height <= 0) {
        s->pending = false;
        return report(COD_DECODE_FAILED);
    }
    if (sourceWidth) *sourceWidth = s->sourceWidth;
    if (sourceHeight) *sourceHeight = s->sourceHeight;
    // The source size asked for while the decoder is still reduced (until a
    // frame it may begin at): the picture comes at the size it was decoded.
    const bool scaled = wantWidth > 0 && wantHeight > 0 && (wantWidth != f->width || wantHeight != f->height);
    w = scaled ? wantWidth : f->width;
    h = scaled ? wantHeight : f->height;
    const int px = s->pixelSize;
    const int needed = w * h * px;
    if (*outSize < needed || !out) {
        *outSize = needed;
        return report(COD_OUTPUT_TOO_SMALL);
    }
    s->pending = false;
    if (!s->convert.ToPacked(*f, out, w, h, px)) {
        w = h = 0;
        return report(COD_DECODE_FAILED);
    }
    return report(COD_DECODED);
}

int COD_DecodeVideo(int16_t slot, const uint8_t* data, int length, uint8_t* out, int* outSize, int* width,
                    int* height, int single) {
    return COD_DecodeVideoScaled(slot, data, length, out, outSize, width, height, single, 0, 0, nullptr,
                                 nullptr);
}

int COD_DecodeVideoOnly(int16_t slot, const uint8_t* data, int length, int single, int* width, int* height) {
    CodecSlot* s = SlotInUse(slot);
    if (width) *width = 0;
    if (height) *height = 0;
    if (s && s->kind == kCodDecoder) {
        s->pending = false;
        ReduceAt(*s, 0, data, length);
    }
    if (!s || !Ready(*s)) return COD_DECODE_FAILED;
    s->pending = false;
    if (!DecodeFrame(*s, data, length, single) || s->picture->width <= 0 || s->picture->height <= 0)
        return COD_DECODE_FAILED;
    NoteSource(*s);
    if (width) *width = s->sourceWidth;
    if (height) *height = s->sourceHeight;
    return COD_DECODED;
}

bool COD_PictureLuma(int16_t slot, const uint8_t** plane, int* stride, int* width, int* height) {
    const CodecSlot* s = SlotInUse(slot);
    if (!s || !s->picture || s->pending || !s->picture->data[0] || s->picture->width <= 0) return false;
    const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(s->picture->format));
    // The first plane holds 8-bit luma, one byte a sample, in every planar YUV or grey format.
    if (!d || (d->flags & AV_PIX_FMT_FLAG_RGB) ||
        !(d->flags & AV_PIX_FMT_FLAG_PLANAR || d->nb_components == 1) || d->comp[0].plane != 0 ||
        d->comp[0].step != 1 || d->comp[0].depth != 8)
        return false;
    *plane = s->picture->data[0];
    *stride = s->picture->linesize[0];
    *width = s->picture->width;
    *height = s->picture->height;
    return true;
}

void COD_ReleasePicture(int16_t slot) {
    CodecSlot* s = SlotInUse(slot);
    if (s && s->kind == kCodDecoder && s->picture && !s->pending) av_frame_unref(s->picture);
}

struct CodHeldPicture {
    AVFrame* frame = nullptr;
    ~CodHeldPicture() { av_frame_free(&frame); }
};

std::shared_ptr<const CodHeldPicture> COD_HoldPicture(int16_t slot) {
    const CodecSlot* s = SlotInUse(slot);
    if (!s || !s->picture || !s->picture->buf[0] || s->picture->width <= 0 || s->picture->height <= 0)
        return nullptr;
    auto held = std::make_shared<CodHeldPicture>();
    held->frame = av_frame_alloc();
    if (!held->frame || av_frame_ref(held->frame, s->picture) < 0) return nullptr;
    return held;
}

bool COD_HeldPictureToBgr(const CodHeldPicture& picture, uint8_t* out) {
    const AVFrame* f = picture.frame;
    if (!f || !out || f->width <= 0 || f->height <= 0) return false;
    // A converter of its own, made for the call: the picture's decoder may be
    // converting its next one on another thread meanwhile.
    cod::PictureConverter scratch;
    const bool converted = scratch.ToPacked(*f, out, f->width, f->height, 3);
    scratch.Free();
    return converted;
}

void COD_SetReducedDecoding(int16_t slot, bool allowed) {
    if (CodecSlot* s = SlotInUse(slot)) s->reducible = allowed;
}

void COD_SetPixelSize(int16_t slot, int pixelSize) {
    if (CodecSlot* s = SlotInUse(slot); s && (pixelSize == 3 || pixelSize == 4)) s->pixelSize = pixelSize;
}

bool COD_PictureSizeAllowed(int width, int height) {
    return width > 0 && height > 0 &&
           av_image_check_size(static_cast<unsigned>(width), static_cast<unsigned>(height), 0, nullptr) == 0;
}

int16_t COD_OpenAudioDecoder(uint16_t type, const uint8_t* config, int configLength) {
    AVCodecID id = AV_CODEC_ID_NONE;
    switch (type) {
        case COD_AUDIO_AAC:
            id = AV_CODEC_ID_AAC;
            break;
        case COD_AUDIO_MPA:
        case COD_AUDIO_MPA_B:
            id = AV_CODEC_ID_MP2;
            break;
        case COD_AUDIO_GSM:
            id = AV_CODEC_ID_GSM;
            break;
        default:
            return -1;
    }
    return CodTakeSlot(type, kCodDecoder, [&](CodecSlot& s) {
        s.codec = avcodec_find_decoder(id);
        if (!s.codec) return false;
        s.context = avcodec_alloc_context3(s.codec);
        s.picture = av_frame_alloc();
        s.incoming = av_frame_alloc();
        s.packet = av_packet_alloc();
        if (!s.context || !s.picture || !s.incoming || !s.packet) return false;
        s.context->thread_count = 1;
        if (config && configLength > 0) {
            s.context->extradata = static_cast<uint8_t*>(
                av_mallocz(static_cast<std::size_t>(configLength) + AV_INPUT_BUFFER_PADDING_SIZE));
            if (!s.context->extradata) return false;
            std::memcpy(s.context->extradata, config, static_cast<std::size_t>(configLength));
            s.context->extradata_size = configLength;
        }
        if (id == AV_CODEC_ID_GSM) {
            // Recorders send GSM 06.10 at 8 kHz mono, 33-byte frames.
            s.context->sample_rate = 8000;
            av_channel_layout_default(&s.context->ch_layout, 1);
        }
        return avcodec_open2(s.context, s.codec, nullptr) == 0;
    });
}

bool COD_DecodeAudio(int16_t slot, const uint8_t* data, int length, uint8_t* out, int* outBytes,
                     int* sampleRate, int* channels) {
    CodecSlot* s = SlotInUse(slot);
    if (!outBytes) return false;
    const int capacity = *outBytes;
    *outBytes = 0;
    if (!s || s->kind != kCodDecoder || !s->context || !data || length <= 0 || !out ||
        s->context->codec_type != AVMEDIA_TYPE_AUDIO)
        return false;
    if (!FillInput(*s, data, length)) return false;
    const int sent = avcodec_send_packet(s->context, s->packet);
    av_packet_unref(s->packet);
    if (sent < 0) return false;  // the data cannot be decoded
    bool fits = true, failed = false;
    int at = 0;
    for (;;) {
        const int r = avcodec_receive_frame(s->context, s->incoming);
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) break;
        if (r < 0) {
            failed = true;
            break;
        }
        // Every frame is taken out, also those past a full output, so the
        // next data starts afresh.
        if (fits && !CodAppendPcm(s->incoming, out, capacity, &at)) fits = false;
        av_frame_unref(s->incoming);
    }
    *outBytes = at;
    if (failed || !fits) return false;
    if (sampleRate) *sampleRate = s->context->sample_rate;
    if (channels) *channels = s->context->ch_layout.nb_channels;
    return true;
}

int16_t COD_OpenJpegEncoder(uint16_t type, int width, int height) {
    if (type != COD_ENCODE_JPEG || !COD_PictureSizeAllowed(width, height)) return -1;
    return CodTakeSlot(type, kCodJpegEncoder, [&](CodecSlot& s) {
        if (!CodAllocEncoder(s, avcodec_find_encoder(AV_CODEC_ID_MJPEG))) return false;
        AVCodecContext* c = s.context;
        // A fixed quantiser of 5: snapshots of one quality whatever the picture.
        c->qmin = c->qmax = 5;
        c->qcompress = 1.0f;
        c->flags |= AV_CODEC_FLAG_QSCALE;
        c->global_quality = FF_QP2LAMBDA * 5;
        c->width = width;
        c->height = height;
        c->pix_fmt = AV_PIX_FMT_YUVJ422P;
        c->color_range = AVCOL_RANGE_JPEG;
        c->time_base = AVRational{1, 25};
        c->thread_count = 1;
        if (avcodec_open2(c, s.codec, nullptr) != 0) return false;
        s.picture->format = c->pix_fmt;
        s.picture->width = width;
        s.picture->height = height;
        return av_frame_get_buffer(s.picture, 0) == 0;
    });
}

bool COD_EncodeJpeg(int16_t slot, const uint8_t* bgr, int length, int width, int height, uint8_t* out,
                    int* outLength) {
    if (!outLength) return false;
    const int capacity = *outLength;
    *outLength = 0;
    CodecSlot* s = SlotInUse(slot);
    if (!s || s->kind != kCodJpegEncoder || !bgr || !out || width != s->context->width ||
        height != s->context->height)
        return false;
    const std::size_t bytes = std::size_t(width) * std::size_t(height) * 3;
    if (length < 0 || static_cast<std::size_t>(length) < bytes) return false;
    // The converter may read a little past the last row: the picture is
    // converted from a copy with room behind it.
    s->bgrInput.resize(bytes + cod::kConverterSlack);
    std::memcpy(s->bgrInput.data(), bgr, bytes);
    const cod::LentConverter scaler = s->convert.scaler.For(width, height, AV_PIX_FMT_BGR24, width, height,
                                                            AV_PIX_FMT_YUVJ422P, cod::kSameSizeFlags);
    if (!scaler || av_frame_make_writable(s->picture) < 0) return false;
    const uint8_t* from[4] = {s->bgrInput.data(), nullptr, nullptr, nullptr};
    const int strides[4] = {width * 3, 0, 0, 0};
    sws_scale(scaler, from, strides, 0, height, s->picture->data, s->picture->linesize);
    s->picture->pts = s->pts++;
    return CodSendAndTake(*s, out, capacity, outLength);
}

int COD_CloseJpegEncoder(int16_t slot) {
    return COD_CloseVideoDecoder(slot);
}

int16_t COD_OpenAudioEncoder(int sampleRate, int channels) {
    if (sampleRate <= 0 || channels < 0 || channels > 2) return -1;
    return CodTakeSlot(COD_AUDIO_GSM, kCodAudioEncoder, [&](CodecSlot& s) {
        if (!CodAllocEncoder(s, avcodec_find_encoder_by_name("libgsm"))) return false;
        AVCodecContext* c = s.context;
        c->bit_rate = 13200;
        c->sample_rate = sampleRate;
        av_channel_layout_default(&c->ch_layout, std::max(channels, 1));
        c->sample_fmt = AV_SAMPLE_FMT_S16;
        c->time_base = AVRational{1, sampleRate};
        c->thread_count = 1;
        if (avcodec_open2(c, s.codec, nullptr) != 0) return false;
        s.picture->format = c->sample_fmt;
        s.picture->nb_samples = c->frame_size;
        s.picture->sample_rate = sampleRate;
        if (av_channel_layout_copy(&s.picture->ch_layout, &c->ch_layout) < 0) return false;
        return av_frame_get_buffer(s.picture, 0) == 0;
    });
}

int COD_AudioEncoderFrameBytes(int16_t slot) {
    const CodecSlot* s = SlotInUse(slot);
    if (!s || s->kind != kCodAudioEncoder) return 0;
    return s->context->frame_size * s->context->ch_layout.nb_channels * 2;
}

bool COD_EncodeAudio(const uint8_t* pcm, int pcmBytes, int16_t slot, uint8_t* out, int* outBytes) {
    if (!outBytes) return false;
    const int capacity = *outBytes;
    *outBytes = 0;
    CodecSlot* s = SlotInUse(slot);
    if (!s || s->kind != kCodAudioEncoder || !pcm || !out) return false;
    const int frameBytes = COD_AudioEncoderFrameBytes(slot);
    if (pcmBytes < frameBytes || av_frame_make_writable(s->picture) < 0) return false;
    std::memcpy(s->picture->data[0], pcm, static_cast<std::size_t>(frameBytes));
    s->picture->pts = s->pts;
    s->pts += s->context->frame_size;
    return CodSendAndTake(*s, out, capacity, outBytes);
}

int COD_CloseAudioEncoder(int16_t slot) {
    if (slot < 0) return -1;
    return COD_CloseVideoDecoder(slot);
}

int COD_ReleaseSlot(int16_t slot) {
    return COD_CloseVideoDecoder(slot);
}

int COD_OpenSlots() {
    Module& m = M();
    std::lock_guard lk(m.lock);
    int n = 0;
    for (const auto& s : m.slots) n += s && s->index >= 0;
    return n;
}

uint64_t COD_InputAllocations(int16_t slot) {
    const CodecSlot* s = SlotInUse(slot);
    return s ? s->inputAllocations : 0;
}

uint64_t COD_ConverterSetUps(int16_t slot) {
    const CodecSlot* s = SlotInUse(slot);
    return s ? s->convert.scaler.setUps + s->convert.lastRows.setUps : 0;
}

int COD_UserCount() {
    Module& m = M();
    std::lock_guard lk(m.lock);
    return m.starts;
}
