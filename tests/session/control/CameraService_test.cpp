// A service that is a camera: the whole control, camera control and the
// real CGI engine against the fake HTTP device answering as a camera of the
// system's own brand on 127.0.0.3. The device is typed as a camera, the
// host's recorder commands come back as recorder-style replies, and the
// refusals hold; a device that could not be typed is free for the next
// connect. Last, the same on the engine as the programs hand it over (every
// brand, the shipped texts), with a database backup and then an AVI backup
// that each tell the device to send its range once the receivers take the
// simulated recorder's data.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/MCT.h"
#include "devicecmd/BrandProfile.h"
#include "devicecmd/CgiEngine.h"
#include "session/VornControlCOM.h"
#include "session/camera/CAMCTRL.h"
#include "tests/session/camera/RealCgiEngine.h"
#include "tests/session/control/CameraProfile.h"
#include "tests/session/control/ShippedCamera.h"
#include "tests/session/media/BackupTestSupport.h"
#include "tools/fakehttp/FakeHttpDevice.h"

using namespace std::chrono_literals;
using fakehttp::Route;
using namespace tamblet;
using cameratest::CameraProfile;

namespace {

constexpr const char* kCameraAddress = "127.0.0.3";

struct ServiceEvents : DVornControlCOMEvents {
    std::vector<long> statuses, database;
    std::vector<std::string> responses;
    void OnNotifyServiceStatus(long, long status) override { statuses.push_back(status); }
    void OnResponse(long, const std::string& text) override { responses.push_back(text); }
    void OnBackupDatabaseStatus(long status) override { database.push_back(status); }
    std::vector<std::pair<long, long>> avi;
    void OnBackupToAVIStatus(long id, long status) override { avi.emplace_back(id, status); }
};

class CameraServiceTest : public testing::Test {
protected:
    void SetUp() override {
        cameratest::InstallEngine();

        m_device.SetCredentials("admin", "secret");
        AddRoute("/param.cgi?action=get&group=zelm.system",
                 "zelm.system.brand=Brontal\nzelm.system.name=Lobby & hall\nzelm.system.timezone=8\n"
                 "zelm.system.dst=1\n");
        AddRoute("/param.cgi?action=get&group=zelm.capability",
                 "zelm.capability.brand=Brontal\nzelm.capability.model=IPC1\nzelm.capability.version=1.2\n"
                 "zelm.capability.maxch=1\nzelm.capability.brands=1\n");
        AddRoute("/param.cgi?action=get&group=zelm.preset",
                 "zelm.preset.count=2\nzelm.preset.list=1:Door,bad,2:Gate\n");
        AddRoute("/ptz.cgi", "OK");
        AddRoute("/system/searchpb.cgi", "header\r\n3:2026:12:17:08:00:00:2026:12:17:09:30:15:FFF0\r\n");
        AddRoute("/event.cgi", "2\n1:3:7:1766000000:,2:4:8:1766000100:\n");
        AddRoute("/status.cgi", cameratest::CameraStatusText());
        ASSERT_TRUE(m_device.Start(0, kCameraAddress));
        m_control = CreateVornControl();
        m_control->Advise(&m_sink);
    }
    void TearDown() override {
        m_control.reset();
        m_device.Stop();
        cameratest::RemoveEngine();
    }
    void AddRoute(const std::string& path, const std::string& body, int status = 200, int uses = 0) {
        Route r;
        r.method = "GET";
        r.pathPrefix = path;
        r.status = status;
        r.uses = uses;
        r.body = body;
        m_device.AddRoute(r);
    }
    // Ticks the host until `done` holds (bounded real time).
    bool TickUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s) {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < until) {
            m_control->Tick();
            if (done()) return true;
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }
    long Connect(const std::string& user = "admin", const std::string& password = "secret") {
        return m_control->ConnectService(kCameraAddress, m_device.Port(), user, password, "test");
    }
    bool StatusSeen(long status) {
        for (long s : m_sink.statuses)
            if (s == status) return true;
        return false;
    }
    // The next response (parsed); an empty document when none came.
    pugi::xml_node NextResponse(pugi::xml_document& doc) {
        const std::size_t seen = m_consumed;
        if (!TickUntil([&] { return m_sink.responses.size() > seen; })) return {};
        doc.load_string(m_sink.responses[m_consumed++].c_str());
        return doc.child("RESPONSE");
    }
    std::vector<fakehttp::RecordedRequest> RequestsTo(const std::string& prefix) {
        std::vector<fakehttp::RecordedRequest> out;
        for (auto& r : m_device.Requests())
            if (r.target.rfind(prefix, 0) == 0) out.push_back(r);
        return out;
    }

    fakehttp::FakeHttpDevice m_device;
    ServiceEvents m_sink;
    std::unique_ptr<DVornControlCOM> m_control;
    std::size_t m_consumed = 0;
};

TEST_F(CameraServiceTest, ACameraAnswersRecorderCommandsWithRecorderReplies) {
    const long id = Connect();
    ASSERT_GE(id, 0);
    ASSERT_TRUE(TickUntil([&] { return StatusSeen(9); }));
    EXPECT_EQ(m_control->ServiceStatus(id), 9);

    pugi::xml_document doc;
    // Preset list: items in order, the item without ':' skipped, user data echoed.
    EXPECT_EQ(m_control->SendRequest(
                  id, false, "<CMD ID=\"4101\"><UserData>u1</UserData><Param><CH>1</CH></Param></CMD>"),
              "1");
    pugi::xml_node r = NextResponse(doc);
    ASSERT_TRUE(r);
    EXPECT_STREQ(r.attribute("ID").value(), "4101");
    EXPECT_STREQ(r.attribute("RET").value(), "0");
    EXPECT_STREQ(r.child_value("UserData"), "u1");
    std::vector<std::pair<std::string, std::string>> presets;
    for (pugi::xml_node p : r.child("PresetList").children("Preset"))
        presets.emplace_back(p.attribute("ID").value(), p.child_value("Name"));
    EXPECT_EQ(presets, (std::vector<std::pair<std::string, std::string>>{{"1", "Door"}, {"2", "Gate"}}));

    // Channel status: always 16 channels.
    ASSERT_EQ(m_control->SendRequest(id, false, "<CMD ID=\"24578\"></CMD>"), "1");
    r = NextResponse(doc);
    ASSERT_TRUE(r);
    std::vector<std::string> connected, recording;
    for (pugi::xml_node c : r.child("CHList").children("CH")) {
        connected.push_back(c.child_value("Connected"));
        recording.push_back(c.child_value("InRecord"));
    }
    ASSERT_EQ(connected.size(), 16u);
    EXPECT_EQ(connected[0] + connected[1] + connected[2] + connected[15], "1100");
    EXPECT_EQ(recording[0] + recording[1], "10");
    EXPECT_STREQ(r.child("CHList").first_child().child_value("Bitrate"), "512");
    EXPECT_STREQ(r.child("CHList").first_child().child_value("FPS"), "25");

    // Event list: both items, attributes in order.
    ASSERT_EQ(m_control->SendRequest(
                  id, false, "<CMD ID=\"16389\"><Param><CHList><CH>1</CH><CH>2</CH></CHList></Param></CMD>"),
              "1");
    r = NextResponse(doc);
    ASSERT_TRUE(r);
    std::vector<std::string> events;
    for (pugi::xml_node e : r.child("EventList").children("Event"))
        events.push_back(std::string(e.attribute("CH").value()) + "/" + e.attribute("Time").value() + "/" +
                         e.attribute("Type").value() + "/" + e.attribute("Index").value());
    EXPECT_EQ(events, (std::vector<std::string>{"1/1766000000/3/7", "2/1766000100/4/8"}));
    EXPECT_EQ(RequestsTo("/event.cgi").at(0).target, "/event.cgi?ch=1,2&time=0");

    // Service information: direct children of RESPONSE, texts escaped.
    ASSERT_EQ(m_control->SendRequest(id, false, "<CMD ID=\"4100\"/>"), "1");
    r = NextResponse(doc);
    ASSERT_TRUE(r);
    EXPECT_STREQ(r.child_value("Name"), "Lobby & hall");
    EXPECT_STREQ(r.child_value("TimeZone"), "8");
    EXPECT_STREQ(r.child_value("DSTEnable"), "1");

    // PTZ: the camera is steered, the host gets no reply.
    ASSERT_EQ(
        m_control->SendRequest(id, false,
                               "<CMD ID=\"12289\"><Param><CH>1</CH><Direction>3</Direction><Speed>4</Speed>"
                               "</Param></CMD>"),
        "1");
    ASSERT_EQ(m_control->SendRequest(id, false, "<CMD ID=\"12294\"><Param><Preset>2</Preset></Param></CMD>"),
              "1");
    ASSERT_TRUE(TickUntil([&] { return RequestsTo("/ptz.cgi").size() == 2; }));
    std::vector<std::string> ptz;
    for (const auto& req : RequestsTo("/ptz.cgi")) ptz.push_back(req.target);
    std::sort(ptz.begin(), ptz.end());  // the camera's requests run side by side
    EXPECT_EQ(ptz, (std::vector<std::string>{"/ptz.cgi?goto=2,5,", "/ptz.cgi?s8=4&s9=3"}));
}

TEST_F(CameraServiceTest, RefusalsAndFailuresAreAnswered) {
    const long id = Connect();
    ASSERT_GE(id, 0);
    ASSERT_TRUE(TickUntil([&] { return StatusSeen(9); }));
    struct Case {
        const char* text;
        const char* result;
    } cases[] = {
        {"<CMD ID=\"9999\"/>", "-4"},                                               // not supported
        {"<CMD ID=\"12289\"><Param><CH>1</CH></Param></CMD>", "-5"},                // no Direction
        {"<CMD ID=\"12291\"><Param><Direction>3</Direction></Param></CMD>", "-5"},  // no such focus
        {"<CMD ID=\"12289\"><Param><Direction>9</Direction></Param></CMD>", "-5"},  // no such move
        {"<RESPONSE ID=\"4100\"/>", "-5"},                                          // not a command
        {"<CMD ID=\"4100\"", "-5"},                                                 // not XML
    };
    for (const Case& c : cases) EXPECT_EQ(m_control->SendRequest(id, false, c.text), c.result) << c.text;
    // A camera that fails a request still answers the host, with a failure status.
    m_device.ClearRoutes();
    AddRoute("/event.cgi", "", 500);
    ASSERT_EQ(
        m_control->SendRequest(id, false,
                               "<CMD ID=\"16389\"><UserData>x</UserData><Param><CHList><CH>1</CH></CHList>"
                               "</Param></CMD>"),
        "1");
    pugi::xml_document doc;
    pugi::xml_node r = NextResponse(doc);
    ASSERT_TRUE(r);
    EXPECT_STREQ(r.attribute("ID").value(), "16389");
    EXPECT_STREQ(r.attribute("RET").value(), "1001");
    EXPECT_STREQ(r.child_value("UserData"), "x");
}

TEST_F(CameraServiceTest, ThirtyCommandsWaitAndClosingDropsThem) {
    const long id = Connect();
    ASSERT_GE(id, 0);
    ASSERT_TRUE(TickUntil([&] { return StatusSeen(9); }));
    m_device.ClearRoutes();
    Route silent;
    silent.pathPrefix = "/status.cgi";
    silent.mode = Route::Mode::Silent;
    m_device.AddRoute(silent);
    for (int i = 0; i < 30; ++i)
        ASSERT_EQ(m_control->SendRequest(id, false, "<CMD ID=\"24578\"/>"), "1") << i;
    EXPECT_EQ(m_control->SendRequest(id, false, "<CMD ID=\"24578\"/>"), "-5");
    EXPECT_EQ(m_control->DisconnectService(id), 1);
    // A camera on the same slot starts with an empty queue.
    m_device.ClearRoutes();
    AddRoute("/param.cgi?action=get&group=zelm.system", "zelm.system.brand=Brontal\n");
    AddRoute("/param.cgi?action=get&group=zelm.capability", "zelm.capability.brand=Brontal\n");
    m_sink.statuses.clear();
    EXPECT_EQ(Connect(), id);
    ASSERT_TRUE(TickUntil([&] { return StatusSeen(9); }));
    for (int i = 0; i < 30; ++i)
        ASSERT_EQ(m_control->SendRequest(id, false, "<CMD ID=\"24578\"/>"), "1") << i;
}

TEST_F(CameraServiceTest, ACameraPlaysBackThroughTheSharedGroupAndGivesItsSegments) {
    AddRoute("/param.cgi?action=get&group=zelm.playback", "zelm.playback.uid=7\n");
    AddRoute("/playback.cgi", "OK");
    const long id = Connect();
    ASSERT_GE(id, 0);
    ASSERT_TRUE(TickUntil([&] { return StatusSeen(9); }));
    auto view = std::make_shared<DrawCOM>();
    ASSERT_EQ(m_control->RegisterDrawCOM(view.get(), 1, 2, id), 1);
    // The camera's playback user id becomes the group; playing then steers the camera.
    constexpr long kBegin = 1797494400;  // 2026-12-17 08:00:00 UTC
    ASSERT_TRUE(TickUntil([&] { return m_control->Playback(2, 0, kBegin) == 1; }));
    EXPECT_EQ(m_control->Playback(1, 0, 0), 1);
    EXPECT_EQ(m_control->Playback(4, -1, kBegin), 1);
    ASSERT_TRUE(TickUntil([&] { return RequestsTo("/playback.cgi").size() == 3; }));
    std::vector<std::string> sent;
    for (const auto& req : RequestsTo("/playback.cgi")) sent.push_back(req.target);
    std::sort(sent.begin(), sent.end());
    EXPECT_EQ(sent, (std::vector<std::string>{"/playback.cgi?uid=7&action=3&time=1797494400",
                                              "/playback.cgi?uid=7&action=4&time=1797494400",
                                              "/playback.cgi?uid=7&action=5&time=0"}));

    // Segments of a channel come from the camera's search by time.
    EXPECT_EQ(m_control->Playback_RequestData(id, 3, kBegin, kBegin + 5415, 4), 1);
    unsigned char map[16] = {};
    long first = -1;
    ASSERT_TRUE(TickUntil([&] {
        return m_control->Playback_RetrieveData(id, 3, kBegin, kBegin + 5415, 4, &first, map, sizeof map) ==
               1;
    }));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(map), 4), "FFF0");
    EXPECT_EQ(m_control->UnregisterDrawCOM(view.get()), 1);
}

TEST_F(CameraServiceTest, RefusedCredentialsEndInStateMinus10) {
    ASSERT_GE(Connect("admin", "wrong"), 0);
    ASSERT_TRUE(TickUntil([&] { return StatusSeen(-10); }));
    EXPECT_FALSE(StatusSeen(9));
}

TEST_F(CameraServiceTest, AFailedTypeCheckLeavesTheDeviceFreeForTheNextConnect) {
    // Without a user name the camera cannot be added: the device is not typed.
    EXPECT_EQ(Connect("", "secret"), -21);
    // The default time-out of 0 never closes a slot: one left taken would
    // answer every later connect to the device with -20.
    const long id = Connect();
    ASSERT_GE(id, 0);
    ASSERT_TRUE(TickUntil([&] { return StatusSeen(9); }));
}

constexpr int64_t kBegin = cameratest::ShippedCameraSite::kBegin;
constexpr int64_t kEnd = cameratest::ShippedCameraSite::kEnd;

class CameraServiceShippedTest : public CameraServiceTest {
protected:
    void SetUp() override {
        CGI_SetDiagnostics(false);
        CAMCTRL_SetCgiEngine(camctrltest::RealCgiEngine(true));

        ASSERT_TRUE(m_site.Start(m_device));
        m_control = CreateVornControl();
        m_control->Advise(&m_sink);
    }
    std::vector<std::string> TargetsOf(const std::string& prefix) {
        std::vector<std::string> out;
        for (auto& r : RequestsTo(prefix)) out.push_back(r.target);
        return out;
    }
    std::string AllTargets() {
        std::string all;
        for (auto& r : m_device.Requests()) all += r.target + "\n";
        return all;
    }

    cameratest::ShippedCameraSite m_site{kCameraAddress};
};

TEST_F(CameraServiceShippedTest, TheDeviceIsServedAsACameraAndItsBackupSendsItsControl) {
    const long id = Connect();
    ASSERT_GE(id, 0);
    ASSERT_TRUE(TickUntil([&] { return m_control->ServiceStatus(id) == 9; }, 20s)) << AllTargets();

    pugi::xml_document doc;
    ASSERT_EQ(m_control->SendRequest(id, false, "<CMD ID=\"4101\"><Param><CH>1</CH></Param></CMD>"), "1");
    pugi::xml_node r = NextResponse(doc);
    ASSERT_TRUE(r) << AllTargets();
    EXPECT_STREQ(r.attribute("RET").value(), "0");
    std::vector<std::string> presets;
    for (pugi::xml_node p : r.child("PresetList").children("Preset"))
        presets.push_back(std::string(p.attribute("ID").value()) + ":" + p.child_value("Name"));
    EXPECT_EQ(presets, (std::vector<std::string>{"1:Door", "2:Gate"}));

    ASSERT_EQ(m_control->SendRequest(id, false, "<CMD ID=\"24578\"></CMD>"), "1");
    r = NextResponse(doc);
    ASSERT_TRUE(r);
    EXPECT_EQ(std::distance(r.child("CHList").children("CH").begin(), r.child("CHList").children("CH").end()),
              16);
    EXPECT_STREQ(r.child("CHList").first_child().child_value("Bitrate"), "512");

    // The database backup: the range, the playback user id, then the
    // device's backup control, once per channel, after the receivers run.
    backuptest::Folder folder("camera-backup");
    const std::string command = "<CMD ID=\"28677\"><Param><BeginTime>" + std::to_string(kBegin) +
                                "</BeginTime><EndTime>" + std::to_string(kEnd) + "</EndTime><WritePath>" +
                                folder.Slash() + "</WritePath>" + backuptest::ChannelList({1, 2}) +
                                "</Param></CMD>";
    ASSERT_EQ(m_control->StartBackupDatabase(id, command), 1);
    ASSERT_TRUE(TickUntil([&] { return TargetsOf("/system/backupctrl.cgi").size() == 2; }, 20s))
        << AllTargets() << " statuses " << m_sink.database.size();
    const std::string expected = cameratest::BackupControlTarget(m_site.group.id, kBegin);
    for (const std::string& t : TargetsOf("/system/backupctrl.cgi")) EXPECT_EQ(t, expected);
    EXPECT_EQ(TargetsOf("/system/getuid.cgi").size(), 1u);
    for (long s : m_sink.database) EXPECT_NE(s, 16);
    m_control->StopBackupDatabase(id);

    // Then an AVI backup of the same range. The device names the playback
    // user of this backup (here a group of the simulated recorder that the
    // test asks for, as the device would): the first one's sent its range.
    const backuptest::Group second = backuptest::AskGroup(m_site.media, {1, 2}, kBegin, kEnd);
    ASSERT_NE(second.id, 0u);
    AddRoute("/system/getuid.cgi", "uid=" + std::to_string(second.id) + "\n");
    backuptest::Folder avi("camera-backup-avi");
    const std::string aviCommand = "<CMD ID=\"28677\"><Param><BeginTime>" + std::to_string(kBegin) +
                                   "</BeginTime><EndTime>" + std::to_string(kEnd) + "</EndTime><WritePath>" +
                                   avi.Slash() + "</WritePath><FileName>cam</FileName>" +
                                   backuptest::ChannelList({1, 2}) + "</Param></CMD>";
    ASSERT_EQ(m_control->StartBackupToAVI(id, aviCommand), 0);
    ASSERT_TRUE(TickUntil([&] { return !m_sink.avi.empty(); }, 30s)) << AllTargets();
    EXPECT_EQ(m_sink.avi, (std::vector<std::pair<long, long>>{{0, 1}}));
    const auto controls = TargetsOf("/system/backupctrl.cgi");
    ASSERT_EQ(controls.size(), 4u) << AllTargets();
    EXPECT_EQ(controls[3].rfind("/system/backupctrl.cgi?uid=" + std::to_string(second.id) + "&", 0), 0u);
    for (int ch : {1, 2}) {
        const backuptest::AviFacts f =
            backuptest::ReadAvi(avi.Slash() + "cam-CH" + std::to_string(ch) + ".avi");
        EXPECT_TRUE(f.open) << ch << ": " << f.why;
        EXPECT_GT(f.frames, 0u) << ch;
    }
}

}  // namespace
