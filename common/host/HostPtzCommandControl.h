// The PTZ commands' device command control in either program: the
// component host's (or the one `control` gives); while there is none every
// member refuses (-1, "").
//
//   HostPtzCommandControl control;
//   PtzCommands ptz({&control, &requests});
#pragma once

#include <functional>

#include "common/command/PtzCommands.h"

namespace tamblet {
class CTamblet2Ctrl;
}

class HostPtzCommandControl final : public PtzCommandControl {
public:
    using ControlFn = std::function<tamblet::CTamblet2Ctrl*()>;

    explicit HostPtzCommandControl(ControlFn control = {});

    // The component host's device command control; nullptr while none.
    static tamblet::CTamblet2Ctrl* HostControl();

    int32_t GetCGITransmitCommand(const std::string& ip, int32_t port, const std::string& user,
                                  const std::string& password, int32_t brand, const std::string& body,
                                  int32_t blocking, int32_t handleReturn) override;
    std::string GetTransmitItemValue(int32_t handle) override;
    int32_t GetNewHandleID(int32_t mode) override;
    int32_t SetCgiItemValue(int32_t handle, int32_t item, const std::string& value) override;
    int32_t SetGroupCgi(int32_t handle, const std::string& ip, int32_t port, const std::string& user,
                        const std::string& password, int32_t brand, int32_t videoId, int32_t group,
                        int32_t mode) override;
    int32_t ReleaseHandleID(int32_t mode, int32_t handle) override;
    int32_t HandleStateOf(int32_t mode, int32_t handle) override;

private:
    ControlFn m_control;
};
