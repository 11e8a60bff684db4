// Camera control on the real CGI engine with the brand texts the programs
// ship, against a fake device: each camera group the session asks a device
// of the system's own brand for reaches the device as its request, and what
// the device answers comes back in the request's slots or result buffer.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <tuple>

#include "devicecmd/CgiEngine.h"
#include "session/camera/CAMCTRL.h"
#include "tests/session/camera/FakeCgiEngine.h"
#include "tests/session/camera/RealCgiEngine.h"
#include "tools/fakehttp/FakeHttpDevice.h"

namespace {

using camctrltest::WaitFor;

// Each test gets a fresh fake HTTP device on localhost and one camera registered with camera
// control under the same login. A test first gives the device a fixed body per path, then either
// sends a synchronous request and parses its slots, or starts an asynchronous one and waits for
// the completion callback. The callback reports through two atomics, which the waiting test polls.
class ShippedBrandTest : public testing::Test {
protected:
    void SetUp() override {
        MCT_Create();
        tamblet::CGI_SetDiagnostics(false);
        CAMCTRL_SetCgiEngine(camctrltest::RealCgiEngine(true, 8));
        ASSERT_EQ(CAMCTRL_Init({}), 0);
        m_device.SetCredentials("admin", "secret");
        ASSERT_TRUE(m_device.Start());
        // The status is stored before the count goes up, so a waiter that sees the new count reads
        // the status belonging to it.
        auto done = [this](int status, CamRequest*, CameraRecord*, int, int) {
            m_status = status;
            ++m_answers;
        };
        m_camera = CAMCTRL_AddCamera("127.0.0.1", m_device.Port(), "admin", "secret", 1, done, done, 5);
        ASSERT_NE(m_camera, nullptr);
    }
    // The loop undoes every outstanding init, so no user count carries over into the next test.
    void TearDown() override {
        CAMCTRL_ReleaseCamera(m_camera);
        while (CAMCTRL_UserCount() > 0) CAMCTRL_Shutdown();
        CAMCTRL_SetCgiEngine({});
        m_device.Stop();
        MCT_Destroy();
    }
    // Routes match by prefix, so "/status.cgi" also answers "/status.cgi?all=0".
    void Answer(const std::string& path, const std::string& body) {
        fakehttp::Route r;
        r.pathPrefix = path;
        r.body = body;
        m_device.AddRoute(r);
    }
    // The next asynchronous request answered: → the one request the device
    // saw for it.
    std::string AnsweredTarget() {
        // The callbacks and the device's request log must both reach n, so this suits tests whose
        // requests all go through here. On a mismatch the returned text carries the count into the
        // caller's failure message.
        const int n = ++m_expected;
        EXPECT_TRUE(WaitFor([&] { return m_answers.load() == n; }));
        EXPECT_EQ(m_status.load(), 0);
        const auto seen = m_device.Requests();
        return seen.size() == static_cast<std::size_t>(n) ? seen.back().target
                                                          : "requests: " + std::to_string(seen.size());
    }

    fakehttp::FakeHttpDevice m_device;
    CameraRecord* m_camera = nullptr;
    std::atomic<int> m_answers{0}, m_status{-100};
    int m_expected = 0;
};

TEST_F(ShippedBrandTest, TheCapabilityAndSystemReadsTypeTheDevice) {
    Answer("/getdevicecapability.cgi",
           "brandname=Zelm\nmodelname=Zelm740\nmaxchannelsupport=16\ncamerabrandsupport=1,2\ncmssupport=1\n");
    // The version expected below, 2.4.1, appears only in this body, so the one capability request
    // has to fetch both paths.
    Answer("/getfwver.cgi", "name=2.4.1\n");
    Answer("/param.cgi?action=get&group=zelm.system",
           "zelm.system.brand=Zelm\nzelm.system.model=Zelm740\nzelm.system.timezone=8\n"
           "zelm.system.name=Gate\nzelm.system.dst=1\n");
    CamRequest* r = CAMCTRL_NewTypedRequest(kCamTypeCapability);
    ASSERT_EQ(CAMCTRL_SendRequestSync(m_camera, r, kGroupCapability, 0), 0);
    CamCapability cap;
    ASSERT_EQ(CAMCTRL_ParseCapability(r, &cap), 0);
    CAMCTRL_FreeRequest(r);
    EXPECT_EQ(std::tie(cap.brand, cap.model, cap.version, cap.maxChannels, cap.cameraBrands, cap.cms),
              std::make_tuple(std::string("Zelm"), std::string("Zelm740"), std::string("2.4.1"), 16,
                              std::string("1,2"), 1));

    r = CAMCTRL_NewTypedRequest(kCamTypeSystem);
    ASSERT_EQ(CAMCTRL_SendRequestSync(m_camera, r, kGroupSystem, 0), 0);
    CamSystemInfo info;
    ASSERT_EQ(CAMCTRL_ParseSystemInfo(r, &info), 0);
    CAMCTRL_FreeRequest(r);
    EXPECT_EQ(std::tie(info.model, info.name, info.timeZone, info.dst),
              std::make_tuple(std::string("Zelm740"), std::string("Gate"), 8, 1));
}

TEST_F(ShippedBrandTest, TheBackupControlCarriesItsGroupRangeAndBandwidth) {
    Answer("/system/backupctrl.cgi", "OK");
    ASSERT_EQ(CAMCTRL_BackupControl(m_camera, 6, 1000, 1500), 0);
    // The call passes 6, 1000 and 1500; the bandwidth is added by camera control.
    EXPECT_EQ(AnsweredTarget(),
              "/system/backupctrl.cgi?uid=6&starttime=1000&endtime=1500&bandwidth=1073741824");
}

TEST_F(ShippedBrandTest, StatusAndEventAnswersAreKeptWhole) {
    // Static storage keeps the buffer valid even if an assertion leaves the test while an answer
    // is still due.
    static char buffer[13312];
    Answer("/status.cgi", "CH1=2,512,25\n");
    // Zero means only that the request was accepted; the buffer may be read after AnsweredTarget
    // has returned.
    ASSERT_EQ(CAMCTRL_GetCameraStatus(m_camera, buffer, sizeof buffer), 0);
    EXPECT_EQ(AnsweredTarget(), "/status.cgi?all=0");
    EXPECT_STREQ(buffer, "CH1=2,512,25\n");

    m_device.ClearRoutes();
    // The second answer is 11 characters and the first 13, so an unterminated copy would otherwise
    // end in the old "5" and newline.
    std::memset(buffer, 0, sizeof buffer);
    Answer("/event.cgi", "1,1000,M,0\n");
    const int channels[] = {3, 1};
    ASSERT_EQ(CAMCTRL_SearchEvent(m_camera, channels, 2, 77, buffer, sizeof buffer), 0);
    const std::string target = AnsweredTarget();
    // rfind from position 0 is a prefix test: channel 3 must come first, as in the array, not
    // sorted.
    EXPECT_EQ(target.rfind("/event.cgi?ch=3", 0), 0u) << target;
    EXPECT_NE(target.find("&time=77"), std::string::npos) << target;
    EXPECT_STREQ(buffer, "1,1000,M,0\n");
}

}  // namespace
