// The three sending modes through the real device command control against
// the fake HTTP device on loopback: the body arrives byte for byte, replies
// reach their parsers, and refusals, errors, 401, over-long replies and
// silence end as the parsers' neutral values within the request's bound.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "common/command/Module_XML.h"
#include "common/command/XmlCommandSend.h"
#include "devicecmd/CTamblet2Ctrl.h"
#include "devicecmd/CgiEngine.h"
#include "tests/common/command/CommandTest.h"
#include "tools/fakehttp/FakeHttpDevice.h"

using namespace Module_XML;
using XmlCommandSend::SendMode;

namespace {

constexpr const char* kSendUser = "admin";
constexpr const char* kSendPassword = "pw-Secr3t";

class Sink : public tamblet::ITamblet2Events {
public:
    void GroupCommandReceive(int32_t, int32_t, int32_t) override {}
    void TransmitCommandReceive(int32_t h, int32_t s) override { events.emplace_back(h, s); }
    std::vector<std::pair<int32_t, int32_t>> events;
};

class XmlSendTest : public testsupport::CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        tamblet::CGI_SetDiagnostics(false);
        ASSERT_TRUE(device_.Start());
        device_.SetCredentials(kSendUser, kSendPassword);
        fakehttp::Route route;
        route.method = "POST";
        route.pathPrefix = "/xmlcmd.cgi";
        device_.AddRoute(route);
        device_.SetResponder([](const fakehttp::RecordedRequest& req, fakehttp::Route& answer) {
            if (answer.status == 200) Answer(fakehttp::PostedCommandId(req), answer);
        });
        ctrl_.SetEventSink(&sink_);
        ctrl_.CGITimeout(5);
        ASSERT_EQ(ctrl_.InitCGI(), tamblet::kTbSuccess);
        to_ = {"127.0.0.1", device_.Port(), kSendUser, kSendPassword};
    }
    void TearDown() override {
        ctrl_.DestroyCGI();
        device_.Stop();
        tamblet::CGI_SetDiagnostics(false);
        CommandTest::TearDown();
    }

    // The recorder's answers, by the command id posted.
    static void Answer(int32_t id, fakehttp::Route& r) {
        r.headers = {{"Content-Type", "text/xml"}};
        switch (id) {
            case 4101:
                r.body = R"(<RESPONSE TYPE="CMD" ID="4101" RET="0"><UserData>Caddow Feltmark</UserData>)"
                         R"(<PresetList><Preset No="3"><Name>Gate</Name></Preset></PresetList></RESPONSE>)";
                break;
            case 12299:
                r.body = R"(<RESPONSE TYPE="CMD" ID="12299" RET="5"/>)";
                break;
            case 24578:
                r.body =
                    R"(<RESPONSE TYPE="CMD" ID="24578" RET="0"><UserData>GetCHSt,1</UserData><CHList>)"
                    R"(<CH No="2"><Connected>1</Connected><InRecord>1</InRecord></CH></CHList></RESPONSE>)";
                break;
            case 12302:
                r.body = "ERROR";
                break;
            case 32858:
                r.body = R"(<RESPONSE TYPE="CMD" ID="32858" RET="0"><SegData>)" +
                         std::string(600 * 1024, '1') + "</SegData></RESPONSE>";
                break;
            case 20481:
                r.mode = fakehttp::Route::Mode::Silent;
                break;
            default:
                r.body = R"(<RESPONSE TYPE="CMD" ID="0" RET="0"/>)";
        }
    }

    bool TickUntil(const std::function<bool()>& done) {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            ctrl_.Tick();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    fakehttp::FakeHttpDevice device_;
    Sink sink_;
    tamblet::CTamblet2Ctrl ctrl_;
    XmlCommandSend::Target to_;
};

}  // namespace

TEST_F(XmlSendTest, BlockingSendDeliversTheBodyAndReadsTheReply) {
    const std::string command = Compose_GetPresetList_XML(2);
    XmlCommandSend::Result r = XmlCommandSend::Send(ctrl_, to_, TransmitBody(command), SendMode::Blocking);
    ASSERT_GE(r.lResult, 0);
    EXPECT_EQ(CheckSendRequestRet(r.sReply), 1);
    ChannelPresetInfo presets;
    EXPECT_EQ(Load_Preset_XML(r.sReply, presets), 1);
    EXPECT_EQ(presets.iPresetNo[0], 3);
    EXPECT_EQ(presets.sPresetName[0], "Gate");
    EXPECT_EQ(ctrl_.GetHandleIDCount(1), tamblet::kHandleCount) << "the handle is released";

    ASSERT_EQ(device_.RequestCount(), 1u);
    fakehttp::RecordedRequest req = device_.Requests()[0];
    EXPECT_EQ(req.target, "/xmlcmd.cgi?");
    EXPECT_EQ(req.body, "type=action&xml=" + command) << "not URL-encoded";
}

TEST_F(XmlSendTest, RefusalsErrorsAndRejectedLoginsEndAsNeutralValues) {
    auto send = [&](const std::string& command) {
        return XmlCommandSend::Send(ctrl_, to_, TransmitBody(command), SendMode::Blocking);
    };
    XmlCommandSend::Result refused = send(Compose_GetPresetSeqStatus_XML(0, 1));
    EXPECT_EQ(CheckSendRequestRet(refused.sReply), 5);

    XmlCommandSend::Result error = send(Compose_GetFishEyeMode_XML(1));
    EXPECT_EQ(error.sReply.rfind("[ERROR]", 0), 0u) << error.sReply;
    EXPECT_EQ(CheckSendRequestRet(error.sReply), -1);
    EXPECT_EQ(Load_GetFishEyeMode(error.sReply), "");

    XmlCommandSend::Result tooLong = send(Compose_GetPresetSeq_XML(1));
    EXPECT_LE(tooLong.sReply.size(), static_cast<std::size_t>(tamblet::kTransmitReplySize));
    EXPECT_EQ(Parser_GetChannelDataOfMediaDatabase_PB_XML(tooLong.sReply), "") << "cut short: no document";

    to_.password = "wrong";
    XmlCommandSend::Result unauthorised = send(Compose_GetPresetList_XML(1));
    // The control hands the device's 401 answer over as an "[ERROR]" reply.
    ASSERT_GE(unauthorised.lResult, 0);
    EXPECT_EQ(unauthorised.sReply.rfind("[ERROR]HTTP/1.1 401", 0), 0u) << unauthorised.sReply;
    EXPECT_EQ(CheckSendRequestRet(unauthorised.sReply), -1);
    EXPECT_EQ(ctrl_.GetHandleIDCount(1), tamblet::kHandleCount);

    const std::string log = LogText();
    EXPECT_EQ(log.find(kSendPassword), std::string::npos);
    EXPECT_EQ(log.find("wrong"), std::string::npos);
}

TEST_F(XmlSendTest, ABlockingSendToASilentRecorderReturnsWithinTheRequestTimeOut) {
    // The request's time-out runs on the injected clock: once the recorder
    // holds the request, the clock passes the time-out.
    std::thread stepper([this] {
        if (device_.WaitForRequests(1, std::chrono::seconds(10))) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            clock_.Advance(std::chrono::seconds(ctrl_.CGITimeout() + 1));
        }
    });
    auto started = std::chrono::steady_clock::now();
    XmlCommandSend::Result r =
        XmlCommandSend::Send(ctrl_, to_, TransmitBody(Compose_PlaybackOpen_XML()), SendMode::Blocking);
    auto waited = std::chrono::steady_clock::now() - started;
    stepper.join();
    EXPECT_EQ(r.lResult, tamblet::kTbTimedOut);
    EXPECT_EQ(Load_PlaybackGroupID_XML(r.sReply), 0);
    EXPECT_LT(waited, std::chrono::seconds(5));
}

TEST_F(XmlSendTest, AsynchronousSendCompletesThroughTheEventAndRoutesByUserData) {
    AddRecorder(1, 4);
    RecSyncItem entry;
    entry.bInUse = -1;
    XmlCommandSend::Result r = XmlCommandSend::Send(ctrl_, to_, TransmitBody(Compose_GetChannelStatus_XML(1)),
                                                    SendMode::Asynchronous, &entry);
    ASSERT_GE(r.lResult, 0);
    EXPECT_EQ(entry.lHandleID, r.lResult);
    ASSERT_TRUE(TickUntil([&] { return !sink_.events.empty(); }));
    EXPECT_EQ(sink_.events[0], std::make_pair(entry.lHandleID, tamblet::kTbSuccess));
    std::string reply = ctrl_.GetTransmitItemValue(entry.lHandleID);
    ASSERT_EQ(GetUserData(reply), "GetCHSt");
    GetChannelStatus(reply);
    EXPECT_EQ(g_ZelmInfo[1].lChannelStatus[1], 2);
    EXPECT_EQ(ctrl_.ReleaseHandleID(1, entry.lHandleID), tamblet::kTbSuccess);

    // No handle left: the send is refused and the entry is free again.
    for (int i = 0; i < tamblet::kHandleCount; ++i) ctrl_.GetNewHandleID(1);
    RecSyncItem refused;
    refused.bInUse = -1;
    r = XmlCommandSend::Send(ctrl_, to_, TransmitBody(Compose_GetChannelStatus_XML(1)),
                             SendMode::Asynchronous, &refused);
    EXPECT_EQ(r.lResult, tamblet::kTbNoHandle);
    EXPECT_EQ(refused.lHandleID, -1);
    EXPECT_EQ(refused.bInUse, 0);
}

TEST_F(XmlSendTest, FireAndForgetSendsAndNothingComesBack) {
    const std::string command = Get_PTZ_XML_String(PTZ_MOVE, 3, 1, 5, 2, "");
    XmlCommandSend::Result r =
        XmlCommandSend::Send(ctrl_, to_, TransmitBody(command), SendMode::FireAndForget);
    EXPECT_GE(r.lResult, 0);
    ASSERT_TRUE(device_.WaitForAnswers(1, std::chrono::seconds(5)));
    ASSERT_TRUE(TickUntil([&] { return ctrl_.GetHandleIDCount(1) == tamblet::kHandleCount; }));
    EXPECT_TRUE(sink_.events.empty());
    EXPECT_EQ(device_.Requests()[0].body, "type=action&xml=" + command);
}
