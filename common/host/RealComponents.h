// The host's four real components as its component set, in both programs:
// the device command control (TambletCtrl1), the session control
// (VornControlCOM, ControlCOM in the setup program), the discovery control
// (VeskorCtrl1) and the streaming control (Dravik).
//
// Every event of the four reaches the host's handler of the same name with
// all of its arguments; the sinks look the host up at each event, so an
// event that comes after the host's unload goes nowhere. The streaming
// control ticks itself (its own 20 ms timer) and emits Qt signals; the other
// three fire their events from the ticks that TickComponents runs.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "common/command/Form_COM.h"
#include "common/command/ReplyRouting.h"

class DVornControlCOM;
namespace tamblet {
class CTamblet2Ctrl;
}
namespace veskor {
class VeskorCtrl;
}
namespace dravik {
class Dravik;
class IDetectionConfig;
}  // namespace dravik

class RealComponents final : public FormCom::ComponentSet {
public:
    // plainReplies: where routed plain CGI replies go (nullptr: nowhere);
    // detection: the analytics settings of the analysis streams (nullptr:
    // none; the main client hands in the ones its start-up loaded).
    explicit RealComponents(Module_Parameter_Main::PlainReplyTargets* plainReplies = nullptr,
                            const dravik::IDetectionConfig* detection = nullptr);
    ~RealComponents() override;
    RealComponents(const RealComponents&) = delete;
    RealComponents& operator=(const RealComponents&) = delete;

    // The zone and summer-time setting of the configured recorder at this
    // address and video port (for the streaming control's AVI recordings);
    // false when none is configured there.
    static bool RecorderZoneOf(const std::string& host, uint16_t videoPort, int* zone, int* summer);

    // The host's factory of the real components.
    static FormCom::Host::Factory Factory(Module_Parameter_Main::PlainReplyTargets* plainReplies = nullptr,
                                          const dravik::IDetectionConfig* detection = nullptr);

    tamblet::CTamblet2Ctrl& TambletCtrl1() { return *m_tamblet; }
    DVornControlCOM& VornControlCOM() { return *m_vorn; }
    // The discovery control starts with its first use (a device search):
    // no window of the start needs it, and its engine runs a thread.
    veskor::VeskorCtrl& VeskorCtrl1();
    bool DiscoveryStarted() const { return m_veskor != nullptr; }
    dravik::Dravik& Dravik() { return *m_dravik; }

    void TickComponents() override;
    void SetConnectionKey(const std::string& key) override;
    void SetVendor(const std::string& vendor) override;
    void SetVornToControlCOM() override;
    void GroupStep() override;
    void TransmitStep() override;
    void StopAllVideo() override;
    void Shutdown() override;
    void SearchDestroy() override;
    void DestroyCGI() override;
    void InitCGI() override;
    void SetCGITimeout(int32_t seconds) override;
    void SetSearchDeviceMode(int32_t mode) override;
    int32_t GeneralCGI(const ModuleCGI::Target& to, const std::string& path, const std::string& userData,
                       int32_t timeoutSec) override;
    int32_t GetCGIGroupCommand(const ModuleCGI::Target& to, int32_t brand, int32_t group, int32_t videoId,
                               int32_t timeoutSec) override;
    int32_t GetCGITransmitCommand(const ModuleCGI::Target& to, const std::string& body) override;
    int32_t SetGroupCgi(const ModuleCGI::Target& to, int32_t brand, int32_t group, int32_t videoId,
                        const std::vector<std::string>& items) override;
    std::string GetIPAdd(int32_t device) override;
    DeviceRequestRunner::Control* DeviceControl() override;
    long ConnectService(const std::string& url, long port, const std::string& user,
                        const std::string& password, const std::string& appName) override;
    long DisconnectService(long serviceId) override;
    void ConnectionTimeOut(long seconds) override;

private:
    struct Sinks;
    // Hands the device command component's CGI engine to the session
    // control's camera control while the components live, so that a device
    // answering as a camera is served as one.
    struct CameraEngine {
        CameraEngine();
        ~CameraEngine();
    };

    CameraEngine m_cameraEngine;  // before the session control starts
    Module_Parameter_Main::PlainReplyTargets* m_plainReplies;
    std::unique_ptr<Sinks> m_sinks;
    // Made in this order: the streaming control first, so that its start
    // of the media pipeline sizes it (the first start holds for the
    // process); destroyed the other way round, except the streaming control,
    // which goes first.
    std::unique_ptr<dravik::Dravik> m_dravik;
    std::unique_ptr<DVornControlCOM> m_vorn;
    std::unique_ptr<tamblet::CTamblet2Ctrl> m_tamblet;
    std::unique_ptr<veskor::VeskorCtrl> m_veskor;
    std::unique_ptr<DeviceRequestRunner::Control> m_requestControl;
    // The search mode set before the discovery control started.
    int32_t m_searchMode = 0;
};
