// The sound device one audio output instance plays into: 16-bit PCM at a
// channel count and a sample rate, fed whole buffers that it gives back one
// by one, in order, once each has played.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

class AudioSink {
public:
    // Called with a buffer's index when it has played, on the device's own
    // thread: it must only note the fact and wake someone.
    using Done = std::function<void(int buffer)>;

    virtual ~AudioSink() = default;
    // Opens the device, playing (not paused). false when it cannot be had.
    virtual bool Open(int channels, int sampleRate, Done done) = 0;
    // Stops at once and drops what is queued (no Done for it); no Done call
    // runs or follows once it returns. Opening again after it is allowed.
    virtual void Close() = 0;
    // Queues `bytes` of buffer `index`; the memory stays the caller's and
    // valid until its Done or Close.
    virtual bool Write(int index, const uint8_t* data, uint32_t bytes) = 0;
    virtual void Pause() = 0;
    virtual void Restart() = 0;
};

using AudioSinkFactory = std::function<std::unique_ptr<AudioSink>()>;

// A sink on the system's default sound output (SDL2; the SDL_AUDIODRIVER
// environment variable picks the driver, "dummy" plays into nothing). It
// holds at most eight buffers (Write refuses a ninth). A buffer is done
// once the device buffer that took its end has played (when the device
// asks for the next one), so the caller's queued buffers count all the
// sound between it and the device.
std::unique_ptr<AudioSink> MakeSdlAudioSink();
// The sample frames of the SDL device's own buffer at a rate: the largest
// power of two (at least 256) that plays in at most 64 ms, so the device
// thread wakes about as often as a 60 ms buffer goes, whatever the rate.
int SdlAudioSinkFrames(int sampleRate);
