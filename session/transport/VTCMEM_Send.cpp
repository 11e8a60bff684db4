// The memory-channel layer: the sending channels' pumps.
#include "session/transport/VTCMEM_Internal.h"

#include <algorithm>
#include <cstring>

#include "core/LOG.h"
#include "core/MCT.h"
#include "core/MP.h"
#include "core/MPM_Frame.h"
#include "platform/rt/Clock.h"
#include "session/transport/VtcWire.h"

namespace vtc::memch {

using namespace std::chrono_literals;

// ---------------------------------------------------------------- sending

void MediaPump(MemChannel* ch);
void DataPump(MemChannel* ch);

// A send failed: the channel stops and its owner hears of it.
void SendFailed(MemChannel* ch) {
    ch->sendPending = false;
    DropUnit(ch);
    ch->progress = PIdle;
    Event(ch, VTCMEM_EVENT_SEND_FAILED);
}

// The end of a unit (sent and, where asked, acknowledged): a closed channel
// goes now, a paused one idles, a running one carries on.
bool AfterUnit(MemChannel* ch) {
    if (ch->closeAfterSend) {
        CloseNow(ch, false);
        return false;
    }
    if (ch->state != ChRunning) {
        ch->progress = PIdle;
        return false;
    }
    ch->progress = PReady;
    return true;
}

void SchedulePump(MemChannel* ch, std::chrono::microseconds delay) {
    Arm(ch, delay, [](MemChannel* x) {
        if (x->state == ChPaused) {
            Event(x, VTCMEM_EVENT_PAUSED);
            return;
        }
        if (x->progress == PDataTimer) x->progress = PReady;
        if (x->kind == VTCMEM_CHANNEL_MEDIA)
            MediaPump(x);
        else
            DataPump(x);
    });
}

void DataPump(MemChannel* ch) {
    if (ch->progress != PReady || ch->state != ChRunning) return;
    uint32_t length = 0;
    void* buffer = nullptr;
    const int r = MP_TryLockMemory(ch->sessionId, &length, &buffer);
    if (r != MP_OK) {
        ch->progress = PDataTimer;
        SchedulePump(ch, kRetryDelay);
        return;
    }
    ch->node = buffer;
    ch->nodeLength = length;
    VtcMemPutHeader(ch->sendBuf, ch->channelId, ch->seq, VTCMEM_KIND_DATA, length);
    ch->progress = PDataHeader;
    if (ChannelSend(ch, ch->sendBuf, VTCMEM_HEADER_SIZE) != rt::kPending) SendFailed(ch);
}

// Takes the next video frame worth sending and starts it; false when none.
bool StartVideo(MemChannel* ch) {
    const int s = ch->sessionId;
    for (;;) {
        VideoFrameRecord* f = nullptr;
        const int r = MPM_GetVideoFrame(s, &f);
        if (r != 0 || !f) {
            if (r == 1) ch->videoWait = true;
            return false;
        }
        const bool key = f->frameType == MPM_KEY_FRAME;
        bool skip = false;
        if (!ch->keySeen) {
            if (key)
                ch->keySeen = true;
            else
                skip = true;
        }
        if (!skip && ch->orientation == MP_WRITER_PRIORITY) {
            const auto now = rt::GetClock().Monotonic();
            if (MPM_CheckVideoKeyFrame(s) == MPM_KEY_FRAME_WAITING) {
                if (ch->catchUp++ == 0) ch->catchUpStart = now;
                if (ch->catchUp > kCatchUpFrames || now - ch->catchUpStart > kCatchUpTime) skip = true;
            } else if (key) {
                ch->catchUp = 0;
                ch->catchUpStart = {};
            }
        }
        if (skip || f->totalBytes == 0 || !f->firstBlock) {
            MPM_RetVideoFrame(s, f);
            continue;
        }
        ch->frame = f;
        MemVideoRecord rec{};
        for (int i = 0; i < 6; ++i) rec.words[i] = f->mediaWord[i];
        rec.blockCount = f->blockCount;
        rec.totalBytes = f->totalBytes;
        rec.laterWords[0] = f->mediaWord[6];
        rec.laterWords[1] = f->mediaWord[7];
        rec.firstBlockWord = f->firstBlock->mediaWord[0];
        rec.frameType = f->frameType;
        rec.lastRecord = f->next ? 0 : 1;
        VtcMemPutHeader(ch->sendBuf, ch->channelId, ch->seq, VTCMEM_KIND_VIDEO, VTCMEM_VIDEO_RECORD_SIZE);
        VtcMemPutVideoRecord(ch->sendBuf + VTCMEM_HEADER_SIZE, rec);
        ch->progress = PVideoHeader;
        if (ChannelSendUnit(ch, VTCMEM_HEADER_SIZE + VTCMEM_VIDEO_RECORD_SIZE, f->firstBlock,
                            f->blockCount) != rt::kPending)
            SendFailed(ch);
        return true;
    }
}

bool StartAudio(MemChannel* ch) {
    const int s = ch->sessionId;
    for (;;) {
        AudioBlock* first = nullptr;
        const int r = MPM_GetAudioBuffer(s, &first);
        if (r != 0 || !first) {
            if (r == 1) ch->audioWait = true;
            return false;
        }
        if (first->used == 0) {
            MPM_RetAudioBuffer(s, first);
            continue;
        }
        uint32_t total = 0;
        for (MediaBlock* b = first; b; b = b->next) total += b->used;
        ch->audioFirst = first;
        MemAudioRecord rec{};
        rec.totalBytes = total;
        for (int i = 0; i < 3; ++i) rec.words[i] = first->mediaWord[i];
        rec.mediaByte = first->mediaByte[kAudioMediaByte];
        rec.lastBlock = first->next ? 0 : 1;
        VtcMemPutHeader(ch->sendBuf, ch->channelId, ch->seq, VTCMEM_KIND_AUDIO, VTCMEM_AUDIO_RECORD_SIZE);
        VtcMemPutAudioRecord(ch->sendBuf + VTCMEM_HEADER_SIZE, rec);
        ch->progress = PAudioHeader;
        if (ChannelSendUnit(ch, VTCMEM_HEADER_SIZE + VTCMEM_AUDIO_RECORD_SIZE, first, 0) != rt::kPending)
            SendFailed(ch);
        return true;
    }
}

// One video frame, then a burst of up to 16 audio entries; after a burst the
// pump hands the poll thread to others and comes back. Without
// acknowledgements the units join a batch that leaves in one write once it
// is full or nothing more joins it; a batch the link takes at once frees its
// units there and then, and the pump goes on (up to kPumpUnits units before
// it yields), so that units follow each other without a turn of the loop.
void MediaPump(MemChannel* ch) {
    uint32_t roundStart = ch->batchUnits;
    uint32_t leftNow = kPumpUnits;
    // Sends the batch; true when it went at once and the pump may go on.
    auto flush = [&] {
        const uint32_t units = ch->batchUnits;
        if (!FlushBatch(ch)) return false;
        roundStart = 0;
        if (units >= leftNow) {
            SchedulePump(ch, 0us);
            return false;
        }
        leftNow -= units;
        return true;
    };
    // A unit joined the batch: go on gathering unless it is full.
    auto gathered = [&] {
        if (ch->progress != PReady || ch->batchUnits == 0) return false;  // sent alone, or failed
        return !BatchFull(ch) || flush();
    };
    // A burst that found no audio took no turn from the other channels: the
    // pump goes on to the video at once instead of yielding (once per call,
    // so a pump whose caches answer neither way still yields).
    uint32_t burstSent = 0;
    bool yieldSkipped = false;
    while (ch->progress == PReady && ch->state == ChRunning) {
        if (ch->videoTurn) {
            ch->videoTurn = false;
            ch->audioLeft = kAudioBurst;
            burstSent = 0;
            if (!ch->videoWait && StartVideo(ch)) {
                if (gathered()) continue;
                return;
            }
            continue;
        }
        if (ch->audioLeft > 0 && !ch->audioWait) {
            --ch->audioLeft;
            if (StartAudio(ch)) {
                ++burstSent;
                if (gathered()) continue;
                return;
            }
        }
        if (ch->audioLeft > 0 && !ch->audioWait) continue;
        ch->videoTurn = true;
        if (ch->audioWait && ch->videoWait) {
            if (ch->batchUnits == 0 || flush()) ch->progress = PWaitCache;
            return;
        }
        if (ch->batchUnits > 0) {
            // The batch is the yield: it goes when full, or after a round
            // in which nothing joined it.
            if (ch->batchUnits == roundStart) {
                if (flush()) continue;
                return;
            }
            roundStart = ch->batchUnits;
            continue;
        }
        if (burstSent == 0 && !yieldSkipped) {
            yieldSkipped = true;
            continue;
        }
        SchedulePump(ch, 0us);
        return;
    }
    if (ch->progress == PReady && ch->batchUnits > 0) flush();
}

void Continue(MemChannel* ch) {
    if (ch->kind == VTCMEM_CHANNEL_MEDIA)
        MediaPump(ch);
    else
        SchedulePump(ch, 0us);  // yields between data units
}

// The unit went out whole.
void UnitSent(MemChannel* ch) {
    if (ch->ack) {
        ch->progress = ch->kind == VTCMEM_CHANNEL_DATA ? PDataAck : ch->frame ? PVideoAck : PAudioAck;
        if (ch->closeAfterSend) CloseNow(ch, false);
        return;
    }
    if (ch->batchUnits == 0) ++ch->seq;  // a batch counted its units as they joined it
    DropUnit(ch);
    if (AfterUnit(ch)) Continue(ch);
}

void OnChannelSent(MemChannel* ch, rt::Status result) {
    ch->sendPending = false;
    if (result != rt::kSuccess) {
        if (ch->closeAfterSend) {
            CloseNow(ch, false);
            return;
        }
        SendFailed(ch);
        return;
    }
    switch (ch->progress) {
        case PAckSending:  // the acknowledgement of a received unit
            if (ch->closeAfterSend) {
                CloseNow(ch, false);
                return;
            }
            ch->progress = PReady;
            return;
        case PDataHeader:
            if (ch->nodeLength > 0) {
                ch->progress = PDataBody;
                if (ChannelSend(ch, ch->node, ch->nodeLength) != rt::kPending) SendFailed(ch);
                return;
            }
            UnitSent(ch);
            return;
        case PDataBody:
            UnitSent(ch);
            return;
        case PVideoHeader:  // the whole frame or entry went in one write
        case PAudioHeader:
            UnitSent(ch);
            return;
        default:
            return;
    }
}

}  // namespace vtc::memch
