#include "setup/event/DriveSpaceAsker.h"

#include <map>
#include <system_error>
#include <thread>

// The rounds in flight. Touched on the asking thread only: each drive's
// thread posts its answer there, so nothing here is shared between threads.
struct ThreadedSpaceAsker::State {
    struct Round {
        Spaces spaces;
        size_t left = 0;
        std::function<void(Spaces)> answered;
        std::unique_ptr<ITimerControl> timer;
    };
    std::map<uint64_t, Round> rounds;
    // Timers of ended rounds: a round may end inside its own timer's tick,
    // so its timer is let go at the next round, not there.
    std::vector<std::unique_ptr<ITimerControl>> spent;
    uint64_t next = 0;

    void Answer(uint64_t id, size_t drive, const DriveSpaceInfo& space) {
        auto it = rounds.find(id);
        if (it == rounds.end()) return;  // the bound ran out first
        it->second.spaces[drive] = space;
        if (--it->second.left == 0) Finish(id);
    }

    // The round ends: by its last answer or by the bound, whichever is first.
    void Finish(uint64_t id) {
        auto it = rounds.find(id);
        if (it == rounds.end()) return;
        Round round = std::move(it->second);
        rounds.erase(it);
        if (round.timer) {
            round.timer->Stop();
            spent.push_back(std::move(round.timer));
        }
        if (round.answered) round.answered(std::move(round.spaces));
    }
};

ThreadedSpaceAsker::ThreadedSpaceAsker(VolumesOf volumes, Post post, TimerMaker timers)
    : volumes_(std::move(volumes)),
      post_(std::move(post)),
      timers_(std::move(timers)),
      state_(std::make_shared<State>()) {}

ThreadedSpaceAsker::~ThreadedSpaceAsker() {
    for (auto& [id, round] : state_->rounds)
        if (round.timer) round.timer->Stop();
}

void ThreadedSpaceAsker::Ask(const std::vector<std::string>& drives, std::function<void(Spaces)> answered) {
    state_->spent.clear();
    if (drives.empty()) {
        answered({});
        return;
    }
    const uint64_t id = state_->next++;
    State::Round& round = state_->rounds[id];
    round.spaces.assign(drives.size(), DriveSpaceInfo{});
    round.left = drives.size();
    round.answered = std::move(answered);
    round.timer = timers_ ? timers_() : nullptr;
    const std::weak_ptr<State> weak = state_;
    std::shared_ptr<IVolumeSource> volumes = volumes_ ? volumes_() : nullptr;
    if (!volumes) volumes = SystemVolumeSource();
    if (round.timer) {
        round.timer->Start(kBoundMs, [weak, id] {
            if (auto state = weak.lock()) state->Finish(id);
        });
    }
    for (size_t i = 0; i < drives.size(); ++i) {
        try {
            // Detached: a drive that hangs keeps its thread, never the page.
            std::thread([volumes, post = post_, weak, id, i, drive = drives[i]] {
                OSInfoSources sources;
                sources.volumes = volumes;
                const DriveSpaceInfo space = clsOSInfo(sources).GetInfo(drive);
                if (post)
                    post([weak, id, i, space] {
                        if (auto state = weak.lock()) state->Answer(id, i, space);
                    });
            }).detach();
        } catch (const std::system_error&) {
            // No thread: the drive stays unanswered and reports zeros at the bound.
        }
    }
}
