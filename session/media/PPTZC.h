// The PTZ controller (joystick and PTZ commands); only its release so far.
//
// Kept to what the session control core and the media frame tunnel use so
// far: reference-counted start and stop (the first start creates, later
// starts only count, the last stop destroys) and the bookkeeping of slots,
// servers and links.
#pragma once

#include <cstdint>

struct PtzController;
void PPTZC_Release(PtzController* controller);
