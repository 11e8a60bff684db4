// The component host of both programs: made on first use, it owns one
// instance of each component (streaming, sessions, device commands,
// discovery) for the life of the process, forwards their events, and runs
// the 100 ms completion tick: the main client's pending-command tables, and
// the windows' asynchronous requests (Requests()) in both programs.
//
// The program is chosen at Install. The main client's host drains its
// pending tables, marks recorders reachable from their sessions and stops
// every component at its unload. The setup program's host has no pending
// tables: a completion that is not one of its requests gives its handle
// back (only a handle the control still holds, status 0 or more), a session
// status is only stored, its own session rules open the sessions, and its
// unload ends the search and the video (the components stop as they go).
//
// The components are reached through ComponentSet, built by a factory the
// program installs (the real components) or a test installs (stand-ins), so
// this layer links none of them. The program's Qt host calls Tick() from
// its 100 ms timer; every event comes out of a component's own tick, which
// Tick() runs first. The connection key handed to the session control is
// the installation's setting (common/config/ConnectionKeySetting.h).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/command/DeviceRequestRunner.h"
#include "common/command/ModuleCGI.h"
#include "common/command/PendingCommands.h"

namespace FormCom {

// What the host asks of its four components.
class ComponentSet {
public:
    virtual ~ComponentSet() = default;
    // Component ticks (their events fire from these), in the host's order.
    virtual void TickComponents() = 0;
    virtual void SetConnectionKey(const std::string& key) = 0;  // session control
    virtual void SetVendor(const std::string& vendor) = 0;      // session control
    // Opens the missing and lost recorder sessions on the session control.
    virtual void SetVornToControlCOM() = 0;
    // The completion steps of the two pending tables (device command control).
    virtual void GroupStep() = 0;
    virtual void TransmitStep() = 0;
    // Unload, in this order.
    virtual void StopAllVideo() = 0;   // streaming
    virtual void Shutdown() = 0;       // streaming
    virtual void SearchDestroy() = 0;  // discovery
    virtual void DestroyCGI() = 0;     // device commands

    // ---- what the service window's start sets and asks. A set that leaves
    // them out sets nothing and refuses every request.
    virtual void InitCGI() {}                              // device commands: start the engine
    virtual void SetCGITimeout(int32_t /*seconds*/) {}     // device commands: request time-out
    virtual void SetSearchDeviceMode(int32_t /*mode*/) {}  // discovery
    // Asynchronous requests of the device commands, each with its own
    // time-out; → the request's handle (its completion comes through the
    // group or transmit step), negative when refused.
    virtual int32_t GeneralCGI(const ModuleCGI::Target& /*to*/, const std::string& /*path*/,
                               const std::string& /*userData*/, int32_t /*timeoutSec*/) {
        return -1;
    }
    virtual int32_t GetCGIGroupCommand(const ModuleCGI::Target& /*to*/, int32_t /*brand*/, int32_t /*group*/,
                                       int32_t /*videoId*/, int32_t /*timeoutSec*/) {
        return -1;
    }
    // An XML command (its TransmitBody) posted without waiting, on the
    // control's request time-out; its completion comes through the
    // transmit step.
    virtual int32_t GetCGITransmitCommand(const ModuleCGI::Target& /*to*/, const std::string& /*body*/) {
        return -1;
    }
    // A group command that writes item values (0, 1, ... in order), posted
    // without waiting on the control's request time-out: a handle of the
    // group pool is taken, the items set and the request sent; a refused
    // request gives its handle back. → the handle (its completion comes
    // through the group step), negative when refused.
    virtual int32_t SetGroupCgi(const ModuleCGI::Target& /*to*/, int32_t /*brand*/, int32_t /*group*/,
                                int32_t /*videoId*/, const std::vector<std::string>& /*items*/) {
        return -1;
    }
    // The address of device n (0-based) of the discovery's last LAN search;
    // "" when there is none.
    virtual std::string GetIPAdd(int32_t /*device*/) { return {}; }

    // ---- the device command control as the windows' requests use it;
    // nullptr (a set without it) refuses every request.
    virtual DeviceRequestRunner::Control* DeviceControl() { return nullptr; }
    // ---- the session control's members the setup program's session rules
    // use (a set without them opens no session).
    virtual long ConnectService(const std::string& /*url*/, long /*port*/, const std::string& /*user*/,
                                const std::string& /*password*/, const std::string& /*appName*/) {
        return -1;
    }
    virtual long DisconnectService(long /*serviceId*/) { return -1; }
    virtual void ConnectionTimeOut(long /*seconds*/) {}
};

// Where forwarded events go (the service window's public procedures).
class ServiceTargets {
public:
    virtual ~ServiceTargets() = default;
    virtual void Live_ControlCOM_OnNotifyEvent(long lServiceID, const std::string& strContent) = 0;
    virtual void VeskorCtrl1_ReceiveDevice(long DeviceCount) = 0;
    virtual void Dravik_OnIMDetect(long ch, long mode, long peak, long peakTime, long count, long start) = 0;
    virtual void Dravik_OnIMDetectStart(long ch, long mode, long timeInSec, long triggerId) = 0;
    virtual void Dravik_OnGetEventPictureResult(long id, const std::string& path, long result, long ts) = 0;
    virtual void Dravik_OnGetSnapshot(long id, long index, const std::string& path) = 0;
    virtual void Dravik_OnConvertToAVIResult(long id, long result) = 0;
    virtual void Dravik_OnRemoteHostEvent(long conn, long time, long event, long action, long actionCh,
                                          long actionTrigger, long ch, long extra) = 0;
    // The session control's answer to a picture request, with its number.
    virtual void VornControlCOM_OnRequestSnapshot(long /*lID*/, long /*lStatus*/) {}
};

inline constexpr const char* kVendor = "Brontal";

// Which program the host serves.
enum class Program : uint8_t { MainClient, Setup };

// The host: one per process (Instance()).
class Host {
public:
    using Factory = std::function<std::unique_ptr<ComponentSet>()>;

    // Installs the factory, the targets and the program used by the next
    // first reference.
    static void Install(Factory factory, ServiceTargets* targets, Program program = Program::MainClient);
    // The host, made and loaded on first reference (the connection key comes
    // from the installation's setting).
    static Host& Instance();
    // The host when it exists, else nullptr: for event paths that must not
    // make one (an event arriving after the unload goes nowhere).
    static Host* Existing();
    // Unloads and forgets the host (exit sequence; tests).
    static void Unload();

    void Tick();
    ComponentSet& Components() { return *m_components; }
    Program ServedProgram() const { return m_program; }
    // The windows' device requests; they complete in Tick().
    DeviceRequestRunner& Requests() { return m_requests; }

    // ---- public procedures: the recorder sessions (each program's rule)
    void SetMyVornControl();
    void SetVornToControlCOM();
    // The setup program's session of one recorder on demand
    // (SessionTable::Connect2Service on the session control).
    long Connect2Service(int16_t iZelmNo, const std::string& ZelmIP, int32_t ZelmPort, int32_t ZelmRtspPort,
                         const std::string& ZelmUserName, const std::string& ZelmPassword,
                         const std::string& SoureIP, int32_t SourceRtspPort);

    // ---- event handlers of the components
    void TambletCtrl1_GroupCommandReceive(int32_t h, int32_t group, int32_t status);
    void TambletCtrl1_TransmitCommandReceive(int32_t h, int32_t status);
    void VornControlCOM_OnResponse(long lServiceID, const std::string& szContent);
    void VornControlCOM_OnNotifyChannelStatus(long lServiceID, long lChannel, long lStatus);
    void VornControlCOM_OnNotifyEvent(long id, const std::string& content);
    void VornControlCOM_OnNotifyServiceStatus(long lServiceID, long lStatus);
    void VornControlCOM_OnRequestSnapshot(long lID, long lStatus);
    void VeskorCtrl1_ReceiveDevice(long count);
    void Dravik_OnIMDetect(long ch, long mode, long peak, long peakTime, long count, long start);
    void Dravik_OnIMDetectStart(long ch, long mode, long timeInSec, long triggerId);
    void Dravik_OnGetEventPictureResult(long id, const std::string& path, long result, long ts);
    void Dravik_OnGetSnapshot(long id, long index, const std::string& path);
    void Dravik_OnConvertToAVIResult(long id, long result);
    void Dravik_OnRemoteHostEvent(long conn, long time, long event, long action, long actionCh,
                                  long actionTrigger, long ch, long extra);

private:
    Host();
    void Form_Load();
    void Form_Unload();
    bool IsSetup() const { return m_program == Program::Setup; }

    std::unique_ptr<ComponentSet> m_components;
    ServiceTargets* m_targets = nullptr;
    Program m_program = Program::MainClient;
    // After the components: it gives its handles back before they go.
    DeviceRequestRunner m_requests;
};

// The single pending event-snapshot request; its state: -1 failed, 2 picture available.
struct EventSnapshotRequest {
    int16_t iState = 0;
};
extern EventSnapshotRequest g_EventSnapshotRequest;

}  // namespace FormCom
