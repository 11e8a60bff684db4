// The setup program's component host: the host window both programs share
// (common/host/Form_COM) on the real components, with the setup program's
// rules (FormCom::Program::Setup: no pending tables, its own session rules)
// and its own targets for the two events it forwards.
//
//   SetupHost::Targets().onGetSnapshot = ...;    // the preset page's snapshot handler
//   SetupHost::Targets().onReceiveDevice = ...;  // the recorder page's device search
//   Form_COM& com = SetupHost::Start();          // the start-up's host step
//   com.Host().Requests().Send(...);             // the pages' device requests
//   com.Host().Connect2Service(...);             // the detection page's session
//   ...
//   Form_COM::Unload();                          // exit: search ended, video stopped
//
// A test installs stand-ins instead: SetupHost::Install(factory).
#pragma once

#include <functional>
#include <string>

#include "common/command/Form_COM.h"
#include "common/host/Form_COM.h"

namespace SetupHost {

// Where the setup host's events go; an empty handler takes the event and
// does nothing. The other events of the components mean nothing here.
class ServiceTargets final : public FormCom::ServiceTargets {
public:
    std::function<void(long id, long index, const std::string& path)> onGetSnapshot;
    std::function<void(long deviceCount)> onReceiveDevice;

    void Dravik_OnGetSnapshot(long id, long index, const std::string& path) override;
    void VeskorCtrl1_ReceiveDevice(long DeviceCount) override;
    void Live_ControlCOM_OnNotifyEvent(long, const std::string&) override {}
    void Dravik_OnIMDetect(long, long, long, long, long, long) override {}
    void Dravik_OnIMDetectStart(long, long, long, long) override {}
    void Dravik_OnGetEventPictureResult(long, const std::string&, long, long) override {}
    void Dravik_OnConvertToAVIResult(long, long) override {}
    void Dravik_OnRemoteHostEvent(long, long, long, long, long, long, long, long) override {}
};

ServiceTargets& Targets();

// What the next first reference of the host window builds: the real
// components, or the set `factory` builds.
void Install(FormCom::Host::Factory factory = {});
// The start-up's step: the host loaded (installed first when nothing was),
// the device command engine started, and a session opened for every
// recorder that needs one (their status comes by event; nothing waits).
Form_COM& Start();

}  // namespace SetupHost
