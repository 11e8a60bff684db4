// End to end, offscreen: the main client started on a real database whose
// one device is a "Zelm740" entry on 127.0.0.3, where the fake HTTP device
// answers as a camera of the system's own brand (the shipped texts) and a
// simulated recorder on the same address serves the camera's media. The
// client's session is typed as a camera; a preset list and the channel
// status asked through the client's session control come back as recorder
// replies that the client's own readers take; a database backup tells the
// device to send its range once the range reply came; and the session's
// device search lists a FUHO and an SMAX device on loopback.
//
// No window of the client sends a session request to a device (the PTZ
// panel and the status page ask by the device command control's XML over
// HTTP), none starts a backup and none runs the session's search: those
// go through the running client's session control, as the windows' own
// composers and readers make and take them.
#include "client/viewer/PtzPanel.h"
#include "common/command/Module_XML.h"
#include "common/command/SessionTable.h"
#include "common/config/Module_DB_Access.h"
#include "common/config/Module_DB_Access_Users.h"
#include "common/host/Form_COM.h"
#include "common/host/RealComponents.h"
#include "common/runtime/AppGlobals.h"
#include "discovery/SearchEngine.h"
#include "session/VornControlCOM.h"
#include "tests/client/startup/RunningClient.h"
#include "tests/client/startup/TwoRecorderStation.h"
#include "tests/discovery/DatagramBuilder.h"
#include "tests/session/control/ShippedCamera.h"
#include "tests/session/media/BackupTestSupport.h"
#include "tools/fakehttp/FakeHttpDevice.h"
#include "tools/fakelan/FakeLan.h"
#include "tools/simrec/SimRecorder.h"

#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using startuptest::WaitFor;

constexpr const char* kCameraAddress = "127.0.0.3";
constexpr int64_t kBegin = cameratest::ShippedCameraSite::kBegin;
constexpr int64_t kEnd = cameratest::ShippedCameraSite::kEnd;

// The session control's events: each goes on to the component host as the
// real components hand it over, and the test keeps the replies, the search
// lists and the database backup's states.
struct SessionEvents final : DVornControlCOMEvents {
    std::vector<std::string> responses, searches;
    std::vector<long> database;

    void OnResponse(long id, const std::string& text) override {
        responses.push_back(text);
        if (auto* h = FormCom::Host::Existing()) h->VornControlCOM_OnResponse(id, text);
    }
    void OnNotifyChannelStatus(long id, long channel, long status) override {
        if (auto* h = FormCom::Host::Existing()) h->VornControlCOM_OnNotifyChannelStatus(id, channel, status);
    }
    void OnNotifyEvent(long id, const std::string& text) override {
        if (auto* h = FormCom::Host::Existing()) h->VornControlCOM_OnNotifyEvent(id, text);
    }
    void OnNotifyServiceStatus(long id, long status) override {
        if (auto* h = FormCom::Host::Existing()) h->VornControlCOM_OnNotifyServiceStatus(id, status);
    }
    void OnRequestSnapshot(long id, long status) override {
        if (auto* h = FormCom::Host::Existing()) h->VornControlCOM_OnRequestSnapshot(id, status);
    }
    void OnBackupDatabaseStatus(long status) override { database.push_back(status); }
    void OnSearchDeviceResult(const std::string& text) override { searches.push_back(text); }

    // The first reply whose UserData is `tag` ("" when none came).
    std::string ReplyTagged(const std::string& tag) const {
        for (const std::string& r : responses) {
            pugi::xml_document doc;
            if (doc.load_string(r.c_str()) && tag == doc.child("RESPONSE").child_value("UserData")) return r;
        }
        return {};
    }
};

class CameraServiceEndToEnd : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(site.Start(device));
        WriteInstallation();
    }
    void TearDown() override { veskor::SEARCH_SetNetworkPlan(veskor::DefaultNetworkPlan()); }

    // The database: the device as recorder 1 of type "Zelm740" with two
    // channels (its session rides the device's HTTP port), and alice.
    void WriteInstallation() {
        const auto file = startuptest::TwoRecorderStation::DatabaseFile();
        std::filesystem::create_directories(file.parent_path());
        std::filesystem::copy_file(std::filesystem::path(CADDOW_BIN_DIR) / "Database" / "Database.mdb.tmp",
                                   file);
        startuptest::TwoRecorderStation::InstallImages();
        db::Connection c;
        ASSERT_EQ(c.Open(file, Module_DB_Access::kShippedDatabasePassword), db::OpenStatus::kOpen);
        for (int16_t ch = 1; ch <= 2; ++ch)
            c.Execute(
                "INSERT INTO Zelm (iZelm_Num, sZelm_Name, sZelm_IP, iZelm_HttpPort, iZelm_VideoPort, "
                "sZelm_UserName, sZelm_Password, iZelm_Maxchannel, sZelm_DeviceType, iSub_Channel, "
                "iSub_ChannelID, sSub_CH_Name, sSub_CH_IP) "
                "VALUES (1, 'Porch', ?, ?, ?, 'admin', 'secret', 2, 'Zelm740', ?, ?, ?, ?)",
                {db::Value(std::string(kCameraAddress)), db::Value(int32_t(device.Port())),
                 db::Value(int32_t(device.Port())), db::Value(ch), db::Value(ch),
                 db::Value("Porch " + std::to_string(ch)), db::Value(std::string(kCameraAddress))});
        c.Execute("INSERT INTO UserData (sUser, sPSWD, bEnable, iGroup) VALUES ('alice', ?, 1, 0)",
                  {db::Value(Module_DB_Access::MakeUserPassword("Gate-42"))});
    }
    // The targets the device saw, one a line.
    std::string AllTargets() const {
        std::string all;
        for (const auto& r : device.Requests()) all += r.target + "\n";
        return all;
    }
    // Where in the device's log the first request to `prefix` is (-1: none).
    long FirstTo(const std::string& prefix) const {
        const auto seen = device.Requests();
        for (std::size_t i = 0; i < seen.size(); ++i)
            if (seen[i].target.rfind(prefix, 0) == 0) return long(i);
        return -1;
    }
    std::vector<std::string> TargetsOf(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const auto& r : device.Requests())
            if (r.target.rfind(prefix, 0) == 0) out.push_back(r.target);
        return out;
    }
    // The client's session of recorder 1 (-1 while it has none).
    static long SessionOfRecorder1() {
        for (const VornControlItem& e : g_MyVornControl)
            if (e.iZelmIndex == 0 && e.iServiceID >= 0) return e.iServiceID;
        return -1;
    }

    cameratest::ShippedCameraSite site{kCameraAddress};
    fakehttp::FakeHttpDevice device;
};

TEST_F(CameraServiceEndToEnd, TheClientServesTheDeviceAsACameraBacksItUpAndFindsFuhoAndSmaxDevices) {
    SessionEvents events;  // outlives the components, which let it go first
    startuptest::RunningClient client;
    ASSERT_TRUE(startuptest::StartAndLogIn(client.windows));
    RealComponents* real = Form_COM::Instance().Real();
    ASSERT_NE(real, nullptr);
    DVornControlCOM& sessions = real->VornControlCOM();
    sessions.Advise(&events);

    // Typed as a camera: the client's session reaches the camera's state.
    long sid = -1;
    ASSERT_TRUE(WaitFor(
        [&] {
            sid = SessionOfRecorder1();
            return sid >= 0 && g_MyVornControl[size_t(sid)].iServiceStatus == 9;
        },
        30s))
        << AllTargets();
    EXPECT_EQ(sessions.ServiceStatus(sid), 9);
    EXPECT_EQ(g_ZelmAlive[0], -1);

    // The PTZ panel's preset list request, its reply read by the panel.
    ASSERT_EQ(sessions.SendRequest(sid, false, Module_XML::Compose_GetPresetList_XML(1)), "1");
    std::string presets;
    ASSERT_TRUE(
        WaitFor([&] { return !(presets = events.ReplyTagged(Module_XML::kAppUserData)).empty(); }, 15s))
        << AllTargets();
    EXPECT_EQ(Module_XML::CheckSendRequestRet(presets), 1) << presets;  // accepted
    EXPECT_EQ(mainviewer::PtzPanel::GetPresetListString(presets), "1:Door,2:Gate,3:,4:,5:,6:,7:,8:");
    EXPECT_GE(FirstTo("/param.cgi?action=get&group=camera_c1.ptz"), 0) << AllTargets();

    // The status page's request; its reader stores the channels' states.
    ASSERT_EQ(sessions.SendRequest(sid, false, Module_XML::Compose_GetChannelStatus_XML(0)), "1");
    std::string status;
    ASSERT_TRUE(WaitFor([&] { return !(status = events.ReplyTagged("GetCHSt,0")).empty(); }, 15s))
        << AllTargets();
    Module_XML::GetChannelStatus(status);
    EXPECT_EQ(g_ZelmInfo[0].lChannelStatus[0], 2) << status;  // connected and recording
    EXPECT_EQ(g_ZelmInfo[0].lChannelStatus[1], 1) << status;  // connected

    // A database backup: after the range reply, the device's backup control
    // with the playback user, the range and the bandwidth, once per channel.
    backuptest::Folder folder("client-camera-backup");
    const std::string command = "<CMD ID=\"28677\"><Param><BeginTime>" + std::to_string(kBegin) +
                                "</BeginTime><EndTime>" + std::to_string(kEnd) + "</EndTime><WritePath>" +
                                folder.Slash() + "</WritePath>" + backuptest::ChannelList({1, 2}) +
                                "</Param></CMD>";
    ASSERT_EQ(sessions.StartBackupDatabase(sid, command), 1);
    ASSERT_TRUE(WaitFor([&] { return TargetsOf("/system/backupctrl.cgi").size() == 2; }, 30s))
        << AllTargets();
    const std::string control = cameratest::BackupControlTarget(site.group.id, kBegin);
    for (const std::string& t : TargetsOf("/system/backupctrl.cgi")) EXPECT_EQ(t, control);
    const long range = FirstTo("/system/searchpb.cgi");
    EXPECT_GE(range, 0) << AllTargets();
    EXPECT_LT(range, FirstTo("/system/backupctrl.cgi")) << AllTargets();
    for (long s : events.database) EXPECT_NE(s, 16) << "the backup failed";
    sessions.StopBackupDatabase(sid);

    // The session's device search, its FUHO and SMAX rows moved to loopback:
    // the FUHO device answers on the row's own port, the SMAX one to the sender.
    veskor::NetworkPlan plan = veskor::DefaultNetworkPlan();
    for (auto& route : plan.rows) route.enabled = false;
    plan.ssdp.enabled = false;
    fakelan::FakeLan lan;
    auto toLoopback = [&](std::size_t row, fakelan::Responder r) {
        veskor::ProbeRoute& route = plan.rows[row];
        route.enabled = true;
        route.destination = "127.0.0.1";
        route.group = veskor::kBroadcastGroup;
        route.portA = 0;
        route.portC = fakelan::FreeUdpPort();
        r.port = route.portC;
        lan.Add(std::move(r));
    };
    fakelan::Responder fuho;
    fuho.match = "IMAGIAQUERY,0";
    fuho.replies = {veskor::test::FuhoReply("00:1a:2b:3c:4d:5e", "192.0.2.61", "Gate")};
    fuho.replyPort = plan.rows[27].portB;
    EXPECT_EQ(fuho.replyPort, 9999);
    toLoopback(27, fuho);
    fakelan::Responder smax;
    smax.match = "SMTC";
    smax.replies = {veskor::test::SmaxReply("SV-3000")};
    toLoopback(28, smax);
    ASSERT_TRUE(lan.Start());
    veskor::SEARCH_SetNetworkPlan(plan);
    ASSERT_EQ(sessions.SearchDevice(5, 2), 1);
    ASSERT_TRUE(WaitFor([&] { return !events.searches.empty(); }, 20s));
    const std::string& list = events.searches.front();
    EXPECT_NE(
        list.find("<Device><IP>192.0.2.61</IP><Port>80</Port><Manufacturer>Fuho Tech</Manufacturer>"
                  "<Model>FH-100</Model><DeviceType>1</DeviceType><DeviceName>Gate</DeviceName></Device>"),
        std::string::npos)
        << list;
    EXPECT_NE(
        list.find("<Device><IP>192.0.2.60</IP><Port>8080</Port><Manufacturer>SmaxVision</Manufacturer>"
                  "<Model>SV-3000</Model><DeviceType>1</DeviceType><DeviceName>Lobby</DeviceName></Device>"),
        std::string::npos)
        << list;
    lan.Stop();
}

}  // namespace
