#include "session/media/FaceBox.h"

namespace {

// Signed 32-bit arithmetic with wrap-around, without relying on signed
// overflow (undefined in C++): the sums are taken in 64 bits and cut.
int32_t Wrap(int64_t v) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v)));
}

int32_t Move(int32_t centre, int32_t velocity, int32_t age) {
    const int32_t moved = Wrap(int64_t{centre} + Wrap(int64_t{velocity} * age) + 512);
    return moved >> 10;  // arithmetic shift: negative positions round down too
}

}  // namespace

int FaceBox_Extrapolate(const FaceBoxTrack* track, uint32_t frameSeconds, uint32_t frameMilliseconds,
                        int32_t* left, int32_t* top, int32_t* right, int32_t* bottom) {
    if (!track || !left || !top || !right || !bottom) return -1;
    const int32_t age = Wrap(Wrap((int64_t{Wrap(frameSeconds)} - track->seconds) * 1000) -
                             track->milliseconds + frameMilliseconds);
    if (age < 0) return -1;
    const int32_t x = Move(track->centreX, track->velocityX, age);
    const int32_t y = Move(track->centreY, track->velocityY, age);
    *left = Wrap(int64_t{x} - track->halfSize);
    *right = Wrap(int64_t{x} + track->halfSize);
    *top = Wrap(int64_t{y} - track->halfSize);
    *bottom = Wrap(int64_t{y} + track->halfSize);
    return 0;
}
