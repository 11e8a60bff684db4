#include "client/viewer/StatusRequests.h"

#include "common/command/Module_XML.h"
#include "common/command/PendingCommands.h"
#include "common/command/ReplyRouting.h"
#include "common/config/Module_DB_Access_Zelm.h"

#include <stdexcept>

namespace mainviewer {

namespace {

constexpr int32_t kOwnBrandNumber = 1;

int32_t HandleOf(const std::string& text) {
    if (text.empty() || text.size() >= 10 || text.find_first_not_of("0123456789") != std::string::npos)
        return -1;
    return std::stoi(text);
}

}  // namespace

std::string StatusRequests::UserData(int16_t slot) const {
    return Module_Parameter_Main::TransmitUserData(m_tag, slot, 0);
}

bool StatusRequests::Pending(int16_t slot) const {
    if (slot < 0 || slot >= Module_DB_Access::kMaxZelm) return false;
    const Ticket& t = m_pending[size_t(slot)];
    if (t.entry < 0 || size_t(t.entry) >= g_VornRecSyncArray.size()) return false;
    const RecSyncItem& e = g_VornRecSyncArray[size_t(t.entry)];
    // A freed entry may be taken at once by this window's request to another
    // recorder, and the two transports count their handles apart, so the
    // handle alone can match a request that is not this slot's.
    return e.lHandleID == t.handle && e.sKind == m_tag && e.lZelmNum == slot + 1;
}

StatusRequests::Outcome StatusRequests::Send(StatusTransport& transport, int16_t slot, StatusFamily family,
                                             const ModuleCGI::Target& to) {
    if (slot < 0 || slot >= Module_DB_Access::kMaxZelm)
        throw std::out_of_range("no recorder slot " + std::to_string(slot));
    // A slow answer is waited for, not asked again.
    if (Pending(slot)) return Outcome::StillPending;
    int32_t handle = -1;
    const int16_t entry = PendingCommands::SendPending(1, slot + 1, 0, m_tag, [&] {
        if (family == StatusFamily::CamStatus) {
            int32_t timeout = kCamStatusTimeoutSec;
            handle = HandleOf(
                transport.SendGeneralCGI(to, kCamStatusPath, "", timeout, UserData(slot), 0, 1, false));
        } else {
            handle = transport.GetCGITransmitCommand(
                to, kOwnBrandNumber, Module_XML::TransmitBody(Module_XML::Compose_GetChannelStatus_XML(slot)),
                0, -1);
        }
        return handle;
    });
    if (entry < 0) {
        m_pending[size_t(slot)] = {};
        throw std::runtime_error("the channel status request to recorder " + std::to_string(slot + 1) +
                                 " was refused");
    }
    m_pending[size_t(slot)] = {entry, handle};
    return Outcome::Sent;
}

}  // namespace mainviewer
