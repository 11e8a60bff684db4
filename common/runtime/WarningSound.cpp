/*
 * Hands paths to a worker thread that loads, queues and starts each file through SDL. Play fills a
 * single slot and wakes the worker, which empties it, runs Start without the lock and then records
 * the outcome in playing. One condition variable serves both directions: it tells the worker of
 * new work and WaitIdle of a finished request. The destructor sets stop and joins, so the worker
 * has closed the device before Impl goes.
 */
#include "common/runtime/WarningSound.h"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/sdl/SdlThread.h"

struct WarningSound::Impl {
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    std::optional<std::string> pending;
    bool busy = false;
    bool stop = false;
    std::string playing;
    std::thread worker;

    // Owned by the worker.
    bool audioTried = false;
    const sdl::Api* audio = nullptr;  // SDL with its audio started
    SDL_AudioDeviceID device = 0;
    Uint8* samples = nullptr;

    void Run() {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            changed.wait(lock, [this] { return stop || pending.has_value(); });
            // Tested before the request is taken, so a path still waiting at destruction is not
            // played.
            if (stop) break;
            const std::string path = std::move(*pending);
            pending.reset();
            // Raised under the same lock that empties pending, so WaitIdle sees no idle moment
            // between the two.
            busy = true;
            lock.unlock();
            const bool sounding = Start(path);
            lock.lock();
            playing = sounding ? path : std::string();
            busy = false;
            changed.notify_all();
        }
        lock.unlock();
        Silence();
        if (audio) audio->QuitSubSystem(SDL_INIT_AUDIO);
    }

    void Silence() {
        // A device exists only after audio was set, so the pointer needs no check here.
        if (device != 0) audio->CloseAudioDevice(device);
        device = 0;
        if (samples) audio->FreeWAV(samples);
        samples = nullptr;
    }

    // Cuts off the sound still playing and starts `path`; false for silence.
    bool Start(const std::string& path) {
        Silence();
        sdl::FreeThreadDataAtExit();
        if (!audioTried) {
            // Set before the attempt, so a failed audio start is not repeated and later requests
            // end in silence.
            audioTried = true;
            audio = sdl::StartSubSystem(SDL_INIT_AUDIO);
        }
        if (!audio || path.empty()) return false;
        SDL_AudioSpec format{};
        Uint32 length = 0;
        // The argument 1 has SDL close the file itself, whether loading succeeds or not.
        if (!audio->LoadWAV_RW(audio->RWFromFile(path.c_str(), "rb"), 1, &format, &samples, &length)) {
            samples = nullptr;
            return false;
        }
        // Without a callback in format the device plays queued samples; the null fourth argument
        // has SDL convert from the file's format where the hardware differs.
        device = audio->OpenAudioDevice(nullptr, 0, &format, nullptr, 0);
        if (device == 0 || audio->QueueAudio(device, samples, length) != 0) {
            Silence();
            return false;
        }
        // SDL opens devices paused, so the queued sound starts only here.
        audio->PauseAudioDevice(device, 0);
        return true;
    }
};

WarningSound::WarningSound() : m(std::make_unique<Impl>()) {
    m->worker = std::thread([this] { m->Run(); });
}

WarningSound::~WarningSound() {
    {
        const std::lock_guard<std::mutex> lock(m->mutex);
        m->stop = true;
    }
    m->changed.notify_all();
    m->worker.join();
}

void WarningSound::Play(const std::string& path) {
    {
        const std::lock_guard<std::mutex> lock(m->mutex);
        m->pending = path;
    }
    m->changed.notify_all();
}

bool WarningSound::WaitIdle(std::chrono::milliseconds limit) const {
    std::unique_lock<std::mutex> lock(m->mutex);
    return m->changed.wait_for(lock, limit, [this] { return !m->busy && !m->pending.has_value(); });
}

std::string WarningSound::Playing() const {
    const std::lock_guard<std::mutex> lock(m->mutex);
    return m->playing;
}

namespace {

SoundPlayer* g_testSound = nullptr;

}  // namespace

SoundPlayer& EventSound() {
    if (g_testSound) return *g_testSound;
    // Made at the first sound, so a run without any starts no audio.
    static WarningSound program;
    return program;
}

void SetEventSound(SoundPlayer* player) {
    g_testSound = player;
}
