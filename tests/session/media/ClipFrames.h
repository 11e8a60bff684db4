// Writing the frames of a committed clip into a media cache, as a recorder's
// stream arrives there: codec, time and channel in the media words.
#pragma once

#include <algorithm>

#include "core/MPM.h"
#include "core/MPM_Frame.h"
#include "session/media/MediaStream.h"
#include "tools/testclips/TestClip.h"

namespace mediatest {

using testclips::MediaCodecOf;

// Writes one frame into the writer session; false when the cache has no room now.
// The record comes with the blocks the frame needs chained to it in one
// call, as a receiver of whole frames takes them (a call a block took two
// lock rounds each); blocks the pool could not give with it are taken after.
inline bool WriteClipFrame(int writer, const testclips::Frame& frame, uint32_t seconds, uint32_t ms,
                           uint16_t channel) {
    const auto bytes = static_cast<uint32_t>(frame.data.size());
    const uint32_t want = (bytes + MPM_VIDEO_BLOCK_BYTES - 1) / MPM_VIDEO_BLOCK_BYTES;
    VideoFrameRecord* f = nullptr;
    VideoBlock* last = nullptr;
    if (MPM_GetVideoFrameChain(writer, &f, want, &last) != 0 || !f) return false;
    while (f->blockCount < want) {
        VideoBlock* more[16];
        uint32_t taken = 0;
        const uint32_t ask = std::min<uint32_t>(want - f->blockCount, 16);
        if (MPM_GetVideoBuffers(writer, ask, more, &taken) != 0 || taken == 0) {
            MPM_FreeVideoFrameBuffers(writer, f);
            return false;
        }
        for (uint32_t i = 0; i < taken; ++i) {
            more[i]->prev = last;
            more[i]->next = nullptr;
            (last ? last->next : f->firstBlock) = more[i];
            last = more[i];
        }
        f->blockCount += taken;
    }
    f->frameType = frame.key ? MPM_KEY_FRAME : MEDIA_FRAME_OTHER;
    f->totalBytes = bytes;
    for (uint32_t& w : f->mediaWord) w = 0;
    MediaFrameSetInfo(f, seconds, ms, channel);
    const uint32_t codec = MediaCodecOf(frame.codec);
    f->mediaWord[MPM_FRAME_WORD_CODEC] = codec;
    uint32_t done = 0;
    for (VideoBlock* b = f->firstBlock; b; b = b->next) {
        b->dataStart = b->data;
        b->used = std::min<uint32_t>(b->capacity, bytes - done);
        b->mediaWord[MPM_BLOCK_WORD_CODEC] = codec;
        std::copy_n(frame.data.data() + done, b->used, b->dataStart);
        done += b->used;
    }
    return MPM_RetVideoFrame(writer, f) == 0;
}

}  // namespace mediatest
