#include "client/viewer/HostStatusTransport.h"

#include "common/host/Form_COM.h"
#include "common/host/RealComponents.h"
#include "devicecmd/CTamblet2Ctrl.h"

namespace mainviewer {

namespace {

tamblet::CTamblet2Ctrl* Control() {
    Form_COM* com = Form_COM::Existing();
    RealComponents* real = com ? com->Real() : nullptr;
    return real ? &real->TambletCtrl1() : nullptr;
}

}  // namespace

std::string HostStatusTransport::SendGeneralCGI(const ModuleCGI::Target& to, const std::string& path,
                                                const std::string& command, int32_t& timeoutSec,
                                                const std::string& userData, int32_t blocking, int32_t post,
                                                bool removeErrorMarks) {
    tamblet::CTamblet2Ctrl* ctrl = Control();
    if (!ctrl) return {};
    return ModuleCGI::SendGeneralCGI(*ctrl, to, path, command, timeoutSec, userData, blocking, post,
                                     removeErrorMarks);
}

int32_t HostStatusTransport::GetCGITransmitCommand(const ModuleCGI::Target& to, int32_t brand,
                                                   const std::string& command, int32_t blocking,
                                                   int32_t handleReturn) {
    tamblet::CTamblet2Ctrl* ctrl = Control();
    if (!ctrl) return -1;
    return ctrl->GetCGITransmitCommand(to.ip, to.httpPort, to.user, to.password, brand, command, blocking,
                                       handleReturn);
}

}  // namespace mainviewer
