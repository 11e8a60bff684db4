// Media memory pools: all audio and video data that moves inside the session
// component.
//
// Three pools of preallocated units (audio blocks, video blocks and video
// frame records) and a table of media caches. A media cache pairs an audio
// frame cache and a video frame cache; a media session pairs a session on
// each. Writers take empty units, fill them and commit them into a media
// cache; readers take committed audio entries and video frames in order,
// read them in place and give them back. A party that finds nothing waits
// for a message of the module message framework (payload: its 4-byte user
// data), never by blocking:
//   0x110F writer: audio blocks are free again
//   0x1110 writer: the audio cache has room again
//   0x1111 writer: video blocks are free again
//   0x1112 writer: the video cache has room again (or a frame record is free)
//   0x1113 reader: audio data available
//   0x1114 reader: video data available
// A reader of video starts only at a key frame, and a writer-priority reader
// that falls behind is moved on to the next key frame.
//
// Nothing is allocated after start. Any thread may call.
#pragma once

#include <cstdint>

inline constexpr uint32_t MPM_AUDIO_BLOCK_BYTES = 2112;
inline constexpr uint32_t MPM_VIDEO_BLOCK_BYTES = 1600;

// Unit states.
inline constexpr uint32_t MPM_BLOCK_FREE = 0;
inline constexpr uint32_t MPM_AUDIO_TAKEN = 1;
inline constexpr uint32_t MPM_AUDIO_COMMITTED = 2;
inline constexpr uint32_t MPM_VIDEO_TAKEN = 3;
inline constexpr uint32_t MPM_VIDEO_COMMITTED = 4;
inline constexpr uint32_t MPM_FRAME_TAKEN = 5;
inline constexpr uint32_t MPM_FRAME_COMMITTED = 6;

inline constexpr uint8_t MPM_KEY_FRAME = 1;

// Messages.
inline constexpr uint16_t MPM_MSG_AUDIO_BLOCKS_FREE = 0x110F;
inline constexpr uint16_t MPM_MSG_AUDIO_ROOM = 0x1110;
inline constexpr uint16_t MPM_MSG_VIDEO_BLOCKS_FREE = 0x1111;
inline constexpr uint16_t MPM_MSG_VIDEO_ROOM = 0x1112;
inline constexpr uint16_t MPM_MSG_AUDIO_DATA = 0x1113;
inline constexpr uint16_t MPM_MSG_VIDEO_DATA = 0x1114;

inline constexpr int MPM_KEY_FRAME_WAITING = 80;

// Table sizes of the component build.
inline constexpr uint32_t MPM_DEFAULT_MEDIA_CACHES = 1024;
inline constexpr uint32_t MPM_DEFAULT_MEDIA_SESSIONS = 1024 * 17;
inline constexpr uint32_t MPM_MAX_NODES = 1024;

// A block of audio or video data. The data area never moves; the writer
// sets the data start (inside the area) and the bytes used from it. The
// media words and bytes carry what the writers tell the readers (codec,
// time, ...); the pools never look at them. A header fills one cache line
// exactly (the pointers first, so nothing pads between the fields): a walk
// over a frame's blocks touches one line a block.
struct alignas(64) MediaBlock {
    uint8_t* dataStart;
    uint8_t* data;
    MediaBlock* next;
    MediaBlock* prev;
    uint32_t used;
    uint32_t capacity;
    uint32_t state;
    uint32_t mediaWord[4];
    uint8_t mediaByte[4];
};
static_assert(sizeof(MediaBlock) == 64);
using AudioBlock = MediaBlock;
using VideoBlock = MediaBlock;

// One step of a walk over units (blocks or frame records) linked in a chain
// or a pool's free list, from `t`, whose link on is `next`. Units taken
// together lie side by side in their table mostly (a frame's blocks are
// given back in chain order and taken again in that order), so a walk
// guesses the neighbour: on a right guess the processor goes on with an
// address it has not had to load, where each step of the walk would
// otherwise wait for the link read just before it. The guess must reach the
// code as an address computed from `t`, with only a branch tying it to the
// link: where the compiler sees the comparison, it knows the two equal on
// the branch taken and hands on the loaded link on both (an empty barrier on
// the guess does not stop that), so the comparison and its jump are its own
// instructions where they can be.
//
// On a right guess the walk goes on at `t + 1` when `guessed(t + 1)` says
// so, otherwise at the link when `linked(next)` does; `t` becomes the unit
// stepped to, and the answer is whether the walk goes on. A walk so checks
// on a right guess only what the guess alone leaves open (a link may be null
// or lie outside its table; the neighbour never is null).
template <class T, class Guessed, class Linked>
[[gnu::always_inline]] inline bool mpm_Step(T*& t, T* next, Guessed guessed, Linked linked) {
    T* const guess = t + 1;
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    asm goto("cmp %0, %1\n\tjne %l[other]" : : "r"(next), "r"(guess) : "cc" : other);
    t = guess;
    return guessed(guess);
other:
    t = next;
    return linked(next);
#else
    if (next != guess) {
        t = next;
        return linked(next);
    }
    asm("" : "+r"(guess));
    t = guess;
    return guessed(guess);
#endif
}

// The unit after `t` in its chain or a pool's free list, guessed so.
template <class T>
[[gnu::always_inline]] inline T* mpm_Following(T* t) {
    T* u = t;
    mpm_Step(
        u, t->next, [](T*) { return true; }, [](T*) { return true; });
    return u;
}

// One video frame: a chain of video blocks from `firstBlock`.
struct VideoFrameRecord {
    uint8_t frameType;  // MPM_KEY_FRAME for a key frame
    uint32_t state;
    VideoBlock* firstBlock;
    uint32_t blockCount;
    uint32_t totalBytes;
    VideoFrameRecord* next;
    VideoFrameRecord* prev;
    uint32_t mediaWord[10];
};

// Sizes the media cache and media session tables for the next first start
// (the offline player's build uses smaller ones); 0 keeps a size.
void MPM_SetTableSizes(uint32_t mediaCaches, uint32_t mediaSessions);

// Reference-counted start and stop; only the first start's counts count.
int MPM_InitMemPoolMedia(int audioBlocks, int videoBlocks, int frameRecords);
int MPM_ReleaseMemPoolMedia();

// Caches: returns the media cache id (1..1024).
int MPM_Create_Media_Cache(int audioNodes, int videoNodes);
int mpm_DestroyCache(int mediaCacheId);
// Drops everything in both halves of a cache, held units too (forced flush).
int MPM_FlushCache(int mediaCacheId);

// Sessions. Orientation 1 reader priority, 2 writer priority; first position
// 1 newest, 2 oldest; read/write kind 1 reader, 2 writer.
int MPM_RegisterSession(int mediaCacheId, int orientation, int rwKind, uint32_t userData,
                        uint16_t notifyModule);
int MPM_RegisterSessionEx(int mediaCacheId, uint16_t notifyModule, int orientation, int firstPosition,
                          int rwKind, uint32_t userData);
int MPM_RegisterAudioSession(int mediaCacheId, uint16_t notifyModule, int orientation, int firstPosition,
                             int rwKind, uint32_t userData);
int MPM_UnregisterSession(int mediaSessionId);
int MPM_UnregisterAudioSession(int mediaSessionId);

// Data. Writers: 0 done, 1 wait for the armed message. Readers: 0 a unit
// was taken (or given back), 1 nothing yet (message armed).
int MPM_GetAudioBuffer(int mediaSessionId, AudioBlock** block);
int MPM_RetAudioBuffer(int mediaSessionId, AudioBlock* block);
int MPM_RetAudioEmptyBuffer(int mediaSessionId, AudioBlock* block);
int MPM_GetVideoBuffer(int mediaSessionId, VideoBlock** block);
// Takes up to `count` empty video blocks at once into `blocks` (`*taken`
// of them, unchained); 0 when at least one was taken, 1 when none was free
// (wait as for MPM_GetVideoBuffer), -1 on an error.
int MPM_GetVideoBuffers(int mediaSessionId, uint32_t count, VideoBlock** blocks, uint32_t* taken);
int MPM_RetVideoBuffer(int mediaSessionId, VideoBlock* block);
// Writer: takes an empty frame record and up to `count` empty video blocks
// for it (`*taken` of them, unchained) in one call. 0 when the frame was
// taken: with fewer blocks than asked when the pool had fewer, with none
// when it had none (then wait as for MPM_GetVideoBuffers answering 1); 1
// when no frame could be had now (wait as for MPM_GetVideoFrame); -1 on an
// error.
int MPM_GetVideoFrameBuffers(int mediaSessionId, VideoFrameRecord** frame, uint32_t count,
                             VideoBlock** blocks, uint32_t* taken);
// Writer: as MPM_GetVideoFrameBuffers (the same blocks, in the same order),
// with the blocks chained to the frame instead of listed: its first block
// and block count are set, each block's next and prev link it to the ones
// taken before and after it, and the last is `*last` (nullptr with none).
// A receiver of whole frames so gets a chain ready to fill, without a walk
// of its own that links the blocks again.
int MPM_GetVideoFrameChain(int mediaSessionId, VideoFrameRecord** frame, uint32_t count, VideoBlock** last);
int MPM_GetVideoFrame(int mediaSessionId, VideoFrameRecord** frame);
int MPM_RetVideoFrame(int mediaSessionId, VideoFrameRecord* frame);
int MPM_RetVideoEmptyFrame(int mediaSessionId, VideoFrameRecord* frame);
int MPM_PutBackVideoFrame(int mediaSessionId, VideoFrameRecord* frame);
// Reader: how many video frames and audio entries it may hold at once (see
// MP_SetReaderHolds): a sender that gathers units into one write takes the
// next while it holds the earlier ones. 0 done, -1 for a writer or a count
// out of range.
int MPM_SetReaderHolds(int mediaSessionId, uint32_t count);
// 80 when a key frame waits at or after the reader's next position, else 0.
int MPM_CheckVideoKeyFrame(int mediaSessionId);

// How often a writer moved this writer-priority reader on to the next key
// frame past video it had not read; -1 for no reader session.
int MPM_GetVideoSkips(int mediaSessionId);

// What the pools hold now (for tests and monitoring).
struct MPM_PoolCounts {
    uint32_t audioFree, audioTotal;
    uint32_t videoFree, videoTotal;
    uint32_t framesFree, framesTotal;
    uint32_t reservedVideoNodes;
};
int MPM_GetPoolCounts(MPM_PoolCounts* counts);

// The frame caches behind a media cache (for code that inspects them).
int mpm_GetFrameCacheIds(int mediaCacheId, int* audioCacheId, int* videoCacheId);
