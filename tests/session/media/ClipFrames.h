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
inline bool WriteClipFrame(int writer, const testclips::Frame& frame, uint32_t seconds, uint32_t ms,
                           uint16_t channel) {
    VideoFrameRecord* f = nullptr;
    if (MPM_GetVideoFrame(writer, &f) != 0 || !f) return false;
    f->frameType = frame.key ? MPM_KEY_FRAME : MEDIA_FRAME_OTHER;
    f->totalBytes = static_cast<uint32_t>(frame.data.size());
    f->blockCount = 0;
    f->firstBlock = nullptr;
    for (uint32_t& w : f->mediaWord) w = 0;
    MediaFrameSetInfo(f, seconds, ms, channel);
    f->mediaWord[MPM_FRAME_WORD_CODEC] = MediaCodecOf(frame.codec);
    VideoBlock* prev = nullptr;
    for (uint32_t done = 0; done < frame.data.size();) {
        VideoBlock* b = nullptr;
        if (MPM_GetVideoBuffer(writer, &b) != 0 || !b) {
            MPM_FreeVideoFrameBuffers(writer, f);
            return false;
        }
        b->dataStart = b->data;
        b->used = std::min<uint32_t>(b->capacity, static_cast<uint32_t>(frame.data.size()) - done);
        b->next = b->prev = nullptr;
        b->mediaWord[MPM_BLOCK_WORD_CODEC] = MediaCodecOf(frame.codec);
        std::copy_n(frame.data.data() + done, b->used, b->dataStart);
        done += b->used;
        if (prev) {
            prev->next = b;
            b->prev = prev;
        } else {
            f->firstBlock = b;
        }
        prev = b;
        ++f->blockCount;
    }
    return MPM_RetVideoFrame(writer, f) == 0;
}

}  // namespace mediatest
