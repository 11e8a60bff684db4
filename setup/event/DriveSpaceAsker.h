// The space of the storages' drives, asked off the user-interface thread:
// statvfs on a network file system that stopped answering can hang for
// minutes, and the page must stay usable. Each drive is asked on a thread
// of its own; what has answered when the bound runs out is taken, every
// other drive reports zeros.
#pragma once

#include "common/runtime/clsEventCtrl.h"
#include "common/runtime/clsOSInfo.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class DriveSpaceAsker {
public:
    using Spaces = std::vector<DriveSpaceInfo>;
    virtual ~DriveSpaceAsker() = default;
    // answered runs once, on the calling thread and never inside Ask unless
    // the asker answers at once, with one record per drive in drives' order.
    // A drive that did not answer in time reports zeros. Dropped when the
    // asker is destroyed first.
    virtual void Ask(const std::vector<std::string>& drives, std::function<void(Spaces)> answered) = 0;
};

class ThreadedSpaceAsker final : public DriveSpaceAsker {
public:
    static constexpr int kBoundMs = 2000;
    // Runs a step on the user-interface thread, later (from any thread).
    using Post = std::function<void(std::function<void()> step)>;
    using TimerMaker = std::function<std::unique_ptr<ITimerControl>()>;
    // The volume source in force, read on the calling thread at each Ask.
    using VolumesOf = std::function<std::shared_ptr<IVolumeSource>()>;

    ThreadedSpaceAsker(VolumesOf volumes, Post post, TimerMaker timers);
    ~ThreadedSpaceAsker() override;

    void Ask(const std::vector<std::string>& drives, std::function<void(Spaces)> answered) override;

private:
    struct State;
    VolumesOf volumes_;
    Post post_;
    TimerMaker timers_;
    std::shared_ptr<State> state_;
};
