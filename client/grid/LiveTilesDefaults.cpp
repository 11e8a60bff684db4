// The tiles' hooks as they work with the grid widget alone: the component
// host's device command control sends recorder commands, and later steps
// run from a zero-time timer.
#include "client/grid/LiveTiles.h"
#include "common/command/XmlCommandSend.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/host/Form_COM.h"
#include "common/host/RealComponents.h"
#include "devicecmd/CTamblet2Ctrl.h"

#include <QCoreApplication>
#include <QTimer>

namespace livegrid {

LiveTiles::Hooks LiveTiles::DefaultHooks() {
    Hooks hooks;
    hooks.sendTransmit = [](int recorder, const std::string& body) -> int32_t {
        if (recorder < 0 || recorder >= Module_DB_Access::kMaxZelm) return -1;
        RealComponents* real = Form_COM::Instance().Real();
        if (!real) return -1;
        const ZelmInfo& z = g_ZelmInfo[size_t(recorder)];
        const XmlCommandSend::Target to{z.sZelm_IP, z.iZelm_HttpPort, z.sZelm_UserName, z.sZelm_Password};
        return XmlCommandSend::Send(real->TambletCtrl1(), to, body, XmlCommandSend::SendMode::FireAndForget)
            .lResult;
    };
    hooks.post = [](std::function<void()> step) {
        if (auto* app = QCoreApplication::instance()) QTimer::singleShot(0, app, std::move(step));
    };
    return hooks;
}

}  // namespace livegrid
