// Three small duties of the service window, each on the UI thread:
//   RetentionPass     Timer_DeleteData (100 ms): once the first-recording-
//                     time query has completed a cycle, one recorder slot a
//                     tick loses the index rows and events older than what
//                     the recorder still holds (DelZelm_AllDateByTime);
//   DiscoveryNotice   the end of a LAN search (VeskorCtrl1_ReceiveDevice):
//                     the devices found that are no configured recorder, in
//                     a tray balloon while the client runs in the tray;
//   RecorderUserIds   the user id a plain recorder ("Zelm") gives manual-
//                     recording requests (GetUserIDFromZelm), asked without
//                     waiting and kept in g_ZelmUserID.
// Qt-free: what they need of the window comes in through their seams.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class HostNames;
class RecorderRequests;

class RetentionPass {
public:
    // bStartTimeQuery: the window's flag, -1 while the first-recording-time
    // query runs; nothing is pruned meanwhile.
    explicit RetentionPass(const int16_t& bStartTimeQuery) : bStartTimeQuery(bStartTimeQuery) {}

    // The query completed a cycle: a new pass starts.
    void StartPass() {
        bDeleteDataDone = 0;
        iDeleteDataIndex = 0;
    }
    // One tick: the first configured slot from iDeleteDataIndex on is
    // pruned, and the index moves on by one; after the sixteenth tick the
    // pass is over until the next cycle of the query.
    void Timer_DeleteData_Timer();

    const int16_t& bStartTimeQuery;
    int16_t bDeleteDataDone = 0;  // -1 once the pass has visited every slot
    int16_t iDeleteDataIndex = 0;
};

class DiscoveryNotice {
public:
    // How long the notice waits for configured host names to resolve
    // before it compares with the addresses known by then.
    static constexpr int64_t kResolveBoundUs = 10'000'000;

    struct Seams {
        std::function<std::string(int32_t device)> GetIPAdd;  // the discovery's found device
        std::function<bool()> AutoSearchNotify;               // the tray item is checked
        std::function<bool()> SystemMode;                     // the client runs in the tray
        // (message, title): the tray balloon, information icon, 1 s.
        std::function<void(const std::string&, const std::string&)> ShowTrayBalloon;
    };

    DiscoveryNotice(HostNames& names, Seams seams) : names_(names), seams_(std::move(seams)) {}

    void VeskorCtrl1_ReceiveDevice(long DeviceCount);
    // Compares and notifies once the configured names have resolved (or
    // their bound has passed); called on the window's 100 ms tick.
    void Tick();

    // The found addresses that match no configured recorder, in search order.
    std::vector<std::string> List_ZelmSearch;

private:
    HostNames& names_;
    Seams seams_;
    std::vector<std::string> found_;
    bool comparing_ = false;
    int64_t receivedAt_ = 0;  // monotonic microseconds
};

class RecorderUserIds {
public:
    static constexpr int32_t kTimeoutSec = 5;

    explicit RecorderUserIds(RecorderRequests& requests) : requests_(requests) {}

    // Asks recorder slot rec (device type "Zelm" only) for its user id; the
    // answer comes through GetUserIDReturn. One question at a time per
    // recorder.
    void GetUserIDFromZelm(int16_t& rec);
    // The answer: a number is stored in g_ZelmUserID; a failure or a reply
    // that is not a number keeps the id as it was.
    void GetUserIDReturn(int16_t rec, int32_t status, const std::string& uid);

private:
    RecorderRequests& requests_;
    std::array<int32_t, 16> askedAt_{};  // UTC seconds of the question awaiting its answer; 0 none
};
