// Talk-back posting: up to 48 slots, each encoding the workstation's
// microphone into a device's audio format and writing one audio buffer per
// packet into the slot's output media cache (which the live stream manager
// sends to the device). Each slot has its own thread
// ("Audio_Post_Main_Thread") and encoder state; the microphone comes from a
// shared capture instance (AudioIn.h). A slot of the same format as a
// running one copies that slot's packets instead of encoding them again.
//
// Packets: the encoded bytes (behind a frame tag header when the slot is
// tagged), media word 0 the codec (254 when tagged), words 1 and 2 the
// workstation's local time as seconds since 1970 and milliseconds. When the
// output cache has no free buffer the PCM is dropped: the capture never waits.
#pragma once

#include <cstdint>

#include "core/MediaWords.h"
#include "session/media/AudioFmt.h"

inline constexpr int kAudioPostSlots = 48;
// Media words of a talk-back packet (beside MPM_BLOCK_WORD_CODEC): its
// time, on this workstation's local clock.
inline constexpr int kAudioPostWordSeconds = MPM_AUDIO_WORD_SECONDS;
inline constexpr int kAudioPostWordMillis = MPM_AUDIO_WORD_MILLIS;

// Called once per slot after its first packet is committed, with the
// packet's codec field and the slot's user value.
using AudioSlotCallback = void (*)(uint32_t codec, int userValue);

// Reference-counted start and stop: the message framework, the capture
// module and the codec glue start with it; the last stop stops every slot.
int AudioPost_Init();
void AudioPost_Shutdown();
// Who is told of a slot's first packet.
void AudioPost_SetSlotCallback(AudioSlotCallback callback);
// → slot 0..47; -1 (module not started, codec not accepted, no free slot);
// -2 (the capture cannot be opened). Codecs: 129, 130, 133-136, 139-142,
// 144, 145, 150, 155, and 143 only in channel mode 2.
int AudioPost_Start(int outputCache, uint32_t codec, uint16_t channelMode, uint32_t sampleRate,
                    uint16_t packetBytes, uint8_t optionA, uint8_t optionB, bool tagged, int userValue);
// 0, or -1 (module not started, slot above 47, slot not running).
int AudioPost_Stop(int slot);
// The PCM bytes of one packet of the slot's format (the capture's buffer size).
int AudioPost_PcmFrameBytes(uint32_t codec, uint32_t sampleRate, uint16_t packetBytes);
// The capture cache a running slot reads (-1 for none) and the slot whose
// packets it copies (-1 when it encodes itself); for tests and monitoring.
int AudioPost_CaptureOf(int slot);
int AudioPost_SourceOf(int slot);
int AudioPost_UserCount();
