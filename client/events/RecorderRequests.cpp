#include "client/events/RecorderRequests.h"

#include <algorithm>
#include <chrono>

#include "common/command/Form_COM.h"
#include "common/command/PendingCommands.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/Module_PublicFunction_Checks.h"
#include "platform/rt/Clock.h"
#include "platform/rt/HostAddress.h"

namespace {

constexpr int16_t kTransmitTable = 1;

int64_t MonotonicSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(rt::GetClock().Monotonic()).count();
}

}  // namespace

HostNames::~HostNames() {
    for (std::thread& t : workers_)
        if (t.joinable()) t.join();
}

std::string HostNames::Address(const std::string& host) {
    if (Module_PublicFunction::CheckIP(host)) return host;
    if (host.empty()) return {};
    std::lock_guard lock(mutex_);
    Entry& e = names_[host];
    if (!e.address.empty() || e.busy) return e.address;
    if (e.failedAt != 0 && MonotonicSeconds() - e.failedAt < kRetryFailedSec) return {};
    e.busy = true;
    workers_.emplace_back([this, host] {
        std::string address;
        const bool ok = rt::ResolveIPv4(host, address) == rt::kSuccess;
        std::lock_guard done(mutex_);
        Entry& entry = names_[host];
        entry.busy = false;
        entry.address = ok ? address : std::string();
        entry.failedAt = ok ? 0 : std::max<int64_t>(1, MonotonicSeconds());
    });
    return {};
}

bool HostNames::Busy(const std::string& host) {
    if (host.empty() || Module_PublicFunction::CheckIP(host)) return false;
    std::lock_guard lock(mutex_);
    const auto it = names_.find(host);
    return it != names_.end() && it->second.busy;
}

bool HostRecorderRequests::Reachable(int16_t rec, ModuleCGI::Target& to) {
    if (!host_ || rec < 0 || rec >= Module_DB_Access::kMaxZelm) return false;
    const ZelmInfo& z = g_ZelmInfo[static_cast<std::size_t>(rec)];
    to = {names_.Address(z.sZelm_IP), z.iZelm_HttpPort, z.sZelm_UserName, z.sZelm_Password};
    return !to.ip.empty();
}

int16_t HostRecorderRequests::GeneralCGI(int16_t rec, const std::string& path, const std::string& userData,
                                         const std::string& kind, int32_t timeoutSec) {
    ModuleCGI::Target to;
    if (!Reachable(rec, to)) return -1;
    FormCom::ComponentSet& components = host_->Components();
    return PendingCommands::SendPending(kTransmitTable, rec + 1, 0, kind, [&] {
        return components.GeneralCGI(to, path, userData, timeoutSec);
    });
}

int16_t HostRecorderRequests::TransmitCommand(int16_t rec, const std::string& body, const std::string& kind) {
    ModuleCGI::Target to;
    if (!Reachable(rec, to)) return -1;
    FormCom::ComponentSet& components = host_->Components();
    return PendingCommands::SendPending(kTransmitTable, rec + 1, 0, kind,
                                        [&] { return components.GetCGITransmitCommand(to, body); });
}

int16_t HostRecorderRequests::TransmitAsConfigured(int16_t rec, const std::string& body,
                                                   const std::string& kind) {
    if (!host_ || rec < 0 || rec >= Module_DB_Access::kMaxZelm) return -1;
    const ZelmInfo& z = g_ZelmInfo[static_cast<std::size_t>(rec)];
    if (z.sZelm_IP.empty()) return -1;
    const ModuleCGI::Target to{z.sZelm_IP, z.iZelm_HttpPort, z.sZelm_UserName, z.sZelm_Password};
    FormCom::ComponentSet& components = host_->Components();
    return PendingCommands::SendPending(kTransmitTable, rec + 1, 0, kind,
                                        [&] { return components.GetCGITransmitCommand(to, body); });
}

int32_t HostRecorderRequests::SetGroupCgi(int16_t rec, int32_t group, const std::vector<std::string>& items) {
    return SetChannelGroup(rec, group, 0, items);
}

int32_t HostRecorderRequests::GetCGIGroupCommand(int16_t rec, int32_t group, int32_t timeoutSec) {
    return GetChannelGroup(rec, group, 0, timeoutSec);
}

int32_t HostRecorderRequests::SetChannelGroup(int16_t rec, int32_t group, int32_t videoId,
                                              const std::vector<std::string>& items) {
    ModuleCGI::Target to;
    if (!Reachable(rec, to)) return -1;
    return host_->Components().SetGroupCgi(to, ModuleCGI::kBrandOwnRecorder, group, videoId, items);
}

int32_t HostRecorderRequests::GetChannelGroup(int16_t rec, int32_t group, int32_t videoId,
                                              int32_t timeoutSec) {
    ModuleCGI::Target to;
    if (!Reachable(rec, to)) return -1;
    return host_->Components().GetCGIGroupCommand(to, ModuleCGI::kBrandOwnRecorder, group, videoId,
                                                  timeoutSec);
}

int32_t HostRecorderRequests::GetCGITransmitCommand(int16_t rec, const std::string& body) {
    ModuleCGI::Target to;
    if (!Reachable(rec, to)) return -1;
    return host_->Components().GetCGITransmitCommand(to, body);
}
