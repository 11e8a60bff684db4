// Audio capture: up to 48 capture instances of the default recording
// device, one per distinct (sample rate, buffer size), each shared by every
// talk-back slot that needs it. The device's callback only copies into one
// of 8 recording buffers and wakes the instance's thread
// ("Audio_In_Main_Thread"), which copies each filled buffer into the
// instance's capture cache (a frame cache of 8 nodes of the buffer size);
// readers take the recorded PCM from there. A reader that falls behind
// loses buffers; the device never waits.
#pragma once

#include <cstdint>

#include "session/media/AudioCapture.h"

inline constexpr int kAudioInSlots = 48;

// Reference-counted start and stop (message framework, memory pools); the
// last stop closes every open instance.
int AudioIn_Init();
int AudioIn_Shutdown();
// → the capture cache id of the instance for (rate, buffer size), shared
// when one is open; -2 when the recording device cannot be opened, -1 when
// it cannot be started (or the module is not started).
int AudioIn_Open(int sampleRate, uint16_t bufferSize);
// 0, or -1 (module not started, negative id, id not open). The last user
// closes the device and ends the thread.
int AudioIn_Close(int captureCache);
// The users of the instance of a capture cache (0 when none is open).
int AudioIn_Users(int captureCache);
// Where the recording devices come from (the SDL2 device by default; tests
// feed samples through their own). An empty factory restores the default.
void AudioIn_SetCaptureFactory(AudioCaptureFactory factory);
