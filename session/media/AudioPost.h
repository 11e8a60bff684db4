// Talk-back posting: 48 slots that send audio from a media cache to a
// recorder. Encoding and sending are not built yet.
//
// Kept to what the session control core and the media frame tunnel use so
// far: reference-counted start and stop (the first start creates, later
// starts only count, the last stop destroys) and the bookkeeping of slots,
// servers and links.
#pragma once

#include <cstdint>

#include "session/media/AudioFmt.h"

inline constexpr int kAudioPostSlots = 48;
using AudioSlotCallback = void (*)(uint32_t value, int slot);
int AudioPost_Init();
void AudioPost_Shutdown();
// Who is told when a talk-back stream is to be connected.
void AudioPost_SetSlotCallback(AudioSlotCallback callback);
// → post slot 0..47, or -1.
int AudioPost_Start(int mediaCache, const AudioFormat& format, int callerSlot);
void AudioPost_Stop(int postSlot);
int AudioPost_UserCount();
