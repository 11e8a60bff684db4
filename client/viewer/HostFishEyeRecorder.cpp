#include "client/viewer/HostFishEyeRecorder.h"

#include "common/command/Module_XML.h"
#include "common/command/PendingCallbacks.h"
#include "common/command/PendingCommands.h"
#include "common/command/SessionTable.h"
#include "common/config/Module_DB_Access_Zelm.h"

#include <QPointer>
#include <QTimer>

#include <memory>

namespace mainviewer {

namespace {

constexpr int16_t kFishGroupTable = 0;
constexpr int16_t kFishTransmitTable = 1;

const ZelmInfo* FishEyeRecorderSlot(int16_t rec, int16_t ch) {
    if (rec < 0 || rec >= Module_DB_Access::kMaxZelm || ch < 0 || ch >= 64) return nullptr;
    return &g_ZelmInfo[size_t(rec)];
}

bool VornUnreachable(int16_t rec) {
    return g_ZelmAlive[size_t(rec)] == 0;
}

}  // namespace

HostFishEyeRecorder::Sent HostFishEyeRecorder::GetFishMode(int16_t rec, int16_t ch,
                                                           std::function<void(const std::string&)> done) {
    const ZelmInfo* z = FishEyeRecorderSlot(rec, ch);
    if (!z) return Sent::NotSent;
    const bool vorn = Module_DB_Access::IsVornFamily(z->sZelm_DeviceType);
    if (vorn && VornUnreachable(rec)) return Sent::Unreachable;

    // The first of the reply and the bound completes the read.
    auto settled = std::make_shared<bool>(false);
    QPointer<QObject> context(m_context);
    auto finish = [settled, context, done = std::move(done)](const std::string& mode) {
        if (*settled) return;
        *settled = true;
        if (context && done) done(mode);
    };
    const std::string kind = PendingCallbacks::Register(
        [finish, vorn](int32_t status, const std::string& reply) {
            if (status < 0) return finish(std::string());
            finish(vorn ? Module_XML::Load_GetFishEyeMode(reply) : reply);
        },
        vorn ? 0 : kItemFishEyeMode);
    int16_t entry = -1;
    if (vorn) {
        const std::string body =
            Module_XML::TransmitBody(Module_XML::Compose_GetFishEyeMode_XML(int16_t(ch + 1)));
        entry = PendingCommands::SendPending(kFishTransmitTable, rec + 1, 0, kind,
                                             [&] { return m_requests.GetCGITransmitCommand(rec, body); });
    } else {
        const int32_t videoId = Module_DB_Access::RecorderChannelId(*z, ch);
        entry = PendingCommands::SendPending(kFishGroupTable, rec + 1, kGroupFishEye, kind, [&] {
            return m_requests.GetChannelGroup(rec, kGroupFishEye, videoId, kReadBoundMs / 1000);
        });
    }
    if (entry < 0) {
        PendingCallbacks::Forget(kind);
        return Sent::NotSent;
    }
    QTimer::singleShot(kReadBoundMs, m_context, [finish] { finish(std::string()); });
    return Sent::Sent;
}

HostFishEyeRecorder::Sent HostFishEyeRecorder::SetFishMode(int16_t rec, int16_t ch, const std::string& mode) {
    const ZelmInfo* z = FishEyeRecorderSlot(rec, ch);
    if (!z) return Sent::NotSent;
    const bool vorn = Module_DB_Access::IsVornFamily(z->sZelm_DeviceType);
    if (vorn && VornUnreachable(rec)) return Sent::Unreachable;
    // Nothing awaits the answer: the kind keeps it out of the reply routing.
    const std::string kind = PendingCallbacks::Register({});
    int16_t entry = -1;
    if (vorn) {
        const std::string body =
            Module_XML::TransmitBody(Module_XML::Compose_SetFishEyeMode_XML(int16_t(ch + 1), mode));
        entry = PendingCommands::SendPending(kFishTransmitTable, rec + 1, 0, kind,
                                             [&] { return m_requests.GetCGITransmitCommand(rec, body); });
    } else {
        std::vector<std::string> items(size_t(kItemFishEyeMode) + 1);
        items[size_t(kItemFishEyeMode)] = mode;
        const int32_t videoId = Module_DB_Access::RecorderChannelId(*z, ch);
        entry = PendingCommands::SendPending(kFishGroupTable, rec + 1, kGroupFishEye, kind, [&] {
            return m_requests.SetChannelGroup(rec, kGroupFishEye, videoId, items);
        });
    }
    if (entry >= 0) return Sent::Sent;
    PendingCallbacks::Forget(kind);
    return Sent::NotSent;
}

}  // namespace mainviewer
