/*
 * Plays queued PCM through an SDL audio device. Write puts buffer descriptions into a ring; SDL's
 * audio thread calls back through Fill, copies the bytes out and reports buffers as done one
 * callback after their end was copied. The mutex guards the ring and the list of copied indexes,
 * while the device handle belongs to the calling side.
 */
#include "player/engine/AudioSink.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>

#include "platform/sdl/SdlThread.h"

namespace {

class SdlAudioSink final : public AudioSink {
public:
    ~SdlAudioSink() override { Close(); }

    bool Open(int channels, int sampleRate, Done done) override {
        Close();
        if (channels < 1 || channels > 8 || sampleRate <= 0) return false;
        sdl::FreeThreadDataAtExit();
        m_sdl = sdl::StartSubSystem(SDL_INIT_AUDIO);
        if (!m_sdl) return false;
        SDL_AudioSpec want{};
        want.freq = sampleRate;
        want.format = AUDIO_S16SYS;
        want.channels = static_cast<Uint8>(channels);
        want.samples = static_cast<Uint16>(SdlAudioSinkFrames(sampleRate));
        want.callback = &SdlAudioSink::Fill;
        want.userdata = this;
        SDL_AudioSpec have{};
        m_done = std::move(done);
        // Allowing no changes makes SDL convert to the wanted format itself, so `have` is not
        // looked at.
        m_device = m_sdl->OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (m_device == 0) {
            m_sdl->QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        // SDL opens a device paused; without this the callback would not run.
        m_sdl->PauseAudioDevice(m_device, 0);
        return true;
    }

    void Close() override {
        if (m_device == 0) return;
        // m_m must not be held here: the Fill being waited for needs it, and both would hang.
        m_sdl->CloseAudioDevice(m_device);  // waits for a Fill under way
        m_device = 0;
        m_sdl->QuitSubSystem(SDL_INIT_AUDIO);
        std::lock_guard lk(m_m);
        // m_head can stay where it is, since an empty ring may start at any slot.
        m_count = m_copied = 0;
    }

    bool Write(int index, const uint8_t* data, uint32_t bytes) override {
        if (m_device == 0) return false;
        std::lock_guard lk(m_m);
        if (m_count == m_queue.size()) return false;
        // With head 6 and three queued, the new entry goes to slot (6 + 3) % 8 = 1.
        m_queue[(m_head + m_count++) % m_queue.size()] = {index, data, bytes, 0};
        return true;
    }

    void Pause() override {
        if (m_device) m_sdl->PauseAudioDevice(m_device, 1);
    }
    void Restart() override {
        if (m_device) m_sdl->PauseAudioDevice(m_device, 0);
    }

private:
    struct Queued {
        int index;
        const uint8_t* data;
        uint32_t bytes;
        uint32_t played;
    };

    static void Fill(void* self, Uint8* stream, int length) {
        static_cast<SdlAudioSink*>(self)->FillStream(stream, static_cast<uint32_t>(length));
    }

    // At 8000 Hz mono a call asks for 1024 bytes: a 960-byte buffer goes out whole with 64 bytes
    // of the next, and the first is reported at the next call. m_done runs with m_m held, so it
    // must not call Write.
    void FillStream(Uint8* stream, uint32_t length) {
        uint32_t at = 0;
        std::lock_guard lk(m_m);
        // The buffers whose end went out in the previous device buffer have
        // played now: until then they still count as queued, so the caller's
        // buffers hold all the sound between it and the device.
        for (std::size_t i = 0; i < m_copied; ++i)
            if (m_done) m_done(m_copiedIndex[i]);
        m_copied = 0;
        while (at < length && m_count > 0) {
            Queued& q = m_queue[m_head];
            const uint32_t n = std::min(length - at, q.bytes - q.played);
            std::memcpy(stream + at, q.data + q.played, n);
            at += n;
            q.played += n;
            if (q.played == q.bytes) {
                m_head = (m_head + 1) % m_queue.size();
                --m_count;
                // Cannot overflow: the lock keeps Write out, so one call empties at most eight
                // entries.
                m_copiedIndex[m_copied++] = q.index;
            }
        }
        // SDL 2 does not clear the stream, so a shortfall is filled with zeros, silence in signed
        // samples.
        if (at < length) std::memset(stream + at, 0, length - at);
    }

    const sdl::Api* m_sdl = nullptr;  // set with the device
    SDL_AudioDeviceID m_device = 0;
    Done m_done;
    std::mutex m_m;
    // The buffers queued, in order: a ring, so queuing allocates nothing.
    std::array<Queued, 8> m_queue{};
    std::size_t m_head = 0, m_count = 0;
    // The buffers copied out whole into the device buffer that plays now.
    std::array<int, 8> m_copiedIndex{};
    std::size_t m_copied = 0;
};

}  // namespace

int SdlAudioSinkFrames(int sampleRate) {
    // At 8000 Hz 256 doubles to 512 (exactly 64 ms) and stops; at 48000 Hz the result is 2048. The
    // 32768 cap keeps it within the Uint16 of the spec.
    int frames = 256;
    while (frames < 32768 && int64_t(frames) * 2 * 1000 <= int64_t(sampleRate) * 64) frames *= 2;
    return frames;
}

std::unique_ptr<AudioSink> MakeSdlAudioSink() {
    return std::make_unique<SdlAudioSink>();
}
