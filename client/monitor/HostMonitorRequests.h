// The event monitor's recorder requests through the component host: each
// request waits in a pending table under a kind of its own, and the table's
// completion step (the host's 100 ms tick, on the UI thread) hands its
// outcome to the monitor; a request that cannot go out completes at once as
// failed, on the next turn of the event loop. Each ends within the device
// command control's request time-out (the table completes an overdue entry
// as failed).
#pragma once

#include "client/events/RecorderRequests.h"
#include "client/monitor/MonitorRequests.h"

#include <QObject>

namespace eventmonitor {

class HostMonitorRequests final : public MonitorRequests {
public:
    // The bound of a group read (the playback user id).
    static constexpr int32_t kGroupReadTimeoutSec = 5;

    // `context`: the window; callbacks and timers go with it.
    HostMonitorRequests(FormCom::Host* host, QObject* context) : m_requests(host), m_context(context) {}

    void Transmit(int16_t rec, const std::string& body, TransmitDone done) override;
    void TransmitAndForget(int16_t rec, const std::string& body) override;
    void GetGroupItem(int16_t rec, int32_t group, int32_t videoId, GroupDone done) override;
    void SetGroup(int16_t rec, int32_t group, int32_t videoId,
                  const std::vector<std::string>& items) override;
    void SetGroupReply(int16_t rec, int32_t group, int32_t videoId, const std::vector<std::string>& items,
                       TransmitDone done) override;
    void GeneralCGI(int16_t rec, const std::string& path, int32_t timeoutSec, TransmitDone done) override;
    void After(int32_t ms, std::function<void()> then) override;

private:
    using Done = std::function<void(int32_t, const std::string&)>;
    // Sends on table `mode` (0 group, 1 transmit) with `send`; `done` gets
    // the outcome (item `groupItem` of a group reply).
    void Pending(int16_t mode, int16_t rec, int32_t group, const std::function<int32_t()>& send, Done done,
                 int32_t groupItem = 0);
    // Registers `done` and sends under its kind with `send` (→ the entry,
    // negative when refused); a refused request fails on the next turn.
    void Registered(const std::function<int16_t(const std::string& kind)>& send, Done done,
                    int32_t groupItem);

    HostRecorderRequests m_requests;
    QObject* m_context;
};

}  // namespace eventmonitor
