// A recording device for the capture module's tests: the test feeds PCM,
// which goes to every open device at once (on the test's thread), or makes
// the device refuse to open.
#pragma once

#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "session/media/AudioCapture.h"

namespace mediatest {

class FakeMicrophone {
public:
    bool refuseOpen = false;

    AudioCaptureFactory Factory() {
        return [this] { return std::make_unique<Device>(*this); };
    }
    // Hands `pcm` to every recording device, in pieces of `piece` bytes.
    void Feed(const std::vector<int16_t>& pcm, std::size_t piece = 512) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(pcm.data());
        const std::size_t n = pcm.size() * 2;
        std::lock_guard lk(m_lock);
        for (std::size_t at = 0; at < n; at += piece)
            for (Device* d : m_recording) d->data(bytes + at, static_cast<uint32_t>(std::min(piece, n - at)));
    }
    std::size_t Recording() {
        std::lock_guard lk(m_lock);
        return m_recording.size();
    }
    int Opened() {
        std::lock_guard lk(m_lock);
        return m_opened;
    }

private:
    struct Device final : AudioCapture {
        explicit Device(FakeMicrophone& m) : mic(m) {}
        ~Device() override { Close(); }
        bool Open(int, Data d) override {
            if (mic.refuseOpen) return false;
            data = std::move(d);
            return true;
        }
        bool Start() override {
            std::lock_guard lk(mic.m_lock);
            mic.m_recording.insert(this);
            ++mic.m_opened;
            return true;
        }
        void Close() override {
            std::lock_guard lk(mic.m_lock);
            mic.m_recording.erase(this);
        }
        FakeMicrophone& mic;
        Data data;
    };

    std::mutex m_lock;
    std::set<Device*> m_recording;
    int m_opened = 0;
};

}  // namespace mediatest
