// Where a tracked face box stands at the time of a frame: the recorder
// reports each face with the time of its last update, its centre and its
// velocity, and the display moves the box on by the frame's age so the box
// follows the face between updates.
#pragma once

#include <cstdint>

// One tracked box, as the recorder reports it.
struct FaceBoxTrack {
    int32_t seconds;  // time of the last update
    int32_t milliseconds;
    int32_t halfSize;  // pixels
    int32_t centreX;   // 1/1024 pixel
    int32_t centreY;
    int32_t velocityX;  // 1/1024 pixel per millisecond
    int32_t velocityY;
};
static_assert(sizeof(FaceBoxTrack) == 28);

// The box at the frame's time: the centre moved by velocity × age, rounded
// to the nearest pixel (half-way goes up), then the half size either way.
// Arithmetic wraps as signed 32-bit values do. → 0, or -1 when an argument
// is missing or the frame is older than the update.
int FaceBox_Extrapolate(const FaceBoxTrack* track, uint32_t frameSeconds, uint32_t frameMilliseconds,
                        int32_t* left, int32_t* top, int32_t* right, int32_t* bottom);
