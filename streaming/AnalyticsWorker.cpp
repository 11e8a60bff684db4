/*
 * Carries pictures from the decode thread to a pool of worker threads and detection events back
 * out through a sink. OnDecoded fills a one-picture mailbox and queues the channel on its worker;
 * Run then calls Analyse, which empties the mailbox, takes over waiting settings and resets, and
 * feeds the detectors. Three channel locks split the shared state: mailbox, configuration and
 * results. They and the worker's own lock are taken one after another, never nested, which leaves
 * no lock order to get wrong.
 */
#include "streaming/AnalyticsWorker.h"

#include <pthread.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>

namespace dravik {

namespace {
// At most five analysed pictures a second, by the pictures' times.
constexpr int64_t kAnalysisSpacingMs = 200;
constexpr int kTriggerLast = 32767;
// Trigger ids of raised episodes remembered for resets that come late.
constexpr size_t kRaisedRemembered = 64;
}  // namespace

// State of one pool thread; `lock` guards `stop`, `ready` and `channels`. A channel stands in
// `ready` at most once, since OnDecoded queues it only when m_queued turns from false to true.
struct AnalyticsWorkerThread {
    std::mutex lock;
    std::condition_variable wake;
    std::deque<std::shared_ptr<AnalysisChannel>> ready;
    std::vector<std::shared_ptr<AnalysisChannel>> channels;
    bool stop = false;
    std::thread thread;

    void Queue(std::shared_ptr<AnalysisChannel> c) {
        {
            std::lock_guard g(lock);
            if (stop) return;
            ready.push_back(std::move(c));
        }
        wake.notify_one();
    }

    // Takes channels in arrival order, one picture a turn, so a busy channel cannot starve the
    // others on its worker. `stop` is tested before `ready`, so channels still waiting at a stop
    // are not analysed.
    void Run(const AnalyticsWorkers::Sink& sink, const std::function<int()>& nowUtc) {
        for (;;) {
            std::shared_ptr<AnalysisChannel> c;
            {
                std::unique_lock g(lock);
                wake.wait(g, [this] { return stop || !ready.empty(); });
                if (stop) return;
                c = std::move(ready.front());
                ready.pop_front();
            }
            // Cleared before Analyse empties the mailbox: a picture arriving from here on queues
            // the channel again, at worst for a run that finds the mailbox empty. Cleared
            // afterwards, a picture arriving during the analysis would wait unnoticed until a
            // later one.
            c->m_queued = false;
            c->Analyse(sink, nowUtc);
        }
    }
};

AnalysisChannel::AnalysisChannel(int globalChannel, int modes)
    : m_globalChannel(globalChannel), m_modes(modes) {}

void AnalysisChannel::OnDecoded(const DecodedPicture& p) {
    if (p.width < 1 || p.height < 1) return;
    // Stands ahead of the step and spacing tests, so a picture that analysis skips can still
    // become the detection picture. If keep() gives nothing, the wish stays set and the next
    // picture tries.
    if (m_wantPicture.load() && p.keep) {
        // The first picture at or after a start: kept until the next start.
        DetectionPicture pic;
        pic.width = p.width;
        pic.height = p.height;
        pic.toBgr = p.keep();
        if (pic.toBgr) {
            std::function<void()> kept;
            {
                std::lock_guard g(m_resultLock);
                m_picture = std::move(pic);
                m_havePicture = true;
                // Copied under the lock but called after it, so the callback may itself call
                // CopyDetectionPicture, which takes the same non-recursive mutex.
                kept = m_pictureKept;
            }
            m_wantPicture = false;
            if (kept) kept();
        }
    }
    if (!((m_modes & kDetectMotion) || m_analyticsOn.load()) || !p.luma) return;
    const int step = std::max(m_step.load(), 1);
    if (m_decoded++ % uint64_t(step) != 0) return;
    // Pictures 40 ms apart with step 2 reach this test every 80 ms: after one at 0, those at 80
    // and 160 are refused and 240 is taken. A time that jumps back is accepted at once; otherwise
    // analysis would pause until the clock caught up.
    if (m_offered && p.timeMs >= m_lastOffered && p.timeMs - m_lastOffered < kAnalysisSpacingMs) return;
    m_offered = true;
    m_lastOffered = p.timeMs;
    const int factor = AnalysisShrink(p.width, p.height);
    AnalyticsWorkerThread* worker = nullptr;
    {
        std::lock_guard g(m_boxLock);
        ShrinkLuma(p.luma, p.lumaStride, p.width, p.height, factor, m_incoming);
        // The pixel pointer stays null here because the buffer changes hands; Analyse sets it
        // after the swap.
        m_incomingView = {nullptr, p.width / factor, p.width / factor, p.height / factor, p.width, p.height};
        m_incomingMs = p.timeMs;
        m_full = true;
        worker = m_worker;
        // A channel already queued needs no second wake: its pending run will find this newer
        // picture.
        if (worker && m_queued.exchange(true)) worker = nullptr;
    }
    // A stopped worker drops it.
    if (worker) worker->Queue(shared_from_this());
}

void AnalysisChannel::SetMotionSettings(const MotionSettings& s) {
    std::lock_guard g(m_configLock);
    m_settings = s;
    // Copied to an atomic so the decode thread sees the new step without the configuration lock;
    // the other settings wait for the next Analyse.
    m_step = std::max(s.step, 1);
    ++m_configVersion;
}

void AnalysisChannel::SetMotionMask(const MotionMask& mask) {
    std::lock_guard g(m_configLock);
    m_mask = mask;
    ++m_configVersion;
}

void AnalysisChannel::ArmMotion() {
    std::lock_guard g(m_configLock);
    m_armed = true;
    ++m_configVersion;
}

void AnalysisChannel::SetAnalytics(const AnalyticsSetup& setup) {
    std::lock_guard g(m_configLock);
    m_analyticsSetup = setup;
    m_analyticsChanged = true;
    m_analyticsOn = (m_modes & kDetectAnalytics) && setup.Any();
    ++m_configVersion;
}

// Matches the id against the raised episodes, then leaves the work to the worker, which alone
// touches the detectors. Say region 2 was raised with id 17: Reset(8, 17) frees its slot, queues
// (8, 2) and answers Applied; a repeat finds the id only in m_raisedBefore and answers Over. Id 0
// is refused because it marks an empty slot. An id pushed out of the remembered ones answers
// Unknown.
AnalysisChannel::ResetResult AnalysisChannel::Reset(int kind, int triggerId, int* applied) {
    int item = -1;
    {
        std::lock_guard g(m_resultLock);
        if (kind == kResetThreat && triggerId != 0 && m_raisedThreat == triggerId) item = 0;
        for (size_t i = 0; kind == kResetObjectLoss && triggerId != 0 && i < m_raisedRegion.size(); ++i)
            if (m_raisedRegion[i] == triggerId) item = int(i);
        if (item < 0) {
            const auto known =
                std::find(m_raisedBefore.begin(), m_raisedBefore.end(), std::pair{kind, triggerId});
            return known == m_raisedBefore.end() ? ResetResult::Unknown : ResetResult::Over;
        }
        if (kind == kResetThreat)
            m_raisedThreat = 0;
        else
            m_raisedRegion[size_t(item)] = 0;
    }
    if (applied) *applied = item;
    std::lock_guard g(m_configLock);
    m_resets.emplace_back(kind, item);
    return ResetResult::Applied;
}

void AnalysisChannel::MotionCells(std::array<uint32_t, MotionMask::kRows>& active, MotionGrid& grid) const {
    std::lock_guard g(m_resultLock);
    active = m_active;
    grid = m_grid;
}

bool AnalysisChannel::CopyDetectionPicture(DetectionPicture& out) const {
    std::lock_guard g(m_resultLock);
    if (!m_havePicture) return false;
    // Copies the conversion, not converted pixels, so the caller runs toBgr outside the lock.
    out = m_picture;
    return true;
}

void AnalysisChannel::SetPictureKept(std::function<void()> fn) {
    std::lock_guard g(m_resultLock);
    m_pictureKept = std::move(fn);
}

std::size_t AnalysisChannel::StateBytes() const {
    return m_stateBytes.load();
}

void AnalysisChannel::Analyse(const std::function<void(int, const MotionEvent&)>& sink,
                              const std::function<int()>& nowUtc) {
    LumaView view;
    int64_t timeMs = 0;
    {
        std::lock_guard g(m_boxLock);
        if (!m_full) return;
        m_full = false;
        // Swapping exchanges the buffers without copying pixels, which keeps the decode thread's
        // wait short; it refills the old working buffer next.
        std::swap(m_incoming, m_working);
        view = m_incomingView;
        timeMs = m_incomingMs;
    }
    view.pixels = m_working.data();
    bool armed = false;
    std::vector<std::pair<int, int>> resets;
    {
        std::lock_guard g(m_configLock);
        if (m_configTaken != m_configVersion) {
            m_motion.SetSettings(m_settings);
            m_motion.SetMask(m_mask);
            // The separate flag keeps a change of motion settings, mask or arming from configuring
            // the analytics again.
            if (m_analyticsChanged) m_analytics.Configure(m_analyticsSetup);
            m_analyticsChanged = false;
            m_configTaken = m_configVersion;
        }
        armed = m_armed;
        resets.swap(m_resets);
    }
    const int now = nowUtc();
    MotionResult r;
    if (m_modes & kDetectMotion) r = m_motion.Feed(view, timeMs, now, armed);
    if (m_analyticsOn.load()) {
        // Resets go in before Feed, so this picture is already judged after them.
        for (const auto& [kind, item] : resets) m_analytics.Reset(kind, item);
        m_analyticsEvents.clear();
        m_analytics.Feed(view, timeMs, m_analyticsEvents);
        for (const AnalyticsEvent& a : m_analyticsEvents) {
            MotionEvent e;
            // Modes 5 and 6 are passed on as starts too, so they also use up a trigger id and
            // replace the detection picture.
            e.kind = MotionEvent::Start;
            e.time = now;
            e.mode = a.mode;
            e.item = a.item;
            r.events.push_back(e);
        }
    }
    ++m_analysed;
    {
        std::lock_guard g(m_boxLock);
        m_stateBytes = m_motion.StateBytes() + (m_analyticsOn.load() ? m_analytics.StateBytes() : 0) +
                       m_incoming.capacity() + m_working.capacity();
    }
    {
        // Published before the sink runs, so a sink asking for MotionCells gets this picture's
        // cells.
        std::lock_guard g(m_resultLock);
        m_active = r.active;
        m_grid = r.grid;
    }
    for (MotionEvent& e : r.events) {
        if (e.kind == MotionEvent::Start) {
            e.triggerId = m_nextTrigger;
            m_nextTrigger = m_nextTrigger >= kTriggerLast ? 1 : m_nextTrigger + 1;
            {
                std::lock_guard g(m_resultLock);
                m_havePicture = false;
                m_picture = {};
                // Recorded before the sink hears of the event, so a reset sent in answer finds its
                // id.
                Raised(e);
            }
            m_hadStart = true;
            // Set only after the old picture is dropped; the other way round, a picture kept in
            // between would be thrown away.
            m_wantPicture = true;
        }
        sink(m_globalChannel, e);
    }
}

// Under m_resultLock: the episodes a reset may name.
void AnalysisChannel::Raised(const MotionEvent& e) {
    const bool region = e.item >= 0 && e.item < int(m_raisedRegion.size());
    if (e.mode == kModeThreat) {
        m_raisedThreat = e.triggerId;
        m_raisedBefore.emplace_back(kResetThreat, e.triggerId);
    } else if (e.mode == kModeThreatReset) {
        // Only the slot is emptied; the id stays in m_raisedBefore, so a late reset is told Over.
        m_raisedThreat = 0;
    } else if (e.mode == kModeObjectLoss && region) {
        m_raisedRegion[size_t(e.item)] = e.triggerId;
        m_raisedBefore.emplace_back(kResetObjectLoss, e.triggerId);
    } else if (e.mode == kModeObjectLossReset && region) {
        m_raisedRegion[size_t(e.item)] = 0;
    }
    while (m_raisedBefore.size() > kRaisedRemembered) m_raisedBefore.pop_front();
}

AnalyticsWorkers::AnalyticsWorkers(Sink sink, std::function<int()> nowUtc, int workers)
    : m_sink(std::move(sink)), m_nowUtc(std::move(nowUtc)) {
    // Eight processors give four workers; an unknown count, reported as 0, gives one.
    if (workers < 1) workers = std::max(1, int(std::thread::hardware_concurrency() / 2));
    for (int i = 0; i < workers; ++i) {
        auto w = std::make_unique<AnalyticsWorkerThread>();
        // Stays valid when `w` moves into the vector, since only the owning pointer moves.
        AnalyticsWorkerThread* raw = w.get();
        w->thread = std::thread([this, raw, i] {
            // Named for the benchmarks' per-thread processor time.
            const std::string name = "Analysis_" + std::to_string(i);
            pthread_setname_np(pthread_self(), name.c_str());
            raw->Run(m_sink, m_nowUtc);
        });
        m_workers.push_back(std::move(w));
    }
}

AnalyticsWorkers::~AnalyticsWorkers() {
    Stop();
}

void AnalyticsWorkers::Add(const std::shared_ptr<AnalysisChannel>& c) {
    if (m_workers.empty() || !c) return;
    AnalyticsWorkerThread* best = nullptr;
    size_t fewest = SIZE_MAX;
    for (auto& w : m_workers) {
        std::lock_guard g(w->lock);
        // Strictly fewer, so a tie goes to the earlier worker: loads of 2, 1 and 1 pick the
        // second.
        if (w->channels.size() < fewest) {
            fewest = w->channels.size();
            best = w.get();
        }
    }
    {
        std::lock_guard g(best->lock);
        best->channels.push_back(c);
    }
    std::lock_guard g(c->m_boxLock);
    c->m_worker = best;
}

void AnalyticsWorkers::Remove(const std::shared_ptr<AnalysisChannel>& c) {
    if (!c) return;
    AnalyticsWorkerThread* w = nullptr;
    {
        std::lock_guard g(c->m_boxLock);
        // Detached first, so later pictures queue nothing, and a second Remove does nothing. An
        // analysis already running is not waited for and may still reach the sink after the
        // return.
        w = std::exchange(c->m_worker, nullptr);
    }
    if (!w) return;
    std::lock_guard g(w->lock);
    std::erase(w->channels, c);
    std::erase(w->ready, c);
}

// Flags every worker before joining any, so they finish side by side. Must not be called from the
// sink, which runs on a worker: that thread would join itself. A repeated call finds nothing to
// join.
void AnalyticsWorkers::Stop() {
    for (auto& w : m_workers) {
        {
            std::lock_guard g(w->lock);
            w->stop = true;
        }
        w->wake.notify_all();
    }
    for (auto& w : m_workers) {
        if (w->thread.joinable()) w->thread.join();
        std::vector<std::shared_ptr<AnalysisChannel>> channels;
        {
            std::lock_guard g(w->lock);
            channels.swap(w->channels);
            w->ready.clear();
        }
        for (auto& c : channels) {
            std::lock_guard g(c->m_boxLock);
            // Channels may outlive the pool, so none keeps a pointer to its worker.
            c->m_worker = nullptr;
        }
    }
}

}  // namespace dravik
