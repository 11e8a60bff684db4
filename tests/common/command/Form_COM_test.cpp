// The component host on stand-ins: made once on first reference with the
// pending tables' free entries and the session control's key (the
// installation's protected setting) and vendor, ticks components before the
// two completion steps, forwards events with every argument, and unloads
// the components in order. The setup program's host keeps no pending
// tables: it completes its windows' requests, gives back what else the
// control still holds, only stores session statuses, opens sessions by its
// own rule and unloads the search and the video.
#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "common/command/Form_COM.h"
#include "common/command/PendingCommands.h"
#include "common/command/SessionTable.h"
#include "common/config/ConnectionKeySetting.h"
#include "common/config/InstallSecrets.h"
#include "tests/common/command/CommandTest.h"

namespace {

// Both roles write to one record that outlives the host.
struct Calls : FormCom::ComponentSet, FormCom::ServiceTargets {
    explicit Calls(std::vector<std::string>& record) : log(record) {}
    std::vector<std::string>& log;
    void TickComponents() override { log.push_back("tick"); }
    void SetConnectionKey(const std::string& k) override { log.push_back("key " + k); }
    void SetVendor(const std::string& v) override { log.push_back("vendor " + v); }
    void SetVornToControlCOM() override { log.push_back("sessions"); }
    void GroupStep() override { log.push_back("group"); }
    void TransmitStep() override { log.push_back("transmit"); }
    void StopAllVideo() override { log.push_back("StopAllVideo"); }
    void Shutdown() override { log.push_back("Shutdown"); }
    void SearchDestroy() override { log.push_back("SearchDestroy"); }
    void DestroyCGI() override { log.push_back("DestroyCGI"); }
    void Live_ControlCOM_OnNotifyEvent(long id, const std::string& s) override {
        log.push_back("event " + std::to_string(id) + " " + s);
    }
    void VeskorCtrl1_ReceiveDevice(long n) override { log.push_back("devices " + std::to_string(n)); }
    void Dravik_OnIMDetect(long a, long b, long c, long d, long e, long f) override {
        Note("im", {a, b, c, d, e, f});
    }
    void Dravik_OnIMDetectStart(long a, long b, long c, long d) override { Note("imstart", {a, b, c, d}); }
    void Dravik_OnGetEventPictureResult(long a, const std::string& p, long c, long d) override {
        Note("picture " + p, {a, c, d});
    }
    void Dravik_OnGetSnapshot(long a, long b, const std::string& p) override {
        Note("snapshot " + p, {a, b});
    }
    void Dravik_OnConvertToAVIResult(long a, long b) override { Note("avi", {a, b}); }
    void Dravik_OnRemoteHostEvent(long a, long b, long c, long d, long e, long f, long g, long h) override {
        Note("remote", {a, b, c, d, e, f, g, h});
    }
    void Note(const std::string& what, std::initializer_list<long> v) {
        std::string s = what;
        for (long x : v) s += " " + std::to_string(x);
        log.push_back(s);
    }
};

using FormComTest = testsupport::CommandTest;

TEST_F(FormComTest, MadeOnceForwardsEveryArgumentAndUnloadsInOrder) {
    std::vector<std::string> components, service;
    int factoryCalls = 0;
    Calls targets(service);
    FormCom::Host::Install(
        [&] {
            ++factoryCalls;
            return std::make_unique<Calls>(components);
        },
        &targets);
    EXPECT_EQ(FormCom::Host::Existing(), nullptr);
    RecSyncItem stale;
    stale.lHandleID = 4;
    g_VornRecSyncArray.assign(3, stale);
    FormCom::Host& host = FormCom::Host::Instance();
    EXPECT_EQ(&FormCom::Host::Instance(), &host);
    EXPECT_EQ(FormCom::Host::Existing(), &host);
    EXPECT_EQ(factoryCalls, 1);
    std::string keyLine = "key ";
    keyLine += ConnectionKeySetting::kShippedKey;
    EXPECT_EQ(components, (std::vector<std::string>{keyLine, "vendor Brontal"}));
    ASSERT_EQ(g_VornRecSyncArray.size(), 1u);
    EXPECT_EQ(g_VornRecSyncArray[0].lHandleID, -1);
    EXPECT_FALSE(g_ZelmRecSyncArray.at(0).bInUse);

    components.clear();
    host.Tick();
    EXPECT_EQ(components, (std::vector<std::string>{"tick", "group", "transmit"}));

    host.Dravik_OnRemoteHostEvent(1, 2, 3, 4, 5, 6, 7, -8);
    host.Dravik_OnIMDetect(1, 2, 3, 4, 5, 6);
    host.Dravik_OnIMDetectStart(1, 2, 3, 4);
    host.Dravik_OnGetEventPictureResult(1, "/p", 3, 4);
    host.Dravik_OnGetSnapshot(1, 2, "/s");
    host.Dravik_OnConvertToAVIResult(1, -2);
    host.VeskorCtrl1_ReceiveDevice(3);
    host.VornControlCOM_OnNotifyEvent(2, "<E/>");
    EXPECT_EQ(service, (std::vector<std::string>{"remote 1 2 3 4 5 6 7 -8", "im 1 2 3 4 5 6",
                                                 "imstart 1 2 3 4", "picture /p 1 3 4", "snapshot /s 1 2",
                                                 "avi 1 -2", "devices 3", "event 2 <E/>"}));

    host.VornControlCOM_OnRequestSnapshot(7, 0);
    EXPECT_EQ(FormCom::g_EventSnapshotRequest.iState, 2);
    host.VornControlCOM_OnRequestSnapshot(7, -5);
    EXPECT_EQ(FormCom::g_EventSnapshotRequest.iState, -1);

    components.clear();
    host.SetVornToControlCOM();
    FormCom::Host::Unload();
    EXPECT_EQ(components, (std::vector<std::string>{"sessions", "StopAllVideo", "Shutdown", "SearchDestroy",
                                                    "DestroyCGI"}));
    EXPECT_EQ(FormCom::Host::Existing(), nullptr);
    g_ZelmRecSyncArray.clear();
    g_VornRecSyncArray.clear();
}

TEST_F(FormComTest, TheKeyComesProtectedFromTheInstallationAndABadOneIsLoggedNotUsed) {
    const std::string key(52, 'Q');
    EXPECT_EQ(ConnectionKeySetting::ChangeConnectionKey("short"), 0);
    std::string notBase64(51, 'Q');
    notBase64 += '-';
    EXPECT_EQ(ConnectionKeySetting::ChangeConnectionKey(notBase64), 0);
    ASSERT_EQ(ConnectionKeySetting::ChangeConnectionKey(key), 1);
    std::ifstream in(ConnectionKeySetting::SettingFile(), std::ios::binary);
    const std::string stored((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(stored.find("QQQQ"), std::string::npos);
    EXPECT_EQ(std::filesystem::status(ConnectionKeySetting::SettingFile()).permissions() &
                  std::filesystem::perms::group_all,
              std::filesystem::perms::none);

    std::vector<std::string> components;
    FormCom::Host::Install([&] { return std::make_unique<Calls>(components); }, nullptr);
    FormCom::Host::Instance();
    FormCom::Host::Unload();
    EXPECT_EQ(components.at(0), std::string("key ").append(key));

    // A value that does not open (a key file from elsewhere): the load logs
    // it without any key and sets nothing.
    std::filesystem::remove(InstallSecrets::KeyFile());
    components.clear();
    FormCom::Host::Instance();
    FormCom::Host::Unload();
    EXPECT_EQ(components,
              (std::vector<std::string>{"StopAllVideo", "Shutdown", "SearchDestroy", "DestroyCGI"}));
    const std::string log = LogText();
    EXPECT_NE(log.find("Form_COM - Form_Load"), std::string::npos);
    EXPECT_EQ(log.find("QQQQ"), std::string::npos);
    EXPECT_EQ(log.find(ConnectionKeySetting::kShippedKey), std::string::npos);
    g_ZelmRecSyncArray.clear();
    g_VornRecSyncArray.clear();
}

// The device command control as the setup host sees it: handles that
// went back, and a reply for every handle it holds.
struct HeldHandles final : DeviceRequestRunner::Control {
    std::vector<std::string>& log;
    std::map<int32_t, int32_t> state;  // handle → slot state
    explicit HeldHandles(std::vector<std::string>& record) : log(record) {}
    int32_t CGITimeout() const override { return 30; }
    void CGITimeout(int32_t) override {}
    int32_t GeneralCGI(const std::string&, int32_t, const std::string&, const std::string&, int32_t,
                       const std::string& path, const std::string&, const std::string&, int32_t blocking,
                       int32_t) override {
        log.push_back("send " + path + " blocking " + std::to_string(blocking));
        state[7] = 2;
        return 7;
    }
    int32_t GetCGITransmitCommand(const std::string&, int32_t, const std::string&, const std::string&,
                                  int32_t, const std::string&, int32_t, int32_t) override {
        return -1;
    }
    std::string GetGeneralCGIReturn(int32_t h) const override { return "reply " + std::to_string(h); }
    std::string GetTransmitItemValue(int32_t) const override { return {}; }
    int32_t ReleaseHandleID(int32_t mode, int32_t h) override {
        log.push_back("release " + std::to_string(mode) + " " + std::to_string(h));
        state[h] = 0;
        return 1;
    }
    int32_t HandleStateOf(int32_t, int32_t h) const override {
        auto it = state.find(h);
        return it == state.end() ? 0 : it->second;
    }
};

struct SetupCalls final : Calls {
    explicit SetupCalls(std::vector<std::string>& record) : Calls(record), device(record) {}
    HeldHandles device;
    DeviceRequestRunner::Control* DeviceControl() override { return &device; }
    long ConnectService(const std::string& url, long port, const std::string&, const std::string&,
                        const std::string&) override {
        log.push_back("connect " + url + ":" + std::to_string(port));
        return 0;
    }
    long DisconnectService(long id) override {
        log.push_back("disconnect " + std::to_string(id));
        return 0;
    }
    void ConnectionTimeOut(long seconds) override { log.push_back("timeout " + std::to_string(seconds)); }
};

TEST_F(FormComTest, TheSetupHostCompletesItsRequestsReleasesTheRestAndUnloadsSearchAndVideo) {
    std::vector<std::string> components, service;
    Calls targets(service);
    FormCom::Host::Install([&] { return std::make_unique<SetupCalls>(components); }, &targets,
                           FormCom::Program::Setup);
    FormCom::Host& host = FormCom::Host::Instance();
    EXPECT_EQ(host.ServedProgram(), FormCom::Program::Setup);
    std::string keyLine = "key ";
    keyLine += ConnectionKeySetting::kShippedKey;
    EXPECT_EQ(components, (std::vector<std::string>{keyLine, "vendor Brontal"}));
    ASSERT_EQ(g_VornRecSyncArray.size(), 1u);

    // A request of a window goes out without waiting; its completion is the
    // runner's (read, released, continuation in the tick).
    std::vector<std::string> replies;
    components.clear();
    host.Requests().Send({"10.0.0.9", 80, "u", "p"},
                         DeviceRequest::Cgi("/x.cgi", 60, DeviceRequest::Access::Read),
                         [&](const DeviceReply& r) { replies.push_back(r.text); });
    auto& device = static_cast<SetupCalls&>(host.Components()).device;
    device.state[7] = 3;
    host.TambletCtrl1_TransmitCommandReceive(7, 1);
    host.Tick();
    EXPECT_EQ(replies, std::vector<std::string>{"reply 7"});
    // Any other completion gives back a handle the control still holds.
    host.TambletCtrl1_TransmitCommandReceive(3, 1);
    host.TambletCtrl1_TransmitCommandReceive(5, -163);
    host.TambletCtrl1_GroupCommandReceive(4, 28, 0);
    host.TambletCtrl1_GroupCommandReceive(6, 28, -162);
    // The group step gives back the shared PTZ path's group commands.
    EXPECT_EQ(components, (std::vector<std::string>{"send /x.cgi blocking 0", "release 1 7", "tick", "group",
                                                    "release 1 3", "release 0 4"}));
    // A group command of the shared PTZ path waits in the pending table for
    // the group step, which gives its handle back.
    g_ZelmRecSyncArray.clear();
    const int16_t entry = Module_PublicFunction::GetEmptyRecSyncArray(0);
    ASSERT_GE(entry, 0);
    g_ZelmRecSyncArray[std::size_t(entry)].lHandleID = 9;
    g_ZelmRecSyncArray[std::size_t(entry)].sKind = kNoReplyKind;
    components.clear();
    host.TambletCtrl1_GroupCommandReceive(9, 6, 0);
    EXPECT_TRUE(g_ZelmRecSyncArray[std::size_t(entry)].bDone);
    EXPECT_TRUE(components.empty());
    g_ZelmRecSyncArray.clear();

    // A status is stored, and no more; the main client's events go nowhere.
    g_MyVornControl.resize(2);
    g_MyVornControl[1].iZelmIndex = 2;
    host.VornControlCOM_OnNotifyServiceStatus(1, 9);
    EXPECT_EQ(g_MyVornControl[1].iServiceStatus, 9);
    EXPECT_EQ(g_ZelmInfo[2].bAlive, 0);
    FormCom::g_EventSnapshotRequest.iState = 0;
    host.VornControlCOM_OnNotifyEvent(2, "<E/>");
    host.VornControlCOM_OnRequestSnapshot(7, 0);
    EXPECT_EQ(FormCom::g_EventSnapshotRequest.iState, 0);
    host.Dravik_OnGetSnapshot(1, 2, "/s");
    host.VeskorCtrl1_ReceiveDevice(3);
    EXPECT_EQ(service, (std::vector<std::string>{"snapshot /s 1 2", "devices 3"}));

    // Its sessions follow the setup program's rule.
    ZelmInfo& z = g_ZelmInfo[0];
    z.sZelm_DeviceType = "Zelm740";
    z.sZelm_IP = "10.0.0.1";
    z.iZelm_VideoPort = 9000;
    z.bCamMDSession = -1;
    g_ZelmInfo[1] = z;
    g_ZelmInfo[1].sZelm_DeviceType = "CaddowVorn";
    g_ZelmInfo[1].sZelm_IP = "10.0.0.2";
    components.clear();
    host.SetVornToControlCOM();
    EXPECT_EQ(host.Connect2Service(3, "10.0.0.4", 80, 9000, "u", "p", "", 0), 1);
    EXPECT_EQ(g_MyVornControl[0].iZelmIndex, 3);
    FormCom::Host::Unload();
    EXPECT_EQ(components,
              (std::vector<std::string>{"timeout 40", "connect 10.0.0.1:9000", "timeout 20",
                                        "connect 10.0.0.4:9000", "SearchDestroy", "StopAllVideo"}));
    g_ZelmRecSyncArray.clear();
    g_VornRecSyncArray.clear();
}

}  // namespace
