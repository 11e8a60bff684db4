// Read sessions of the manager: one channel of the database streamed into a
// media cache, frame by frame in every pass of the manager's thread; one-off
// key frames; and the time-sliced data checks.
#include <algorithm>
#include <cstring>

#include "core/LOG.h"
#include "core/MCT.h"
#include "core/MP.h"
#include "core/MediaWords.h"
#include "platform/rt/Clock.h"
#include "player/engine/MDBM_Internal.h"
#include "player/engine/MDBM_WriteInternal.h"

namespace {

// An upper bound per session and pass, so one session's audio can't hold up the video, the other
// sessions and the data checks that ReadPass serves in the same round.
constexpr int kReadAudioPerPass = 3;
constexpr int kReadBudgetMax = 3;
// ReadDeliverVideo raises a session's budget by one when its counter passes this value, so on the
// 11th committed frame, and starts counting again from 0.
constexpr int kReadBudgetGrowAfter = 10;
// About 102 ms between two attempts to read on after an end of data or a read failure;
// ReadRetryDue measures it.
constexpr int64_t kReadRetryUs = 102'400;
// About 31 ms of searching per pass. The slice is checked between segments, so one long search can
// overrun it.
constexpr int64_t kCheckSliceUs = 30'720;
constexpr int kReadIdleWaitMs = 1000;
constexpr int kReadRetryWaitMs = 100;

int64_t ReadNowUs() {
    return mdbm_NowUs();
}

// Types 0 to 16 count as key frames, 17 and up don't. Both the cache's key flag and the one-off
// frame request depend on this limit.
bool IsKeyType(uint8_t frameType) {
    return frameType <= 16;
}

// Maps the database's format number to the cache's codec word. A number without a case of its own
// passes through unchanged, so 3 becomes MEDIA_CODEC_MPEG4 while 9 stays 9.
uint32_t VideoCodecOf(uint8_t format) {
    switch (format) {
        case 1:
            return MEDIA_CODEC_JPEG;
        case 3:
            return MEDIA_CODEC_MPEG4;
        case 4:
            return MEDIA_CODEC_H264;
        default:
            return format;
    }
}

void ReadNotice(MdbmInstance* m, uint16_t id, int index, const MdbmReadSession& s) {
    // The reader is filled in by the message handler only after the session has been opened. Until
    // then, there is nobody to tell and the notice is dropped.
    if (!s.reader) return;
    MdbReadNotice n;
    n.session = static_cast<int16_t>(index);
    n.channelId = static_cast<int16_t>(s.channelId);
    MCT_SendMessage(m->mainModule, id, 0, s.reader, 0, 0, &n, sizeof n);
}

// A walk of the database that passed over a damaged index tree lost frames
// without a failed read: the reader is told as of a read error.
void ReadDamageNotice(MdbmInstance* m, int index, const MdbmReadSession& s, const MdbmReadMedia& md) {
    if (md.source == MDBM_READ_DATABASE && md.channel >= 0 && MDB_TakeReadDamage(m->engine, md.channel))
        ReadNotice(m, MDB_Notify_ReadError, index, s);
}

// Gives a chain of blocks taken for a frame back to the cache unused.
void ReadDropChain(const MdbmReadSession& s, MdbmReadMedia& md, bool video) {
    // Works from the vector, not the blocks' next links, and must run while s.cacheSession is
    // still registered, because the blocks go back through that session.
    for (MediaBlock* b : md.chain) {
        if (video)
            MPM_RetVideoBuffer(s.cacheSession, b);
        else
            MPM_RetAudioEmptyBuffer(s.cacheSession, b);
    }
    md.chain.clear();
    md.pending = false;
    md.bytes = 0;
}

// What ReadProvide needs to find the right pool and chain. It lives on ReadOneFrame's stack, so it
// is valid only during that one read call.
struct ReadProviderCtx {
    MdbmInstance* m;
    MdbmReadSession* s;
    MdbmReadMedia* md;
    bool video;
};

// Buffer callback of a frame read: takes a cache block, appends it to the medium's chain and
// reports through length how much of the request it holds. A request for 5000 bytes met by a block
// of capacity 2048 comes back as 2048. The chain owns the block until a commit hands it on or
// ReadDropChain returns it.
uint8_t* ReadProvide(void* user, uint32_t* length, MDB_Time) {
    auto* c = static_cast<ReadProviderCtx*>(user);
    MediaBlock* b = nullptr;
    const int r =
        c->video ? MPM_GetVideoBuffer(c->s->cacheSession, &b) : MPM_GetAudioBuffer(c->s->cacheSession, &b);
    // The flag belongs to the whole manager, not to the session: it stops deliveries of this
    // medium in all sessions until the cache reports free blocks or a session is stopped.
    if (r != 0 || !b) {
        (c->video ? c->m->videoBuffersOut : c->m->audioBuffersOut) = true;
        return nullptr;
    }
    b->dataStart = b->data;
    b->used = std::min(b->capacity, *length);
    *length = b->used;
    b->next = b->prev = nullptr;
    // The blocks are linked to each other as well as listed in the vector, because the cache is
    // given only the first block and follows the links from there.
    if (!c->md->chain.empty()) {
        c->md->chain.back()->next = b;
        b->prev = c->md->chain.back();
    }
    c->md->chain.push_back(b);
    return b->dataStart;
}

// Resetting the medium forgets its chain without returning the blocks, so a chain that still holds
// blocks has to go through ReadDropChain first.
void ReadCloseMedia(MdbmInstance* m, MdbmReadMedia& md) {
    if (md.channel >= 0) MDB_CloseReadChannel(m->engine, md.channel);
    mdbm_ClosePreviewReader(m, md);
    md = MdbmReadMedia{};
}

// Opens a database read channel of the session's channel at `time`
// (stepped back one frame for a backward speed) → the channel, or -1.
int ReadOpenAt(MdbmInstance* m, uint16_t channel, uint8_t media, MDB_Time time, int16_t speed) {
    const int c = MDB_OpenReadChannel(m->engine, channel, media, true);
    if (c < 0) return -1;
    MDB_SeekReadChannel(m->engine, c, time.msec, time.sec);
    if (speed < 0) MDB_StepReadChannel(m->engine, c, -1, false);
    return c;
}

// The slot index is registered along with the session. The handler for the cache's messages reads
// such an index from the record to find the session to unblock.
int ReadRegisterCache(MdbmInstance* m, int32_t cacheId, int index) {
    return MPM_RegisterSession(cacheId, MP_READER_PRIORITY, MP_WRITER, static_cast<uint32_t>(index),
                               m->mainModule);
}

// The preview ring's reader beside the database channel, and the source:
// the ring when the start lies after its oldest frame (or there is no
// database channel).
void ReadOpenPreview(MdbmInstance* m, const MdbReadRequest& q, MdbmReadMedia& md, uint8_t media) {
    md.preview = mdbm_OpenPreviewReader(m, q.channelId, media, q.start);
    // Mirrors the step back that ReadOpenAt makes in the database. Audio is left alone, since it
    // is read forward whatever the speed.
    if (md.preview >= 0 && q.speed < 0 && media == MDB_MEDIA_VIDEO)
        prf_StepReader(m->writeSide->prf, md.preview, -1);
    MDB_Time oldest;
    const bool holds =
        md.preview >= 0 &&
        prf_GetFirstTime(m->writeSide->prf, prf_ReaderRow(m->writeSide->prf, md.preview), &oldest);
    // The comparison is strict: with the oldest ring frame at 100 s, a start at exactly 100 s
    // reads from the database and a later one from the ring. Without a database channel the source
    // is the ring even if its reader failed to open, so callers check both handles before reading.
    md.source =
        md.channel < 0 || (holds && MDB_TimeLess(oldest, q.start)) ? MDBM_READ_PREVIEW : MDBM_READ_DATABASE;
}

// Takes the first free slot and fills it. Video is required from at least one of database and
// ring; audio is optional. Any failure undoes what was opened and resets the slot, so it can be
// used again.
int ReadOpenSession(const MdbReadRequest& q, MdbmInstance* m) {
    if (q.cacheId < 0) {
        LOG_Print("Invalid CacheID on open new MDB read session\n");
        return -1;
    }
    int index = -1;
    for (std::size_t i = 0; i < m->reads.size() && index < 0; ++i)
        if (m->reads[i].Free()) index = static_cast<int>(i);
    if (index < 0) {
        LOG_Print("Fail to Open Read Session, Channel %d\n", q.channelId);
        return -1;
    }
    MdbmReadSession& s = m->reads[static_cast<std::size_t>(index)];
    s = MdbmReadSession{};
    // Registered before any channel is opened: without a cache session there is nowhere to put
    // frames, and the open fails early.
    s.cacheSession = ReadRegisterCache(m, q.cacheId, index);
    s.speed = q.speed;
    if (s.cacheSession >= 0) {
        s.video.channel = ReadOpenAt(m, q.channelId, MDB_MEDIA_VIDEO, q.start, q.speed);
        ReadOpenPreview(m, q, s.video, MDB_MEDIA_VIDEO);
    }
    if (s.cacheSession < 0 || (s.video.channel < 0 && s.video.preview < 0)) {
        if (s.cacheSession >= 0) MPM_UnregisterSession(s.cacheSession);
        ReadCloseMedia(m, s.video);
        s = MdbmReadSession{};
        LOG_Print("Fail to Open Read Session, Channel %d\n", q.channelId);
        return -1;
    }
    LOG_Print("[mdbm_SetReadChannel] Read Session %d Open Video Success\n", index);
    // Speed 1 is passed so that audio is not stepped back for a backward session. The channel is
    // opened even if audio isn't wanted now, so a later update can switch it on without opening
    // one.
    s.audio.channel = ReadOpenAt(m, q.channelId, MDB_MEDIA_AUDIO, q.start, 1);
    ReadOpenPreview(m, q, s.audio, MDB_MEDIA_AUDIO);
    s.audio.wanted = (s.audio.channel >= 0 || s.audio.preview >= 0) && q.audioWanted;
    if (s.audio.channel >= 0 || s.audio.preview >= 0)
        LOG_Print("[mdbm_SetReadChannel] Read Session %d Create Audio Success\n", index);
    s.video.wanted = q.videoWanted != 0;
    s.cacheId = q.cacheId;
    s.channelId = q.channelId;
    // ReadPass may have asked for an idle wait of up to kReadIdleWaitMs; the release lets the new
    // session be served without sitting that out.
    m->wake.Release();
    LOG_Print("Start reading channel %d from database, session %d\n", q.channelId, index);
    return index;
}

// Changes speed, wanted media and, if a start time is given, the position of an open session. The
// slot index stays the same, but a new position replaces the cache session.
int ReadUpdateSession(const MdbReadRequest& q, MdbmInstance* m) {
    const int index = q.session;
    if (index < 0 || static_cast<std::size_t>(index) >= m->reads.size()) {
        LOG_Print("Try to update parameter with invalid MDB read session ID %d\n", index);
        return -1;
    }
    MdbmReadSession& s = m->reads[static_cast<std::size_t>(index)];
    if (s.Free()) {
        LOG_Print("Read session ID %d not opened yet\n", index);
        return -1;
    }
    LOG_Print("[mdbm_SetReadChannel] Read Session %d Update\n", index);
    s.speed = q.speed;
    // An end mark holds for one direction only: 1 is the forward end (or a read failure), 255 the
    // backward end. Turning round clears it at once; otherwise a reader stopped at 255 would never
    // move again, as ReadRetryDue acts only on 1.
    for (MdbmReadMedia* md : {&s.video, &s.audio})
        if ((q.speed > 0 && md->end == 255) || (q.speed < 0 && md->end == 1)) {
            md->end = 0;
            md->lastRetryUs = 0;
        }
    s.video.wanted = q.videoWanted != 0;
    if (s.video.wanted) {
        if (s.cacheSession >= 0 && s.video.channel < 0) {
            s.video.channel = MDB_OpenReadChannel(m->engine, s.channelId, MDB_MEDIA_VIDEO, true);
            if (s.video.channel < 0) s.video.wanted = false;
        }
        // A start of 0.0 means "keep the position", so a mere change of speed doesn't throw away
        // what the cache holds.
        if (s.video.channel >= 0 && (q.start.sec || q.start.msec)) {
            // A new position: what the cache holds is from the old one.
            ReadDropChain(s, s.video, true);
            // Both chains go back before the session is unregistered, because their blocks are
            // returned through it.
            ReadDropChain(s, s.audio, false);
            if (s.cacheSession >= 0) MPM_UnregisterSession(s.cacheSession);
            MDB_SeekReadChannel(m->engine, s.video.channel, q.start.msec, q.start.sec);
            if (q.speed < 0) MDB_StepReadChannel(m->engine, s.video.channel, -1, false);
            s.video.end = 0;
            // A block mark waits for a room message meant for the old cache session. Left set, it
            // could keep the new, empty one from being filled.
            s.video.blocked = s.audio.blocked = false;
            s.cacheSession = ReadRegisterCache(m, s.cacheId, index);
        }
    }
    const bool audioWanted = q.audioWanted != 0;
    if (audioWanted && !s.audio.wanted && s.cacheSession >= 0 && s.audio.channel < 0)
        s.audio.channel = MDB_OpenReadChannel(m->engine, s.channelId, MDB_MEDIA_AUDIO, true);
    s.audio.wanted = audioWanted && s.audio.channel >= 0;
    // Audio is placed at the time of the frame the video channel stands on, not at the requested
    // start, so that both media go on from the same moment. Its end mark goes too, since it
    // belonged to the old position.
    if (s.video.wanted && s.audio.wanted && s.video.channel >= 0) {
        MDB_FrameInfo at;
        if (MDB_GetFrameInfo(m->engine, s.video.channel, &at) == MDB_RET_OK) {
            MDB_SeekReadChannel(m->engine, s.audio.channel, at.time.msec, at.time.sec);
            s.audio.end = 0;
        }
    }
    m->wake.Release();
    return index;
}

// Reads one frame of a medium into its pending chain → the engine's result.
uint8_t ReadOneFrame(MdbmInstance* m, MdbmReadSession& s, MdbmReadMedia& md, bool video) {
    ReadProviderCtx ctx{m, &s, &md, video};
    MDB_FrameInfo info;
    uint16_t channel = 0;
    uint8_t media = 0;
    // Only the database has to be asked for the format; mdbm_PreviewRead sets md.format itself
    // from the ring's frame.
    if (md.source == MDBM_READ_DATABASE)
        MDB_GetChannelFormat(m->engine, md.channel, &channel, &media, &md.format);
    // The session's speed is the step between video frames, its sign giving the direction. Audio
    // always goes on by one.
    const int step = video ? s.speed : 1;
    const uint8_t r = md.source == MDBM_READ_PREVIEW
                          ? mdbm_PreviewRead(m, md, step, ReadProvide, &ctx, &info)
                          : MDB_ReadFrameTo(m->engine, md.channel, ReadProvide, &ctx, step, &info);
    // A read can fail after some blocks were already taken, for example when the pool runs dry
    // midway. They go back here, so a failed read leaves no partial frame pending.
    if (r != MDB_RET_OK) {
        ReadDropChain(s, md, video);
        return r;
    }
    // From here until a commit succeeds the frame is kept. A pass that finds it pending goes
    // straight to the commit, as the channel may already have moved past it.
    md.pending = true;
    md.bytes = info.length;
    md.frameType = info.frameType;
    md.time = info.time;
    m->bytesRead += info.length;
    return r;
}

// Hands the pending frame to the cache under a frame record. On false the chain and the pending
// mark are untouched, so the same frame can be committed again later without a second read.
bool ReadCommitVideo(MdbmReadSession& s, MdbmReadMedia& md) {
    VideoFrameRecord* f = nullptr;
    if (MPM_GetVideoFrame(s.cacheSession, &f) != 0 || !f) return false;
    const uint32_t codec = VideoCodecOf(md.format);
    for (MediaBlock* b : md.chain) b->mediaWord[MPM_BLOCK_WORD_CODEC] = codec;
    f->frameType = IsKeyType(md.frameType) ? MPM_KEY_FRAME : 0;
    f->firstBlock = md.chain.empty() ? nullptr : md.chain.front();
    f->blockCount = static_cast<uint32_t>(md.chain.size());
    f->totalBytes = md.bytes;
    // Clears the words not set below, so the consumer doesn't see values left in the record from
    // earlier use.
    std::fill(std::begin(f->mediaWord), std::end(f->mediaWord), 0u);
    f->mediaWord[MPM_FRAME_WORD_SECONDS] = md.time.sec;
    f->mediaWord[MPM_FRAME_WORD_MILLIS] = md.time.msec;
    f->mediaWord[MPM_FRAME_WORD_CHANNEL] = s.channelId;
    f->mediaWord[MPM_FRAME_WORD_CODEC] = codec;
    f->mediaWord[MDBM_FRAME_WORD_TYPE] = md.frameType;
    // On a refused record the blocks still belong to md.chain. They are detached before the record
    // goes back as empty; otherwise the record and the chain would both refer to them.
    if (MPM_RetVideoFrame(s.cacheSession, f) != 0) {
        f->firstBlock = nullptr;
        f->blockCount = 0;
        MPM_RetVideoEmptyFrame(s.cacheSession, f);
        return false;
    }
    LOG_Print("write video channel %d frame size %d, %d:%d into memory pool\n", s.channelId,
              static_cast<int>(md.bytes), static_cast<int>(md.time.sec), static_cast<int>(md.time.msec));
    // The cache owns the blocks now. Clearing only forgets the pointers, and using ReadDropChain
    // here would return blocks that are in use.
    md.chain.clear();
    md.pending = false;
    return true;
}

bool ReadCommitAudio(MdbmReadSession& s, MdbmReadMedia& md) {
    // A frame without data has nothing to hand over and counts as delivered, so it can't hold up
    // the frames after it.
    if (md.chain.empty()) {
        md.pending = false;
        return true;
    }
    // Audio has no frame record, so each block carries the codec and the time itself.
    for (MediaBlock* b : md.chain) {
        b->mediaWord[MPM_BLOCK_WORD_CODEC] = md.format;
        b->mediaWord[MDBM_AUDIO_WORD_SECONDS] = md.time.sec;
        b->mediaWord[MDBM_AUDIO_WORD_MILLIS] = md.time.msec;
    }
    // Passing the first block hands over the whole chain through the next links. If it is refused,
    // chain and pending mark stay for another attempt.
    if (MPM_RetAudioBuffer(s.cacheSession, md.chain.front()) != 0) return false;
    md.chain.clear();
    md.pending = false;
    return true;
}

// End of data: at most one retry per interval; a retry that reads nothing
// new stays at the end without telling the reader again.
bool ReadRetryDue(MdbmReadMedia& md) {
    // 255, the backward end, is not retried: new frames are added at the forward end. For 1, the
    // first call only starts the clock and a later one, at least kReadRetryUs on, clears the mark.
    // If that read fails too, the next attempt is a full interval after this one.
    if (md.end != 1) return false;
    const int64_t now = ReadNowUs();
    if (!md.lastRetryUs) md.lastRetryUs = now;  // the end was just reached
    if (now - md.lastRetryUs < kReadRetryUs) return false;
    md.lastRetryUs = now;
    md.end = 0;
    md.retrying = true;
    return true;
}

// → true when something moved.
bool ReadDeliverAudio(MdbmInstance* m, int index, MdbmReadSession& s) {
    MdbmReadMedia& a = s.audio;
    if (!a.wanted || (a.channel < 0 && a.preview < 0)) return false;
    // The result isn't needed: a due retry has set end to 0, which lets the loop below run.
    ReadRetryDue(a);
    bool moved = false;
    for (int n = 0; n < kReadAudioPerPass && (a.end == 0 || a.pending) && s.cacheSession >= 0 &&
                    !m->audioBuffersOut && !a.blocked;
         ++n) {
        if (!a.pending) {
            const uint8_t r = ReadOneFrame(m, s, a, false);
            ReadDamageNotice(m, index, s, a);
            // The source has changed from the database to the ring, so the next turn reads there.
            // The switch uses up one of the pass's turns.
            if (r == MDB_RET_END_FORWARD && mdbm_PreviewAtDatabaseEnd(m, s.channelId, MDB_MEDIA_AUDIO, a))
                continue;
            // Reaching the end of audio is not reported; the ReadEnd notice comes from the video
            // side alone.
            if (r == MDB_RET_END_FORWARD || r == MDB_RET_END_BACKWARD) {
                a.end = 1;
                break;
            }
            if (r != MDB_RET_OK) {
                LOG_Print("read audio channel %d failed\n", s.channelId);
                // These two results set the end mark and so share the retry timer. Other failures
                // leave end at 0, and a coming pass reads again as soon as the loop's conditions
                // allow.
                if (r == MDB_RET_READ_FAIL || r == MDB_RET_OPEN_FAIL) {
                    // Told once; the retries after it stay quiet.
                    if (!a.retrying) ReadNotice(m, MDB_Notify_ReadError, index, s);
                    a.end = 1;
                }
                break;
            }
            a.retrying = false;
            a.lastRetryUs = 0;
        }
        if (!ReadCommitAudio(s, a)) {
            // Stays set until the cache sends MPM_MSG_AUDIO_ROOM for this session. The frame
            // remains pending meanwhile.
            a.blocked = true;
            break;
        }
        moved = true;
    }
    a.retrying = false;
    return moved;
}

// Moves up to budget frames into the cache; true if at least one got there. The budget adapts: it
// falls to 1 on a failed read or a full cache and grows step by step to 3 while frames go through.
// Speed 0 holds the video still.
bool ReadDeliverVideo(MdbmInstance* m, int index, MdbmReadSession& s) {
    MdbmReadMedia& v = s.video;
    if (!v.wanted || (v.channel < 0 && v.preview < 0) || s.speed == 0) return false;
    ReadRetryDue(v);
    bool moved = false;
    for (int n = 0; n < v.budget && (v.end == 0 || v.pending) && s.cacheSession >= 0 && !m->videoBuffersOut &&
                    !v.blocked;
         ++n) {
        if (!v.pending) {
            const uint8_t r = ReadOneFrame(m, s, v, true);
            ReadDamageNotice(m, index, s, v);
            // An end may only be the end of one source. Forward, the ring continues where the
            // database stops; backward, the database continues before the ring's oldest frame.
            // Only if neither can take over is the end a real one.
            if ((r == MDB_RET_END_FORWARD && s.speed > 0 &&
                 mdbm_PreviewAtDatabaseEnd(m, s.channelId, MDB_MEDIA_VIDEO, v)) ||
                (r == MDB_RET_END_BACKWARD && s.speed < 0 && mdbm_DatabaseAtPreviewStart(m, v)))
                continue;
            if (r == MDB_RET_END_FORWARD && s.speed > 0) {
                if (!v.retrying) ReadNotice(m, MDB_Notify_ReadEnd, index, s);
                v.end = 1;
                break;
            }
            if (r == MDB_RET_END_BACKWARD && s.speed < 0) {
                // Needs no check of retrying: the mark 255 is never retried, so this notice isn't
                // repeated by the timer.
                ReadNotice(m, MDB_Notify_ReadEnd, index, s);
                v.end = 255;
                break;
            }
            if (r != MDB_RET_OK) {
                LOG_Print("read video channel %d failed\n", s.channelId);
                if (r == MDB_RET_READ_FAIL || r == MDB_RET_OPEN_FAIL) {
                    if (!v.retrying) ReadNotice(m, MDB_Notify_ReadError, index, s);
                    v.end = 1;
                }
                v.budget = 1;
                v.counter = 0;
                break;
            }
            v.retrying = false;
            v.lastRetryUs = 0;
        }
        if (!ReadCommitVideo(s, v)) {
            v.blocked = true;
            v.budget = 1;
            v.counter = 0;
            break;
        }
        moved = true;
        // The loop reads the budget afresh each turn, so a raise already counts in the current
        // pass.
        if (++v.counter > kReadBudgetGrowAfter) {
            v.counter = 0;
            v.budget = std::min(v.budget + 1, kReadBudgetMax);
        }
    }
    // The mark covers only the retry made in this pass. It silences the notice for that one read
    // and must not silence a later, new end.
    v.retrying = false;
    return moved;
}

// Segment by segment, for one slice of the clock → true when done.
bool CheckSlice(MdbmInstance* m, MdbmInstance::Check& c) {
    MdbCheckDataRequest& r = c.record;
    const uint8_t media = r.mediaType == MDB_MEDIA_AUDIO ? MDB_MEDIA_AUDIO : MDB_MEDIA_VIDEO;
    // The check's state lives in c, so channels are opened in the first slice and used by the
    // following ones until the last segment is done.
    if (!c.started) {
        c.started = true;
        c.channel = MDB_OpenReadChannel(m->engine, r.channelId, media, true);
        // Frames still in the preview store (pre-recorded, not yet written
        // out) count as data too.
        mdbm_FindPreviewInRange(m, r.channelId, media, &c.preview, r.start, r.end);
        // With neither source there is nothing to search: the whole map becomes 0 and the check is
        // finished at once.
        if (c.channel < 0 && c.preview < 0) {
            if (r.map) std::memset(r.map, 0, r.segments);
            r.found = MDB_Time{};
            return true;
        }
    }
    const int64_t begin = ReadNowUs();
    // An end before the start is raised to the start; the unsigned subtraction below would
    // otherwise wrap to a huge span.
    const uint64_t S = r.start.sec, E = std::max(r.end.sec, r.start.sec), N = r.segments;
    const uint64_t L = (E - S) / N;
    while (c.next < N) {
        const uint64_t k = c.next;
        // Multiplying before dividing keeps rounding from adding up over the segments. With S =
        // 1000, E = 1100 and N = 10, segment 3 begins at 1000 + 100 * 3 / 10 = 1030.
        const uint64_t B = S + (E - S) * k / N;
        uint8_t byte = 0;
        // The last frame found answers for segments without a new search. With segments of 10 s
        // from 1000 and a first frame at 1034, segments 0 to 2 get 0, segment 3 (1030 to 1039)
        // gets 1, and only segment 4, which begins after that frame, searches again.
        if (c.none || (c.haveLast && c.last.sec >= B + L)) {
            byte = 0;
        } else if (c.haveLast && c.last.sec >= B) {
            byte = 1;
        } else {
            const MDB_Time from{0, static_cast<uint32_t>(B)};
            MDB_Time t =
                c.channel >= 0 ? MDB_FindFrameInRange(m->engine, c.channel, from, r.end) : MDB_Time{};
            // The earlier of the database's and the preview store's frame.
            const MDB_Time p = mdbm_FindPreviewInRange(m, r.channelId, media, &c.preview, from, r.end);
            // A time of 0.0 stands for "nothing found", so it must not win the comparison as the
            // earliest time.
            if ((p.sec || p.msec) && ((t.sec == 0 && t.msec == 0) || MDB_TimeLess(p, t))) t = p;
            LOG_Print("[MDB_FindData] Begin %d End %d, Find:%d\n", static_cast<int>(B),
                      static_cast<int>(r.end.sec), static_cast<int>(t.sec));
            if (t.sec == 0 && t.msec == 0) {
                // Nothing from here to the end of the range, so the remaining segments are 0
                // without further searches.
                c.none = true;
            } else {
                // Only the very first hit is kept as the answer's found time; later hits are used
                // for the map alone.
                if (!c.haveLast && r.found.sec == 0 && r.found.msec == 0) r.found = t;
                c.haveLast = true;
                c.last = t;
                byte = t.sec < B + L ? 1 : 0;
            }
        }
        if (r.map) r.map[k] = byte;
        ++c.next;
        // Tested after the segment is stored, so every slice completes at least one and a check
        // can't stall.
        if (ReadNowUs() - begin > kCheckSliceUs) break;
    }
    if (c.next < N) return false;
    if (c.channel >= 0) MDB_CloseReadChannel(m->engine, c.channel);
    mdbm_EndPreviewSearch(m, &c.preview);
    return true;
}

// Works on the oldest check only; the others wait their turn. The answer is sent before the entry
// is removed, as c refers to the queue's front element.
void CheckStep(MdbmInstance* m) {
    if (m->checks.empty()) return;
    MdbmInstance::Check& c = m->checks.front();
    if (!CheckSlice(m, c)) return;
    MCT_SendMessage(m->mainModule, MDB_Ack_CheckData, 0, c.sender, 0, 0, &c.record, sizeof c.record);
    m->checks.pop_front();
}

// Reads a single key frame into the caller's buffer through a channel of its own, so running
// sessions keep their positions. The result starts as a failure and stays so if the position has
// no frame or a frame that isn't a key frame.
void ReadGetFrame(MdbmInstance* m, MdbGetFrameRecord& r) {
    r.result = MDBM_RESULT_FAIL;
    const int c = MDB_OpenReadChannel(m->engine, r.channelId, MDB_MEDIA_VIDEO, true);
    if (c < 0) return;
    MDB_FrameInfo info;
    uint8_t format = 0;
    if (MDB_SeekReadChannel(m->engine, c, r.time.msec, r.time.sec) == MDB_RET_OK &&
        MDB_GetFrameInfo(m->engine, c, &info) == MDB_RET_OK && IsKeyType(info.frameType) && r.buffer &&
        MDB_GetChannelFormat(m->engine, c, nullptr, nullptr, &format) == MDB_RET_OK) {
        // The video format goes into the second byte of the word, so format 4 is reported as 1024;
        // ReadAnswerOpen does the same.
        r.format = uint32_t{format} << 8;
        // Passed in as the size the caller gave and returned as what the engine reports, so
        // r.length changes its meaning in the answer.
        uint32_t length = r.length;
        r.result = MDB_ReadFrame(m->engine, c, r.buffer, &length, 1, &info);
        r.length = length;
        if (r.result == MDB_RET_OK) r.time = info.time;
    }
    MDB_CloseReadChannel(m->engine, c);
}

// Completes the answer to an open request: the formats and the time of the frame the session will
// really begin with, which can differ from the requested start.
void ReadAnswerOpen(MdbmInstance* m, MdbReadRequest& q, int index) {
    q.session = static_cast<int16_t>(index);
    q.result = index < 0 ? MDBM_RESULT_FAIL : MDBM_RESULT_OK;
    if (index < 0) return;
    const MdbmReadSession& s = m->reads[static_cast<std::size_t>(index)];
    uint8_t format = 0;
    MDB_FrameInfo info;
    PrfReaderFrame ring;
    if (s.video.source == MDBM_READ_PREVIEW &&
        prf_GetReaderFrame(m->writeSide->prf, s.video.preview, &ring) == 0) {
        q.videoFormat = uint32_t{ring.format} << 8;
        q.start = ring.time;
    } else if (s.video.channel >= 0 &&
               MDB_GetChannelFormat(m->engine, s.video.channel, nullptr, nullptr, &format) == 0 &&
               MDB_GetFrameInfo(m->engine, s.video.channel, &info) == MDB_RET_OK) {
        q.videoFormat = uint32_t{format} << 8;
        q.start = info.time;
        LOG_Print("[MDB_Req_ReadData] Channel %d, FirstTime %d.%d\n", q.channelId,
                  static_cast<int>(info.time.sec), static_cast<int>(info.time.msec));
    } else {
        // No frame to start from: a backward reader gets the highest time the fields can hold, any
        // other gets zero.
        q.start = q.speed < 0 ? MDB_Time{0xFFFFFFFFu, 0xFFFFFFFFu} : MDB_Time{};
    }
    if (s.audio.source == MDBM_READ_PREVIEW &&
        prf_GetReaderFrame(m->writeSide->prf, s.audio.preview, &ring) == 0)
        q.audioFormat = ring.format;
    else if (s.audio.channel >= 0 &&
             MDB_GetChannelFormat(m->engine, s.audio.channel, nullptr, nullptr, &format) == 0)
        q.audioFormat = format;
}

}  // namespace

int mdbm_SetReadChannel(const MdbReadRequest& request, MdbmInstance* m) {
    LOG_Print("[mdbm_SetReadChannel] ChannelID %d\n", request.channelId);
    return request.update ? ReadUpdateSession(request, m) : ReadOpenSession(request, m);
}

// Ends a session and frees its slot. The order matters: blocks go back first, then the cache
// session is unregistered, then the channels are closed and the slot is reset.
uint8_t mdbm_StopReadSession(int index, MdbmInstance* m) {
    if (index < 0 || static_cast<std::size_t>(index) >= m->reads.size()) {
        LOG_Print("Error on stop read session %d. Session ID is invalid.\n", index);
        return MDBM_RESULT_FAIL;
    }
    LOG_Print("Stop read session %d on database\n", index);
    MdbmReadSession& s = m->reads[static_cast<std::size_t>(index)];
    if (s.cacheSession >= 0) {
        ReadDropChain(s, s.audio, false);
        ReadDropChain(s, s.video, true);
        MPM_UnregisterSession(s.cacheSession);
    }
    ReadCloseMedia(m, s.video);
    ReadCloseMedia(m, s.audio);
    s = MdbmReadSession{};
    // The blocks just returned may be what other sessions are waiting for. Should the pool still
    // be empty, the next ReadProvide sets the flag again.
    m->audioBuffersOut = m->videoBuffersOut = false;
    return MDBM_RESULT_OK;
}

void mdbm_StopAllReadSessions(MdbmInstance* m) {
    for (std::size_t i = 0; i < m->reads.size(); ++i)
        if (!m->reads[i].Free()) mdbm_StopReadSession(static_cast<int>(i), m);
    for (auto& c : m->checks)
        if (c.channel >= 0) MDB_CloseReadChannel(m->engine, c.channel);
    m->checks.clear();
}

// Returns true if the id is one of this module's, even when the record can't be read; in that case
// no reply is sent. False leaves the message to others.
bool mdbm_HandleReadMessage(MdbmInstance* m, uint16_t id, uint16_t sender, const void* record,
                            uint16_t length) {
    switch (id) {
        case MDB_Req_ReadData: {
            MdbReadRequest q;
            if (!mdbm_Record(record, length, &q)) return true;
            LOG_Print("[MDB_Req_ReadData] Channel %d, StartTime %d.%d\n", q.channelId,
                      static_cast<int>(q.start.sec), static_cast<int>(q.start.msec));
            const int index = mdbm_SetReadChannel(q, m);
            // Done for updates as well as opens, so notices go to whoever sent the latest
            // successful request.
            if (index >= 0) m->reads[static_cast<std::size_t>(index)].reader = sender;
            if (q.update) {
                q.result = index < 0 ? MDBM_RESULT_FAIL : MDBM_RESULT_OK;
                if (index < 0) q.session = -1;
            } else {
                ReadAnswerOpen(m, q, index);
            }
            LOG_Print("[MDB_Req_ReadData] Channel %d, Ret:%d\n", q.channelId, q.result);
            mdbm_Reply(m, id, sender, &q, sizeof q);
            return true;
        }
        case MDB_Req_StopRead: {
            MdbReadRequest q;
            if (!mdbm_Record(record, length, &q)) return true;
            q.result = mdbm_StopReadSession(q.session, m);
            mdbm_Reply(m, id, sender, &q, sizeof q);
            return true;
        }
        case MDB_Req_GetFrame: {
            MdbGetFrameRecord r;
            if (!mdbm_Record(record, length, &r)) return true;
            ReadGetFrame(m, r);
            mdbm_Reply(m, id, sender, &r, sizeof r);
            return true;
        }
        case MDB_Req_CheckData: {
            MdbmInstance::Check c;
            if (!mdbm_Record(record, length, &c.record)) return true;
            if (c.record.mediaType != MDB_MEDIA_AUDIO) c.record.mediaType = MDB_MEDIA_VIDEO;
            // CheckSlice divides by the number of segments, so at least one is required.
            if (c.record.segments == 0) c.record.segments = 1;
            c.record.found = MDB_Time{};
            c.sender = sender;
            // Only queued here. The answer, MDB_Ack_CheckData, is sent by CheckStep when the last
            // segment is done, perhaps many passes later.
            m->checks.push_back(c);
            return true;
        }
        case MPM_MSG_AUDIO_BLOCKS_FREE:
        case MPM_MSG_VIDEO_BLOCKS_FREE:
        case MPM_MSG_AUDIO_ROOM:
        case MPM_MSG_VIDEO_ROOM: {
            uint32_t index = 0;
            if (length >= sizeof index) std::memcpy(&index, record, sizeof index);
            // Free blocks concern the pool shared by the sessions, so the flag is the manager's.
            // Room concerns a single session, hence the index below, which is checked against the
            // number of slots first.
            if (id == MPM_MSG_AUDIO_BLOCKS_FREE) m->audioBuffersOut = false;
            if (id == MPM_MSG_VIDEO_BLOCKS_FREE) m->videoBuffersOut = false;
            if (index < m->reads.size()) {
                if (id == MPM_MSG_AUDIO_ROOM) m->reads[index].audio.blocked = false;
                if (id == MPM_MSG_VIDEO_ROOM) m->reads[index].video.blocked = false;
            }
            return true;
        }
        default:
            return false;
    }
}

// One round: each open session delivers audio, then video, and one slice of the oldest check
// follows. The result is the wait in milliseconds before the next round: 0 while frames move or
// checks are queued, 100 if a wanted medium stands at a mark that is retried, otherwise 1000.
int mdbm_ReadPass(MdbmInstance* m) {
    bool moved = false, waiting = false;
    for (std::size_t i = 0; i < m->reads.size(); ++i) {
        MdbmReadSession& s = m->reads[i];
        if (s.Free()) continue;
        moved |= ReadDeliverAudio(m, static_cast<int>(i), s);
        moved |= ReadDeliverVideo(m, static_cast<int>(i), s);
        // Only mark 1 asks for the short wait, as it is the one that ReadRetryDue clears in time.
        // A blocked session or one at 255 changes through a message instead.
        waiting |= (s.video.wanted && s.video.end == 1) || (s.audio.wanted && s.audio.end == 1);
    }
    CheckStep(m);
    if (moved || !m->checks.empty()) return 0;
    return waiting ? kReadRetryWaitMs : kReadIdleWaitMs;
}
