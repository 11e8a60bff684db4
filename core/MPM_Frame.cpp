/*
 * Moves whole video frames through the media pools for callers that hold a media session: copying,
 * filling, writing, giving back and draining them. A frame under construction is a null-ended
 * chain of blocks from its first block, with the block count kept in step, so that an interrupted
 * copy can go on and a failed fill can be undone. Nothing here waits; when the pool has no block,
 * the call returns and the caller decides when to try again.
 */
#include "core/MPM_Frame.h"

#include <algorithm>
#include <cstring>

int MPM_CopyVideoFrame(const VideoFrameRecord* source, VideoFrameRecord* destination, int writerSession) {
    if (!source || !destination || !source->firstBlock) return -2;
    // Skip what an earlier call already copied.
    const VideoBlock* from = source->firstBlock;
    VideoBlock* tail = nullptr;
    // The destination's block count is the resume point, so it must be 0 on a first call. If a
    // copy of 5 blocks stopped after 2, this leaves `tail` at the second copied block and `from`
    // at the third source block.
    for (uint32_t i = 0; i < destination->blockCount; ++i) {
        tail = tail ? tail->next : destination->firstBlock;
        if (!from || !tail) return -2;
        from = from->next;
    }
    for (uint32_t copied = destination->blockCount; copied < source->blockCount; ++copied) {
        if (!from) {
            destination->blockCount = copied;
            return -2;
        }
        VideoBlock* block = nullptr;
        if (MPM_GetVideoBuffer(writerSession, &block) != 0) {
            destination->blockCount = copied;
            return -1;
        }
        block->prev = tail;
        block->next = nullptr;
        if (tail)
            tail->next = block;
        else
            destination->firstBlock = block;
        block->dataStart = block->data;
        // Never more than the new block holds.
        block->used = std::min(from->used, block->capacity);
        if (block->used) std::memcpy(block->data, from->dataStart, block->used);
        // Only this media word travels with a block; the frame's type and total bytes are left to
        // the caller.
        block->mediaWord[0] = from->mediaWord[0];
        tail = block;
        from = from->next;
    }
    destination->blockCount = source->blockCount;
    return 0;
}

// Each loop ends at the first non-zero answer, be it "nothing yet" or an error.
void MPM_FlushReaderSession(int readerSession) {
    VideoFrameRecord* frame = nullptr;
    while (MPM_GetVideoFrame(readerSession, &frame) == 0) MPM_RetVideoFrame(readerSession, frame);
    AudioBlock* block = nullptr;
    while (MPM_GetAudioBuffer(readerSession, &block) == 0) MPM_RetAudioBuffer(readerSession, block);
}

int MPM_FreeVideoFrameBuffers(int writerSession, VideoFrameRecord* frame) {
    if (!frame) return -1;
    for (VideoBlock* b = frame->firstBlock; b;) {
        // Read before the block goes back, since the pool may relink it from then on.
        VideoBlock* following = b->next;
        MPM_RetVideoBuffer(writerSession, b);
        b = following;
    }
    frame->firstBlock = nullptr;
    frame->blockCount = 0;
    return MPM_RetVideoEmptyFrame(writerSession, frame);
}

int MPM_FillVideoFrame(int writerSession, VideoFrameRecord* f, const void* data, uint32_t length) {
    f->firstBlock = nullptr;
    f->blockCount = 0;
    f->totalBytes = length;
    const auto* src = static_cast<const uint8_t*>(data);
    VideoBlock* tail = nullptr;
    // `!tail` forces one pass for a length of 0, giving a single empty block. With 1600-byte
    // blocks, 4000 bytes become 1600, 1600 and 800.
    for (uint32_t done = 0; done < length || !tail;) {
        VideoBlock* b = nullptr;
        if (MPM_GetVideoBuffer(writerSession, &b) != 0 || !b) {
            MPM_FreeVideoFrameBuffers(writerSession, f);
            return -1;
        }
        b->dataStart = b->data;
        b->used = std::min(b->capacity, length - done);
        if (b->used) std::memcpy(b->data, src + done, b->used);
        done += b->used;
        // Ends the chain before another block is asked for, as the clean-up on failure walks it to
        // null.
        b->next = nullptr;
        b->prev = tail;
        (tail ? tail->next : f->firstBlock) = b;
        tail = b;
        ++f->blockCount;
    }
    return 0;
}

int MPM_WriteVideoFrame(int writerSession, const void* data, uint32_t length) {
    VideoFrameRecord* f = nullptr;
    if (MPM_GetVideoFrame(writerSession, &f) != 0 || !f) return -1;
    f->frameType = MPM_KEY_FRAME;
    // A failed fill has already given the frame back, so it must not be freed again here; a
    // refused commit below still leaves that to do.
    if (MPM_FillVideoFrame(writerSession, f, data, length) != 0) return -1;
    if (MPM_RetVideoFrame(writerSession, f) != 0) {
        MPM_FreeVideoFrameBuffers(writerSession, f);
        return -1;
    }
    return 0;
}
