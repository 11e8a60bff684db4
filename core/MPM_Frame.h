// Helpers over the video frames and blocks of the media pools, shared by the
// service links and the playback and recording modules.
#pragma once

#include "core/MPM.h"

// Copies every block of `source` into new blocks of the writer session,
// chained to `destination`. 0 done; -1 the session had no free block now
// (call again with the same frames later: the blocks already copied, counted
// in the destination's block count, are not copied twice); -2 the source has
// no block or its chain is shorter than its block count.
int MPM_CopyVideoFrame(const VideoFrameRecord* source, VideoFrameRecord* destination, int writerSession);

// Takes and gives back every video frame and audio entry the reader session
// could still take.
void MPM_FlushReaderSession(int readerSession);

// Gives back every block of an uncommitted frame and then the frame.
int MPM_FreeVideoFrameBuffers(int writerSession, VideoFrameRecord* frame);

// Chains `length` bytes (in at least one block) to the taken, uncommitted
// frame `frame` of the writer session and sets its block count and bytes.
// 0 done; -1 no block was free now: the blocks and the frame are given back.
int MPM_FillVideoFrame(int writerSession, VideoFrameRecord* frame, const void* data, uint32_t length);

// Writes `length` bytes as one key frame of the writer session, in as many
// blocks as they take (at least one). 0 written; -1 no frame or block could
// be had now (nothing is kept) or the frame was refused.
int MPM_WriteVideoFrame(int writerSession, const void* data, uint32_t length);
