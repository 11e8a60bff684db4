// The component host on stand-ins: made once on first reference with the
// pending tables' free entries and the session control's key (the
// installation's protected setting) and vendor, ticks components before the
// two completion steps, forwards events with every argument, and unloads
// the components in order.
#include <gtest/gtest.h>

#include <fstream>

#include "common/command/Form_COM.h"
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

}  // namespace
