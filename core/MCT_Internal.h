// Framework internals shared by the files of the message framework.
#pragma once

#include <cstdint>

// Delivers MCT_MSG_QUIT to a module's own queue: retried every 100 ms while
// the queue is full, up to the quit patience; then the oldest waiting
// message is dropped to make room, so that a shutdown never waits forever.
void MctDeliverQuit(uint16_t module);
