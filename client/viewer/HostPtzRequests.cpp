#include "client/viewer/HostPtzRequests.h"

#include "common/command/ModuleCGI.h"
#include "common/command/Module_XML.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/host/HostPtzCommandControl.h"
#include "devicecmd/CTamblet2Ctrl.h"
#include "platform/rt/Clock.h"

namespace mainviewer {

namespace {

constexpr int32_t kBrand = 1;
constexpr int32_t kGroupPool = 0;
constexpr int32_t kTransmitPool = 1;

tamblet::CTamblet2Ctrl* HostControl() {
    return HostPtzCommandControl::HostControl();
}

const ZelmInfo* Recorder(int16_t rec) {
    if (rec < 0 || rec >= 16) return nullptr;
    const ZelmInfo& z = g_ZelmInfo[size_t(rec)];
    return z.sZelm_IP.empty() ? nullptr : &z;
}

}  // namespace

HostPtzRequests::HostPtzRequests(ControlFn control)
    : m_control(control ? std::move(control) : ControlFn(HostControl)) {}

HostPtzRequests::~HostPtzRequests() {
    // Handles still held go back to their pools; nothing runs any more.
    tamblet::CTamblet2Ctrl* ctrl = m_control();
    if (!ctrl) return;
    for (const Request& r : m_pending)
        if (r.handle >= 0)
            ctrl->ReleaseHandleID(
                r.kind == Kind::Transmit || r.kind == Kind::Cgi ? kTransmitPool : kGroupPool, r.handle);
}

void HostPtzRequests::Keep(Kind kind, int32_t handle, int32_t item, int32_t timeoutSec, Done done) {
    const auto deadline = rt::GetClock().Monotonic() + std::chrono::seconds(timeoutSec + kMarginSec);
    m_pending.push_back({kind, handle, item, deadline, std::move(done)});
}

void HostPtzRequests::Query(int16_t rec, const std::string& xml, Done done) {
    tamblet::CTamblet2Ctrl* ctrl = m_control();
    const ZelmInfo* z = Recorder(rec);
    int32_t h = -1;
    if (ctrl && z)
        h = ctrl->GetCGITransmitCommand(z->sZelm_IP, z->iZelm_HttpPort, z->sZelm_UserName, z->sZelm_Password,
                                        kBrand, Module_XML::TransmitBody(xml), 0, -1);
    Keep(Kind::Transmit, h, 0, ctrl ? ctrl->CGITimeout() : 0, std::move(done));
}

void HostPtzRequests::Command(int16_t rec, const std::string& xml) {
    tamblet::CTamblet2Ctrl* ctrl = m_control();
    const ZelmInfo* z = Recorder(rec);
    if (!ctrl || !z) return;
    ctrl->GetCGITransmitCommand(z->sZelm_IP, z->iZelm_HttpPort, z->sZelm_UserName, z->sZelm_Password, kBrand,
                                Module_XML::TransmitBody(xml), 0, 0);
}

void HostPtzRequests::ReadGroupItem(int16_t rec, int32_t group, int32_t videoId, int32_t item, Done done) {
    tamblet::CTamblet2Ctrl* ctrl = m_control();
    const ZelmInfo* z = Recorder(rec);
    int32_t h = -1;
    if (ctrl && z)
        h = ctrl->GetCGIGroupCommand(z->sZelm_IP, z->iZelm_HttpPort, z->sZelm_UserName, z->sZelm_Password,
                                     kBrand, group, videoId, 0, -1);
    Keep(Kind::GroupRead, h, item, ctrl ? ctrl->CGITimeout() : 0, std::move(done));
}

void HostPtzRequests::WriteGroupItem(int16_t rec, int32_t group, int32_t videoId, int32_t item,
                                     const std::string& value) {
    tamblet::CTamblet2Ctrl* ctrl = m_control();
    const ZelmInfo* z = Recorder(rec);
    if (!ctrl || !z) return;
    const int32_t h = ctrl->GetNewHandleID(kGroupPool);
    if (h < 0) return;
    ctrl->SetCgiItemValue(h, item, value);
    if (ctrl->SetGroupCgi(h, z->sZelm_IP, z->iZelm_HttpPort, z->sZelm_UserName, z->sZelm_Password, kBrand,
                          videoId, group, 0) < 0) {
        ctrl->ReleaseHandleID(kGroupPool, h);
        return;
    }
    Keep(Kind::GroupWrite, h, item, ctrl->CGITimeout(), nullptr);
}

void HostPtzRequests::Cgi(int16_t rec, const std::string& path, int32_t timeoutSec, Done done) {
    tamblet::CTamblet2Ctrl* ctrl = m_control();
    const ZelmInfo* z = Recorder(rec);
    int32_t h = -1;
    if (ctrl && z) {
        // The request's own time-out, the control's put back for the next.
        const int32_t before = ctrl->CGITimeout();
        ctrl->CGITimeout(timeoutSec);
        h = ctrl->GeneralCGI(z->sZelm_IP, z->iZelm_HttpPort, z->sZelm_UserName, z->sZelm_Password, kBrand,
                             path, "", "-", 0, 1);
        ctrl->CGITimeout(before);
    }
    Keep(Kind::Cgi, h, 0, timeoutSec, std::move(done));
}

void HostPtzRequests::Poll() {
    tamblet::CTamblet2Ctrl* ctrl = m_control();
    const auto now = rt::GetClock().Monotonic();
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        Request& r = *it;
        const int32_t pool = r.kind == Kind::Transmit || r.kind == Kind::Cgi ? kTransmitPool : kGroupPool;
        const int32_t state = ctrl && r.handle >= 0 ? ctrl->HandleStateOf(pool, r.handle) : -1;
        bool ok = false;
        std::string reply;
        if (state == tamblet::kReplyReady) {
            ok = true;
            switch (r.kind) {
                case Kind::Transmit:
                    reply = ctrl->GetTransmitItemValue(r.handle);
                    break;
                case Kind::Cgi:
                    reply = ModuleCGI::CleanReply(ctrl->GetGeneralCGIReturn(r.handle), false);
                    break;
                case Kind::GroupRead:
                    reply = ctrl->GetGroupItemValue(r.handle, r.item);
                    break;
                case Kind::GroupWrite:
                    break;
            }
            ctrl->ReleaseHandleID(pool, r.handle);
        } else if (state == tamblet::kReserved || state == tamblet::kInProgress) {
            if (now < r.deadline) {
                ++it;
                continue;
            }
            // Past its bound: the handle goes back, the caller learns it failed.
            ctrl->ReleaseHandleID(pool, r.handle);
        }
        // A free or unknown handle: the control gave up on the request.
        Done done = std::move(r.done);
        it = m_pending.erase(it);
        if (done) done(ok, reply);
    }
}

}  // namespace mainviewer
