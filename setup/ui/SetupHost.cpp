#include "setup/ui/SetupHost.h"

#include "common/host/RealComponents.h"

namespace SetupHost {

namespace {

bool& SetupHostInstalled() {
    static bool installed = false;
    return installed;
}

}  // namespace

void ServiceTargets::Dravik_OnGetSnapshot(long id, long index, const std::string& path) {
    if (onGetSnapshot) onGetSnapshot(id, index, path);
}

void ServiceTargets::VeskorCtrl1_ReceiveDevice(long DeviceCount) {
    if (onReceiveDevice) onReceiveDevice(DeviceCount);
}

ServiceTargets& Targets() {
    static ServiceTargets targets;
    return targets;
}

void Install(FormCom::Host::Factory factory) {
    Form_COM::Install(factory ? std::move(factory) : RealComponents::Factory(), &Targets(),
                      FormCom::Program::Setup);
    SetupHostInstalled() = true;
}

Form_COM& Start() {
    if (!SetupHostInstalled()) Install();
    Form_COM& com = Form_COM::Instance();
    com.Host().Components().InitCGI();
    com.Host().SetVornToControlCOM();
    return com;
}

}  // namespace SetupHost
