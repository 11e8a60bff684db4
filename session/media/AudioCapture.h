// The recording device a capture instance reads: 16-bit mono PCM at a
// sample rate, handed over in pieces of any size on the device's own thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

class AudioCapture {
public:
    // Called with recorded bytes on the device's thread: it must only copy
    // them and wake someone.
    using Data = std::function<void(const uint8_t* pcm, uint32_t bytes)>;

    virtual ~AudioCapture() = default;
    // Opens the default recording device, not yet recording. false when it
    // cannot be had.
    virtual bool Open(int sampleRate, Data data) = 0;
    // Starts recording; false when the device refuses.
    virtual bool Start() = 0;
    // Stops and closes; no Data call runs or follows once it returns.
    virtual void Close() = 0;
};

using AudioCaptureFactory = std::function<std::unique_ptr<AudioCapture>()>;

// The system's default recording device through SDL2 (SDL_AUDIODRIVER picks
// the driver: "disk" reads the file SDL_DISKAUDIOFILEIN names).
std::unique_ptr<AudioCapture> MakeSdlAudioCapture();
