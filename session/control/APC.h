// Talk-back slots of the session control: 64 process-wide slots, each a
// live stream to a recorder and a talk-back post slot that sends the audio
// of the slot's own media cache.
//
// Reference counted: the first APC_Init starts the live stream manager and
// talk-back posting and creates the slots (with a media cache of 48 audio
// blocks each while the media pools run), later calls only count; the last
// APC_Shutdown closes every slot and stops them again.
//
// Any thread may open and close slots; the slot table has one lock, which
// the talk-back module's callback takes too, so the talk-back and the
// stream are started and stopped outside it.
#pragma once

#include <cstdint>

#include "session/control/ServiceRecord.h"
#include "session/media/AudioFmt.h"

namespace rt {
class Pool;
}  // namespace rt

inline constexpr int kApcSlots = 64;

struct ApcSlot {
    int mediaCache = -1;
    int stream = -1;
    int post = -1;
    uint16_t channel = 0;
    bool active = false;
    bool opening = false;      // reserved by an open under way
    bool firstPacket = false;  // its first packet came while opening, with this codec
    uint32_t firstCodec = 0;
};

int APC_Init(rt::Pool* pool);
int APC_Shutdown();
int APC_UserCount();
// → slot 0..63, or -1 (no free slot, channel 0, no service or address, the
// stream or the talk-back could not start; nothing stays open then).
int APC_OpenSlot(const ServiceRecord* service, const AudioFormat& format, uint16_t port, uint16_t channel,
                 uint16_t streamOption, bool mapCodec);
// → 0, or -1 for a slot outside 0..63.
int APC_CloseSlot(int slot);
// What the slot holds now (a copy).
ApcSlot APC_GetSlot(int slot);
// Given to the talk-back module: connects the slot's stream.
void vcc_AudioSlotCallBack(uint32_t value, int slot);
