// The memory-channel layer: the receiving steps of a connection and its channels.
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

// ---------------------------------------------------------------- receiving

void SendAck(MemChannel* ch, uint16_t seq) {
    if (!ch->ack) {
        ch->progress = PReady;
        return;
    }
    VtcMemPutHeader(ch->sendBuf, ch->channelId, seq, VTCMEM_KIND_ACK, 0);
    ch->progress = PAckSending;
    // An acknowledgement the link takes at once leaves the channel ready for
    // the next unit without waiting for a turn of the loop.
    ch->sendPending = true;
    const rt::Status st =
        Io(ch->connection, VTCMEM_IO_SEND, &ch->sendKey, ch->sendBuf, VTCMEM_HEADER_SIZE, VTCMEM_IO_NOW);
    if (st == rt::kSuccess) {
        ch->sendPending = false;
        ch->progress = PReady;
    } else if (st != rt::kPending) {
        SendFailed(ch);
    }
}

// Gives back the partial unit and ends the connection.
void Malformed(MemConnection* c, MemChannel* ch, const char* why) {
    if (ch) {
        DropUnit(ch);
        ch->progress = PReady;
    }
    FailConnection(c, why);
}

void VideoTakeBlock(MemChannel* ch);

// Receives as much of the unit as fits into the new block `b`.
void ReceiveIntoBlock(MemChannel* ch, MediaBlock* b, uint32_t total) {
    ch->block = b;
    ch->progress = PReceiving;
    MemConnection* c = ch->connection;
    ch->pieceWant = std::min(b->capacity, total - ch->received);
    c->rxState = RxData;
    c->rxGot = 0;
    PostReceive(c, b->dataStart, ch->pieceWant);
}

void VideoTakeBlocks(MemChannel* ch, VideoBlock* chained);

// Takes a frame record with the first blocks the frame needs in one call,
// chained to it.
void VideoTakeFrame(MemChannel* ch) {
    VideoFrameRecord* f = nullptr;
    VideoBlock* last = nullptr;
    const uint32_t want = std::min<uint32_t>(
        kBlockBatch, (ch->vrec.totalBytes + MPM_VIDEO_BLOCK_BYTES - 1) / MPM_VIDEO_BLOCK_BYTES);
    const int r = MPM_GetVideoFrameChain(ch->sessionId, &f, want, &last);
    if (r == 1) {
        ch->progress = PWaitFrame;
        return;
    }
    if (r != 0 || !f) {
        Malformed(ch->connection, ch, "no frame record");
        return;
    }
    for (int i = 0; i < 6; ++i) f->mediaWord[i] = ch->vrec.words[i];
    f->mediaWord[6] = ch->vrec.laterWords[0];
    f->mediaWord[7] = ch->vrec.laterWords[1];
    f->frameType = ch->vrec.frameType;
    f->totalBytes = ch->vrec.totalBytes;
    ch->frame = f;
    ch->block = last;
    ch->received = 0;
    ch->progress = PReceiving;
    if (want > 0 && f->blockCount == 0) {
        ch->progress = PWaitVideoBlock;  // the take armed the message for free blocks
        return;
    }
    VideoTakeBlocks(ch, f->firstBlock);
}

// Takes the blocks that the rest of the frame needs (as many as the pool
// has now, at least one) and receives into all of them with one read: a
// frame costs a read per arrival, not one per block. Each block is marked
// with the bytes it is to receive as it is chained: the writer holds the
// frame until all have come (a frame that fails on the way goes back with
// its blocks), and the reads then fill the rooms without walking the
// blocks again.
void VideoTakeBlock(MemChannel* ch) {
    VideoTakeBlocks(ch, nullptr);
}

// As VideoTakeBlock, with the blocks from `chained` on (to `ch->block`)
// taken already with the frame record and chained to it. A block comes out
// of the pool with its data start at its area and nothing else to clear, so
// each gets only the bytes it is to receive and the frame's first word; the
// rooms are gathered as runs of blocks that lie back to back.
void VideoTakeBlocks(MemChannel* ch, VideoBlock* chained) {
    MemConnection* c = ch->connection;
    VideoFrameRecord* const f = ch->frame;
    const uint32_t rest = ch->vrec.totalBytes - ch->received;
    const uint32_t word = ch->vrec.firstBlockWord;
    uint32_t room = 0;
    ch->frameRooms.clear();
    uint8_t* run = nullptr;  // the run of rooms being gathered, to its end
    uint8_t* runEnd = nullptr;
    VideoBlock* batch[kBlockBatch];
    for (VideoBlock* b = chained; room < rest; b = nullptr) {
        // More blocks are taken in batches (one lock round for many) and
        // chained on behind the frame's last.
        if (!b) {
            const uint32_t want = std::min<uint32_t>(
                kBlockBatch, (rest - room + MPM_VIDEO_BLOCK_BYTES - 1) / MPM_VIDEO_BLOCK_BYTES);
            uint32_t taken = 0;
            const int r = MPM_GetVideoBuffers(ch->sessionId, want, batch, &taken);
            if (r == 1) break;
            if (r != 0 || taken == 0) {
                Malformed(c, ch, "no video block");
                return;
            }
            for (uint32_t i = 0; i < taken; ++i) {
                batch[i]->prev = i ? batch[i - 1] : ch->block;
                batch[i]->next = i + 1 < taken ? batch[i + 1] : nullptr;
            }
            (ch->block ? ch->block->next : f->firstBlock) = batch[0];
            ch->block = batch[taken - 1];
            f->blockCount += taken;
            b = batch[0];
        }
        for (; b; b = mpm_Following(b)) {
            const uint32_t bytes = std::min(b->capacity, rest - room);
            b->used = bytes;
            b->mediaWord[0] = word;
            if (runEnd != b->data) {
                AppendPiece(ch->frameRooms, run, static_cast<uint32_t>(runEnd - run));
                run = runEnd = b->data;
            }
            runEnd += bytes;
            room += bytes;
        }
    }
    AppendPiece(ch->frameRooms, run, static_cast<uint32_t>(runEnd - run));
    if (room == 0) {
        ch->progress = PWaitVideoBlock;
        return;
    }
    ch->progress = PReceiving;
    ch->pieceWant = room;
    c->rxState = RxData;
    c->rxGot = 0;
    PostBlocksReceive(ch);
}

// Receives the rest of the piece: the frame's rooms past the bytes come.
void PostBlocksReceive(MemChannel* ch) {
    MemConnection* c = ch->connection;
    c->rxRooms.clear();
    uint32_t skip = c->rxGot;
    for (const MemIoPiece& r : ch->frameRooms) {
        if (skip >= r.length) {
            skip -= r.length;
            continue;
        }
        c->rxRooms.push_back({static_cast<uint8_t*>(r.data) + skip, r.length - skip});
        skip = 0;
    }
    c->rxWant = ch->pieceWant;
    AwaitRooms(c);
}

void AudioTakeBlock(MemChannel* ch) {
    AudioBlock* b = nullptr;
    const int r = MPM_GetAudioBuffer(ch->sessionId, &b);
    if (r == 1) {
        ch->progress = PWaitAudioBlock;
        return;
    }
    if (r != 0 || !b) {
        Malformed(ch->connection, ch, "no audio block");
        return;
    }
    b->dataStart = b->data;
    b->used = 0;
    b->next = b->prev = nullptr;
    for (int i = 0; i < 3; ++i) b->mediaWord[i] = ch->arec.words[i];
    if (!ch->audioFirst) {
        ch->audioFirst = b;
    } else {
        ch->block->next = b;
        b->prev = ch->block;
    }
    ReceiveIntoBlock(ch, b, ch->arec.totalBytes);
}

void AudioCommit(MemChannel* ch) {
    const int r = MPM_RetAudioBuffer(ch->sessionId, ch->audioFirst);
    if (r == 1) {
        ch->progress = PWaitAudioRoom;
        return;
    }
    ch->audioFirst = nullptr;
    ch->block = nullptr;
    SendAck(ch, ch->unitSeq);
    ReceiveHeader(ch->connection);
}

void DataTakeNode(MemChannel* ch) {
    uint32_t length = ch->dataLength;
    void* buffer = nullptr;
    const int r = MP_TryLockMemory(ch->sessionId, &length, &buffer);
    if (r == MP_NOTHING) {
        ch->progress = PDataTimer;
        Arm(ch, kRetryDelay, [](MemChannel* x) {
            if (x->progress == PDataTimer) DataTakeNode(x);
        });
        return;
    }
    if ((r != MP_OK && r != MP_OVERWRITTEN) || !buffer) {
        Malformed(ch->connection, ch, "data unit does not fit the cache");
        return;
    }
    ch->node = buffer;
    ch->received = 0;
    ch->progress = PReceiving;
    MemConnection* c = ch->connection;
    if (ch->dataLength == 0) {
        MP_UnLockMemory(ch->sessionId, ch->node);
        ch->node = nullptr;
        SendAck(ch, ch->unitSeq);
        ReceiveHeader(c);
        return;
    }
    ch->pieceWant = ch->dataLength;
    c->rxState = RxData;
    c->rxGot = 0;
    PostReceive(c, buffer, ch->dataLength);
}

// Bytes of the current piece arrived for the channel's unit.
void UnitBytes(MemChannel* ch, uint32_t n) {
    MemConnection* c = ch->connection;
    c->rxGot += n;
    if (ch->kind == VTCMEM_CHANNEL_DATA) {
        if (c->rxGot < ch->pieceWant) {
            PostReceive(c, static_cast<uint8_t*>(ch->node) + c->rxGot, ch->pieceWant - c->rxGot);
            return;
        }
        MP_UnLockMemory(ch->sessionId, ch->node);
        ch->node = nullptr;
        SendAck(ch, ch->unitSeq);
        ReceiveHeader(c);
        return;
    }
    MediaBlock* b = ch->block;
    const uint32_t total = ch->frame ? ch->vrec.totalBytes : ch->arec.totalBytes;
    ch->received += n;
    if (ch->received > total) {
        Malformed(c, ch, "more bytes than the unit announced");
        return;
    }
    if (ch->frame) {
        // The bytes went into the blocks' rooms in order (their used bytes
        // were set as they were taken).
        if (c->rxGot > ch->pieceWant) {
            Malformed(c, ch, "more bytes than the blocks hold");
            return;
        }
        if (c->rxGot < ch->pieceWant) {
            PostBlocksReceive(ch);
            return;
        }
    } else {
        b->used += n;
        if (b->used > b->capacity) {
            Malformed(c, ch, "more bytes than the unit announced");
            return;
        }
        if (c->rxGot < ch->pieceWant) {
            PostReceive(c, b->dataStart + b->used, ch->pieceWant - c->rxGot);
            return;
        }
    }
    if (ch->received < total) {
        if (ch->frame)
            VideoTakeBlock(ch);
        else
            AudioTakeBlock(ch);
        return;
    }
    if (ch->frame) {
        b->mediaByte[kLastBlockByte] = 1;
        VideoFrameRecord* f = ch->frame;
        ch->frame = nullptr;
        ch->block = nullptr;
        MPM_RetVideoFrame(ch->sessionId, f);
        SendAck(ch, ch->unitSeq);
        ReceiveHeader(c);
    } else {
        AudioCommit(ch);
    }
}

void Discard(MemConnection* c) {
    if (c->discardLeft == 0) {
        if (c->ack && c->reject) {
            VtcMemPutHeader(c->rejectBuf, c->hChannel, c->hSeq, VTCMEM_KIND_REJECT, 0);
            c->rxState = RxReject;
            c->rejectPending = true;
            const rt::Status st = Io(c, VTCMEM_IO_SEND, &c->rejectKey, c->rejectBuf, VTCMEM_HEADER_SIZE, 0);
            if (st != rt::kPending && st != rt::kSuccess) {
                c->rejectPending = false;
                FailConnection(c, "reject could not be sent");
            }
            return;
        }
        ReceiveHeader(c);
        return;
    }
    c->rxState = RxData;
    c->rxGot = 0;
    PostReceive(c, c->rxBuf, std::min<uint32_t>(c->discardLeft, kDiscardChunk));
}

void HandleAck(MemChannel* ch, uint16_t seq) {
    const uint8_t p = ch->progress;
    if ((p != PDataAck && p != PAudioAck && p != PVideoAck) || seq != ch->seq) return;
    ++ch->seq;
    const bool wasVideo = p == PVideoAck;
    DropUnit(ch);
    if (!AfterUnit(ch)) return;
    if (ch->kind == VTCMEM_CHANNEL_MEDIA) {
        // Audio follows a video frame, video an audio entry.
        ch->videoTurn = !wasVideo;
        if (wasVideo) ch->audioLeft = kAudioBurst;
        MediaPump(ch);
    } else {
        SchedulePump(ch, 0us);
    }
}

void HandleReject(MemChannel* ch, uint16_t seq) {
    const uint8_t p = ch->progress;
    if ((p != PDataAck && p != PAudioAck && p != PVideoAck) || seq != ch->seq) return;
    Event(ch, VTCMEM_EVENT_REJECTED);
    CloseNow(ch, true);
}

// Bytes of the channel's current received unit still to come, after `more`.
uint32_t UnitRest(const MemChannel* ch, uint32_t more) {
    const MemConnection* c = ch->connection;
    uint32_t total, done;
    if (ch->kind == VTCMEM_CHANNEL_DATA) {
        total = ch->dataLength;
        done = (c->rxState == RxData ? c->rxGot : 0) + more;
    } else {
        total = c->hKind == VTCMEM_KIND_VIDEO ? ch->vrec.totalBytes : ch->arec.totalBytes;
        done = ch->received + more;
    }
    return total > done ? total - done : 0;
}

MemChannel* FindChannel(MemConnection* c, uint16_t id) {
    for (auto& ch : c->channels)
        if (ch.state != ChFree && ch.channelId == id) return &ch;
    return nullptr;
}

void OnHeader(MemConnection* c) {
    const uint8_t* h = c->rxBuf;
    if (GetU16(h) != VTCMEM_MAGIC) {
        FailConnection(c, "bad magic");
        return;
    }
    c->hChannel = GetU16(h + 2);
    c->hSeq = GetU16(h + 4);
    c->hKind = GetU16(h + 6);
    c->hLength = GetU32(h + 8);
    MemChannel* found = FindChannel(c, c->hChannel);
    c->reject = found == nullptr;
    const uint16_t kind = c->hKind;
    if (kind == VTCMEM_KIND_ACK || kind == VTCMEM_KIND_REJECT) {
        if (c->hLength != 0) {
            FailConnection(c, "acknowledgement with a length");
            return;
        }
        if (found && (found->state == ChRunning || found->state == ChPaused || found->closeAfterSend)) {
            if (kind == VTCMEM_KIND_ACK)
                HandleAck(found, c->hSeq);
            else
                HandleReject(found, c->hSeq);
        }
        ReceiveHeader(c);
        return;
    }
    // Units of data go only to a running receiving channel of the right kind;
    // others are read and thrown away.
    MemChannel* ch = nullptr;
    if (found && found->state == ChRunning && !Sending(found) && found->progress == PReady) {
        const bool media = kind == VTCMEM_KIND_VIDEO || kind == VTCMEM_KIND_AUDIO;
        if ((media && found->kind == VTCMEM_CHANNEL_MEDIA) ||
            (kind == VTCMEM_KIND_DATA && found->kind == VTCMEM_CHANNEL_DATA))
            ch = found;
    }
    c->current = ch;
    switch (kind) {
        case VTCMEM_KIND_VIDEO:
        case VTCMEM_KIND_AUDIO: {
            const uint32_t size =
                kind == VTCMEM_KIND_VIDEO ? VTCMEM_VIDEO_RECORD_SIZE : VTCMEM_AUDIO_RECORD_SIZE;
            if (c->hLength != size) {
                FailConnection(c, "record of the wrong size");
                return;
            }
            c->rxState = RxRecord;
            c->rxGot = 0;
            PostReceive(c, c->rxBuf, size);
            return;
        }
        case VTCMEM_KIND_DATA:
            c->unitBytes = c->hLength;
            if (ch) {
                ch->unitSeq = c->hSeq;
                ch->dataLength = c->hLength;
                DataTakeNode(ch);
            } else {
                c->discardLeft = c->hLength;
                Discard(c);
            }
            return;
        default:
            FailConnection(c, "unknown unit kind");
            return;
    }
}

void OnRecord(MemConnection* c) {
    MemChannel* ch = c->current;
    if (c->hKind == VTCMEM_KIND_VIDEO) {
        const MemVideoRecord rec = VtcMemGetVideoRecord(c->rxBuf);
        c->unitBytes = rec.totalBytes;
        if (!ch) {
            c->discardLeft = rec.totalBytes;
            Discard(c);
            return;
        }
        ch->vrec = rec;
        ch->unitSeq = c->hSeq;
        if (rec.totalBytes == 0) {
            ReceiveHeader(c);
            return;
        }
        VideoTakeFrame(ch);
        return;
    }
    const MemAudioRecord rec = VtcMemGetAudioRecord(c->rxBuf);
    c->unitBytes = rec.totalBytes;
    if (!ch) {
        c->discardLeft = rec.totalBytes;
        Discard(c);
        return;
    }
    ch->arec = rec;
    ch->unitSeq = c->hSeq;
    if (rec.totalBytes == 0) {
        ReceiveHeader(c);
        return;
    }
    ch->audioFirst = nullptr;
    ch->block = nullptr;
    ch->received = 0;
    AudioTakeBlock(ch);
}

MemConnection* OpenConnection(MemConnection* c) {
    return c && c->state == 1 ? c : nullptr;
}

void ResetConnection(MemConnection* c) {
    for (auto& ch : c->channels)
        if (ch.state != ChFree) ResetChannel(&ch, true);
    if (c->rxPending) Io(c, VTCMEM_IO_CANCEL, &c->rxKey, nullptr, 0, 0);
    if (c->rejectPending) Io(c, VTCMEM_IO_CANCEL, &c->rejectKey, nullptr, 0, 0);
    c->state = 0;
    c->ack = 0;
    c->io = nullptr;
    c->ioUserData = nullptr;
    c->rxWant = c->rxGot = 0;
    c->current = nullptr;
    c->reject = c->rxPending = c->rejectPending = false;
    c->rxArmed = c->pumping = c->pumpPosted = false;
    c->stageAt = c->stageEnd = 0;
    c->unitBytes = 0;
    c->rxRooms.clear();
    ++c->rxGen;
    c->rxState = RxStopped;
    c->discardLeft = 0;
    c->events.clear();
}

}  // namespace vtc::memch
