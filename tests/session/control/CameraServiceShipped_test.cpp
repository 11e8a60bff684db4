// A camera of the system's own brand through the whole control on the
// engine as the programs hand it over (every brand, the shipped texts): the
// fake HTTP device on 127.0.0.3 answers the brand-1 camera groups and is
// typed as a camera, its preset list and channel status come back as
// recorder-style replies, and a database backup of it tells the device to
// send its range once the receivers take the simulated recorder's data.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "devicecmd/CgiEngine.h"
#include "session/VornControlCOM.h"
#include "session/camera/CAMCTRL.h"
#include "tests/session/media/BackupTestSupport.h"
#include "tools/fakehttp/FakeHttpDevice.h"

using namespace std::chrono_literals;

namespace {

constexpr const char* kDeviceAddress = "127.0.0.3";
constexpr int64_t kBegin = backuptest::kRecorded - 30;

struct Events : DVornControlCOMEvents {
    std::vector<long> statuses, database;
    std::vector<std::string> responses;
    void OnNotifyServiceStatus(long, long status) override { statuses.push_back(status); }
    void OnResponse(long, const std::string& text) override { responses.push_back(text); }
    void OnBackupDatabaseStatus(long status) override { database.push_back(status); }
};

simrec::RecorderSetup Media() {
    simrec::RecorderSetup s = backuptest::RecorderOf(2, testclips::kClipH264D1);
    s.address = kDeviceAddress;  // the camera's media comes from its own address
    return s;
}

class CameraServiceShippedTest : public testing::Test {
protected:
    void SetUp() override {
        tamblet::CGI_SetDiagnostics(false);
        CamCgiEngine e;
        e.init = [](const int*, int) { return tamblet::CGI_Init(64, nullptr, nullptr, 0); };
        e.deinit = [] { tamblet::CGI_Deinit(); };
        e.moduleId = [] { return tamblet::CGI_ModuleId(); };
        e.cancel = [](uint16_t a, uint16_t b) { tamblet::CGI_CancelClient({a, b}); };
        CAMCTRL_SetCgiEngine(e);

        std::string error;
        ASSERT_EQ(m_media.Start(&error), rt::kSuccess) << error;
        m_group = backuptest::AskGroup(m_media, {1, 2}, kBegin, kBegin + 20);
        ASSERT_NE(m_group.id, 0u);

        m_device.SetCredentials("admin", "secret");
        Answer("/param.cgi?action=get&group=zelm.system", "zelm.system.brand=Zelm\n");
        Answer("/getdevicecapability.cgi", "brandname=Zelm\nmodelname=Zelm740\nmaxchannelsupport=2\n");
        Answer("/getfwver.cgi", "name=1.0\n");
        Answer("/param.cgi?action=get&group=zelm.network",
               "zelm.network.streamingport=" + std::to_string(m_media.VtcPort()) + "\n");
        Answer("/param.cgi?action=get&group=camera_c1.ptz", "camera_c1.ptz.presetlist=1:Door,2:Gate\n");
        std::string status = "head\n2,1,0\n";
        for (int line = 3; line <= 11; ++line) status += "x\n";
        Answer("/status.cgi", status + "512,256\n25,15\n");
        Answer("/system/searchpb.cgi",
               "header\r\n1:2025:01:01:00:00:00:2030:01:01:00:00:00:FFF0\r\n"
               "2:2025:01:01:00:00:00:2030:01:01:00:00:00:FFF0\r\n");
        Answer("/system/getuid.cgi", "uid=" + std::to_string(m_group.id) + "\n");
        Answer("/system/backupctrl.cgi", "OK");
        ASSERT_TRUE(m_device.Start(0, kDeviceAddress));
        m_control = CreateVornControl();
        m_control->Advise(&m_sink);
    }
    void TearDown() override {
        m_control.reset();
        m_device.Stop();
        CAMCTRL_SetCgiEngine({});
    }
    void Answer(const std::string& path, const std::string& body) {
        fakehttp::Route r;
        r.method = "GET";
        r.pathPrefix = path;
        r.body = body;
        m_device.AddRoute(r);
    }
    bool TickUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 20s) {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < until) {
            m_control->Tick();
            if (done()) return true;
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }
    pugi::xml_node NextResponse(pugi::xml_document& doc) {
        const std::size_t seen = m_consumed;
        if (!TickUntil([&] { return m_sink.responses.size() > seen; })) return {};
        doc.load_string(m_sink.responses[m_consumed++].c_str());
        return doc.child("RESPONSE");
    }
    std::vector<std::string> TargetsOf(const std::string& prefix) {
        std::vector<std::string> out;
        for (auto& r : m_device.Requests())
            if (r.target.rfind(prefix, 0) == 0) out.push_back(r.target);
        return out;
    }
    std::string AllTargets() {
        std::string all;
        for (auto& r : m_device.Requests()) all += r.target + "\n";
        return all;
    }

    simrec::SimRecorder m_media{Media()};
    backuptest::Group m_group;
    fakehttp::FakeHttpDevice m_device;
    Events m_sink;
    std::unique_ptr<DVornControlCOM> m_control;
    std::size_t m_consumed = 0;
};

TEST_F(CameraServiceShippedTest, TheDeviceIsServedAsACameraAndItsBackupSendsItsControl) {
    const long id = m_control->ConnectService(kDeviceAddress, m_device.Port(), "admin", "secret", "test");
    ASSERT_GE(id, 0);
    ASSERT_TRUE(TickUntil([&] { return m_control->ServiceStatus(id) == 9; })) << AllTargets();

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
                                "</BeginTime><EndTime>" + std::to_string(kBegin + 20) +
                                "</EndTime><WritePath>" + folder.Slash() + "</WritePath>" +
                                backuptest::ChannelList({1, 2}) + "</Param></CMD>";
    ASSERT_EQ(m_control->StartBackupDatabase(id, command), 1);
    ASSERT_TRUE(TickUntil([&] { return TargetsOf("/system/backupctrl.cgi").size() == 2; }))
        << AllTargets() << " statuses " << m_sink.database.size();
    const std::string expected = "/system/backupctrl.cgi?uid=" + std::to_string(m_group.id) +
                                 "&starttime=" + std::to_string(kBegin) +
                                 "&endtime=1893456000&bandwidth=1073741824";
    for (const std::string& t : TargetsOf("/system/backupctrl.cgi")) EXPECT_EQ(t, expected);
    EXPECT_EQ(TargetsOf("/system/getuid.cgi").size(), 1u);
    for (long s : m_sink.database) EXPECT_NE(s, 16);
    m_control->StopBackupDatabase(id);
}

}  // namespace
