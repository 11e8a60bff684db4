// The warning sounds of the event actions: one WAV file at a time, played
// without holding up the caller. A new sound cuts off the one still
// playing; a file that is missing or cannot be played gives silence (never
// a stand-in sound), and so does a workstation without an audio device.
//
// WarningSound plays through SDL2 on a thread of its own: Play only hands
// the path over, so neither the file nor the audio device is touched on
// the UI thread. Requests that come faster than the thread takes them are
// merged: the newest wins, as it would cut the others off anyway.
#pragma once

#include <chrono>
#include <memory>
#include <string>

class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    // Starts playing the file and returns at once.
    virtual void Play(const std::string& path) = 0;
};

class WarningSound final : public SoundPlayer {
public:
    WarningSound();
    ~WarningSound() override;  // stops the sound and the thread
    WarningSound(const WarningSound&) = delete;
    WarningSound& operator=(const WarningSound&) = delete;

    void Play(const std::string& path) override;

    // Waits, at most `limit`, until every request so far was taken up;
    // false when the limit passed first. For tests and the end of a run.
    bool WaitIdle(std::chrono::milliseconds limit) const;
    // The file now sounding (its last request), "" when none: the last
    // request failed or none came.
    std::string Playing() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

// The player the event actions use: the program's WarningSound unless a
// test put its own in place (nullptr restores the program's).
SoundPlayer& EventSound();
void SetEventSound(SoundPlayer* player);
