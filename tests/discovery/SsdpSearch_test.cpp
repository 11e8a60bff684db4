// The SSDP part of a search against fake devices on loopback: an SSDP
// responder naming a description on a fake HTTP device, and an own recorder
// answering to the "Port:" of the request.
#include <gtest/gtest.h>

#include <mutex>

#include "discovery/SearchDiagnostics.h"
#include "platform/rt/Codec.h"
#include "tests/discovery/LoopbackLan.h"
#include "tests/support/TraceCapture.h"
#include "tools/fakehttp/FakeHttpDevice.h"

namespace veskor {
namespace {

using namespace std::chrono_literals;

std::string CameraDescription() {
    return "<?xml version=\"1.0\"?><root xmlns=\"urn:schemas-upnp-org:device-1-0\"><device>"
           "<manufacturer>Acme</manufacturer><friendlyName>Door Camera</friendlyName>"
           "<modelName>AC-1</modelName></device></root>";
}

std::string OwnRecorderAnswer() {
    return "HTTP/1.1 200 OK\r\n\r\n<?xml version=\"1.0\"?><root><device><manufacturer>Vorn</manufacturer>"
           "<friendlyName>NVR</friendlyName><modelName>VN-16</modelName>"
           "<presentationURL>http://192.0.2.60/</presentationURL></device>"
           "<serviceList><service><serviceType>" +
           rt::Base64Encode("1:80,2:554,") +
           "</serviceType><serviceId>  2</serviceId>\r\n</service></serviceList></root>";
}

using Done = test::SearchDone;

class SsdpSearch : public test::LoopbackLan {
protected:
    void SetUp() override {
        SEARCH_SetDiagnostics(false);
        ASSERT_EQ(SEARCH_Create(), 0);
    }
    void TearDown() override { SEARCH_Destroy(); }

    // An SSDP responder naming `path` on the HTTP device, and optionally an
    // own recorder.
    void StartLan(const std::string& path, bool ownRecorder) {
        ASSERT_TRUE(http.Start());
        fakelan::Responder ssdp;
        ssdp.match = "M-SEARCH";
        ssdp.replies = {"HTTP/1.1 200 OK\r\nST: upnp:rootdevice\r\nLOCATION: http://127.0.0.1:" +
                        std::to_string(http.Port()) + path + "\r\n\r\n"};
        plan.ssdp.enabled = true;
        plan.ssdp.joinGroup = false;
        plan.ssdp.group = "127.0.0.1";
        plan.ssdp.groupPort = fakelan::FreeUdpPort();
        ssdp.port = plan.ssdp.groupPort;
        lan->Add(ssdp);
        fakelan::Responder own;
        own.match = "M-SEARCH";
        own.replies = {OwnRecorderAnswer()};
        own.replyToPortHeader = true;
        own.replyFrom = "127.0.0.9";
        plan.ssdp.ownRecorders = "127.0.0.1";
        plan.ssdp.ownRecorderPort = fakelan::FreeUdpPort();
        own.port = plan.ssdp.ownRecorderPort;
        if (ownRecorder) lan->Add(own);
        test::LoopbackLan::StartLan();
    }

    std::vector<SearchDeviceRecord> Results(Done& done) {
        std::vector<SearchDeviceRecord> out;
        for (int i = 0; i < done.total; ++i) {
            SearchDeviceRecord r;
            EXPECT_EQ(SEARCH_GetResult(done.key, i, &r), 0);
            out.push_back(r);
        }
        return out;
    }

    fakehttp::FakeHttpDevice http;
};

TEST_F(SsdpSearch, FindsACameraAndAnOwnRecorderWithItsPortRows) {
    http.AddRoute({"GET", "/desc.xml", 200, {{"Content-Type", "text/xml"}}, CameraDescription()});
    StartLan("/desc.xml", true);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        if (round == 1) {
            SEARCH_ClearTypes();
            SEARCH_AddType(1);
        }
        Done done;
        SearchKey key = nullptr;
        ASSERT_EQ(SEARCH_Start(&key, 3, done.Callback(), kMaskEverything), 0);
        // Three request cycles, each answered by both devices (the own
        // recorder hears one request a cycle).
        ASSERT_TRUE(WaitUntil([&] { return http.Requests().size() >= static_cast<std::size_t>(round + 1); }));
        Step(1s);
        Step(1s);
        ASSERT_TRUE(WaitUntil([&] { return lan->Matched(1) >= 3 * (round + 1); }));
        Step(1s);
        ASSERT_TRUE(WaitUntil([&] { return done.Calls() == 1; }));
        auto results = Results(done);
        if (round == 0) {
            // As created, the port-type list holds 0: the devices themselves.
            ASSERT_EQ(results.size(), 2u);
            std::map<int32_t, SearchDeviceRecord> byType;
            for (const auto& r : results) byType[r.deviceType] = r;
            EXPECT_STREQ(byType[1].manufacturer, "Acme");
            EXPECT_STREQ(byType[1].address, "127.0.0.1");
            EXPECT_EQ(byType[1].httpPort, 80);
            EXPECT_STREQ(byType[16].manufacturer, "Vorn");
            EXPECT_STREQ(byType[16].address, "192.0.2.60");
            EXPECT_EQ(byType[16].portType, 0);
        } else {
            // Only the own recorder's row of service type 1 with its port.
            ASSERT_EQ(results.size(), 1u);
            EXPECT_EQ(results[0].portType, 1);
            EXPECT_EQ(results[0].httpPort, 80);
            EXPECT_EQ(results[0].deviceType, 16);
        }
        EXPECT_EQ(SEARCH_Stop(key), 0);
    }
    // One fetch per search: both requests of a cycle named the same location.
    EXPECT_EQ(http.Requests().size(), 2u);
    EXPECT_EQ(http.Requests()[0].target, "/desc.xml");
}

// Also: the diagnostic line, which repeats the location a device named, goes
// to the trace log and never to standard output.
TEST_F(SsdpSearch, AStallingDeviceCountsUnreachableAfterFiveSeconds) {
    fakehttp::Route silent{"GET", "/desc.xml", 200, {}, ""};
    silent.mode = fakehttp::Route::Mode::Silent;
    http.AddRoute(silent);
    StartLan("/desc.xml", false);
    testsupport::TraceCapture trace;
    SEARCH_SetDiagnostics(true);
    testing::internal::CaptureStdout();
    Done done;
    SearchKey key = nullptr;
    ASSERT_EQ(SEARCH_Start(&key, 1, done.Callback(), kMaskEverything), 0);
    ASSERT_TRUE(WaitUntil([&] { return http.Requests().size() >= 1; }));
    Step(1s);  // the search time is over, the fetch still runs
    Step(3s);
    EXPECT_EQ(done.Calls(), 0);
    Step(1s);
    ASSERT_TRUE(WaitUntil([&] { return done.Calls() == 1; }));
    EXPECT_EQ(done.unreachable, 1);
    EXPECT_EQ(done.total, 0);
    SEARCH_SetDiagnostics(false);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    const std::string traced = trace.Text();
    EXPECT_NE(traced.find("Unreachable:127.0.0.1:" + std::to_string(http.Port())), std::string::npos)
        << traced;
    EXPECT_NE(traced.find("/desc.xml"), std::string::npos) << traced;
}

TEST_F(SsdpSearch, AKeepAliveDeviceIsReadByItsContentLength) {
    fakehttp::Route keep{"GET", "/desc.xml", 200, {}, CameraDescription()};
    keep.keepOpen = true;
    http.AddRoute(keep);
    StartLan("/desc.xml", false);
    Done done;
    SearchKey key = nullptr;
    ASSERT_EQ(SEARCH_Start(&key, 1, done.Callback(), kMaskEverything), 0);
    ASSERT_TRUE(WaitUntil([&] { return http.Requests().size() >= 1; }));
    // The fetch ends without the device closing the connection, so the
    // search reports at its time-out, not 5 s later.
    Step(1s);
    ASSERT_TRUE(WaitUntil([&] { return done.Calls() == 1; }));
    EXPECT_EQ(done.unreachable, 0);
    ASSERT_EQ(done.total, 1);
}

}  // namespace
}  // namespace veskor
