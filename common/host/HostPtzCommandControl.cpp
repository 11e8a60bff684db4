#include "common/host/HostPtzCommandControl.h"

#include "common/host/Form_COM.h"
#include "common/host/RealComponents.h"
#include "devicecmd/CTamblet2Ctrl.h"

tamblet::CTamblet2Ctrl* HostPtzCommandControl::HostControl() {
    Form_COM* com = Form_COM::Existing();
    RealComponents* real = com ? com->Real() : nullptr;
    return real ? &real->TambletCtrl1() : nullptr;
}

HostPtzCommandControl::HostPtzCommandControl(ControlFn control)
    : m_control(control ? std::move(control) : ControlFn(HostControl)) {}

int32_t HostPtzCommandControl::GetCGITransmitCommand(const std::string& ip, int32_t port,
                                                     const std::string& user, const std::string& password,
                                                     int32_t brand, const std::string& body, int32_t blocking,
                                                     int32_t handleReturn) {
    tamblet::CTamblet2Ctrl* ctrl = m_control();
    return ctrl ? ctrl->GetCGITransmitCommand(ip, port, user, password, brand, body, blocking, handleReturn)
                : -1;
}

std::string HostPtzCommandControl::GetTransmitItemValue(int32_t handle) {
    tamblet::CTamblet2Ctrl* ctrl = m_control();
    return ctrl ? ctrl->GetTransmitItemValue(handle) : std::string();
}

int32_t HostPtzCommandControl::GetNewHandleID(int32_t mode) {
    tamblet::CTamblet2Ctrl* ctrl = m_control();
    return ctrl ? ctrl->GetNewHandleID(mode) : -1;
}

int32_t HostPtzCommandControl::SetCgiItemValue(int32_t handle, int32_t item, const std::string& value) {
    tamblet::CTamblet2Ctrl* ctrl = m_control();
    return ctrl ? ctrl->SetCgiItemValue(handle, item, value) : -1;
}

int32_t HostPtzCommandControl::SetGroupCgi(int32_t handle, const std::string& ip, int32_t port,
                                           const std::string& user, const std::string& password,
                                           int32_t brand, int32_t videoId, int32_t group, int32_t mode) {
    tamblet::CTamblet2Ctrl* ctrl = m_control();
    return ctrl ? ctrl->SetGroupCgi(handle, ip, port, user, password, brand, videoId, group, mode) : -1;
}

int32_t HostPtzCommandControl::ReleaseHandleID(int32_t mode, int32_t handle) {
    tamblet::CTamblet2Ctrl* ctrl = m_control();
    return ctrl ? ctrl->ReleaseHandleID(mode, handle) : -1;
}

int32_t HostPtzCommandControl::HandleStateOf(int32_t mode, int32_t handle) {
    tamblet::CTamblet2Ctrl* ctrl = m_control();
    return ctrl ? ctrl->HandleStateOf(mode, handle) : -1;
}
