// Writing and reading the media units of a media cache in tests: video
// frames whose bytes and media words follow from a tag, and audio entries.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/MPM.h"

namespace mediatest {

using Bytes = std::vector<uint8_t>;

// A frame of `size` bytes, every byte `tag + offset`, into a writer session.
inline void WriteFrame(int writer, uint8_t tag, uint32_t size, bool key) {
    VideoFrameRecord* f = nullptr;
    ASSERT_EQ(MPM_GetVideoFrame(writer, &f), 0);
    f->frameType = key ? MPM_KEY_FRAME : 0;
    f->totalBytes = size;
    f->blockCount = 0;
    f->firstBlock = nullptr;
    for (int i = 0; i < 10; ++i) f->mediaWord[i] = tag * 100u + i;
    VideoBlock* prev = nullptr;
    // No step in the loop header: done grows by what each block took. A size of 0 skips the loop
    // and leaves a frame with no blocks.
    for (uint32_t done = 0; done < size;) {
        VideoBlock* b = nullptr;
        ASSERT_EQ(MPM_GetVideoBuffer(writer, &b), 0);
        b->dataStart = b->data;
        b->used = std::min(b->capacity, size - done);
        b->next = b->prev = nullptr;
        b->mediaWord[0] = 7000u + tag;
        // The offset runs on across blocks through done and wraps at 256: tag 250 at offset 10
        // gives 4. FrameBytes computes the same bytes, so a comparison does not depend on how the
        // frame was split.
        for (uint32_t i = 0; i < b->used; ++i) b->dataStart[i] = uint8_t(tag + done + i);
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
    ASSERT_EQ(MPM_RetVideoFrame(writer, f), 0);
}
// Fills a single block, so size must fit in one. Bytes are tag ^ offset, not the sum used for
// frames: tag 6 at offset 5 gives 3. Tag 3 gives the words 30, 31 and 32.
inline void WriteAudio(int writer, uint8_t tag, uint32_t size) {
    AudioBlock* b = nullptr;
    ASSERT_EQ(MPM_GetAudioBuffer(writer, &b), 0);
    b->dataStart = b->data;
    b->used = size;
    b->next = b->prev = nullptr;
    for (int i = 0; i < 3; ++i) b->mediaWord[i] = tag * 10u + i;
    for (uint32_t i = 0; i < size; ++i) b->dataStart[i] = uint8_t(tag ^ i);
    ASSERT_EQ(MPM_RetAudioBuffer(writer, b), 0);
}

// A copy of a frame's contents, still usable after ReadFrame has returned the record and its
// blocks to the cache.
struct Frame {
    uint8_t type;
    uint32_t words[8];
    uint32_t blockWord;
    Bytes bytes;
    uint32_t blocks;
    bool lastMarked;
};
inline bool ReadFrame(int reader, Frame& out) {
    VideoFrameRecord* f = nullptr;
    if (MPM_GetVideoFrame(reader, &f) != 0 || !f) return false;
    // Callers reuse one Frame: without this reset the bytes would pile up behind the previous
    // frame's, and lastMarked would keep its old value for a frame without blocks.
    out = {};
    out.type = f->frameType;
    for (int i = 0; i < 8; ++i) out.words[i] = f->mediaWord[i];
    out.blocks = f->blockCount;
    out.blockWord = f->firstBlock ? f->firstBlock->mediaWord[0] : 0;
    for (VideoBlock* b = f->firstBlock; b; b = b->next) {
        out.bytes.insert(out.bytes.end(), b->dataStart, b->dataStart + b->used);
        if (!b->next) out.lastMarked = b->mediaByte[3] == 1;
    }
    EXPECT_EQ(MPM_RetVideoFrame(reader, f), 0);
    return true;
}
inline bool ReadAudio(int reader, Bytes& out, uint32_t* word1) {
    AudioBlock* b = nullptr;
    if (MPM_GetAudioBuffer(reader, &b) != 0 || !b) return false;
    out.clear();
    *word1 = b->mediaWord[1];
    // An entry written as one block may arrive as a chain, so the bytes of all its blocks are
    // joined; word1 comes from the first block alone.
    for (AudioBlock* x = b; x; x = x->next) out.insert(out.end(), x->dataStart, x->dataStart + x->used);
    EXPECT_EQ(MPM_RetAudioBuffer(reader, b), 0);
    return true;
}
inline Bytes FrameBytes(uint8_t tag, uint32_t size) {
    Bytes b(size);
    for (uint32_t i = 0; i < size; ++i) b[i] = uint8_t(tag + i);
    return b;
}

}  // namespace mediatest
