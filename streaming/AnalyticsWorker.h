// Analysis of channels' pictures on a worker pool of its own.
//
// A channel's stream decoder offers every decoded picture (OnDecoded, on the
// decode worker): every step-th picture, at most five a second by the
// pictures' own times, has its luma plane shrunk by a whole factor to at
// most 352 pixels a side into the channel's latest-picture mailbox, and the
// channel's worker is woken. A slow analysis skips pictures: the mailbox
// holds one picture, which a newer one replaces; nothing queues.
//
// The pool has half the processors (at least one) as workers; each channel
// stays on one worker, which runs the channel's detectors on the newest
// picture and hands their events to the sink (on the worker's thread; the
// control posts them to the UI thread). Motion detection runs when the
// channel's mode has its bit, then the analytics (AnalyticsDetectors.h) on
// the same picture when the mode has theirs and the channel's setup turns
// one on. Every start of the channel, whatever its detector, takes the
// channel's next trigger id (1 to 32767, wrapping).
//
// The channel also keeps its detection picture: the first decoded picture
// at or after a detection start, kept as its decoder holds it (about half
// the memory of its BGR24 form) until the next start, and converted to
// BGR24 at source size only when its event picture is written. No other
// picture is held.
//
// Qt-free.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "streaming/AnalyticsDetectors.h"
#include "streaming/MotionDetector.h"

namespace dravik {

// Detection modes of OpenChannelStream: 1 motion, 2 analytics, 3 both.
inline constexpr int kDetectMotion = 1;
inline constexpr int kDetectAnalytics = 2;

class AnalyticsWorkers;
struct AnalyticsWorkerThread;

// One decoded picture as the decoder holds it.
struct DecodedPicture {
    const uint8_t* luma = nullptr;  // none: the picture has no 8-bit luma plane
    int lumaStride = 0;
    int width = 0;
    int height = 0;
    int64_t timeMs = 0;
    // Keeps the same picture past the call as its conversion to packed
    // BGR24 at its own size, to run on any thread (empty: none kept).
    std::function<std::function<bool(uint8_t* out)>()> keep;
};

struct DetectionPicture {
    int width = 0;
    int height = 0;
    // Writes the picture in packed BGR24, width × height × 3 bytes.
    std::function<bool(uint8_t* out)> toBgr;
};

class AnalysisChannel : public std::enable_shared_from_this<AnalysisChannel> {
public:
    AnalysisChannel(int globalChannel, int modes);

    int GlobalChannel() const { return m_globalChannel; }
    int Modes() const { return m_modes; }

    // ---- decode worker
    void OnDecoded(const DecodedPicture& picture);

    // ---- any thread: settings of the motion detector
    void SetMotionSettings(const MotionSettings& settings);
    void SetMotionMask(const MotionMask& mask);
    void ArmMotion();
    // The analytics' setup (checked: CheckedSetup).
    void SetAnalytics(const AnalyticsSetup& setup);
    // An operator's reset of a THREAT (kind 4) or OBJECT_LOSS (kind 8)
    // start: Applied when it names the episode still raised (its detector
    // learns the view anew before the next picture), Over when that
    // episode has ended already, Unknown for a trigger id the channel never
    // gave such a start. `item`: the region of an object loss applied.
    enum class ResetResult { Applied, Over, Unknown };
    ResetResult Reset(int kind, int triggerId, int* item = nullptr);

    // ---- any thread: results
    // The active masked cells of the newest analysed picture and its grid.
    void MotionCells(std::array<uint32_t, MotionMask::kRows>& active, MotionGrid& grid) const;
    // Whether a detection start happened, and its picture when it came.
    bool HadStart() const { return m_hadStart.load(); }
    bool CopyDetectionPicture(DetectionPicture& out) const;
    // Called (on the decode worker) once the detection picture is kept.
    void SetPictureKept(std::function<void()> fn);

    // Analysed pictures so far, and the bytes of the detector state and
    // the mailbox at the last analysis (for tests and benchmarks).
    uint64_t Analysed() const { return m_analysed.load(); }
    std::size_t StateBytes() const;

private:
    friend class AnalyticsWorkers;
    friend struct AnalyticsWorkerThread;
    // On the channel's worker: runs the detectors on the mailbox's picture.
    void Analyse(const std::function<void(int, const MotionEvent&)>& sink,
                 const std::function<int()>& nowUtc);
    void Raised(const MotionEvent& e);

    const int m_globalChannel;
    const int m_modes;
    // Picture choice (decode worker only).
    uint64_t m_decoded = 0;
    int64_t m_lastOffered = 0;
    bool m_offered = false;
    // The mailbox: the decode worker fills `m_incoming`, the worker swaps it out.
    mutable std::mutex m_boxLock;
    std::vector<uint8_t> m_incoming;
    LumaView m_incomingView;
    int64_t m_incomingMs = 0;
    bool m_full = false;
    std::atomic<bool> m_queued{false};
    AnalyticsWorkerThread* m_worker = nullptr;  // under m_boxLock
    // The worker's side.
    std::vector<uint8_t> m_working;
    MotionDetector m_motion;
    // Settings from the UI thread, taken by the worker when changed.
    mutable std::mutex m_configLock;
    MotionSettings m_settings;
    MotionMask m_mask;
    bool m_armed = false;
    uint64_t m_configVersion = 1, m_configTaken = 0;
    AnalyticsSetup m_analyticsSetup;
    bool m_analyticsChanged = false;
    std::vector<std::pair<int, int>> m_resets;  // (kind, item) for the worker
    std::atomic<bool> m_analyticsOn{false};
    AnalyticsDetectors m_analytics;  // the worker's
    std::vector<AnalyticsEvent> m_analyticsEvents;
    int m_nextTrigger = 1;  // the worker's
    // Raised episodes by their trigger id (0 none): the tamper one and one
    // a region; and the latest ids of such starts (under m_resultLock).
    int m_raisedThreat = 0;
    std::array<int, kMaxRegions> m_raisedRegion{};
    std::deque<std::pair<int, int>> m_raisedBefore;  // (kind, trigger id)
    std::atomic<int> m_step{2};
    // Results.
    mutable std::mutex m_resultLock;
    std::array<uint32_t, MotionMask::kRows> m_active{};
    MotionGrid m_grid;
    DetectionPicture m_picture;
    bool m_havePicture = false;
    std::function<void()> m_pictureKept;
    std::atomic<bool> m_wantPicture{false};
    std::atomic<bool> m_hadStart{false};
    std::atomic<uint64_t> m_analysed{0};
    std::atomic<std::size_t> m_stateBytes{0};
};

class AnalyticsWorkers {
public:
    using Sink = std::function<void(int globalChannel, const MotionEvent& event)>;
    // `workers` 0: half the processors, at least one. `nowUtc` gives event times.
    AnalyticsWorkers(Sink sink, std::function<int()> nowUtc, int workers = 0);
    ~AnalyticsWorkers();  // Stop()
    AnalyticsWorkers(const AnalyticsWorkers&) = delete;
    AnalyticsWorkers& operator=(const AnalyticsWorkers&) = delete;

    // Puts the channel on the worker with the fewest channels.
    void Add(const std::shared_ptr<AnalysisChannel>& channel);
    void Remove(const std::shared_ptr<AnalysisChannel>& channel);
    // Ends the workers after the analysis they are on; nothing runs afterwards.
    void Stop();
    int WorkerCount() const { return int(m_workers.size()); }

private:
    Sink m_sink;
    std::function<int()> m_nowUtc;
    std::vector<std::unique_ptr<AnalyticsWorkerThread>> m_workers;
};

}  // namespace dravik
