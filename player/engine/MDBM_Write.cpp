// Write sessions of the manager: a channel recorded from a media cache into
// the database, opened, updated and stopped by messages; the direct path,
// event periods and their switch back, the write step with its format
// changes and write errors, and the notices to the requester.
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

// Upper limit of video frames per session and pass. mdbm_TakeVideoFrame raises the budget by one
// on every eleventh delivered frame and drops it to 1 as soon as the cache has nothing.
constexpr int kWriteBudgetMax = 10;
constexpr int kWriteBudgetGrowAfter = 10;
constexpr int kWriteAudioPerPass = 10;
constexpr int64_t kWriteIdleUs = 10'000'000;
constexpr int64_t kWriteNearSeconds = 60;
// Removal is tried at the fifth, sixth and seventh error. Beyond that WriteCountError only counts,
// until a change of store resets the counter.
constexpr int kWriteErrorsBeforeRemoval = 5;
constexpr int kWriteErrorsRemoving = 7;
constexpr int kWriteSaturatedPercent = 76;
constexpr int64_t kWriteRateUs = 5'120'000;
constexpr int64_t kWritePreallocUs = 5'000'000;

int64_t WriteMonoUs() {
    return rt::GetClock().Monotonic().count();
}

uint8_t WriteEngineFrame(MDB* engine, int channel, uint32_t msec, uint32_t sec, uint8_t frameType,
                         const MDB_BufferNode* chain) {
    return MDB_WriteFrameChain(engine, channel, msec, sec, frameType, chain);
}

// Gives the gap between frames in ms: 15 fps becomes 66. Zero, from 0 fps or from more than 1000,
// turns the thinning in mdbm_PassesFilter off.
uint16_t WriteIntervalOf(uint16_t fps) {
    return fps ? static_cast<uint16_t>(1000 / fps) : 0;
}

// The switch-back time as kept: reduced by the time offset (unless that
// would not leave a time).
uint32_t WriteSwitchBackOf(const MdbmInstance* m, uint32_t t) {
    // With t = 1000, an offset of 100 gives 900 and an offset of -100 gives 1100, as the unsigned
    // subtraction wraps to an addition. An offset of 1000 or more leaves t unchanged, so the
    // result never becomes 0 and thereby loses the event.
    if (m->timeOffset < 0 || static_cast<uint32_t>(m->timeOffset) < t)
        return t - static_cast<uint32_t>(m->timeOffset);
    return t;
}

// Checks the range only, not whether the slot is in use, so a caller may get an empty slot.
MdbmWriteSession* WriteSlot(MdbmInstance* m, int index) {
    MdbmWriteSide* w = m->writeSide;
    if (!w || index < 0 || static_cast<std::size_t>(index) >= w->sessions.size()) return nullptr;
    return &w->sessions[static_cast<std::size_t>(index)];
}

// Looks at slots in use only. mdbm_SetWriteChannel relies on this to update a channel's existing
// session instead of opening a second one.
int WriteFindChannel(const MdbmInstance* m, uint16_t channelId) {
    const MdbmWriteSide* w = m->writeSide;
    for (std::size_t i = 0; w && i < w->sessions.size(); ++i)
        if (w->sessions[i].inUse && w->sessions[i].channelId == channelId) return static_cast<int>(i);
    return -1;
}

void WriteCloseChannels(MdbmInstance* m, MdbmWriteSession& s) {
    if (s.videoChannel >= 0) MDB_CloseWriteChannel(m->engine, s.videoChannel);
    if (s.audioChannel >= 0) MDB_CloseWriteChannel(m->engine, s.audioChannel);
    // Marks both as closed, so a repeated call closes nothing and mdbm_WriteStep refuses to write.
    s.videoChannel = s.audioChannel = -1;
}

// Five failing writes: the store goes (from the preview store and the
// engine), and writing moves to another.
void WriteCountError(MdbmInstance* m) {
    ++m->writeErrors;
    if (m->writeErrors < kWriteErrorsBeforeRemoval || m->writeErrors > kWriteErrorsRemoving) return;
    // Kept as a copy, because the removal below can change the engine's current write path while
    // this name is still needed.
    const std::string path = MDB_GetWritePath(m->engine);
    if (path.empty()) return;
    if (m->owner) {
        MdbPathNotice n;
        std::strncpy(n.path, path.c_str(), sizeof n.path - 1);
        MCT_SendMessage(m->mainModule, MDB_Notify_WriteError, 0, m->owner, 0, 0, &n, sizeof n);
    }
    // The preview store gets its files from the engine and gives them back to it, so it leaves the
    // path before the engine removes it.
    mdbm_WritePathRemoving(m, path.c_str());
    const uint8_t r = MDB_RemoveStorePath(m->engine, path.c_str(), m->neededMiB);
    if (r == MDB_RET_STORE_SWITCHED || r == MDB_RET_NO_WRITE_STORE) {
        mdbm_SendWritePath(m);
        // Reset only when the store was really given up; otherwise the next error tries the
        // removal again, up to the limit.
        m->writeErrors = 0;
    }
}

// The direct path of one session's video and audio → true when a frame moved.
bool WriteDirect(MdbmInstance* m, int index) {
    MdbmWriteSession& s = m->writeSide->sessions[static_cast<std::size_t>(index)];
    bool moved = false;
    // videoEmpty keeps an empty cache from being asked on each pass; MPM_MSG_VIDEO_DATA clears it.
    if (s.videoMode == MDBM_STORE_DIRECT && s.videoChannel >= 0 && s.cacheSession >= 0 && !s.videoEmpty) {
        // The budget is read anew on each turn, and mdbm_TakeVideoFrame may raise it while the
        // loop runs.
        for (int n = 0; n < s.videoBudget; ++n) {
            VideoFrameRecord* f = mdbm_TakeVideoFrame(s);
            if (!f) {
                LOG_Print("waiting video channel %d data\n", s.channelId);
                break;
            }
            moved = true;
            // The frame points into this chain, so the chain has to live until the write is done.
            MdbmChain chain;
            MdbmFrame frame = mdbm_VideoFrameOf(f, &chain);
            // Corrected before any comparison, since this same value is tested against switchBack
            // and startSec and then written.
            frame.time = mdbm_CorrectTime(m, s, frame.time);
            if (s.EventPeriod() && frame.time.sec > s.switchBack &&
                mdbm_SwitchBack(m, index, frame.time.sec) == MDBM_RESULT_FAIL) {
                // The frame goes back before the stop, because stopping can unregister the cache
                // session and reset the slot that holds its number.
                MPM_RetVideoFrame(s.cacheSession, f);
                mdbm_ForceStop(m, index);
                return true;
            }
            bool write = mdbm_PassesFilter(s, frame);
            // Frames older than the opening second are skipped. The first one that reaches it
            // clears startSec, so later frames are not tested again.
            if (write && s.startSec) {
                if (frame.time.sec < s.startSec)
                    write = false;
                else
                    s.startSec = 0;
            }
            // With recording off, frames are still taken and returned, so the cache keeps moving
            // without anything being written.
            if (write && s.now.recordingOff) write = false;
            uint8_t r = MDB_RET_OK;
            if (write) r = mdbm_WriteStep(m, index, true, frame, true);
            // Returned only after the write, as the chain's nodes point at the data inside the
            // frame's blocks.
            if (s.cacheSession >= 0) MPM_RetVideoFrame(s.cacheSession, f);
            // A failed write ends this session's video turn. The frame has already gone back to
            // the cache, so it is not tried again.
            if (r != MDB_RET_OK || !s.inUse) break;
        }
    }
    if (s.inUse && s.audioMode == MDBM_STORE_DIRECT && s.audioChannel >= 0 && s.cacheSession >= 0 &&
        !s.audioEmpty) {
        for (int n = 0; n < kWriteAudioPerPass; ++n) {
            MdbmChain chain;
            MdbmFrame frame;
            AudioBlock* b = mdbm_TakeAudioFrame(m, s, &chain, &frame);
            if (!b) break;
            moved = true;
            uint8_t r = MDB_RET_OK;
            // Audio skips mdbm_PassesFilter and the startSec test; only the two switches hold it
            // back.
            if (!s.now.audioOff && !s.now.recordingOff) r = mdbm_WriteStep(m, index, false, frame, false);
            MPM_RetAudioBuffer(s.cacheSession, b);
            if (r != MDB_RET_OK) break;
        }
    }
    return moved;
}

// The idle notice: more than 10 s without a written video frame.
void WriteIdleCheck(MdbmInstance* m, MdbmWriteSession& s) {
    // mdbm_WrittenRecently sets idleSinceUs to -1 at each video write, so the clock starts at the
    // first check after the last written frame. Clearing announced makes the next written frame
    // send MDB_Notify_WriteStarted again.
    if (!s.writtenRecently) return;
    const int64_t now = WriteMonoUs();
    if (s.idleSinceUs < 0) {
        s.idleSinceUs = now;
        return;
    }
    if (now - s.idleSinceUs <= kWriteIdleUs) return;
    s.writtenRecently = false;
    s.announced = false;
    s.idleSinceUs = -1;
    MdbWriteNotice n{s.userValue, s.channelId};
    mdbm_SendToRequester(m, s, MDB_Notify_WriteIdle, &n, sizeof n);
}

// Saturated writers hold the readers back to one frame a pass.
void WriteThrottleReaders(MdbmInstance* m) {
    MdbmWriteSide* w = m->writeSide;
    int open = 0, saturated = 0;
    for (const auto& s : w->sessions)
        if (s.inUse && s.videoChannel >= 0) {
            ++open;
            if (s.videoBudget >= kWriteBudgetMax) ++saturated;
        }
    // Integer percent: three of four sessions at full budget is 75 and does not count, four of
    // five is 80 and does. With no open session the first test also avoids a division by zero.
    if (open == 0 || saturated * 100 / open < kWriteSaturatedPercent) {
        w->saturatedPasses = 0;
        return;
    }
    // Takes effect on the third saturated pass in a row; one pass below the limit starts the count
    // again.
    if (++w->saturatedPasses <= 2) return;
    for (auto& r : m->reads) {
        r.video.budget = 1;
        r.video.counter = 0;
    }
    w->saturatedPasses = 0;
}

// Every 5.12 s: each average becomes half the last one plus about half the
// bytes a second of the interval, for writing and for reading (0x1021).
void WriteRates(MdbmInstance* m) {
    MdbmWriteSide* w = m->writeSide;
    const int64_t now = WriteMonoUs();
    if (w->rateSinceUs < 0) {
        w->rateSinceUs = now;
        return;
    }
    const int64_t elapsed = now - w->rateSinceUs;
    if (elapsed < kWriteRateUs) return;
    // Time is counted in units of 1024 µs, about 976 to a second, hence the factor 976 and its
    // half, 488. For 10,240,000 bytes in 5,120,000 µs there are 5000 units of 2048 bytes:
    // 1,998,848 bytes a second, of which 999,424 enter the average.
    const uint64_t units = std::max<int64_t>(elapsed / 1024, 1);
    m->readByteRate = static_cast<uint32_t>(m->readByteRate / 2 + m->bytesRead / units * 488);
    LOG_Print("[MDB] Total (avg)  Read Byte Rate: %d\n", static_cast<int>(m->readByteRate));
    LOG_Print("[MDB] Total (inst) Read Byte Rate: %d\n", static_cast<int>(m->bytesRead / units * 976));
    w->writeByteRate = static_cast<uint32_t>(w->writeByteRate / 2 + w->bytesWritten / units * 488);
    LOG_Print("[MDB] Total (avg)  Write Byte Rate: %d\n", static_cast<int>(w->writeByteRate));
    LOG_Print("[MDB] Total (inst) Write Byte Rate: %d\n", static_cast<int>(w->bytesWritten / units * 976));
    // Both counters restart together with the time stamp, so the next interval covers the same
    // span for reading and writing.
    m->bytesRead = 0;
    w->bytesWritten = 0;
    w->rateSinceUs = now;
}

// Data files ready for the preview store, sized by the write rate.
void WritePrealloc(MdbmInstance* m) {
    MdbmWriteSide* w = m->writeSide;
    // Without preview channels no files are prepared, and the timing below does not start either.
    if (prf_GetChannelCount(w->prf) == 0) return;
    const int64_t now = WriteMonoUs();
    if (w->preallocAtUs < 0) {
        MDB_PreAlloc(m->engine, 16);
        w->preallocAtUs = now;
        return;
    }
    if (now - w->preallocAtUs <= kWritePreallocUs) return;
    LOG_Print("Free:%d\n", prf_RecycleFiles(w->prf));
    // Pre-record seconds times KiB a second, in whole portions of 16 MiB, doubled, plus two. For
    // 61,440 ms at 1,048,576 bytes a second: 60 * 1024 = 61,440 KiB, 3 portions, target 8. A short
    // or slow recording still gets 2.
    const int target =
        static_cast<int>(w->longestPreRecordMs / 1024 * (w->writeByteRate / 1024) / 16384 * 2 + 2);
    const int current = MDB_GetPreAllocCount(m->engine);
    LOG_Print("ByteRate:%d, Target:%d, Current:%d\n", static_cast<int>(w->writeByteRate), target, current);
    prf_CloseWriteFile(w->prf);
    // Only the difference is added. At or above the target no file is made and the engine is given
    // the target instead.
    if (current < target)
        MDB_PreAlloc(m->engine, target - current);
    else
        MDB_SetPreAllocUse(m->engine, target);
    w->preallocAtUs = now;
}

// Resets the fields but releases nothing: channels, cache session and a held frame must be given
// back first, or their handles are lost.
void WriteResetSlot(MdbmWriteSession& s) {
    s = MdbmWriteSession{};
}

// Takes the first free slot and acquires the cache session, the video channel and the audio
// channel in that order. Each failure gives back what was acquired before it. inUse is set only
// after all three succeed, so a half-opened slot is not visible to WriteFindChannel or the passes.
int WriteOpenSession(const MdbWriteRequest& q, uint16_t sender, MdbmInstance* m) {
    MdbmWriteSide* w = m->writeSide;
    int index = -1;
    for (std::size_t i = 0; i < w->sessions.size() && index < 0; ++i)
        if (!w->sessions[i].inUse) index = static_cast<int>(i);
    LOG_Print("[MDB] Add Write Session, CH %d, Index:%d, Cache:%d\n", q.channelId, index, q.cacheId);
    if (q.cacheId < 0 || index < 0 || q.channelId == 0) return -1;
    LOG_Print("[MDB] Add Write Session, Get Index:%d\n", index);
    MdbmWriteSession& s = w->sessions[static_cast<std::size_t>(index)];
    WriteResetSlot(s);
    s.requester = sender;
    s.userValue = q.userValue;
    // The slot index is registered along with the session; mdbm_HandleWriteMessage reads an index
    // from the cache's data messages to find the slot again.
    s.cacheSession = MPM_RegisterSession(q.cacheId, MP_READER_PRIORITY, MP_READER,
                                         static_cast<uint32_t>(index), m->mainModule);
    if (s.cacheSession < 0) {
        LOG_Print("[MDB] Add Write Session, MPM Register Fail:%d\n", s.cacheSession);
        WriteResetSlot(s);
        return -1;
    }
    // The video format sits in the high byte, so 0x0400 gives 4; the audio format is taken from
    // the low byte.
    s.videoFormat = static_cast<uint8_t>(q.videoFormat >> 8);
    s.audioFormat = static_cast<uint8_t>(q.audioFormat);
    s.videoChannel = MDB_OpenWriteChannel(m->engine, q.channelId, MDB_MEDIA_VIDEO, s.videoFormat);
    if (s.videoChannel < 0) {
        LOG_Print("[MDB] Add Write Session, MDB Open Write Channel Fail:%d\n", s.videoChannel);
        MPM_UnregisterSession(s.cacheSession);
        WriteResetSlot(s);
        return -1;
    }
    s.audioChannel = MDB_OpenWriteChannel(m->engine, q.channelId, MDB_MEDIA_AUDIO, s.audioFormat);
    if (s.audioChannel < 0) {
        LOG_Print("[MDB] Add Write Session, MDB Open Audio Write Channel Fail:%d\n", s.audioChannel);
        MDB_CloseWriteChannel(m->engine, s.videoChannel);
        MPM_UnregisterSession(s.cacheSession);
        WriteResetSlot(s);
        return -1;
    }
    s.inUse = true;
    s.now.recordingOff = q.recordingOff != 0;
    s.now.audioOff = q.audioOff != 0;
    s.now.keyFramesOnly = q.keyFramesOnly != 0;
    s.now.preRecordMs = q.preRecordMs;
    s.now.intervalMs = WriteIntervalOf(q.fps);
    // Copied before the event overrides below, so mdbm_SwitchBack can later restore the settings
    // as requested.
    s.pending = s.now;
    // A session opened for an event records at once, with full budget and no pre-record delay,
    // whatever recordingOff says. It ends with the event unless an update without a switch-back
    // time sets continueAfterEvent.
    if (q.switchBack) {
        s.videoBudget = kWriteBudgetMax;
        s.now.preRecordMs = 0;
        s.now.recordingOff = false;
        s.continueAfterEvent = false;
        s.switchBack = WriteSwitchBackOf(m, q.switchBack);
    } else {
        s.continueAfterEvent = true;
    }
    s.channelId = q.channelId;
    mdbm_EnsurePreview(m, index);
    s.keepTimes = q.keepTimes != 0;
    s.recordingVideo = s.recordingAudio = !s.now.recordingOff;
    // Keeps out frames the cache held from before the opening. Zero means no limit, as for
    // sessions that keep the frames' own times, which need not be near the present.
    s.startSec = !s.now.recordingOff && !s.keepTimes ? mdbm_WriteNow(m).sec : 0;
    // Lets a waiting manager take up the session now rather than at the end of its wait.
    m->wake.Release();
    LOG_Print("[MDB] Add Write Session Success, Index:%d\n", index);
    LOG_Print("Start writing channel %d into database, session %d\n", q.channelId, index);
    return index;
}

// Changes a running session in place. The cache and the formats in the request are not applied
// here; a new format is picked up from the frames in mdbm_WriteStep.
int WriteUpdateSession(const MdbWriteRequest& q, uint16_t sender, MdbmInstance* m, int index) {
    MdbmWriteSession* sp = WriteSlot(m, index);
    if (!sp) {
        LOG_Print("[MDB] Update Write Session, Session Invalid\n");
        return -1;
    }
    MdbmWriteSession& s = *sp;
    // WriteOpenSession refuses channel 0, so this value tells a slot without a session.
    if (s.channelId == 0) {
        LOG_Print("[MDB] Update Write Session, Channel Invalid\n");
        return -1;
    }
    LOG_Print("[MDB] Update Write Session, CH %d, Index:%d\n", q.channelId, index);
    s.requester = sender;
    s.userValue = q.userValue;
    s.keepTimes = q.keepTimes != 0;
    // Frames with their own times may lie far before the present and would all fail the start
    // test.
    if (s.keepTimes) s.startSec = 0;
    const MDB_Time now = mdbm_WriteNow(m);
    if (!q.switchBack) {
        // During an event now.recordingOff is forced to false, so the state to compare with is the
        // one kept in pending. A mark is placed only if the state changes.
        const bool off = s.EventPeriod() ? s.pending.recordingOff : s.now.recordingOff;
        if (off != (q.recordingOff != 0)) mdbm_PlaceRecordingMark(m, index, q.recordingOff == 0);
        s.continueAfterEvent = true;
        s.now.recordingOff = q.recordingOff != 0;
    } else {
        LOG_Print("Update Write StandBy, Channel %d, Time:%d\n", q.channelId, static_cast<int>(q.switchBack));
        // Saved only when the event begins. A further request during the event moves its end, and
        // saving then would replace the normal settings with the event's own.
        if (!s.EventPeriod()) {
            s.pending = s.now;
            s.drainBudget = kWriteBudgetMax;
        }
        s.switchBack = WriteSwitchBackOf(m, q.switchBack);
        LOG_Print("set switch back time %d, at Time :%d\n", static_cast<int>(s.switchBack),
                  static_cast<int>(now.sec));
        s.now.recordingOff = false;
    }
    s.now.audioOff = q.audioOff != 0;
    s.now.keyFramesOnly = q.keyFramesOnly != 0;
    s.now.intervalMs = WriteIntervalOf(q.fps);
    if (q.preRecordMs != s.now.preRecordMs) {
        // The preview store matters only if the old or the new time reaches the limit; changes
        // that stay below it need no call.
        const bool crosses =
            q.preRecordMs >= MDBM_PREVIEW_FROM_MS || s.now.preRecordMs >= MDBM_PREVIEW_FROM_MS;
        // Stored before the call below, which gets only the slot index and so has to find the new
        // value in the session.
        s.now.preRecordMs = q.preRecordMs;
        if (!q.switchBack && crosses) mdbm_EnsurePreview(m, index);
    }
    m->wake.Release();
    return index;
}

// Uses the record as input and answer. The result is set to failure first, so each early return
// reports that nothing was changed.
void WriteSetParam(MdbmInstance* m, MdbWriteParamRecord& r) {
    const int index = WriteFindChannel(m, r.channelId);
    r.result = MDBM_RESULT_FAIL;
    if (index < 0) return;
    MdbmWriteSession& s = m->writeSide->sessions[static_cast<std::size_t>(index)];
    auto take = [&](MdbmWriteSettings& to, bool recordingToo) {
        if (recordingToo) to.recordingOff = r.recordingOff != 0;
        to.audioOff = r.audioOff != 0;
        to.keyFramesOnly = r.keyFramesOnly != 0;
        to.preRecordMs = r.preRecordMs;
        to.intervalMs = WriteIntervalOf(r.fps);
    };
    if (r.eventValues) {
        if (!s.EventPeriod()) return;
        // recordingOff is left out, because an event always records. Its values last until
        // mdbm_SwitchBack puts pending back.
        take(s.now, false);
    } else {
        // Normal values sent during an event go to pending and take effect when the event ends.
        MdbmWriteSettings& to = s.EventPeriod() ? s.pending : s.now;
        // Compared before take overwrites the old state, which decides whether a mark is needed.
        if (to.recordingOff != (r.recordingOff != 0)) mdbm_PlaceRecordingMark(m, index, r.recordingOff == 0);
        take(to, true);
    }
    r.result = MDBM_RESULT_OK;
}

}  // namespace

// ---------------------------------------------------------------- shared with the pre-record stores

VideoFrameRecord* mdbm_TakeVideoFrame(MdbmWriteSession& s) {
    // A frame held back earlier comes first, which keeps the order. The caller then owns the frame
    // and has to return it to the cache.
    VideoFrameRecord* f = s.heldFrame;
    s.heldFrame = nullptr;
    if (!f && (MPM_GetVideoFrame(s.cacheSession, &f) != 0 || !f)) {
        s.videoBudget = 1;
        // Stops further asking until the cache announces new video.
        s.videoEmpty = true;
        return nullptr;
    }
    // A cache that keeps delivering earns a larger budget.
    if (++s.videoCounter > kWriteBudgetGrowAfter) {
        s.videoCounter = 0;
        s.videoBudget = std::min(s.videoBudget + 1, kWriteBudgetMax);
    }
    return f;
}

// On success the caller must give the block back with MPM_RetAudioBuffer, and not before the frame
// has been used: the frame points to the chain, and the chain points into the block.
AudioBlock* mdbm_TakeAudioFrame(const MdbmInstance* m, MdbmWriteSession& s, MdbmChain* chain,
                                MdbmFrame* frame) {
    AudioBlock* b = nullptr;
    if (MPM_GetAudioBuffer(s.cacheSession, &b) != 0 || !b) {
        s.audioEmpty = true;
        return nullptr;
    }
    *frame = mdbm_AudioFrameOf(b, chain);
    frame->time = mdbm_CorrectTime(m, s, frame->time);
    return b;
}

// Accepts both ready format numbers (1, 3, 4) and codec constants. Anything else becomes 1, the
// one format that mdbm_PassesFilter thins by interval.
uint8_t mdbm_VideoFormatOf(uint32_t codec) {
    switch (codec) {
        case 1:
        case 3:
        case 4:
            return static_cast<uint8_t>(codec);
        case MEDIA_CODEC_MPEG4:
            return 3;
        case MEDIA_CODEC_H264:
            return 4;
        default:
            return 1;
    }
}

// The nodes are linked by addresses inside *c, so a copy of the chain would still point into the
// original. Without blocks the result is one empty node and length 0.
void mdbm_ChainOf(const MediaBlock* first, MdbmChain* c) {
    uint32_t n = 0;
    c->length = 0;
    c->nodes[0] = MDB_BufferNode{};
    // Stops at MDBM_CHAIN_MAX nodes; length covers only the blocks that were linked.
    for (const MediaBlock* b = first; b && n < MDBM_CHAIN_MAX; b = b->next, ++n) {
        c->nodes[n] = MDB_BufferNode{b->dataStart, b->used, nullptr};
        if (n) c->nodes[n - 1].next = &c->nodes[n];
        c->length += b->used;
    }
}

MdbmFrame mdbm_VideoFrameOf(const VideoFrameRecord* f, MdbmChain* c) {
    MdbmFrame out;
    mdbm_ChainOf(f->firstBlock, c);
    out.time = {f->mediaWord[MPM_FRAME_WORD_MILLIS], f->mediaWord[MPM_FRAME_WORD_SECONDS]};
    const uint32_t stored = f->mediaWord[MDBM_FRAME_WORD_TYPE];
    // A type stored with the frame wins; otherwise key frames become 1 and others 17. The filter
    // treats values above 16 as not being key frames.
    out.frameType = stored ? static_cast<uint8_t>(stored) : (f->frameType == MPM_KEY_FRAME ? 1 : 17);
    out.format = mdbm_VideoFormatOf(f->firstBlock ? f->firstBlock->mediaWord[MPM_BLOCK_WORD_CODEC]
                                                  : f->mediaWord[MPM_FRAME_WORD_CODEC]);
    out.length = c->length;
    out.chain = &c->nodes[0];
    return out;
}

MdbmFrame mdbm_AudioFrameOf(const AudioBlock* b, MdbmChain* c) {
    MdbmFrame out;
    mdbm_ChainOf(b, c);
    out.time = {b->mediaWord[MDBM_AUDIO_WORD_MILLIS], b->mediaWord[MDBM_AUDIO_WORD_SECONDS]};
    // At 16 audio stays just below the range that keyFramesOnly drops.
    out.frameType = 16;
    out.format = static_cast<uint8_t>(b->mediaWord[MPM_BLOCK_WORD_CODEC]);
    out.length = c->length;
    out.chain = &c->nodes[0];
    return out;
}

MDB_Time mdbm_WriteNow(const MdbmInstance* m) {
    const rt::TimeOfDay t = rt::GetClock().Now();
    return {static_cast<uint32_t>(t.msec), static_cast<uint32_t>(t.sec - m->timeOffset)};
}

// Unless the session keeps its times, a frame less than 60 seconds from the present keeps its own
// time, less the offset, and one further away gets the present time. With offset 0 and now at
// 1000, a frame at 1059 stays and one at 1060 becomes 1000. The signed difference makes earlier
// frames work as well.
MDB_Time mdbm_CorrectTime(const MdbmInstance* m, const MdbmWriteSession& s, MDB_Time t) {
    if (s.keepTimes) return t;
    const MDB_Time now = mdbm_WriteNow(m);
    const int64_t apart = int64_t{t.sec} - int64_t{now.sec};
    if (apart > -kWriteNearSeconds && apart < kWriteNearSeconds)
        return {t.msec, static_cast<uint32_t>(int64_t{t.sec} - m->timeOffset)};
    return now;
}

bool mdbm_PassesFilter(const MdbmWriteSession& s, const MdbmFrame& f) {
    if (f.frameType > 16 && s.now.keyFramesOnly) return false;
    if (f.format == 1 && s.now.intervalMs) {
        const int64_t t = int64_t{f.time.sec} * 1000 + f.time.msec, i = s.now.intervalMs;
        // Drops times from one interval before the slot up to half an interval after it. With
        // interval 100 and slot 1000, 900 to 1049 are dropped and 1050 passes. Times below 900
        // pass too, so a clock set back does not block writing.
        if (t + i >= s.nextSlotMs && t < s.nextSlotMs + i / 2) return false;
    }
    return true;
}

// Returns the ms until a frame's age reaches the pre-record time, or 0 once it is due: a frame 2 s
// old with 5000 ms of pre-record gives 3000. Sessions that keep their times never wait.
int64_t mdbm_DueIn(const MdbmInstance* m, const MdbmWriteSession& s, MDB_Time t) {
    if (s.keepTimes) return 0;
    const MDB_Time now = mdbm_WriteNow(m);
    const int64_t due = int64_t{t.sec} * 1000 + t.msec + s.now.preRecordMs;
    const int64_t nowMs = int64_t{now.sec} * 1000 + now.msec;
    return due <= nowMs ? 0 : due - nowMs;
}

void mdbm_AdvanceSlot(MdbmWriteSession& s, const MdbmFrame& f) {
    const int64_t t = int64_t{f.time.sec} * 1000 + f.time.msec, i = s.now.intervalMs;
    if (f.format != 1 || i == 0) {
        s.nextSlotMs = t;
    } else if (t + i >= s.nextSlotMs) {
        // Moves on by one interval to hold an even pace, or to the frame itself after a gap. With
        // interval 100 and slot 1000, a frame at 1050 gives 1100 and one at 1250 gives 1250.
        s.nextSlotMs = t >= s.nextSlotMs + i ? t : s.nextSlotMs + i;
    } else {
        // Time went back by more than an interval, so the pace starts again from this frame.
        s.nextSlotMs = t;
    }
}

void mdbm_SendToRequester(MdbmInstance* m, const MdbmWriteSession& s, uint16_t id, const void* record,
                          uint32_t length) {
    if (s.requester) MCT_SendMessage(m->mainModule, id, 0, s.requester, 0, 0, record, length);
}

// Reads the answer from the slot, so it has to be called before the slot is reset.
void mdbm_SendStopped(MdbmInstance* m, int index) {
    const MdbmWriteSession& s = m->writeSide->sessions[static_cast<std::size_t>(index)];
    MdbWriteRequest r;
    r.userValue = s.userValue;
    r.channelId = s.channelId;
    r.session = static_cast<int16_t>(index);
    r.result = MDBM_RESULT_OK;
    mdbm_SendToRequester(m, s, MDB_Ack_StopWrite, &r, sizeof r);
}

void mdbm_SendWritePath(MdbmInstance* m) {
    if (!m->owner) return;
    MdbPathNotice n;
    std::strncpy(n.path, MDB_GetWritePath(m->engine), sizeof n.path - 1);
    MCT_SendMessage(m->mainModule, MDB_Notify_WritePath, 0, m->owner, 0, 0, &n, sizeof n);
}

void mdbm_WrittenRecently(MdbmInstance* m, MdbmWriteSession& s) {
    s.writtenRecently = true;
    s.idleSinceUs = -1;
    // One start notice covers a whole run of writing; WriteIdleCheck clears the flag when the run
    // ends.
    if (s.announced) return;
    s.announced = true;
    MdbWriteNotice n{s.userValue, s.channelId};
    mdbm_SendToRequester(m, s, MDB_Notify_WriteStarted, &n, sizeof n);
}

int mdbm_WriteSessionCount(const MdbmInstance* m) {
    int n = 0;
    for (const auto& s : m->writeSide->sessions) n += s.inUse ? 1 : 0;
    return n;
}

// Stops even during an event and does not wait for the preview store. Data still in the memory
// buffer can keep the session open with stopPending, and then the session count does not drop yet.
void mdbm_ForceStop(MdbmInstance* m, int index) {
    MdbmWriteSession& s = m->writeSide->sessions[static_cast<std::size_t>(index)];
    s.forceDrain = true;
    mdbm_StopWriteSession(index, true, s.requester, s.userValue, m);
    if (mdbm_WriteSessionCount(m) == 0) mdbm_SendWritePath(m);
}

uint8_t mdbm_WriteStep(MdbmInstance* m, int index, bool video, const MdbmFrame& f, bool advance) {
    MdbmWriteSide* w = m->writeSide;
    MdbmWriteSession& s = w->sessions[static_cast<std::size_t>(index)];
    // Reported as success on purpose of the callers' loops: the frame is dropped, the cache keeps
    // moving and no write error is counted.
    if (m->storageFull) return MDB_RET_OK;
    // References, so a channel reopened below is stored in the session and used by the next frame.
    int& channel = video ? s.videoChannel : s.audioChannel;
    uint8_t& format = video ? s.videoFormat : s.audioFormat;
    if (channel < 0) return MDBM_RESULT_FAIL;
    // A channel is opened for one format, so a change means closing and reopening it. If that
    // fails the channel stays negative, and later frames of this kind are refused above.
    if (f.format != format) {
        MDB_CloseWriteChannel(m->engine, channel);
        channel =
            MDB_OpenWriteChannel(m->engine, s.channelId, video ? MDB_MEDIA_VIDEO : MDB_MEDIA_AUDIO, f.format);
        if (channel < 0) {
            LOG_Print("change video format but unable to open new MDB write session %d\n", index);
            return MDBM_RESULT_FAIL;
        }
        format = f.format;
    }
    const MdbmFrameWriter write = w->writer ? w->writer : WriteEngineFrame;
    // Stands in for a missing chain, so the writer gets a node of length 0 instead of a null
    // pointer.
    const MDB_BufferNode empty{};
    const uint8_t r =
        write(m->engine, channel, f.time.msec, f.time.sec, f.frameType, f.chain ? f.chain : &empty);
    // Left out of the error count: there is no current store that WriteCountError could give up.
    if (r == MDB_RET_NO_WRITE_STORE) return r;
    // Results from 128 up are failures; lower ones count as written and add to the byte rate.
    if (r >= 128) {
        if (video)
            LOG_Print("Unable to write video data into MDB. Channel:%d\n", s.channelId);
        else
            LOG_Print("Unable to write audio data into MDB. Channel:%d\n", s.channelId);
        WriteCountError(m);
        return r;
    }
    w->bytesWritten += f.length;
    if (video) {
        // The slot moves only after a successful write, so a failed frame does not use up its
        // interval.
        if (advance) mdbm_AdvanceSlot(s, f);
        mdbm_WrittenRecently(m, s);
    }
    return r;
}

// ---------------------------------------------------------------- the side's life

MdbmWriteSide* mdbm_CreateWriteSide(MdbmInstance* m, uint16_t writeSessions, uint16_t bufferMiB,
                                    bool writeMode) {
    auto* w = new MdbmWriteSide;
    w->writeMode = writeMode || writeSessions > 0;
    w->sessions.resize(writeSessions);
    if (bufferMiB > 0 && writeSessions > 0) {
        try {
            // Each MiB is 1,048,576 bytes, so 64 gives 67,108,864. If the memory is not there the
            // side is deleted, m->writeSide stays unset and the caller gets null.
            w->buffer = std::make_unique<PreRecordBuffer>(uint32_t{bufferMiB} * 1048576u, writeSessions);
        } catch (const std::bad_alloc&) {
            delete w;
            return nullptr;
        }
    }
    // Room for two preview channels per session. The callbacks receive m and look up its engine at
    // each call, so the instance and its engine must be there whenever the store calls them.
    w->prf = prf_Create(
        writeSessions * 2, m, MDBM_PREVIEW_FROM_MS,
        [](void* mm, char* out, std::size_t size) {
            std::snprintf(out, size, "%s", MDB_GetWritePath(static_cast<MdbmInstance*>(mm)->engine));
        },
        [](void* mm, uint32_t* n) { return MDB_GetFile(static_cast<MdbmInstance*>(mm)->engine, n); },
        [](void* mm, const char* p, uint32_t n) {
            MDB_ReturnFile(static_cast<MdbmInstance*>(mm)->engine, p, n);
        });
    w->previewGivenUp = mdbm_ReadPreviewGivenUp;
    m->writeSide = w;
    return w;
}

void mdbm_DestroyWriteSide(MdbmInstance* m) {
    MdbmWriteSide* w = m->writeSide;
    if (!w) return;
    // Comes before the delete, which would otherwise lose the only pointer to the preview store.
    prf_Destroy(w->prf, w->writeMode);
    delete w;
    m->writeSide = nullptr;
}

void mdbm_WritePathAdded(MdbmInstance* m, const char* path) {
    // The player's instance leaves a copied disk as it is.
    if (m->writeSide && m->writeSide->writeMode) prf_LoadStorage(m->writeSide->prf, path);
}

void mdbm_WritePathRemoving(MdbmInstance* m, const char* path) {
    if (!m->writeSide) return;
    // Writing moves off the path first; only then is the path taken out of the preview store.
    const uint8_t r = MDBM_PRF_SwitchStorage(m->writeSide->prf, path, false);
    LOG_Print("[MDB] MDBM_PRF_SwitchStorage:%d\n", r);
    prf_RemoveStorePath(m->writeSide->prf, path);
}

void MDBM_SetFrameWriter(MdbmInstance* instance, MdbmFrameWriter writer) {
    if (!instance || !instance->writeSide) return;
    // The writer is exchanged under the engine lock. Passing null brings back WriteEngineFrame.
    std::lock_guard lock(instance->engineLock);
    instance->writeSide->writer = writer;
}

// ---------------------------------------------------------------- sessions

int mdbm_SetWriteChannel(const MdbWriteRequest& request, uint16_t sender, MdbmInstance* m) {
    if (!m->writeSide) return -1;
    const int index = WriteFindChannel(m, request.channelId);
    return index >= 0 ? WriteUpdateSession(request, sender, m, index) : WriteOpenSession(request, sender, m);
}

// MDBM_RESULT_OK means the slot is free. MDBM_RESULT_FAIL stands for an invalid index or a stop
// that is still pending, and then the session lives on with the new requester and user value.
uint8_t mdbm_StopWriteSession(int index, bool stopInEvent, uint16_t requester, uint32_t userValue,
                              MdbmInstance* m) {
    MdbmWriteSession* sp = WriteSlot(m, index);
    if (!sp) return MDBM_RESULT_FAIL;
    MdbmWriteSession& s = *sp;
    LOG_Print("Stop write session %d on database\n", index);
    // During an event the stop is only noted; mdbm_SwitchBack carries it out by telling its caller
    // not to continue.
    if (!stopInEvent && s.EventPeriod()) {
        s.requester = requester;
        s.userValue = userValue;
        s.continueAfterEvent = false;
        return MDBM_RESULT_FAIL;
    }
    // Put back while the cache session is still registered, as its number is needed for this.
    if (s.heldFrame && s.cacheSession >= 0) MPM_PutBackVideoFrame(s.cacheSession, s.heldFrame);
    s.heldFrame = nullptr;
    // With recording off the stored frames were never meant for the database, so they are dropped
    // without waiting.
    if (s.now.recordingOff) {
        mdbm_DropStores(m, index, false);
    } else {
        const bool bufferHolds = mdbm_BufferHolds(m, index, true);
        const bool previewHolds = mdbm_PreviewHolds(m, index, true);
        // Buffered frames still have to be written, even with forceDrain, which skips only the
        // wait for the preview store. The raised budget speeds up the remaining passes.
        if (bufferHolds || (previewHolds && !s.forceDrain)) {
            s.requester = requester;
            s.userValue = userValue;
            s.drainBudget = kWriteBudgetMax;
            s.stopPending = true;
            return MDBM_RESULT_FAIL;
        }
        mdbm_DropStores(m, index, s.forceDrain);
    }
    WriteCloseChannels(m, s);
    if (s.cacheSession >= 0) MPM_UnregisterSession(s.cacheSession);
    // Must come last, as the calls above read their handles from the slot.
    WriteResetSlot(s);
    return MDBM_RESULT_OK;
}

uint8_t mdbm_SwitchBack(MdbmInstance* m, int index, uint32_t frameSec) {
    MdbmWriteSession& s = m->writeSide->sessions[static_cast<std::size_t>(index)];
    LOG_Print("switch back, at Time:%d\n", static_cast<int>(frameSec));
    s.switchBack = 0;
    MdbWriteRequest r;
    r.switchBack = frameSec;
    r.userValue = s.userValue;
    r.channelId = s.channelId;
    r.session = static_cast<int16_t>(index);
    r.result = MDBM_RESULT_OK;
    r.cacheId = 0;
    // Restores the normal settings, including changes WriteSetParam made during the event.
    if (s.continueAfterEvent) {
        s.now = s.pending;
        mdbm_SendToRequester(m, s, MDB_Notify_SwitchBack, &r, sizeof r);
        return MDBM_RESULT_OK;
    }
    mdbm_SendToRequester(m, s, MDB_Notify_SwitchBack, &r, sizeof r);
    r.switchBack = 0;
    mdbm_SendToRequester(m, s, MDB_Ack_StopWrite, &r, sizeof r);
    // The session is not stopped here: the caller has to do it, as WriteDirect does with
    // mdbm_ForceStop.
    return MDBM_RESULT_FAIL;
}

void mdbm_StopAllWriteSessions(MdbmInstance* m) {
    if (!m->writeSide) return;
    for (std::size_t i = 0; i < m->writeSide->sessions.size(); ++i)
        if (m->writeSide->sessions[i].inUse) {
            // Set before the stop, so that frames in the preview store do not keep the session
            // open.
            m->writeSide->sessions[i].forceDrain = true;
            mdbm_StopWriteSession(static_cast<int>(i), true, m->writeSide->sessions[i].requester,
                                  m->writeSide->sessions[i].userValue, m);
        }
    prf_RecycleFiles(m->writeSide->prf);
}

bool mdbm_HandleWriteMessage(MdbmInstance* m, uint16_t id, uint16_t sender, const void* record,
                             uint16_t length) {
    MdbmWriteSide* w = m->writeSide;
    if (!w) return false;
    switch (id) {
        case MDB_Req_OpenWrite: {
            MdbWriteRequest q;
            if (!mdbm_Record(record, length, &q)) return true;
            // Taken before the opening to tell the first session, which turns on the storage check
            // and announces the write path, from an update or a further one.
            const int before = mdbm_WriteSessionCount(m);
            const int index = mdbm_SetWriteChannel(q, sender, m);
            q.session = static_cast<int16_t>(index);
            q.result = index < 0 ? MDBM_RESULT_FAIL : MDBM_RESULT_OK;
            if (index >= 0) {
                // Must precede mdbm_SendWritePath, which sends nothing without an owner.
                if (!m->owner) m->owner = sender;
                if (before == 0 && mdbm_WriteSessionCount(m) > 0) {
                    m->storageCheck = true;
                    mdbm_SendWritePath(m);
                }
            }
            mdbm_Reply(m, id, sender, &q, sizeof q);
            return true;
        }
        case MDB_Req_StopWrite: {
            MdbWriteRequest q;
            if (!mdbm_Record(record, length, &q)) return true;
            LOG_Print("[MDB] Remove Write Channel, CH(%d), ForceStop(%d)\n", q.channelId, q.stopInEvent);
            const int index = WriteFindChannel(m, q.channelId);
            q.session = static_cast<int16_t>(index);
            // Stopping a channel that is not being recorded counts as done, so a repeated stop
            // gets a plain success.
            if (index < 0) {
                q.result = MDBM_RESULT_OK;
                mdbm_Reply(m, id, sender, &q, sizeof q);
                return true;
            }
            const int before = mdbm_WriteSessionCount(m);
            // Assigned in both directions, so a later stop request can also take back an earlier
            // forceDrain.
            w->sessions[static_cast<std::size_t>(index)].forceDrain = q.forceDrain != 0;
            q.result = mdbm_StopWriteSession(index, q.stopInEvent != 0, sender, q.userValue, m);
            // The answer tells a finished stop from one that still waits for an event to end or
            // for stored frames.
            if (sender)
                MCT_SendMessage(m->mainModule,
                                q.result == MDBM_RESULT_OK ? MDB_Ack_StopWrite : MDB_Ack_StopWritePending, 0,
                                sender, 0, 0, &q, sizeof q);
            if (before > 0 && mdbm_WriteSessionCount(m) == 0) mdbm_SendWritePath(m);
            return true;
        }
        case MDB_Req_SetWriteParam: {
            MdbWriteParamRecord r;
            if (!mdbm_Record(record, length, &r)) return true;
            WriteSetParam(m, r);
            mdbm_Reply(m, id, sender, &r, sizeof r);
            return true;
        }
        case MPM_MSG_AUDIO_DATA:
        case MPM_MSG_VIDEO_DATA: {
            uint32_t index = 0;
            if (length >= sizeof index) std::memcpy(&index, record, sizeof index);
            // The index comes from a message, so it is checked against the slots before use.
            if (index < w->sessions.size()) {
                if (id == MPM_MSG_AUDIO_DATA) w->sessions[index].audioEmpty = false;
                if (id == MPM_MSG_VIDEO_DATA) w->sessions[index].videoEmpty = false;
            }
            return true;
        }
        default:
            return false;
    }
}

// Returns how many ms the manager may wait before the next pass: 0 after any frame moved, 1000
// without a write side.
int mdbm_WritePass(MdbmInstance* m) {
    MdbmWriteSide* w = m->writeSide;
    if (!w) return 1000;
    w->waitBudgetMs = 1000;
    bool moved = false;
    for (std::size_t i = 0; i < w->sessions.size(); ++i) {
        MdbmWriteSession& s = w->sessions[i];
        if (!s.inUse) continue;
        const int index = static_cast<int>(i);
        // Comes first, since WriteDirect chooses its frames by these modes.
        mdbm_ComputeStoreModes(m, s);
        WriteIdleCheck(m, s);
        moved |= mdbm_StoreInput(m, index);
        // Each step may stop the session and reset its slot, so inUse is tested again before the
        // next one.
        if (s.inUse) moved |= mdbm_DrainBuffer(m, index);
        if (s.inUse) moved |= mdbm_DrainPreview(m, index);
        if (s.inUse) moved |= WriteDirect(m, index);
    }
    // These three run after the loop, so they see the budgets and byte counts of all sessions in
    // this pass.
    WriteThrottleReaders(m);
    WriteRates(m);
    WritePrealloc(m);
    if (moved) return 0;
    // Idle notices and event periods need a look now and then.
    bool watching = false;
    for (const auto& s : w->sessions) watching |= s.inUse && (s.writtenRecently || s.stopPending);
    // A session that may fall idle or waits to stop caps the wait at 500 ms: 1000 becomes 500,
    // while 200 stays 200.
    return watching ? std::min(w->waitBudgetMs, 500) : w->waitBudgetMs;
}
