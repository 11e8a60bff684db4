// Pre-record stores of the write sessions: frames held back in the memory
// buffer (short pre-record times) or in preview files (long ones) until
// they are due, an event period starts or recording is switched on; the
// recording marks that say from which frame on recording counts; draining
// both stores into the database.
#include <algorithm>
#include <cstring>

#include "core/LOG.h"
#include "core/MCT.h"
#include "player/engine/MDBM_Internal.h"
#include "player/engine/MDBM_WriteInternal.h"

namespace {

// Bounds each audio loop, filling or draining, so that one session with much audio queued cannot
// hold the pass for long.
constexpr int kPreAudioPerPass = 10;
// The video drain budget grows by one for each kPreDrainGrowAfter frames drained, up to this
// limit. From 1 with a zero counter it takes 9 x 6 = 54 frames to reach 10; a frame not yet due or
// an empty store sets it back to 1.
constexpr int kPreBudgetMax = 10;
constexpr int kPreDrainGrowAfter = 6;

// The index is not checked: callers pass a valid slot. A slot can stop being in use during a call,
// so inUse is tested again after steps that may stop the session.
MdbmWriteSession& PreSlot(MdbmInstance* m, int index) {
    return m->writeSide->sessions[static_cast<std::size_t>(index)];
}

// The memory buffer's rows hold the video of all sessions first, then their audio: with 4
// sessions, session 1 has video row 1 and audio row 5. PreEvict reverses this mapping, so the two
// must change together.
int PreRow(const MdbmInstance* m, int index, bool video) {
    return video ? index : static_cast<int>(m->writeSide->sessions.size()) + index;
}

// A recording mark: the pending mark of the medium, applied once a frame
// of its second or later comes.
void PreApplyMark(MdbmWriteSession& s, bool video, int32_t carried, uint32_t frameSec) {
    int32_t& mark = video ? s.markVideo : s.markAudio;
    bool& state = video ? s.recordingVideo : s.recordingAudio;
    // Zero means that the frame carries no mark; a newer mark replaces one still pending.
    if (carried) mark = carried;
    // The sign tells on from off and the magnitude is the second. Mark 1000 stays pending at a
    // frame of second 999 and switches recording on at 1000; -1000 switches it off there. The
    // negation below is done in 64 bits because the lowest int32_t has no positive counterpart.
    if (mark > 0 && static_cast<uint32_t>(mark) <= frameSec) {
        state = true;
        mark = 0;
    } else if (mark < 0 && static_cast<uint32_t>(-int64_t{mark}) <= frameSec) {
        state = false;
        mark = 0;
    }
}

// Only ever shortens the pass's wait: with a budget of 50 ms, 20 gives 20 and 80 stays 50. The
// budget must be at least 1 on entry, since std::clamp needs its low bound not above its high one.
void PreLowerWait(MdbmInstance* m, int64_t ms) {
    m->writeSide->waitBudgetMs = static_cast<int>(std::clamp<int64_t>(ms, 1, m->writeSide->waitBudgetMs));
}

// The same chain as the preview store takes it.
struct PrePieces {
    PrfPiece pieces[MDBM_CHAIN_MAX];
};
// The result points into *p, so the caller's PrePieces must outlive the save. At most
// MDBM_CHAIN_MAX nodes are taken over.
const PrfPiece* PrePiecesOf(const MdbmChain& c, PrePieces* p) {
    const MDB_BufferNode* n = &c.nodes[0];
    uint32_t i = 0;
    for (; n && i < MDBM_CHAIN_MAX; n = n->next, ++i) {
        p->pieces[i] = PrfPiece{n->data, n->length, nullptr};
        // A piece is linked only once its follower exists, which leaves the last one with a null
        // next.
        if (i) p->pieces[i - 1].next = &p->pieces[i];
    }
    return &p->pieces[0];
}

// A buffer provider over a vector: each call adds the requested bytes at the end, so a frame read
// in several parts lies contiguous. Growing may move the vector, so a returned pointer holds only
// until the next call, and the caller clears the vector before each frame.
uint8_t* PreScratch(void* user, uint32_t* length, MDB_Time) {
    auto* v = static_cast<std::vector<uint8_t>*>(user);
    const std::size_t at = v->size();
    v->resize(at + *length);
    return v->data() + at;
}

// One memory entry of a row → 0, or MDBM_NOT_DUE.
uint8_t PreDrainEntry(MdbmInstance* m, int index, bool video, bool force) {
    MdbmWriteSide* w = m->writeSide;
    MdbmWriteSession& s = PreSlot(m, index);
    const int row = PreRow(m, index, video);
    // The row must hold an entry; the callers test that first.
    const int32_t at = w->buffer->RowFirst(row);
    const PreRecordEntry e = w->buffer->Header(at);
    // Applied before the filter and the due test, so that a mark is not lost with a frame that is
    // filtered out.
    PreApplyMark(s, video, e.mark, e.sec);
    MdbmFrame f;
    f.time = e.Time();
    f.frameType = e.frameType;
    f.format = e.format;
    f.length = e.length;
    // The node points at the entry's bytes inside the buffer, without a copy. The entry may
    // therefore be consumed only after the write step.
    const MDB_BufferNode node{w->buffer->Data(at), e.length, nullptr};
    f.chain = &node;
    if (video && !mdbm_PassesFilter(s, f)) {
        w->buffer->Consume(row);
        return MDB_RET_OK;
    }
    if (!force) {
        // An entry not yet due stays first in its row, and its remaining time shortens the
        // thread's wait so that it is looked at again in time.
        const int64_t wait = mdbm_DueIn(m, s, f.time);
        if (wait > 0) {
            PreLowerWait(m, wait);
            return MDBM_NOT_DUE;
        }
    }
    // With neither an event period nor recording on, the frame has served its pre-record time and
    // is consumed unwritten.
    if (s.EventPeriod() || (video ? s.recordingVideo : s.recordingAudio))
        mdbm_WriteStep(m, index, video, f, video);
    // The write step can end the session; its rows are then no longer this function's to consume.
    if (s.inUse) w->buffer->Consume(row);
    return MDB_RET_OK;
}

// One preview frame of a row → 0, or MDBM_NOT_DUE.
uint8_t PreDrainPreview(MdbmInstance* m, int index, bool video, bool force) {
    MdbmWriteSide* w = m->writeSide;
    MdbmWriteSession& s = PreSlot(m, index);
    const int row = video ? s.prfVideo : s.prfAudio;
    PrfOldest o;
    // No oldest frame counts as done, not as an error.
    if (prf_GetOldest(w->prf, row, &o) != MDB_RET_OK) return MDB_RET_OK;
    PreApplyMark(s, video, o.marker, o.time.sec);
    MdbmFrame f;
    f.time = o.time;
    f.frameType = o.frameType;
    f.format = o.format;
    f.length = o.length;
    if (video && !mdbm_PassesFilter(s, f)) {
        // No callback here: the frame never reaches the database, so readers standing on it are
        // not sent there.
        prf_DropOldest(w->prf, row, nullptr, nullptr);
        return MDB_RET_OK;
    }
    if (!force) {
        const int64_t wait = mdbm_DueIn(m, s, f.time);
        if (wait > 0) {
            PreLowerWait(m, wait);
            return MDBM_NOT_DUE;
        }
    }
    // Decided before the frame is read, so that one nobody records costs no file read.
    if (!s.EventPeriod() && !(video ? s.recordingVideo : s.recordingAudio)) {
        prf_DropOldest(w->prf, row, nullptr, nullptr);
        return MDB_RET_OK;
    }
    // The scratch vector belongs to the write side and keeps its capacity from frame to frame. Its
    // bytes are valid only until the next preview frame is drained.
    w->scratch.clear();
    // A frame that cannot be read is not written but still leaves the ring below, so it cannot
    // block the frames behind it.
    if (prf_ReadOldestFrame(w->prf, row, PreScratch, &w->scratch) == MDB_RET_OK) {
        const MDB_BufferNode node{w->scratch.data(), static_cast<uint32_t>(w->scratch.size()), nullptr};
        f.chain = &node;
        mdbm_WriteStep(m, index, video, f, video);
    }
    // Readers standing on the entry go on in the database.
    if (s.inUse) prf_DropOldest(w->prf, row, mdbm_PreviewGivenUp, m);
    return MDB_RET_OK;
}

// A store ran empty: a stop that waited for it completes → true when it did.
bool PreEmptied(MdbmInstance* m, int index) {
    MdbmWriteSession& s = PreSlot(m, index);
    // Having caught up, the session starts again with one frame per pass.
    s.drainBudget = 1;
    if (!s.stopPending) return false;
    // The answer goes out before the slot is given up, while it still describes the stopped
    // session.
    mdbm_SendStopped(m, index);
    mdbm_ForceStop(m, index);
    return true;
}

// An event period that ended before a frame's second ends first
// → false when the session stopped there.
bool PreSwitchBackBefore(MdbmInstance* m, int index, uint32_t frameSec, bool* switched) {
    MdbmWriteSession& s = PreSlot(m, index);
    *switched = false;
    // The second of the switch back still belongs to the period: with switchBack 100, a frame of
    // 100 changes nothing and one of 101 ends the period.
    if (!s.EventPeriod() || s.switchBack >= frameSec) return true;
    *switched = true;
    if (mdbm_SwitchBack(m, index, frameSec) != MDBM_RESULT_FAIL) return true;
    mdbm_ForceStop(m, index);
    return false;
}

void PreBudgetAfterDrain(MdbmWriteSession& s) {
    // The drain loops compare with the budget on each round, so a rise here already allows another
    // frame in the same pass.
    if (++s.drainCounter >= kPreDrainGrowAfter) {
        s.drainCounter = 0;
        s.drainBudget = std::min(s.drainBudget + 1, kPreBudgetMax);
    }
}

// The buffer needs room: its oldest entry is written or dropped first, at
// the right settings.
void PreEvict(MdbmInstance* m, int32_t offset) {
    // Called by the buffer in the middle of an append, possibly for the append of another session.
    // The evicted entry's own row decides which session's settings apply.
    MdbmWriteSide* w = m->writeSide;
    const PreRecordEntry e = w->buffer->Header(offset);
    const int sessions = static_cast<int>(w->sessions.size());
    // The reverse of PreRow: with 4 sessions, row 5 is session 1 (5 % 4) and audio, because 5 is
    // not below 4.
    const int index = static_cast<int>(e.row) % sessions;
    const bool video = static_cast<int>(e.row) < sessions;
    MdbmWriteSession& s = PreSlot(m, index);
    if (!s.inUse) return;
    // An event period that ended before this entry must not decide whether it is written, so the
    // settings are switched back first.
    if (s.EventPeriod() && s.switchBack < e.sec && mdbm_SwitchBack(m, index, e.sec) == MDBM_RESULT_FAIL) {
        mdbm_ForceStop(m, index);
        return;
    }
    // The switch back may already have removed the entry; draining without this test would then
    // take a newer one. Forced, because the room is needed now, due or not.
    if (w->buffer->RowFirst(static_cast<int>(e.row)) == offset) PreDrainEntry(m, index, video, true);
}

// Appends a frame to the medium's store → false when it must wait (held).
bool PreAppend(MdbmInstance* m, int index, bool video, uint8_t mode, const MdbmFrame& f,
               const MdbmChain& chain) {
    MdbmWriteSide* w = m->writeSide;
    MdbmWriteSession& s = PreSlot(m, index);
    if (mode == MDBM_STORE_BUFFER) {
        // Making room runs PreEvict, which can stop this very session, so callers test inUse
        // afterwards. A frame the buffer refuses is logged and lost; true here means finished
        // with, not stored.
        if (!w->buffer->Append(PreRow(m, index, video), f.format, f.frameType, f.time, &chain.nodes[0],
                               chain.length, [m](int32_t offset) { PreEvict(m, offset); }))
            LOG_Print("pre-record buffer cannot hold a frame of %d bytes, channel %d\n",
                      static_cast<int>(chain.length), s.channelId);
        return true;
    }
    const int row = video ? s.prfVideo : s.prfAudio;
    PrePieces pieces;
    const PrfPiece* p = PrePiecesOf(chain, &pieces);
    // After each full result one old frame is forced out. If the store is still full at the second
    // try, the new frame is given up and true returned, so its cache buffer goes back.
    for (int tries = 0; tries < 2; ++tries) {
        const uint8_t r =
            MDBM_PRF_SaveFrame(w->prf, row, p, f.format, f.frameType, chain.length, f.time.msec, f.time.sec);
        if (r == MDB_RET_OK) {
            if (video && s.recordingVideo) mdbm_WrittenRecently(m, s);
            return true;
        }
        // Other refusals are not retried, as making room would not cure them.
        if (r != PRF_RET_FULL) {
            LOG_Print("preview store refused a frame of channel %d: %d\n", s.channelId, r);
            return true;
        }
        // Full: the oldest preview frame goes first, written or dropped.
        if (PreDrainPreview(m, index, video, true) == MDBM_NOT_DUE || !s.inUse) return !s.inUse;
    }
    return true;
}

}  // namespace

// The callback that prf_DropOldest gets for a frame handed on to the database; the manager travels
// as the untyped user pointer. Without a hook set, nothing is told.
void mdbm_PreviewGivenUp(void* manager, int reader, MDB_Time to) {
    auto* m = static_cast<MdbmInstance*>(manager);
    if (m->writeSide->previewGivenUp) m->writeSide->previewGivenUp(m, reader, to);
}

bool mdbm_BufferHolds(const MdbmInstance* m, int index, bool video) {
    const MdbmWriteSide* w = m->writeSide;
    return w->buffer && !w->buffer->RowEmpty(PreRow(m, index, video));
}

// A row below 0 means no ring, and the preview store is not touched then.
bool mdbm_PreviewHolds(const MdbmInstance* m, int index, bool video) {
    const MdbmWriteSession& s = m->writeSide->sessions[static_cast<std::size_t>(index)];
    const int row = video ? s.prfVideo : s.prfAudio;
    return row >= 0 && row < static_cast<int>(m->writeSide->prf->rows.size()) &&
           !m->writeSide->prf->rows[static_cast<std::size_t>(row)].Empty();
}

void mdbm_ComputeStoreModes(MdbmInstance* m, MdbmWriteSession& s) {
    MdbmWriteSide* w = m->writeSide;
    // The index comes from the address, so s must be the element inside the sessions vector, never
    // a copy.
    const int index = static_cast<int>(&s - w->sessions.data());
    // A preview ring that was to shrink does so once its frames fit.
    for (int* row : {&s.prfVideo, &s.prfAudio})
        if (*row >= 0 && w->prf->rows[static_cast<std::size_t>(*row)].pendingCapacity >= 0 &&
            prf_ApplyPendingCapacity(w->prf, *row) == MDB_RET_OK &&
            w->prf->rows[static_cast<std::size_t>(*row)].channelId == 0xFFFF)
            *row = -1;
    const uint32_t pr = s.now.preRecordMs;
    // Time 0 writes directly, 1 up to just below MDBM_PREVIEW_FROM_MS uses the memory buffer, and
    // from that value on the preview files.
    const uint8_t byTime = pr >= MDBM_PREVIEW_FROM_MS ? MDBM_STORE_PREVIEW
                           : pr > 0                   ? MDBM_STORE_BUFFER
                                                      : MDBM_STORE_DIRECT;
    // A store the session does not have falls back to direct writing.
    auto usable = [&](uint8_t mode, bool video) {
        if (mode == MDBM_STORE_BUFFER && !w->buffer) return MDBM_STORE_DIRECT;
        if (mode == MDBM_STORE_PREVIEW && (video ? s.prfVideo : s.prfAudio) < 0) return MDBM_STORE_DIRECT;
        return mode;
    };
    // A store that still holds frames keeps the mode, whatever the new pre-record time says.
    // Otherwise new frames would reach the database ahead of the older ones held back.
    if (mdbm_BufferHolds(m, index, true))
        s.videoMode = MDBM_STORE_BUFFER;
    else if (mdbm_PreviewHolds(m, index, true))
        s.videoMode = MDBM_STORE_PREVIEW;
    else
        s.videoMode = usable(byTime, true);
    // The same rule for audio, except that with both stores empty and recording not switched off
    // it goes directly, even when a pre-record time is set.
    if (mdbm_BufferHolds(m, index, false))
        s.audioMode = MDBM_STORE_BUFFER;
    else if (mdbm_PreviewHolds(m, index, false))
        s.audioMode = MDBM_STORE_PREVIEW;
    else if (!s.now.recordingOff)
        s.audioMode = MDBM_STORE_DIRECT;
    else if (pr > 0)
        s.audioMode = usable(byTime, false);
    const bool shortTime = pr >= 1 && pr < MDBM_PREVIEW_FROM_MS;
    const bool wasVideoDrain = s.videoDrain;
    // The frames lie in the store that the new time no longer uses, so they are forced out without
    // waiting until due. Once the store is empty, the next computation picks the right one. Time 0
    // sets no drain.
    s.videoDrain = (s.videoMode == MDBM_STORE_BUFFER && pr >= MDBM_PREVIEW_FROM_MS) ||
                   (s.videoMode == MDBM_STORE_PREVIEW && shortTime);
    // Logged only when the drain begins, not at each computation while it lasts.
    if (s.videoDrain && !wasVideoDrain && s.videoMode == MDBM_STORE_PREVIEW)
        LOG_Print("try to switch from file to buffer, set flush true\n");
    s.audioDrain = (s.audioMode == MDBM_STORE_BUFFER && pr >= MDBM_PREVIEW_FROM_MS) ||
                   (s.audioMode == MDBM_STORE_PREVIEW && shortTime);
}

void mdbm_PlaceRecordingMark(MdbmInstance* m, int index, bool on) {
    MdbmWriteSide* w = m->writeSide;
    MdbmWriteSession& s = PreSlot(m, index);
    const uint32_t now = mdbm_WriteNow(m).sec;
    // Positive for on, negative for off, as PreApplyMark reads it back.
    const int32_t mark = on ? static_cast<int32_t>(now) : -static_cast<int32_t>(now);
    // Both stores get the mark, because the session's mode decides which of them its frames pass
    // through. Frames recorded before the mark keep the earlier state when they are drained.
    if (w->buffer) {
        w->buffer->SetMark(PreRow(m, index, true), mark);
        w->buffer->SetMark(PreRow(m, index, false), mark);
    }
    if (s.prfVideo >= 0) prf_SetMarker(w->prf, s.prfVideo, mark);
    if (s.prfAudio >= 0) prf_SetMarker(w->prf, s.prfAudio, mark);
    // No store to carry it: it takes effect at once.
    if (!w->buffer && s.prfVideo < 0) s.recordingVideo = on;
    if (!w->buffer && s.prfAudio < 0) s.recordingAudio = on;
}

void mdbm_EnsurePreview(MdbmInstance* m, int index) {
    MdbmWriteSide* w = m->writeSide;
    MdbmWriteSession& s = PreSlot(m, index);
    const uint32_t pr = s.now.preRecordMs;
    for (bool video : {true, false}) {
        int& row = video ? s.prfVideo : s.prfAudio;
        const uint8_t media = video ? MDB_MEDIA_VIDEO : MDB_MEDIA_AUDIO;
        if (row >= 0) {
            // The new duration may release the ring, which shows as channel id 0xFFFF; the row is
            // then forgotten so that nobody uses it again.
            prf_SetDuration(w->prf, row, pr);
            if (w->prf->rows[static_cast<std::size_t>(row)].channelId == 0xFFFF) row = -1;
        } else {
            // Below the threshold only a ring saved by the last run is taken.
            row = prf_CreateWriteChannel(w->prf, s.channelId, pr, media);
        }
    }
    // Only raised here, so a shorter time in one session leaves the longest of the others
    // standing.
    if (s.prfVideo >= 0 || s.prfAudio >= 0) w->longestPreRecordMs = std::max(w->longestPreRecordMs, pr);
}

bool mdbm_StoreInput(MdbmInstance* m, int index) {
    MdbmWriteSession& s = PreSlot(m, index);
    bool moved = false;
    // With a stop pending no more video is taken in, so that the store can run empty and the stop
    // complete.
    if (s.videoMode != MDBM_STORE_DIRECT && s.videoChannel >= 0 && s.cacheSession >= 0 && !s.stopPending &&
        !s.videoEmpty) {
        for (int n = 0; n < s.videoBudget && s.inUse; ++n) {
            VideoFrameRecord* f = mdbm_TakeVideoFrame(s);
            if (!f) break;
            moved = true;
            MdbmChain chain;
            MdbmFrame frame = mdbm_VideoFrameOf(f, &chain);
            frame.time = mdbm_CorrectTime(m, s, frame.time);
            // Compared after the time correction. With startSec 500, frames of 498 and 499 go back
            // to the cache unstored; the first of 500 or later clears startSec, and from then on
            // no frame is held against it.
            if (s.startSec && frame.time.sec < s.startSec) {
                MPM_RetVideoFrame(s.cacheSession, f);
                continue;
            }
            s.startSec = 0;
            if (!PreAppend(m, index, true, s.videoMode, frame, chain)) {
                s.heldFrame = f;  // the preview store is full of frames not yet due
                break;
            }
            // Making room can have stopped this session, and its cache session must not be used
            // any more.
            if (!s.inUse) return true;
            MPM_RetVideoFrame(s.cacheSession, f);
        }
    }
    if (s.inUse && s.audioMode != MDBM_STORE_DIRECT && s.audioChannel >= 0 && s.cacheSession >= 0 &&
        !s.audioEmpty) {
        for (int n = 0; n < kPreAudioPerPass && s.inUse; ++n) {
            MdbmChain chain;
            MdbmFrame frame;
            AudioBlock* b = mdbm_TakeAudioFrame(m, s, &chain, &frame);
            if (!b) break;
            moved = true;
            // With audio off the block is still taken and returned, so the cache does not fill
            // with audio nobody stores.
            if (!s.now.audioOff) PreAppend(m, index, false, s.audioMode, frame, chain);
            if (!s.inUse) return true;
            MPM_RetAudioBuffer(s.cacheSession, b);
        }
    }
    return moved;
}

bool mdbm_DrainBuffer(MdbmInstance* m, int index) {
    MdbmWriteSide* w = m->writeSide;
    MdbmWriteSession& s = PreSlot(m, index);
    if (!w->buffer) return false;
    bool moved = false;
    if (s.videoMode == MDBM_STORE_BUFFER && s.videoChannel >= 0) {
        const int row = PreRow(m, index, true);
        for (int n = 0; n < s.drainBudget && !w->buffer->RowEmpty(row); ++n) {
            // Read anew on each round, since draining or switching back changes which entry is
            // first.
            const PreRecordEntry e = w->buffer->Header(w->buffer->RowFirst(row));
            bool switched = false;
            if (!PreSwitchBackBefore(m, index, e.sec, &switched)) return true;
            // The settings have changed, so the first entry is judged afresh; the round still
            // counts against the budget.
            if (switched) continue;
            // An event period still running at this point covers the entry, because the call above
            // has ended any that was over before it.
            const bool force = s.videoDrain || s.stopPending || s.EventPeriod();
            if (PreDrainEntry(m, index, true, force) == MDBM_NOT_DUE) {
                s.drainBudget = 1;
                break;
            }
            moved = true;
            if (!s.inUse) return true;
            PreBudgetAfterDrain(s);
        }
        // Tested even when nothing was drained, so a stop also completes on a row that was empty
        // from the start.
        if (w->buffer->RowEmpty(row) && PreEmptied(m, index)) return true;
    }
    if (s.audioMode == MDBM_STORE_BUFFER && s.audioChannel >= 0) {
        const int row = PreRow(m, index, false);
        for (int n = 0; n < kPreAudioPerPass && !w->buffer->RowEmpty(row); ++n) {
            const PreRecordEntry e = w->buffer->Header(w->buffer->RowFirst(row));
            // Audio does not end the event period itself, so it compares the seconds: with
            // switchBack 100, an entry of 100 is forced and one of 101 waits until due unless a
            // drain or a stop forces it.
            const bool force = s.audioDrain || s.stopPending || (s.EventPeriod() && s.switchBack >= e.sec);
            if (PreDrainEntry(m, index, false, force) == MDBM_NOT_DUE) break;
            moved = true;
            if (!s.inUse) return true;
        }
    }
    return moved;
}

bool mdbm_DrainPreview(MdbmInstance* m, int index) {
    MdbmWriteSide* w = m->writeSide;
    MdbmWriteSession& s = PreSlot(m, index);
    bool moved = false;
    if (s.videoMode == MDBM_STORE_PREVIEW) {
        for (int n = 0; n < s.drainBudget; ++n) {
            PrfOldest o;
            // Emptiness is noticed only at the start of a round. When the budget ends with the
            // last frame, a pending stop completes on the next call, unlike in mdbm_DrainBuffer,
            // which tests after its loop.
            if (prf_GetOldest(w->prf, s.prfVideo, &o) != MDB_RET_OK) {
                if (PreEmptied(m, index)) return true;
                break;
            }
            bool switched = false;
            if (!PreSwitchBackBefore(m, index, o.time.sec, &switched)) return true;
            if (switched) continue;
            const bool force = s.videoDrain || s.stopPending || s.EventPeriod();
            if (PreDrainPreview(m, index, true, force) == MDBM_NOT_DUE) {
                s.drainBudget = 1;
                break;
            }
            moved = true;
            if (!s.inUse) return true;
            PreBudgetAfterDrain(s);
        }
    }
    // The video part may have left the session stopped.
    if (s.inUse && s.audioMode == MDBM_STORE_PREVIEW) {
        for (int n = 0; n < kPreAudioPerPass; ++n) {
            PrfOldest o;
            if (prf_GetOldest(w->prf, s.prfAudio, &o) != MDB_RET_OK) break;
            const bool force =
                s.audioDrain || s.stopPending || (s.EventPeriod() && s.switchBack >= o.time.sec);
            if (PreDrainPreview(m, index, false, force) == MDBM_NOT_DUE) break;
            moved = true;
            if (!s.inUse) return true;
        }
    }
    return moved;
}

void mdbm_DropStores(MdbmInstance* m, int index, bool keepPreview) {
    MdbmWriteSide* w = m->writeSide;
    MdbmWriteSession& s = PreSlot(m, index);
    if (w->buffer) {
        // Memory entries are dropped unwritten, whatever keepPreview says.
        w->buffer->ConsumeAll(PreRow(m, index, true));
        w->buffer->ConsumeAll(PreRow(m, index, false));
    }
    // Rings are kept only if asked for and if their frames matter: recording is not switched off,
    // or an event period is running.
    const bool keep = keepPreview && (!s.now.recordingOff || s.EventPeriod());
    for (int* row : {&s.prfVideo, &s.prfAudio}) {
        if (*row < 0) continue;
        // Kept rings are written out with the store's preview files.
        if (keep && !w->prf->rows[static_cast<std::size_t>(*row)].Empty()) prf_KeepRing(w->prf, *row);
        // Released after the keep request above, which needs the row still assigned to the
        // session.
        prf_ReleaseWriteChannel(w->prf, *row);
        *row = -1;
    }
}
