#include "player/engine/AudioSink.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <mutex>

namespace {

class SdlAudioSink final : public AudioSink {
public:
    ~SdlAudioSink() override { Close(); }

    bool Open(int channels, int sampleRate, Done done) override {
        Close();
        if (channels < 1 || channels > 8 || sampleRate <= 0) return false;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        SDL_AudioSpec want{};
        want.freq = sampleRate;
        want.format = AUDIO_S16SYS;
        want.channels = static_cast<Uint8>(channels);
        want.samples = 512;
        want.callback = &SdlAudioSink::Fill;
        want.userdata = this;
        SDL_AudioSpec have{};
        m_done = std::move(done);
        m_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (m_device == 0) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        SDL_PauseAudioDevice(m_device, 0);
        return true;
    }

    void Close() override {
        if (m_device == 0) return;
        SDL_CloseAudioDevice(m_device);  // waits for a Fill under way
        m_device = 0;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        std::lock_guard lk(m_m);
        m_queue.clear();
    }

    bool Write(int index, const uint8_t* data, uint32_t bytes) override {
        if (m_device == 0) return false;
        std::lock_guard lk(m_m);
        m_queue.push_back({index, data, bytes, 0});
        return true;
    }

    void Pause() override {
        if (m_device) SDL_PauseAudioDevice(m_device, 1);
    }
    void Restart() override {
        if (m_device) SDL_PauseAudioDevice(m_device, 0);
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

    void FillStream(Uint8* stream, uint32_t length) {
        uint32_t at = 0;
        std::lock_guard lk(m_m);
        while (at < length && !m_queue.empty()) {
            Queued& q = m_queue.front();
            const uint32_t n = std::min(length - at, q.bytes - q.played);
            std::memcpy(stream + at, q.data + q.played, n);
            at += n;
            q.played += n;
            if (q.played == q.bytes) {
                const int index = q.index;
                m_queue.pop_front();
                if (m_done) m_done(index);
            }
        }
        if (at < length) std::memset(stream + at, 0, length - at);
    }

    SDL_AudioDeviceID m_device = 0;
    Done m_done;
    std::mutex m_m;
    std::deque<Queued> m_queue;
};

}  // namespace

std::unique_ptr<AudioSink> MakeSdlAudioSink() {
    return std::make_unique<SdlAudioSink>();
}
