#include "platform/sdl/SdlThread.h"
#include "session/media/AudioCapture.h"

namespace {

class SdlAudioCapture final : public AudioCapture {
public:
    ~SdlAudioCapture() override { Close(); }

    bool Open(int sampleRate, Data data) override {
        Close();
        if (sampleRate <= 0) return false;
        sdl::FreeThreadDataAtExit();
        m_sdl = sdl::StartSubSystem(SDL_INIT_AUDIO);
        if (!m_sdl) return false;
        SDL_AudioSpec want{};
        want.freq = sampleRate;
        want.format = AUDIO_S16SYS;
        want.channels = 1;
        want.samples = 256;
        want.callback = &SdlAudioCapture::Fill;
        want.userdata = this;
        SDL_AudioSpec have{};
        m_data = std::move(data);
        // The device converts to the format asked for: no changes allowed.
        m_device = m_sdl->OpenAudioDevice(nullptr, 1, &want, &have, 0);
        if (m_device == 0) {
            m_sdl->QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        return true;
    }

    bool Start() override {
        if (m_device == 0) return false;
        m_sdl->PauseAudioDevice(m_device, 0);
        return m_sdl->GetAudioDeviceStatus(m_device) == SDL_AUDIO_PLAYING;
    }

    void Close() override {
        if (m_device == 0) return;
        m_sdl->CloseAudioDevice(m_device);  // waits for a Fill under way
        m_device = 0;
        m_sdl->QuitSubSystem(SDL_INIT_AUDIO);
    }

private:
    static void Fill(void* self, Uint8* stream, int length) {
        auto* c = static_cast<SdlAudioCapture*>(self);
        if (length > 0) c->m_data(stream, static_cast<uint32_t>(length));
    }

    const sdl::Api* m_sdl = nullptr;  // set with the device
    SDL_AudioDeviceID m_device = 0;
    Data m_data;
};

}  // namespace

std::unique_ptr<AudioCapture> MakeSdlAudioCapture() {
    return std::make_unique<SdlAudioCapture>();
}
