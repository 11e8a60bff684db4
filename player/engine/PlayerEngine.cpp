/*
 * Plays one source at a time, an AVI file, a media database or a still image, and hands decoded
 * pictures to a sink. For a file, a video and an audio thread write paced data into cache A; for a
 * database the play time control moves the frames from cache B to cache A. The decode thread takes
 * frames from cache A, decodes them into one shared picture and wakes the render thread, which
 * passes it to the sink. m_stateLock guards file positions and the clock base, m_queueLock the
 * picture, m_sinkLock the sink. A source is stopped, with its threads joined, before the next one
 * starts.
 */
#include "player/engine/PlayerEngine.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "core/MCT.h"
#include "core/MP.h"
#include "core/MPM.h"
#include "core/MPM_Frame.h"
#include "core/MediaWords.h"
#include "platform/rt/Clock.h"
#include "platform/rt/Thread.h"
#include "player/engine/AudioPlay.h"
#include "player/engine/AviExportReader.h"
#include "player/engine/COD.h"
#include "player/engine/EventImageFile.h"
#include "player/engine/FrameTag.h"
#include "player/engine/MDBM.h"
#include "player/engine/PlayTimeCtrl.h"

namespace {

// The frames' type word, as the media database marks them.
constexpr uint32_t kPlayerKeyType = 1;
constexpr uint32_t kPlayerOtherType = 17;
// Audio is read this many chunk periods ahead of its time.
constexpr int64_t kAudioLead = 4;
// Room the decoders may read past the coded data.
constexpr std::size_t kDecodeSpare = 32;

}  // namespace

// What belongs to one open file. It is built complete before it becomes m_avi, and it is destroyed
// only after both reader threads have been joined, as they use it on every turn.
struct PlayerEngine::AviSource {
    AviExportReader reader;
    uint16_t videoKind = 0;
    uint16_t audioCodec = 0;
    // Frames per second, raised to at least 1 on opening because the pacing divides by it.
    uint32_t rate = 30;
    // Milliseconds of play time per audio chunk; 0 when the file has no audio.
    uint32_t chunkPeriod = 0;
    std::vector<uint8_t> data;  // the reader's buffer
};

// The semaphore starts at 0, so the render thread sleeps until the first wake. A null clock makes
// NowMs use the process clock.
PlayerEngine::PlayerEngine(rt::Clock* clock)
    : m_clock(clock), m_renderWake(std::make_unique<rt::Semaphore>(0, 65535)) {}

// The decode and render threads end first, then the source is taken down; stopping a thread that
// has ended already does nothing.
PlayerEngine::~PlayerEngine() {
    OnExit();
    StopFilePlayback();
    StopDatabasePlayback();
}

// To be called before a source is opened: the threads read m_media without a lock.
void PlayerEngine::Attach(const PlayerMedia& media) {
    m_media = media;
}

void PlayerEngine::SetFrameSink(FrameSink* sink) {
    // RedrawPicture holds this lock through both sink calls, so once SetFrameSink returns the
    // previous sink is no longer in use and may be destroyed.
    std::lock_guard lock(m_sinkLock);
    m_sink = sink;
}

int64_t PlayerEngine::NowMs() const {
    const rt::Clock& c = m_clock ? *m_clock : rt::GetClock();
    return std::chrono::duration_cast<std::chrono::milliseconds>(c.Monotonic()).count();
}

// Sleeps up to ms, but returns early when flag is cleared or WakeAll is called. The wait runs in
// real time even when the pacing uses an injected clock. A WakeAll from before the count is read
// is not remembered, so the callers keep their naps short and look at their state again each turn.
void PlayerEngine::Nap(const std::atomic<bool>& flag, int ms) {
    if (ms <= 0) return;
    std::unique_lock lock(m_napLock);
    const uint64_t wakes = m_wakes;
    m_nap.wait_for(lock, std::chrono::milliseconds(ms), [&] { return !flag.load() || m_wakes != wakes; });
}

void PlayerEngine::WakeAll() {
    {
        // The count changes under the lock, so a thread that has just tested it and is about to
        // wait cannot miss the wake. All waiting threads share the one condition, hence
        // notify_all.
        std::lock_guard lock(m_napLock);
        ++m_wakes;
    }
    m_nap.notify_all();
}

// ------------------------------------------------------------------ render

void PlayerEngine::StartRender() {
    // A second call while the thread exists does nothing; after OnExit has joined it, the thread
    // can be started again.
    if (m_renderThread.joinable()) return;
    m_renderRun = true;
    m_renderThread = std::thread([this] { PlayerRenderThread(); });
}

void PlayerEngine::PlayerRenderThread() {
    while (m_renderRun.load()) {
        m_renderWake->Acquire();
        if (!m_renderRun.load()) break;
        // Several wakes that piled up become one redraw. Draining comes before the ready flag is
        // taken, so a wake for a picture that arrives later is kept for the next turn.
        m_renderWake->Drain();
        if (!m_state.pictureReady.exchange(false)) continue;
        bool key = false;
        if (!RedrawPicture(&key)) continue;
        ++m_state.picturesShown;
        if (key) ++m_state.keyPicturesShown;
    }
}

// Runs on the render thread and, for still images, on the caller's thread. The locks are taken in
// the order sink, frame, queue; code that needs more than one of them must keep that order.
// Returns false when there is no sink, no loaded source or no picture yet.
bool PlayerEngine::RedrawPicture(bool* key) {
    std::lock_guard sinkLock(m_sinkLock);
    if (!m_sink) return false;
    if (!m_state.loaded.load() && m_state.sourceKind.load() != SourceKind::EventImage) return false;
    {
        std::lock_guard frame(m_frameLock);
        std::lock_guard queue(m_queueLock);
        if (m_pictureWidth <= 0 || m_pictureHeight <= 0) return false;
        if (key) *key = m_pictureKey;
        PlayerPicture p;
        p.bgr = m_picture.data();
        p.width = m_pictureWidth;
        p.height = m_pictureHeight;
        p.frame = m_pictureFrame;
        p.seconds = m_pictureSec;
        p.milliseconds = m_pictureMsec;
        // The picture points straight into m_picture, which the decoder may overwrite or
        // reallocate once m_queueLock is released. The sink must therefore copy or convert it
        // within this call.
        m_sink->ComposePicture(p);
    }
    // Painting happens after the picture locks are released, so a slow paint does not hold up
    // decoding; the sink lock still keeps the sink in place.
    m_sink->PaintPicture();
    return true;
}

void PlayerEngine::OnExit() {
    StopDecodeThread();
    // The flag is cleared before the release, so the thread that wakes from Acquire sees it and
    // leaves. Without the release it would sleep on and the join would not return.
    m_renderRun = false;
    m_renderWake->Release();
    if (m_renderThread.joinable()) m_renderThread.join();
}

// ------------------------------------------------------------------ AVI files

uint32_t PlayerEngine::TotalFrames() const {
    // The lock matters because closing a file resets m_avi under it; without a file the answer is
    // 0.
    std::lock_guard lock(m_stateLock);
    return m_avi ? static_cast<uint32_t>(m_avi->reader.VideoIndex().size()) : 0;
}
uint32_t PlayerEngine::FrameRate() const {
    std::lock_guard lock(m_stateLock);
    return m_avi ? m_avi->rate : 0;
}
uint32_t PlayerEngine::AudioChunks() const {
    std::lock_guard lock(m_stateLock);
    return m_avi ? static_cast<uint32_t>(m_avi->reader.AudioIndex().size()) : 0;
}
int64_t PlayerEngine::VideoPosition() const {
    std::lock_guard lock(m_stateLock);
    return m_videoPos;
}
int64_t PlayerEngine::AudioPosition() const {
    std::lock_guard lock(m_stateLock);
    return m_audioPos;
}

bool PlayerEngine::OpenAviFile(const std::string& path, std::string* reason) {
    auto source = std::make_unique<AviSource>();
    // The new file is opened and checked before the running source is stopped, so a file that
    // cannot be read leaves the current playback alone. If the cache refuses the writer below, the
    // old source has already been stopped.
    if (!source->reader.Open(path, reason)) return false;
    if (source->reader.VideoIndex().empty()) {
        if (reason) *reason = "no video frames";
        return false;
    }
    StopFilePlayback();
    StopDatabasePlayback();
    const int writer = MPM_RegisterSession(m_media.cacheA, MP_READER_PRIORITY, MP_WRITER, 0, 0);
    if (writer < 0) {
        if (reason) *reason = "the media cache refused a writer";
        return false;
    }
    source->videoKind = source->reader.VideoKind();
    source->audioCodec = source->reader.AudioCodec();
    source->rate = std::max<uint32_t>(1, source->reader.FrameRate());
    // Play time divided by the number of chunks: 900 frames at 30 per second with 300 chunks give
    // 900 * 1000 / 30 / 300 = 100 ms. The product is taken in 64 bits so that long files do not
    // overflow.
    source->chunkPeriod = source->reader.AudioIndex().empty()
                              ? 0
                              : static_cast<uint32_t>(uint64_t{source->reader.VideoIndex().size()} * 1000 /
                                                      source->rate / source->reader.AudioIndex().size());
    const bool tagged = source->reader.Tagged();
    const AviTagChunk tag = source->reader.Tag();
    const bool audio = !source->reader.AudioIndex().empty();
    {
        // Source, writer session and positions are in place before any thread starts, since the
        // threads use them from their first turn.
        std::lock_guard lock(m_stateLock);
        m_avi = std::move(source);
        m_writerSession = writer;
        m_videoPos = m_audioPos = m_videoBase = m_audioBase = 0;
        m_clockBase = NowMs();
    }
    m_state.fileTimeZone = 0;
    m_state.fileSummerTime = 0;
    m_state.digestFlag = 0;
    if (tagged) {
        m_state.fileTimeZone = tag.timeZone;
        m_state.fileSummerTime = tag.summerTime;
        m_state.digestFlag = tag.digestFlag;
        // The file's zone shows its times unless the operator chose one.
        if (m_state.timeZone.load() == 0) {
            m_state.timeZone = tag.timeZone;
            m_state.summerTime = tag.summerTime;
        }
    }
    m_state.sourceKind = SourceKind::AviFile;
    m_state.speed = 1;
    m_state.transport = TransportState::Stopped;
    m_state.endReached = false;
    m_state.stepRequest = false;
    m_state.seekRequest = false;
    m_state.shownFrame = 0;
    m_state.loaded = false;
    StartDecodeThread();
    m_videoRun = true;
    m_videoThread = std::thread([this] { AviVideoReadThread(); });
    if (audio) {
        m_audioRun = true;
        m_audioThread = std::thread([this] { AviAudioReadThread(); });
        if (m_audioWanted) OpenAudioOutput();
    }
    m_state.loaded = true;
    {
        std::lock_guard lock(m_stateLock);
        // Starting the threads and the audio output took time; the clock base is taken again so
        // that this time does not count as played.
        m_clockBase = NowMs();
    }
    return true;
}

// Starts a new stretch of play at the current positions. It is needed at each change of speed:
// after 300 frames at 30 per second and speed 1, 10 s have passed; at speed 2 those frames would
// count as 5 s, and the reader would rush through 300 more to catch up.
void PlayerEngine::Rebase() {
    std::lock_guard lock(m_stateLock);
    m_videoBase = m_videoPos;
    m_audioBase = m_audioPos;
    m_clockBase = NowMs();
}

void PlayerEngine::SetTransport(TransportState state, int speed) {
    {
        // State and speed change together under the lock the readers hold while pacing, so they
        // see no mixed pair. The block closes before Rebase, which takes the same lock.
        std::lock_guard lock(m_stateLock);
        m_state.transport = state;
        m_state.speed = std::max(1, speed);
    }
    Rebase();
    WakeAll();
}

void PlayerEngine::RequestStep() {
    // Acted on while paused. The video thread clears the flag once a frame has been read, so
    // several requests made before its next turn give one step.
    m_state.stepRequest = true;
    WakeAll();
}

// Only notes the request; the slider runs from 0 to 10000 over the whole file. The engine posts a
// stop notice to its own module, and HandleMessages does the flush and the move on the decode
// thread. The slider value is stored before the flag so that whoever sees the flag finds the new
// value. Databases use RequestDatabaseSeek instead.
void PlayerEngine::RequestSeek(int slider) {
    if (m_state.sourceKind.load() == SourceKind::MediaDatabase) return;
    m_state.seekSlider = std::clamp(slider, 0, 10000);
    m_state.seekRequest = true;
    MCT_SendMessage(m_media.playerModule, PTC_Ack_Stop, 0, m_media.playerModule, 0, 0, nullptr, 0);
    WakeAll();
}

void PlayerEngine::ResetFilePosition() {
    {
        std::lock_guard lock(m_stateLock);
        // The held audio frame was read at the old place and must not be heard after the jump to
        // the start.
        DropHeldGsmFrame();
        m_videoPos = m_audioPos = 0;
        m_videoBase = m_audioBase = 0;
        m_state.shownFrame = 0;
    }
    Rebase();
}

void PlayerEngine::SetAudioOutput(bool on, uint32_t volume) {
    // The wish is kept even with no source open: opening a file or a database looks at it to
    // decide whether the sound starts.
    m_audioWanted = on;
    if (!on) {
        CloseAudioOutput();
        return;
    }
    m_audioVolume = volume;
    OpenAudioOutput();
    // OpenAudioOutput returns early when the output is already open, so the new volume has to be
    // set here for that case.
    if (m_audioInstance >= 0) Audio_PlaySetVolume(m_audioInstance, volume);
}

// Puts the frame at index into the cache; the caller holds m_stateLock. False means that it did
// not go in, and the caller keeps its position and tries the same frame again on a later turn.
bool PlayerEngine::ReadVideoFrame(int64_t index, TransportState state, int speed) {
    const AviIndexEntry& e = m_avi->reader.VideoIndex()[static_cast<std::size_t>(index)];
    const bool key = (e.flags & AVI_KEY_FRAME_FLAG) != 0;
    VideoFrameRecord* f = nullptr;
    // The record is fetched before the file is read, so a full cache costs no disk access on each
    // retry.
    if (MPM_GetVideoFrame(m_writerSession, &f) != 0 || !f) return false;
    // Frames between key frames are not decoded backwards, nor fast forward
    // above 3x: they pass as one byte and only move the position.
    const bool skip = !key && (state == TransportState::FastBackward ||
                               (state == TransportState::FastForward && speed > 3));
    uint32_t sec = 0, msec = 0;
    std::vector<uint8_t>& data = m_avi->data;
    data.clear();
    if (!skip && !m_avi->reader.ReadVideo(static_cast<std::size_t>(index), data, &sec, &msec)) data.clear();
    // Without the file's own tags no frame has a time. Seconds of 0 make the decode thread leave
    // the shown time as it is.
    if (!m_avi->reader.Tagged()) sec = msec = 0;
    // A skipped or unreadable frame still goes through as one byte: the decode thread moves the
    // shown position for it but decodes only frames of more than one byte.
    if (data.empty()) data.assign(1, 0);
    std::fill(std::begin(f->mediaWord), std::end(f->mediaWord), 0u);
    f->frameType = key ? MPM_KEY_FRAME : 0;
    f->mediaWord[MPM_FRAME_WORD_SECONDS] = sec;
    f->mediaWord[MPM_FRAME_WORD_MILLIS] = msec;
    f->mediaWord[MPM_FRAME_WORD_CODEC] = m_avi->videoKind;
    f->mediaWord[MDBM_FRAME_WORD_TYPE] = key ? kPlayerKeyType : kPlayerOtherType;
    f->mediaWord[PLAYER_FRAME_WORD_INDEX] = static_cast<uint32_t>(index);
    if (MPM_FillVideoFrame(m_writerSession, f, data.data(), static_cast<uint32_t>(data.size())) != 0)
        return false;
    // Must come before the record is returned, because from then on it belongs to the cache and
    // its readers.
    for (VideoBlock* b = f->firstBlock; b; b = b->next) b->mediaWord[MPM_BLOCK_WORD_CODEC] = m_avi->videoKind;
    if (MPM_RetVideoFrame(m_writerSession, f) != 0) {
        MPM_FreeVideoFrameBuffers(m_writerSession, f);
        return false;
    }
    return true;
}

// Each turn works out how far the next frame is from its time, reads it if it is due, moves the
// position and naps. The nap is taken after m_stateLock is released, since seeks and transport
// changes need that lock.
void PlayerEngine::AviVideoReadThread() {
    while (m_videoRun.load()) {
        // The time is taken before the turn counts, so a test that saw the
        // turn knows which time it used.
        const int64_t now = NowMs();
        ++m_readerTurns;
        TransportState state;
        int napMs = 0;
        bool atEnd = false;
        {
            std::lock_guard lock(m_stateLock);
            const int64_t elapsed = now - m_clockBase;
            state = m_state.transport.load();
            const int speed = std::max(1, m_state.speed.load());
            const int64_t total = static_cast<int64_t>(m_avi->reader.VideoIndex().size());
            const bool backward = state == TransportState::FastBackward;
            // Frames travelled in the play direction since the last Rebase, so the same formula
            // serves both ways.
            const int64_t d = backward ? m_videoBase - m_videoPos : m_videoPos - m_videoBase;
            // Milliseconds until the frame at the position is due; negative means late. With base
            // 0, position 60, 30 frames per second and speed 2, the frame belongs at 60 * 1000 /
            // 30 / 2 = 1000 ms; at 990 ms elapsed due is 10 and the thread naps 10 ms.
            const int64_t due = d * 1000 / m_avi->rate / speed - elapsed;
            const bool inside = m_videoPos >= 0 && m_videoPos < total;
            const bool moving =
                state == TransportState::Playing || state == TransportState::FastForward || backward;
            // A step ignores the due time, as the clock goes on counting while paused.
            const bool step = state == TransportState::Paused && m_state.stepRequest.load();
            bool read = false;
            if (!inside) {
                atEnd = true;
            } else if ((due < 0 && moving) || step) {
                const auto& index = m_avi->reader.VideoIndex();
                auto isKey = [&](int64_t i) {
                    return (index[static_cast<std::size_t>(i)].flags & AVI_KEY_FRAME_FLAG) != 0;
                };
                if (ReadVideoFrame(m_videoPos, state, speed)) {
                    read = true;
                    if (backward) {
                        // Above 4x only key frames are visited. From frame 100 at speed 8 the
                        // position goes to 92 and then further back to the nearest key frame, say
                        // 90. A jump past the beginning gives -1, which the next turn takes as the
                        // end.
                        if (speed > 4) {
                            m_videoPos = speed >= m_videoPos ? -1 : m_videoPos - speed;
                            while (m_videoPos >= 0 && !isKey(m_videoPos)) --m_videoPos;
                        } else {
                            --m_videoPos;
                        }
                    } else if (speed > 4 && state == TransportState::FastForward) {
                        // The same forwards: from 100 at speed 8 to 108, then on to the next key
                        // frame, or to total, which counts as the end. At 4x and below every frame
                        // is visited, though some pass as one byte.
                        m_videoPos = std::min(total, m_videoPos + speed);
                        while (m_videoPos < total && !isKey(m_videoPos)) ++m_videoPos;
                    } else {
                        ++m_videoPos;
                    }
                    // Cleared only after a successful read, so a step that met a full cache is
                    // tried again.
                    m_state.stepRequest = false;
                }
            }
            if (!atEnd) {
                const bool idle = state == TransportState::Stopped || state == TransportState::Paused;
                if (due < 1)
                    // A frame due in the next millisecond is waited for that
                    // long; a full cache is retried shortly, not spun on.
                    napMs = idle ? 10 : read ? 0 : due == 0 ? 1 : 2;
                else
                    napMs = due > 100 ? 10 : static_cast<int>(due);
            }
        }
        if (!atEnd) {
            Nap(m_videoRun, napMs);
            continue;
        }
        bool hasSink;
        {
            std::lock_guard lock(m_sinkLock);
            hasSink = m_sink != nullptr;
        }
        // With nobody to show the last picture to, or when playback is stopped, the file is
        // rewound without reporting an end.
        bool ends = state != TransportState::Stopped && hasSink;
        if (ends) {
            // The last picture stays a second before playback counts as
            // ended; a stop meanwhile leaves nothing to end.
            const int64_t until = now + 10 + 1000;
            while (m_videoRun.load() && NowMs() < until &&
                   m_state.transport.load() != TransportState::Stopped) {
                ++m_readerTurns;
                Nap(m_videoRun, 10);
            }
            if (!m_videoRun.load()) break;
            // The wait above also ends on a stop, so the state is read again before the end is
            // reported.
            ends = m_state.transport.load() != TransportState::Stopped;
        } else {
            Nap(m_videoRun, 10);
        }
        {
            std::lock_guard lock(m_stateLock);
            m_videoPos = 0;
        }
        // Set after the rewind, so whoever sees the flag finds the position at 0 already.
        if (ends) m_state.endReached = true;
    }
}

// True means the chunk is dealt with, either committed or passed over, and the caller moves on.
// False means there was no room, and the same chunk is offered again. Passing over what can never
// fit keeps one bad chunk from blocking the sound for the rest of the file.
bool PlayerEngine::CommitAudio(const uint8_t* data, std::size_t length, uint16_t codec) {
    AudioBlock* b = nullptr;
    if (MPM_GetAudioBuffer(m_writerSession, &b) != 0 || !b) return false;
    b->dataStart = b->data;
    b->used = 0;
    std::fill(std::begin(b->mediaWord), std::end(b->mediaWord), 0u);
    const AviAudioStream& a = m_avi->reader.Audio();
    int tagValue = 0;
    // The codecs listed here go in with a frame tag header ahead of their data; any other keeps
    // tagValue 0 and goes in bare under its own codec number.
    switch (codec) {
        case 138:
        case 143:
        case 145:
            tagValue = codec;
            break;
        case 144:
            tagValue = 148;
            break;
        default:
            break;
    }
    std::size_t header = 0;
    if (tagValue) {
        FrameTagItems items;
        items.value = static_cast<int16_t>(tagValue);
        items.channels = static_cast<int16_t>(a.channels);
        items.sampleRate = static_cast<int32_t>(a.sampleRate);
        if (codec == 138 && !a.extra.empty()) {
            items.config = a.extra.data();
            items.configLength = static_cast<int16_t>(std::min<std::size_t>(a.extra.size(), 4));
        }
        if (ComposeFrameTagHeader(items, b->data, b->capacity) != 0) {
            MPM_RetAudioEmptyBuffer(m_writerSession, b);
            return true;  // a chunk that cannot be tagged is passed over
        }
        header = static_cast<std::size_t>(items.headerLength);
    }
    // Header and data must fit one block together: a header of 40 bytes and a chunk of 1000 do not
    // fit a block of 1024, so that chunk is passed over.
    if (header + length > b->capacity) {
        MPM_RetAudioEmptyBuffer(m_writerSession, b);
        return true;  // larger than any audio block: passed over
    }
    std::memcpy(b->data + header, data, length);
    b->used = static_cast<uint32_t>(header + length);
    // For tagged data the block says only that a tag is present; the kind of sound is given in the
    // header itself.
    b->mediaWord[MPM_BLOCK_WORD_CODEC] = tagValue ? FRAME_TAG_CODEC : codec;
    if (MPM_RetAudioBuffer(m_writerSession, b) != 0) {
        MPM_RetAudioEmptyBuffer(m_writerSession, b);
        return false;
    }
    return true;
}

// Same result as CommitAudio: false asks for this index again, true lets the position advance,
// also over empty or unreadable chunks.
bool PlayerEngine::ReadAudioChunk(int64_t index) {
    const AviIndexEntry& e = m_avi->reader.AudioIndex()[static_cast<std::size_t>(index)];
    if (e.size == 0) return true;
    std::vector<uint8_t> chunk;
    if (!m_avi->reader.ReadAudio(static_cast<std::size_t>(index), chunk) || chunk.empty()) return true;
    if (m_avi->audioCodec == 150) {
        // One 65-byte block holds two GSM 06.10 frames; both or neither go in.
        if (chunk.size() < AVI_GSM_BLOCK_BYTES) return true;
        uint8_t first[AVI_GSM_FRAME_BYTES], second[AVI_GSM_FRAME_BYTES];
        AviGsmSplitBlock(chunk.data(), first, second);
        AudioBlock* a = nullptr;
        AudioBlock* b = nullptr;
        if (MPM_GetAudioBuffer(m_writerSession, &a) != 0 || !a) return false;
        // Both blocks are in hand before either is committed, so running out here leaves nothing
        // in the cache and the whole chunk can be read again.
        if (MPM_GetAudioBuffer(m_writerSession, &b) != 0 || !b) {
            MPM_RetAudioEmptyBuffer(m_writerSession, a);
            return false;
        }
        for (auto [block, frame] : {std::pair{a, first}, std::pair{b, second}}) {
            block->dataStart = block->data;
            std::memcpy(block->data, frame, AVI_GSM_FRAME_BYTES);
            block->used = AVI_GSM_FRAME_BYTES;
            block->mediaWord[MPM_BLOCK_WORD_CODEC] = 150;
        }
        if (MPM_RetAudioBuffer(m_writerSession, a) != 0) {
            MPM_RetAudioEmptyBuffer(m_writerSession, a);
            MPM_RetAudioEmptyBuffer(m_writerSession, b);
            return false;
        }
        // The first frame is in: the second waits for room rather than
        // being lost when the cache filled up with the first.
        m_gsmHeld = b;
        // True is returned even if the second frame stays held, because reading this chunk again
        // would put its first frame in twice. m_gsmHeld was empty before: the audio thread reads a
        // chunk only after CommitHeldGsmFrame has succeeded.
        CommitHeldGsmFrame();
        return true;
    }
    return CommitAudio(chunk.data(), chunk.size(), m_avi->audioCodec);
}

// True when no frame is held (any more): one the cache has no room for
// stays held; one it refuses for good goes back to the pool.
bool PlayerEngine::CommitHeldGsmFrame() {
    if (!m_gsmHeld) return true;
    const int r = MPM_RetAudioBuffer(m_writerSession, m_gsmHeld);
    if (r == MP_NOTHING) return false;
    if (r != 0) MPM_RetAudioEmptyBuffer(m_writerSession, m_gsmHeld);
    m_gsmHeld = nullptr;
    return true;
}

// Before the cache is flushed or the position moves: the held frame
// belongs to the place the file was read from.
void PlayerEngine::DropHeldGsmFrame() {
    if (!m_gsmHeld) return;
    MPM_RetAudioEmptyBuffer(m_writerSession, m_gsmHeld);
    m_gsmHeld = nullptr;
}

// Feeds sound only while playing at speed 1; in other states the audio position stands still.
void PlayerEngine::AviAudioReadThread() {
    while (m_audioRun.load()) {
        const int64_t now = NowMs();
        ++m_audioTurns;
        int napMs;
        {
            std::lock_guard lock(m_stateLock);
            const int64_t elapsed = now - m_clockBase;
            const int64_t chunks = static_cast<int64_t>(m_avi->reader.AudioIndex().size());
            const bool normal =
                m_state.transport.load() == TransportState::Playing && m_state.speed.load() == 1;
            // Chunks are due kAudioLead periods early. With base 0 and a period of 100 ms, chunk 6
            // is read once more than (6 - 4) * 100 = 200 ms have passed, 400 ms before its own
            // time, while chunks 0 to 3 are due at once.
            const int64_t due = (m_audioPos - m_audioBase - kAudioLead) * m_avi->chunkPeriod - elapsed;
            bool done = false;
            if (m_audioPos >= chunks) {
                if (normal) CommitHeldGsmFrame();
                napMs = m_gsmHeld ? 2 : 10;  // the last chunk was read: idle, never rewind
            } else {
                // The order of the tests matters: a held frame must go in before the next chunk is
                // read, or the sound would get out of order. If it still finds no room, nothing is
                // read and the turn is repeated after 2 ms.
                if (due < 0 && normal && CommitHeldGsmFrame() && ReadAudioChunk(m_audioPos)) {
                    ++m_audioPos;
                    done = true;
                }
                if (due > 100)
                    napMs = 10;
                else if (due >= 1)
                    napMs = static_cast<int>(due);
                else
                    napMs = !normal ? 10 : (done ? 0 : 2);
            }
        }
        Nap(m_audioRun, napMs);
    }
}

void PlayerEngine::OpenAudioOutput() {
    if (!m_media.audioOutput || m_audioInstance >= 0) return;
    m_audioInstance = Audio_PlayOpen(m_media.cacheA, MP_READER_PRIORITY, 0);
    // Also when a seek opens it again: the volume the window set stays.
    if (m_audioInstance >= 0) Audio_PlaySetVolume(m_audioInstance, m_audioVolume.load());
}

void PlayerEngine::CloseAudioOutput() {
    if (m_audioInstance < 0) return;
    Audio_PlayClose(m_audioInstance);
    m_audioInstance = -1;
}

// The readers are joined first, as they use m_avi and the writer session that are released further
// down. The flags are cleared before WakeAll so that napping threads see them.
void PlayerEngine::StopFilePlayback() {
    m_videoRun = false;
    m_audioRun = false;
    WakeAll();
    if (m_videoThread.joinable()) m_videoThread.join();
    if (m_audioThread.joinable()) m_audioThread.join();
    // Also called before a database or an image is opened; with no file open, the decode thread
    // and the picture belong to another source and are left alone.
    if (m_writerSession < 0) return;  // no file open
    StopDecodeThread();
    CloseAudioOutput();
    {
        std::lock_guard lock(m_stateLock);
        // The held block goes back through the writer session, so this has to happen before that
        // session is unregistered.
        DropHeldGsmFrame();
    }
    MPM_FlushCache(m_media.cacheA);
    {
        std::lock_guard lock(m_stateLock);
        MPM_UnregisterSession(m_writerSession);
        m_writerSession = -1;
        m_avi.reset();
        m_videoPos = m_audioPos = m_videoBase = m_audioBase = 0;
    }
    FlushDecoders();
    ClearPicture();
}

// Makes the decoders forget their reference pictures, so the next source does not build on frames
// of the last one. A negative slot means there is no such decoder.
void PlayerEngine::FlushDecoders() {
    for (int16_t d : {m_media.decoderMpeg4, m_media.decoderMjpeg, m_media.decoderH264})
        if (d >= 0) COD_FlushDecoder(d);
}

// Blackens the picture but keeps its size and buffer. With loaded cleared, RedrawPicture refuses
// to draw until another source is loaded.
void PlayerEngine::ClearPicture() {
    m_state.shownTime = 0;
    m_state.osdOn = false;
    m_state.firstPicture = true;
    m_state.pictureReady = false;
    m_state.loaded = false;
    std::lock_guard queue(m_queueLock);
    std::fill(m_picture.begin(), m_picture.end(), uint8_t{0});
}

// ------------------------------------------------------------------ decoding

int16_t PlayerEngine::DecoderOf(uint16_t codec) const {
    switch (codec) {
        case MEDIA_CODEC_JPEG:
            return m_media.decoderMjpeg;
        case MEDIA_CODEC_MPEG4:
            return m_media.decoderMpeg4;
        case MEDIA_CODEC_H264:
            return m_media.decoderH264;
        default:
            return -1;
    }
}

// Decodes into the shared picture under m_queueLock, so the render thread cannot show a
// half-written one. Success is visible only through pictureReady; an unknown codec or a failed
// decode changes neither the flag nor the recorded picture details.
void PlayerEngine::DecodeFrame(const uint8_t* data, uint32_t length, uint16_t codec, bool key, int64_t index,
                               uint32_t sec, uint32_t msec, bool single) {
    const int16_t slot = DecoderOf(codec);
    if (slot < 0) return;
    int width = 0, height = 0;
    bool decoded = false;
    bool resized = false;
    {
        std::lock_guard queue(m_queueLock);
        int size = static_cast<int>(m_picture.size());
        int r = COD_DecodeVideo(slot, data, static_cast<int>(length), m_picture.data(), &size, &width,
                                &height, single ? 1 : 0);
        // The decoder puts the room it needs into size; the picture grows to that and the same
        // data is decoded again. This happens on the first frame, when the buffer is empty, and
        // when the pictures get larger.
        if (r == COD_OUTPUT_TOO_SMALL && size > 0) {
            m_picture.assign(static_cast<std::size_t>(size), 0);
            r = COD_DecodeVideo(slot, data, static_cast<int>(length), m_picture.data(), &size, &width,
                                &height, single ? 1 : 0);
        }
        if (r == COD_DECODED && width > 0 && height > 0) {
            decoded = true;
            resized = width != m_pictureWidth || height != m_pictureHeight;
            m_pictureWidth = width;
            m_pictureHeight = height;
            m_pictureFrame = index;
            m_pictureKey = key;
            m_pictureSec = sec;
            m_pictureMsec = msec;
        }
    }
    if (!decoded) return;  // the last picture stays
    if (resized) {
        m_state.width = width;
        m_state.height = height;
        // Taken only after m_queueLock has been released: RedrawPicture takes the sink lock first
        // and the queue lock second, so holding them here the other way round could deadlock.
        std::lock_guard lock(m_sinkLock);
        if (m_sink) m_sink->PictureSizeChanged(width, height);
    }
    m_state.pictureReady = true;
}

// Empties the module's message queue on the decode thread. A stop notice is the signal for both
// kinds of seek: a file seek posts it to itself, a database seek gets it from the play time
// control once the group has stopped.
void PlayerEngine::HandleMessages(bool* newData) {
    uint8_t buffer[64];
    for (;;) {
        // The call overwrites length with the size of the message, so it is set back to the full
        // buffer for each one.
        uint16_t length = sizeof buffer, sender = 0;
        const uint16_t id = MCT_ReceiveMessage(m_media.playerModule, &length, &sender, buffer);
        if (id == 0) return;
        if (id == MPM_MSG_VIDEO_DATA) *newData = true;
        if (id == PTC_Ack_ReadError) m_state.readFailed = true;
        if (id != PTC_Ack_Stop) continue;
        if (m_state.seekRequest.load() && m_state.transport.load() != TransportState::Stopped) {
            {
                // Flush and move form one step under the lock, so the video and audio threads
                // cannot write data from the old place after the flush.
                std::lock_guard lock(m_stateLock);
                DropHeldGsmFrame();
                MPM_FlushCache(m_media.cacheA);
                if (m_avi) {
                    const int64_t slider = m_state.seekSlider.load();
                    // Slider 2500 in a file of 1200 frames gives 1200 * 2500 / 10000 = 300. At
                    // 10000 the result is the frame count itself, which the video thread takes as
                    // the end. Position and base are set equal, so play is timed from here.
                    m_videoPos = m_videoBase =
                        static_cast<int64_t>(m_avi->reader.VideoIndex().size()) * slider / 10000;
                    m_audioPos = m_audioBase =
                        static_cast<int64_t>(m_avi->reader.AudioIndex().size()) * slider / 10000;
                    m_clockBase = NowMs();
                }
                if (m_audioInstance >= 0) {
                    CloseAudioOutput();
                    OpenAudioOutput();
                }
                m_state.shownFrame = m_videoPos;
            }
            m_state.seekRequest = false;
            WakeAll();
        } else if (m_state.databaseSeek.exchange(false) && m_group >= 0) {
            MPM_FlushCache(m_media.cacheA);
            if (m_media.cacheB > 0) MPM_FlushCache(m_media.cacheB);
            const uint32_t t = m_state.databaseSeekTime.load();
            m_state.shownTime = t;
            // The goto is queued before the play so that the group starts from the new time. Speed
            // is at least 1 because 0 would mean a single step to the play time control.
            PlayTimeCtrl_Goto(m_group, 0, t);
            const bool backward = m_state.transport.load() == TransportState::FastBackward;
            PlayTimeCtrl_Play(m_group, static_cast<uint8_t>(std::max(1, m_state.speed.load())),
                              static_cast<int8_t>(backward ? -1 : 1));
        }
    }
}

// Each turn lets waiting audio go, takes at most one frame, decodes it, wakes the render thread
// and handles messages. It naps only when there was neither a frame nor news of one.
void PlayerEngine::PlayerDecodeThread() {
    while (m_decodeRun.load()) {
        // The audio output reads the cache through its own session: this
        // session only lets the audio go.
        for (;;) {
            AudioBlock* a = nullptr;
            if (MPM_GetAudioBuffer(m_media.sessionA, &a) != 0 || !a) break;
            MPM_RetAudioBuffer(m_media.sessionA, a);
        }
        VideoFrameRecord* f = nullptr;
        const bool got = MPM_GetVideoFrame(m_media.sessionA, &f) == 0 && f;
        if (got) {
            const uint32_t sec = f->mediaWord[MPM_FRAME_WORD_SECONDS];
            const uint32_t msec = f->mediaWord[MPM_FRAME_WORD_MILLIS];
            const bool avi = m_state.sourceKind.load() == SourceKind::AviFile;
            const int64_t index = avi ? int64_t{f->mediaWord[PLAYER_FRAME_WORD_INDEX]} : -1;
            // Seconds of 0 mean that the frame carries no time; the last shown time stays.
            if (sec != 0) {
                m_state.shownTime = sec;
                if (!avi) m_state.playTime = sec;
            }
            if (avi) m_state.shownFrame = index;
            if (f->totalBytes > 1) {
                if (m_decodeBuffer.size() < f->totalBytes + kDecodeSpare)
                    m_decodeBuffer.resize(f->totalBytes + kDecodeSpare);
                std::size_t at = 0;
                for (const VideoBlock* b = f->firstBlock; b && at < f->totalBytes; b = b->next) {
                    // A frame lies in a chain of blocks and is joined here. The copy is limited to
                    // totalBytes, which the buffer was sized for, even if the blocks hold more.
                    const std::size_t n = std::min<std::size_t>(b->used, f->totalBytes - at);
                    std::memcpy(m_decodeBuffer.data() + at, b->dataStart, n);
                    at += n;
                }
                // Decoders may read a little past the data; zeros there keep them from meeting the
                // remains of an earlier, longer frame.
                std::fill(m_decodeBuffer.begin() + static_cast<std::ptrdiff_t>(at), m_decodeBuffer.end(),
                          uint8_t{0});
                DecodeFrame(m_decodeBuffer.data(), static_cast<uint32_t>(at),
                            static_cast<uint16_t>(f->mediaWord[MPM_FRAME_WORD_CODEC]),
                            f->frameType == MPM_KEY_FRAME, index, sec, msec, false);
            }
            MPM_RetVideoFrame(m_media.sessionA, f);
        }
        // While stopped, or while the slider is being dragged, the render thread is not woken.
        // pictureReady stays set meanwhile, so the latest picture is shown on the first turn after
        // that.
        if (m_state.transport.load() != TransportState::Stopped && !m_state.sliderPageMove.load() &&
            m_state.pictureReady.load() && m_state.width.load() > 0 && m_state.height.load() > 0) {
            if (m_state.sourceKind.load() == SourceKind::MediaDatabase) m_state.firstPicture = false;
            m_renderWake->Release();
        }
        bool newData = false;
        HandleMessages(&newData);
        if (!got && !newData) Nap(m_decodeRun, 5);
    }
    m_decodeBuffer.clear();
    m_decodeBuffer.shrink_to_fit();
}

void PlayerEngine::StartDecodeThread() {
    if (m_decodeThread.joinable() || m_media.sessionA < 0) return;
    m_decodeRun = true;
    // A message for the player's module (new data, a seek) ends the decode
    // thread's nap at once.
    MCT_SetModuleHook(
        m_media.playerModule, [](void* engine) { static_cast<PlayerEngine*>(engine)->WakeAll(); }, this);
    m_decodeThread = std::thread([this] { PlayerDecodeThread(); });
}

// Must not be called from the decode thread, which cannot join itself. The hook is removed after
// the join, and before the engine it points to can be destroyed.
void PlayerEngine::StopDecodeThread() {
    if (!m_decodeThread.joinable()) return;
    m_decodeRun = false;
    WakeAll();
    m_decodeThread.join();
    MCT_SetModuleHook(m_media.playerModule, nullptr, nullptr);
}

// ------------------------------------------------------------------ databases

bool PlayerEngine::StartDatabasePlayback(uint16_t manager, uint16_t channel, uint32_t sec, uint32_t msec) {
    // The manager's frames go into cache B, and the play time control moves them to cache A at
    // their time, so the decode thread works as it does for a file.
    StopFilePlayback();
    StopDatabasePlayback();
    const int group = PlayTimeCtrl_CreateGroup(1);
    if (group < 0) return false;
    const int session = PlayTimeCtrl_Register(group, manager, channel, m_media.cacheB, m_media.cacheA);
    if (session < 0) {
        // The group must be given back here, since the number of live groups is limited.
        PlayTimeCtrl_ReleaseGroup(group);
        return false;
    }
    // Group and source kind are set before the decode thread starts, because it reads both.
    m_group = group;
    m_ptcSession = static_cast<uint32_t>(session);
    m_state.sourceKind = SourceKind::MediaDatabase;
    m_state.speed = 1;
    m_state.transport = TransportState::Playing;
    m_state.firstPicture = true;
    m_state.endReached = false;
    m_state.readFailed = false;
    m_state.shownTime = sec;
    m_state.loaded = true;
    StartDecodeThread();
    // The recording's sound plays as the window's audio switch says.
    if (m_audioWanted) OpenAudioOutput();
    PlayTimeCtrl_Goto(group, msec, sec);
    PlayTimeCtrl_Play(group, 1, 1);
    return true;
}

void PlayerEngine::RequestDatabaseSeek(uint32_t sec) {
    if (m_group < 0) return;
    // The time is stored before the flag. The caches are flushed only when the stop notice
    // arrives, since a group still running would go on moving frames of the old place into cache
    // A.
    m_state.databaseSeekTime = sec;
    m_state.databaseSeek = true;
    PlayTimeCtrl_Stop(m_group);
}

void PlayerEngine::StopDatabasePlayback() {
    if (m_group >= 0) {
        // The decode thread must end first: it reads the same message queue and could take the
        // unregister notice that the loop below waits for. Other messages arriving during that
        // wait are discarded.
        StopDecodeThread();
        CloseAudioOutput();
        MPM_FlushCache(m_media.cacheA);
        PlayTimeCtrl_Stop(m_group);
        PlayTimeCtrl_Unregister(m_group, m_ptcSession);
        // The time control lets the session go on its own thread; a manager
        // that is gone or stuck must not hold the window: the wait is bounded.
        const auto until =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(PLAYER_UNREGISTER_WAIT_MS);
        bool acknowledged = false;
        while (!acknowledged && std::chrono::steady_clock::now() < until) {
            uint8_t buffer[64];
            uint16_t length = sizeof buffer, sender = 0;
            const uint16_t id = MCT_ReceiveMessage(m_media.playerModule, &length, &sender, buffer);
            if (id == PTC_Ack_Unregister)
                acknowledged = true;
            else if (id == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        PlayTimeCtrl_ReleaseGroup(m_group);
        // Marks that no database is open, so a second call does nothing.
        m_group = -1;
        if (m_media.cacheB > 0) MPM_FlushCache(m_media.cacheB);
        m_state.speed = 0;
        FlushDecoders();
        {
            std::lock_guard lock(m_stateLock);
            m_clockBase = 0;
        }
        ClearPicture();
    }
}

// ------------------------------------------------------------------ images

bool PlayerEngine::OpenImageFile(const std::string& path, uint16_t kind, std::string* error) {
    // The current source is stopped before the file is read, and the engine stays switched to the
    // image even if reading fails. False means the file could not be read; a picture that cannot
    // be decoded still returns true, with the reason in error.
    StopFilePlayback();
    StopDatabasePlayback();
    m_state.sourceKind = SourceKind::EventImage;
    m_state.transport = TransportState::Stopped;
    m_state.loaded = true;
    EventImageFile image;
    if (!image.Read(path, kind, error)) return false;
    if (DecodeStillPicture(kind, image.data.data(), static_cast<int>(image.length))) {
        // Drawn directly on the calling thread, as the decode thread that would wake the render
        // thread is not running for an image.
        RedrawPicture();
    } else if (error) {
        *error = "The picture cannot be decoded: " + path;
    }
    return true;
}

bool PlayerEngine::DecodeStillPicture(uint16_t kind, const uint8_t* data, int length) {
    if (DecoderOf(kind) < 0 || !data || length <= 0) return false;
    // DecodeFrame returns nothing, so the flag is cleared first and read back as the result. This
    // relies on the decode thread being stopped; otherwise another picture could set it.
    m_state.pictureReady = false;
    DecodeFrame(data, static_cast<uint32_t>(length), kind, true, -1, 0, 0, true);
    return m_state.pictureReady.load();
}
