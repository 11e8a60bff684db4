// The PTZ commands' queries (PtzRequests) over the windows' device requests
// (DeviceRequests): each goes out at once and its continuation runs from
// the runner's step, never inside the call. The recorder of a request is
// looked up in the table the window steers from.
//
//   RunnerPtzRequests requests(scope, &g_ZelmInfoEdit);
//   PtzCommands ptz({&control, &requests});
#pragma once

#include "common/command/DeviceRequestRunner.h"
#include "common/command/PtzCommands.h"
#include "common/config/Module_DB_Access_Zelm.h"

#include <utility>

class RunnerPtzRequests final : public PtzRequests {
public:
    // The bound of a group read (the lens mode read of a two-lens camera).
    static constexpr int32_t kGroupReadSec = 3;

    RunnerPtzRequests(DeviceRequests& requests, const ZelmInfoArray* recorders);

    void Query(int16_t rec, const std::string& xml, Done done) override;
    void Command(int16_t rec, const std::string& xml) override;
    void ReadGroupItem(int16_t rec, int32_t group, int32_t videoId, int32_t item, Done done) override;
    void WriteGroupItem(int16_t rec, int32_t group, int32_t videoId, int32_t item,
                        const std::string& value) override;
    void Cgi(int16_t rec, const std::string& path, int32_t timeoutSec, Done done) override;

private:
    // The recorder of slot rec as a request's target; false for a free or
    // unknown slot, whose request then fails without going out.
    bool TargetOf(int16_t rec, ModuleCGI::Target& to) const;
    void Run(int16_t rec, const DeviceRequest& request, Done done);

    DeviceRequests& m_requests;
    const ZelmInfoArray* m_recorders;
};

inline RunnerPtzRequests::RunnerPtzRequests(DeviceRequests& requests, const ZelmInfoArray* recorders)
    : m_requests(requests), m_recorders(recorders ? recorders : &g_ZelmInfo) {}

inline bool RunnerPtzRequests::TargetOf(int16_t rec, ModuleCGI::Target& to) const {
    if (rec < 0 || rec >= Module_DB_Access::kMaxZelm) return false;
    const ZelmInfo& z = (*m_recorders)[static_cast<std::size_t>(rec)];
    if (z.sZelm_IP.empty()) return false;
    to = {z.sZelm_IP, z.iZelm_HttpPort, z.sZelm_UserName, z.sZelm_Password};
    return true;
}

inline void RunnerPtzRequests::Run(int16_t rec, const DeviceRequest& request, Done done) {
    ModuleCGI::Target to;
    // No recorder: sent to no address, so the runner refuses it and the
    // continuation still runs in its next step.
    if (!TargetOf(rec, to)) to = {};
    m_requests.Send(to, request, [done = std::move(done)](const DeviceReply& r) {
        if (done) done(r.Ok(), r.text);
    });
}

inline void RunnerPtzRequests::Query(int16_t rec, const std::string& xml, Done done) {
    Run(rec, DeviceRequest::Xml(xml, DeviceRequest::Access::Read), std::move(done));
}

inline void RunnerPtzRequests::Command(int16_t rec, const std::string& xml) {
    Run(rec, DeviceRequest::Xml(xml, DeviceRequest::Access::Write), {});
}

inline void RunnerPtzRequests::ReadGroupItem(int16_t rec, int32_t group, int32_t videoId, int32_t item,
                                             Done done) {
    ModuleCGI::Target to;
    if (!TargetOf(rec, to)) to = {};
    m_requests.Send(to, DeviceRequest::Group(group, videoId, item + 1, kGroupReadSec),
                    [item, done = std::move(done)](const DeviceReply& r) {
                        const bool ok = r.Ok() && static_cast<std::size_t>(item) < r.items.size();
                        if (done) done(ok, ok ? r.items[static_cast<std::size_t>(item)] : std::string());
                    });
}

inline void RunnerPtzRequests::WriteGroupItem(int16_t rec, int32_t group, int32_t videoId, int32_t item,
                                              const std::string& value) {
    Run(rec, DeviceRequest::GroupSet(group, videoId, {{item, value}}, kGroupReadSec), {});
}

inline void RunnerPtzRequests::Cgi(int16_t rec, const std::string& path, int32_t timeoutSec, Done done) {
    Run(rec, DeviceRequest::Cgi(path, timeoutSec, DeviceRequest::Access::Read), std::move(done));
}
