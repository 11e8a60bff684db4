// The camera translator on its own, with a host of the test's and the real
// camera control and CGI engine against the fake HTTP device: how a device is
// typed, the searches by time of playback and backup, the playback user id,
// and a reply that comes after its service closed.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <array>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/MCT.h"
#include "core/XMLU.h"
#include "session/control/CameraTranslator.h"
#include "tests/session/control/CameraProfile.h"
#include "tools/fakehttp/FakeHttpDevice.h"

using namespace std::chrono_literals;
using fakehttp::Route;

namespace {

struct Segment {
    int service, channel;
    int64_t begin, end, first;
    std::string range;
};

class FakeHost : public CameraTranslatorHost {
public:
    std::recursive_mutex& ServiceTableLock() override { return lock; }
    ServiceSlot& CameraSlot(int slot) override { return slots[static_cast<std::size_t>(slot)]; }
    void PostRecord(uint16_t type, const void* data, uint32_t length) override {
        std::lock_guard lk(lock);
        records.emplace_back(type, std::string(static_cast<const char*>(data) + 4, length - 4).c_str());
    }
    void OnCameraSegments(int service, int channel, int64_t begin, int64_t end, int64_t first,
                          const std::string& range) override {
        std::lock_guard lk(lock);
        segments.push_back({service, channel, begin, end, first, range});
    }
    void OnCameraPlaybackGroup(int service, int group) override {
        std::lock_guard lk(lock);
        playbackGroups.emplace_back(service, group);
    }

    std::recursive_mutex lock;
    std::array<ServiceSlot, kServiceSlots> slots;
    std::vector<std::pair<uint16_t, std::string>> records;
    std::vector<Segment> segments;
    std::vector<std::pair<int, int>> playbackGroups;
};

constexpr int kSlot = 5;

class CameraTranslatorTest : public testing::Test {
public:  // the cases below set routes of their own
    void SetUp() override {
        MCT_Create();
        XMLU_Init();
        cameratest::InstallEngine();
        ASSERT_EQ(CAMCTRL_Init(CamCtrlConfig{}), 0);
        m_device.SetCredentials("admin", "secret");
        Answer("/param.cgi?action=get&group=zelm.system", "zelm.system.brand=Brontal\n");
        Answer("/param.cgi?action=get&group=zelm.capability", "zelm.capability.brand=Brontal\n");
        ASSERT_TRUE(m_device.Start());
        ServiceSlot& s = m_host.slots[kSlot];
        s.used = true;
        s.serviceId = kSlot;
        s.record = {"127.0.0.1", m_device.Port(), "admin", "secret"};
    }
    void TearDown() override {
        m_translator.reset();
        {
            std::lock_guard lk(m_host.lock);
            if (m_host.slots[kSlot].camera) CAMCTRL_ReleaseCamera(m_host.slots[kSlot].camera);
        }
        CAMCTRL_Shutdown();
        m_device.Stop();
        cameratest::RemoveEngine();
        XMLU_Release();
        MCT_Destroy();
    }
    void Answer(const std::string& path, const std::string& body, int status = 200) {
        Route r;
        r.pathPrefix = path;
        r.status = status;
        r.body = body;
        m_device.AddRoute(r);
    }
    bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s) {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < until) {
            {
                std::lock_guard lk(m_host.lock);
                if (done()) return true;
            }
            std::this_thread::sleep_for(5ms);
        }
        return false;
    }
    // The slot typed: → its state once the brand answer was handled.
    void Determine() {
        std::lock_guard lk(m_host.lock);
        ASSERT_EQ(m_translator->DetermineServiceType(kSlot, 5), 0);
        EXPECT_EQ(m_host.slots[kSlot].state, 2);
    }

    FakeHost m_host;
    fakehttp::FakeHttpDevice m_device;
    std::unique_ptr<CZelmCmdTranslater> m_translator = std::make_unique<CZelmCmdTranslater>(&m_host);
};

TEST_F(CameraTranslatorTest, TheBrandAnswerTypesTheServiceAndItsMediaPort) {
    struct Case {
        const char* name;
        std::function<void(CameraTranslatorTest&)> routes;
        int type;
        int mediaPort;  // 0: the service's own port
    } cases[] = {
        {"camera without a streaming port", [](CameraTranslatorTest&) {}, 1, 9877},
        {"camera with a streaming port",
         [](CameraTranslatorTest& t) {
             t.Answer("/param.cgi?action=get&group=zelm.network", "zelm.network.port=8554\n");
         },
         1, 8554},
        {"no capability answer",
         [](CameraTranslatorTest& t) {
             t.m_device.ClearRoutes();
             t.Answer("/param.cgi?action=get&group=zelm.system", "zelm.system.brand=Brontal\n");
         },
         0, 0},
        {"no brand answer", [](CameraTranslatorTest& t) { t.m_device.ClearRoutes(); }, 0, 0},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.routes(*this);
        Determine();
        ServiceSlot& s = m_host.slots[kSlot];
        ASSERT_TRUE(WaitFor([&] { return s.state == 3; }));
        std::lock_guard lk(m_host.lock);
        EXPECT_EQ(s.type, c.type);
        EXPECT_EQ(s.mediaPort, c.mediaPort ? c.mediaPort : m_device.Port());
        EXPECT_FALSE(s.cameraRefused);
        m_translator->ReleaseCamera(kSlot);
        EXPECT_EQ(s.camera, nullptr);
        s.type = -1;
        m_device.ClearRoutes();
        Answer("/param.cgi?action=get&group=zelm.system", "zelm.system.brand=Brontal\n");
        Answer("/param.cgi?action=get&group=zelm.capability", "zelm.capability.brand=Brontal\n");
    }
    EXPECT_TRUE(WaitFor([] { return CAMCTRL_CamerasInUse() == 0; }));
}

TEST_F(CameraTranslatorTest, SearchesByTimeFillTheSegmentsAndTheBackupRanges) {
    // The first answer has no begin time: the camera is asked once more for
    // the channel's first recorded time.
    m_device.SetResponder([](const fakehttp::RecordedRequest& req, Route& route) {
        if (req.target.rfind("/system/searchpb.cgi", 0) != 0) return;
        route.status = 200;
        route.body = req.target.find("starttime=0&") != std::string::npos
                         ? "h\r\n3:2026:12:01:00:00:00:2026:12:17:09:30:15:\r\n4:2026:12:02:00:00:00:2026:12:"
                           "17:10:00:00:\r\n"
                         : "h\r\n3:0:0:0:0:0:0:2026:12:17:09:30:15:FFF0\r\n";
    });
    Determine();
    ASSERT_TRUE(WaitFor([&] { return m_host.slots[kSlot].state == 3; }));
    constexpr int64_t kBegin = 1797494400;  // 2026-12-17 08:00:00 UTC
    ASSERT_EQ(m_translator->RequestSegmentData(3, kBegin, kBegin + 5415, 1, kSlot), 0);
    ASSERT_TRUE(WaitFor([&] { return !m_host.segments.empty(); }));
    {
        std::lock_guard lk(m_host.lock);
        const Segment& seg = m_host.segments[0];
        EXPECT_EQ(seg.service, kSlot);
        EXPECT_EQ(seg.channel, 3);
        EXPECT_EQ(seg.begin, 0);
        EXPECT_EQ(seg.end, kBegin + 5415);
        EXPECT_EQ(seg.first, 1796083200);  // 2026-12-01 00:00:00 UTC
        EXPECT_EQ(seg.range, "FFF0");
    }
    bool asked = false;
    for (const auto& req : m_device.Requests())
        asked =
            asked || req.target.find(
                         "camera=3&starttime=2026:12:17:08:00:00&endtime=2026:12:17:09:30:15&numbofseg=1") !=
                         std::string::npos;
    EXPECT_TRUE(asked);

    const std::string backup =
        "<CMD ID=\"28677\"><UserData>slot "
        "5</UserData><Param><CHList><CH>3</CH><CH>4</CH></CHList></Param></CMD>";
    ASSERT_EQ(m_translator->RequestBackupRange(kSlot, backup.c_str(), backup.size(), 1), 0);
    ASSERT_TRUE(WaitFor([&] { return !m_host.records.empty(); }));
    std::lock_guard lk(m_host.lock);
    EXPECT_EQ(m_host.records[0].first, kCameraRecordBackup);
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(m_host.records[0].second.c_str()));
    const pugi::xml_node r = doc.child("RESPONSE");
    EXPECT_STREQ(r.attribute("ID").value(), "28677");
    EXPECT_STREQ(r.child_value("UserData"), "slot 5");
    std::vector<std::string> channels;
    for (pugi::xml_node c : r.child("CHList").children("CH"))
        channels.push_back(std::string(c.attribute("ID").value()) + "/" + c.attribute("AVI").value() + "/" +
                           c.child_value("EndTime"));
    EXPECT_EQ(channels, (std::vector<std::string>{"3/1/1797499815", "4/1/1797501600"}));
    EXPECT_EQ(m_translator->PendingCount(kSlot), 0u);
}

TEST_F(CameraTranslatorTest, OpeningPlaybackReadsTheCamerasPlaybackUserId) {
    Answer("/param.cgi?action=get&group=zelm.playback", "zelm.playback.uid=42\n");
    Determine();
    ASSERT_TRUE(WaitFor([&] { return m_host.slots[kSlot].state == 3; }));
    ASSERT_EQ(m_translator->OpenPlayback(kSlot), 0);
    ASSERT_TRUE(WaitFor([&] { return !m_host.playbackGroups.empty(); }));
    std::lock_guard lk(m_host.lock);
    EXPECT_EQ(m_host.playbackGroups, (std::vector<std::pair<int, int>>{{kSlot, 42}}));
}

TEST_F(CameraTranslatorTest, AReplyAfterItsServiceClosedIsDropped) {
    Route slow;
    slow.pathPrefix = "/status.cgi";
    slow.body = "h\n2\n";
    slow.delay = 200ms;
    m_device.AddRoute(slow);
    Determine();
    ASSERT_TRUE(WaitFor([&] { return m_host.slots[kSlot].state == 3; }));
    ASSERT_EQ(m_translator->TranslateRequest(20, kSlot, "<CMD ID=\"24578\"/>"), 0);
    EXPECT_EQ(m_translator->PendingCount(kSlot), 1u);
    m_translator->ReleaseCamera(kSlot);
    EXPECT_EQ(m_translator->PendingCount(kSlot), 0u);
    // The camera record goes once its last answer was handled.
    ASSERT_TRUE(WaitFor([] { return CAMCTRL_CamerasInUse() == 0 && CAMCTRL_RequestsInUse() == 0; }));
    std::lock_guard lk(m_host.lock);
    EXPECT_TRUE(m_host.records.empty());
}

}  // namespace
