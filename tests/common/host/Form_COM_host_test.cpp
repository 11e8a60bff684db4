// The main client's host window on its real components: made once by its
// first reference, it hands the installation's connection key and the vendor
// to the session control, and its 100 ms tick brings a real event of each
// component through the host: a session status from the listening side on
// 127.0.0.2 (the login marks the recorder reachable) and a recorder's reply
// reaching the reply parsers, a plain CGI reply of the fake HTTP device routed
// by its tag, a picture result of the streaming control, the end of a device
// search. The unload leaves no host behind for late events.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "common/command/ModuleCGI.h"
#include "common/command/PendingCommands.h"
#include "common/command/SessionTable.h"
#include "common/config/ConnectionKeySetting.h"
#include "common/host/Form_COM.h"
#include "common/host/RealComponents.h"
#include "devicecmd/CTamblet2Ctrl.h"
#include "devicecmd/CgiEngine.h"
#include "discovery/SearchEngine.h"
#include "discovery/VeskorCtrl.h"
#include "session/VornControlCOM.h"
#include "streaming/Dravik.h"
#include "tests/session/control/RecorderPeer.h"
#include "tests/support/TempAppPath.h"
#include "tools/fakehttp/FakeHttpDevice.h"

using namespace peertest;
using namespace std::chrono_literals;

namespace {

struct Targets : FormCom::ServiceTargets, Module_Parameter_Main::PlainReplyTargets {
    std::vector<std::string> seen;
    void Note(const std::string& s) { seen.push_back(s); }
    void Live_ControlCOM_OnNotifyEvent(long id, const std::string& s) override {
        Note("event " + std::to_string(id) + " " + s);
    }
    void VeskorCtrl1_ReceiveDevice(long n) override { Note("devices " + std::to_string(n)); }
    void Dravik_OnIMDetect(long a, long b, long c, long d, long e, long f) override {
        Note("im" + Args({a, b, c, d, e, f}));
    }
    void Dravik_OnIMDetectStart(long a, long b, long c, long d) override {
        Note("imstart" + Args({a, b, c, d}));
    }
    void Dravik_OnGetEventPictureResult(long id, const std::string& path, long result, long ts) override {
        Note("picture [" + path + "]" + Args({id, result, ts}));
    }
    void Dravik_OnGetSnapshot(long id, long index, const std::string& path) override {
        Note("snapshot [" + path + "]" + Args({id, index}));
    }
    void Dravik_OnConvertToAVIResult(long a, long b) override { Note("avi" + Args({a, b})); }
    void Dravik_OnRemoteHostEvent(long a, long b, long c, long d, long e, long f, long g, long h) override {
        Note("remote" + Args({a, b, c, d, e, f, g, h}));
    }
    static std::string Args(std::initializer_list<long> values) {
        std::string s;
        for (long v : values) s += " " + std::to_string(v);
        return s;
    }
    void GetRecStartTime(int16_t, int16_t, const std::string&) override { Note("searchpb"); }
    void GetEvents(int16_t, int16_t, const std::string&) override { Note("getevent"); }
    void GetTriggerReturn(int16_t, int16_t, const std::string&) override { Note("cmstrigger"); }
    void GetChannelStatusReturn(int16_t rec, int16_t ch, const std::string& reply) override {
        Note("camstatus " + std::to_string(rec) + "-" + std::to_string(ch) + " " + reply);
    }
    void GetNVRStatus(int16_t, int16_t, const std::string&) override { Note("overview"); }
    bool Has(const std::string& prefix) const {
        for (const auto& s : seen)
            if (s.rfind(prefix, 0) == 0) return true;
        return false;
    }
};

class FormComHostTest : public testsupport::AppPathTest {
protected:
    void SetUp() override {
        rt::SetClock(&clock);
        tamblet::CGI_SetDiagnostics(false);
        g_ZelmInfo = {};
        g_ZelmAlive.fill(0);
        VornControl::ResetMyVornControl();
        peer.SetDataHook([this](RecorderPeer& p, uint16_t conn, uint32_t kind, uint32_t tag,
                                const std::string& text) {
            if (kind != 1) return;
            if (tag == 1) {  // a request sent without waiting: the recorder's channel times
                p.WriteTo(conn, 2, tag,
                          R"(<RESPONSE TYPE="CMD" ID="28680" RET="0"><UserData>GetChannelInfo,2</UserData>)"
                          R"(<CHList><CH No="2"><FirstTime>5000</FirstTime></CH></CHList></RESPONSE>)");
                return;
            }
            if (tag != 322) return;
            {
                std::lock_guard lk(loginLock);
                login = text;
            }
            p.WriteTo(conn, 2, tag, R"(<RESPONSE TYPE="CMD" ID="4107" RET="0"/>)");
        });
        ZelmInfo& z = g_ZelmInfo[2];
        z.sZelm_DeviceType = "CaddowVorn";
        z.sZelm_IP = kHost;
        z.iZelm_VideoPort = side.port;
        z.sZelm_UserName = "admin";
        z.sZelm_Password = "pw";
        z.iZelm_Maxchannel = 4;

        ASSERT_TRUE(device.Start());
        fakehttp::Route ok;
        ok.pathPrefix = "/ok.cgi";
        ok.body = "OK\n";
        device.AddRoute(ok);
    }
    void TearDown() override {
        Form_COM::Unload();
        veskor::SEARCH_SetNetworkPlan(veskor::DefaultNetworkPlan());
        device.Stop();
        g_ZelmInfo = {};
        VornControl::ResetMyVornControl();
        g_ZelmRecSyncArray.clear();
        g_VornRecSyncArray.clear();
        tamblet::CGI_SetDiagnostics(false);
        rt::SetClock(nullptr);
    }
    // Runs the host's tick (the clock a tick's worth on) and the Qt events
    // until done; real time is bounded.
    template <class Pred>
    bool TickUntil(Form_COM& form, Pred done) {
        const auto until = std::chrono::steady_clock::now() + 20s;
        while (std::chrono::steady_clock::now() < until) {
            form.Timer100_Timer();
            QCoreApplication::processEvents();
            if (done()) return true;
            std::this_thread::sleep_for(2ms);
            clock.Advance(std::chrono::milliseconds(Form_COM::kTimerIntervalMs));
        }
        return done();
    }
    std::string Login() {
        std::lock_guard lk(loginLock);
        return login;
    }

    rt::ManualClock clock;
    ListeningSide side;
    RecorderPeer peer;
    fakehttp::FakeHttpDevice device;
    Targets targets;
    std::mutex loginLock;
    std::string login;
};

TEST_F(FormComHostTest, RealComponentsLoadTickForwardTheirEventsAndUnload) {
    Form_COM::Install(RealComponents::Factory(&targets), &targets);
    Form_COM& form = Form_COM::Instance();
    ASSERT_EQ(&Form_COM::Instance(), &form);
    ASSERT_NE(form.Real(), nullptr);
    EXPECT_TRUE(form.Timer100().isActive());
    EXPECT_EQ(form.Timer100().interval(), 100);
    ASSERT_EQ(g_VornRecSyncArray.size(), 1u);
    RealComponents& real = *form.Real();

    // The service window's part of the start: the command engine, the
    // sessions, the search mode (the discovery control waits for a search).
    tamblet::CTamblet2Ctrl& cgi = real.TambletCtrl1();
    real.SetSearchDeviceMode(2);
    real.SearchDestroy();
    form.Timer100_Timer();
    EXPECT_EQ(real.GetIPAdd(0), "");
    EXPECT_FALSE(real.DiscoveryStarted());
    ASSERT_EQ(cgi.InitCGI(), tamblet::kTbSuccess);
    cgi.CGITimeout(5);
    form.Host().SetMyVornControl();
    form.Host().SetVornToControlCOM();

    // A plain request whose reply goes to the channel-status receiver.
    const int16_t entry = Module_PublicFunction::GetEmptyRecSyncArray(1);
    int32_t timeout = 5;
    const std::string handle =
        ModuleCGI::SendGeneralCGI(cgi, {"127.0.0.1", device.Port(), "admin", "pw"}, "/ok.cgi?x=1", "",
                                  timeout, "camstatus_mv,3-7", 0, 0, false);
    ASSERT_FALSE(handle.empty());
    g_VornRecSyncArray[static_cast<std::size_t>(entry)].lHandleID = std::stoi(handle);
    // The recorded picture of an event: the streaming control always answers.
    real.Dravik().GetEventSnapshot(5, kHost, side.port, "admin", "pw", 1, 1234,
                                   QString::fromStdString(appPath_.str()), "e.jpg", 0);

    ASSERT_TRUE(TickUntil(form, [&] {
        return g_MyVornControl[0].iServiceStatus == 9 && targets.Has("camstatus") && targets.Has("picture") &&
               g_VornRecSyncArray[0].lHandleID == -1;
    })) << g_MyVornControl[0].iServiceStatus;
    EXPECT_EQ(g_ZelmAlive[2], -1);
    EXPECT_EQ(g_ZelmInfo[2].bAlive, -1);
    const std::string text = Login();
    std::string keyElement = "<ConnKey>";
    keyElement += ConnectionKeySetting::kShippedKey;
    keyElement += "</ConnKey>";
    EXPECT_NE(text.find(keyElement), std::string::npos) << text;
    EXPECT_NE(text.find("<Vendor>Brontal</Vendor>"), std::string::npos) << text;
    EXPECT_TRUE(targets.Has("camstatus 3-7 OK\n"));
    EXPECT_TRUE(targets.Has("picture [] 5 0 1234"));
    EXPECT_EQ(cgi.GetHandleIDCount(1), tamblet::kHandleCount);
    // A reply of the recorder reaches the reply parsers through the host.
    ASSERT_EQ(real.VornControlCOM().SendRequest(0, false, "<CMD ID=\"28680\"/>"), "1");
    ASSERT_TRUE(TickUntil(form, [&] { return g_ZelmInfo[2].lFirstRecTime[1] != 0; }));
    EXPECT_EQ(g_ZelmInfo[2].lFirstRecTime[1], 5000);

    // A device search on a network plan that probes nothing ends with no
    // device, reported on the thirteenth second.
    veskor::NetworkPlan quiet = veskor::DefaultNetworkPlan();
    for (auto& row : quiet.rows) row.enabled = false;
    quiet.ssdp.enabled = false;
    veskor::SEARCH_SetNetworkPlan(quiet);
    ASSERT_EQ(real.VeskorCtrl1().SearchDeviceMode(), 2);
    ASSERT_EQ(real.VeskorCtrl1().StartSearchService(), 1);
    ASSERT_TRUE(TickUntil(form, [&] { return targets.Has("devices"); }));
    EXPECT_TRUE(targets.Has("devices 0"));

    // Every signal of the streaming control reaches its target with all of
    // its values, in order (the later capabilities emit them).
    targets.seen.clear();
    dravik::Dravik& d = real.Dravik();
    emit d.OnIMDetect(1, 2, 3, 4, 5, 6);
    emit d.OnIMDetectStart(7, 8, 9, 10);
    emit d.OnGetSnapshot(11, 12, QStringLiteral("/s/a_1.bmp"));
    emit d.OnConvertToAVIResult(13, -14);
    emit d.OnRemoteHostEvent(15, 16, 17, 18, 19, 20, 21, -22);
    QCoreApplication::processEvents();
    EXPECT_EQ(targets.seen,
              (std::vector<std::string>{"im 1 2 3 4 5 6", "imstart 7 8 9 10", "snapshot [/s/a_1.bmp] 11 12",
                                        "avi 13 -14", "remote 15 16 17 18 19 20 21 -22"}));

    // A live session is left alone at the next upkeep.
    form.Host().SetVornToControlCOM();
    EXPECT_EQ(real.VornControlCOM().ServiceStatus(0), 9);

    // A picture result still queued when the host goes is dropped with it.
    real.Dravik().GetEventSnapshot(6, kHost, side.port, "admin", "pw", 1, 99,
                                   QString::fromStdString(appPath_.str()), "f.jpg", 0);
    const std::size_t before = targets.seen.size();
    Form_COM::Unload();
    EXPECT_EQ(Form_COM::Existing(), nullptr);
    EXPECT_EQ(FormCom::Host::Existing(), nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(targets.seen.size(), before);
}

}  // namespace
