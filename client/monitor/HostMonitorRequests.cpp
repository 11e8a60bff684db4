#include "client/monitor/HostMonitorRequests.h"

#include "common/command/ModuleCGI.h"
#include "common/command/PendingCallbacks.h"
#include "common/command/PendingCommands.h"

#include <QPointer>
#include <QTimer>

namespace eventmonitor {

void HostMonitorRequests::Registered(const std::function<int16_t(const std::string& kind)>& send, Done done,
                                     int32_t groupItem) {
    QPointer<QObject> context(m_context);
    auto guarded = [context, done = std::move(done)](int32_t status, const std::string& reply) {
        if (context && done) done(status, reply);
    };
    const std::string kind = PendingCallbacks::Register(guarded, groupItem);
    if (send(kind) >= 0) return;
    PendingCallbacks::Forget(kind);
    QTimer::singleShot(0, m_context, [guarded] { guarded(-1, std::string()); });
}

void HostMonitorRequests::Pending(int16_t mode, int16_t rec, int32_t group,
                                  const std::function<int32_t()>& send, Done done, int32_t groupItem) {
    Registered(
        [&](const std::string& kind) {
            return PendingCommands::SendPending(mode, rec + 1, group, kind, send);
        },
        std::move(done), groupItem);
}

void HostMonitorRequests::Transmit(int16_t rec, const std::string& body, TransmitDone done) {
    Pending(
        1, rec, 0, [&] { return m_requests.GetCGITransmitCommand(rec, body); }, std::move(done));
}

void HostMonitorRequests::TransmitAndForget(int16_t rec, const std::string& body) {
    Pending(1, rec, 0, [&] { return m_requests.GetCGITransmitCommand(rec, body); }, {});
}

void HostMonitorRequests::GetGroupItem(int16_t rec, int32_t group, int32_t, GroupDone done) {
    // The read groups of the playback name no channel: the recorder's
    // account is all they carry.
    Pending(
        0, rec, group, [&] { return m_requests.GetCGIGroupCommand(rec, group, kGroupReadTimeoutSec); },
        std::move(done));
}

void HostMonitorRequests::SetGroup(int16_t rec, int32_t group, int32_t,
                                   const std::vector<std::string>& items) {
    Pending(0, rec, group, [&] { return m_requests.SetGroupCgi(rec, group, items); }, {});
}

void HostMonitorRequests::SetGroupReply(int16_t rec, int32_t group, int32_t,
                                        const std::vector<std::string>& items, TransmitDone done) {
    Pending(
        0, rec, group, [&] { return m_requests.SetGroupCgi(rec, group, items); }, std::move(done),
        PendingCallbacks::kWholeReply);
}

void HostMonitorRequests::GeneralCGI(int16_t rec, const std::string& path, int32_t timeoutSec,
                                     TransmitDone done) {
    // "-": the reply goes to no handler of the service window, only here.
    Registered(
        [&](const std::string& kind) { return m_requests.GeneralCGI(rec, path, "-", kind, timeoutSec); },
        [done = std::move(done)](int32_t status, const std::string& reply) {
            if (done) done(status, ModuleCGI::CleanReply(reply, false));
        },
        0);
}

void HostMonitorRequests::After(int32_t ms, std::function<void()> then) {
    QTimer::singleShot(ms, m_context, std::move(then));
}

}  // namespace eventmonitor
