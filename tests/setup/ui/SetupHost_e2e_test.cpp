// The setup program's host on the real components against the simulated
// recorder on 127.0.0.2: a "Zelm740" recorder with the event set-up on one
// channel in the database gets one session at the start, its status 9
// reaches the session table, Connect2Service reuses that session without a
// second login, and while a slow recorder holds its answers the window's
// own timer and its painting go on.
#include "setup/ui/SetupHost.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>
#include <QWidget>

#include <algorithm>

#include "common/command/SessionTable.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/host/RealComponents.h"
#include "devicecmd/CTamblet2Ctrl.h"
#include "devicecmd/CgiEngine.h"
#include "tests/common/config/ConfigDbTest.h"
#include "tools/simrec/SimRecorder.h"

using namespace std::chrono_literals;

namespace {

struct CountingWindow final : QWidget {
    int paints = 0;
    void paintEvent(QPaintEvent*) override { ++paints; }
};

class SetupHostTest : public testsupport::ConfigDbTest {
protected:
    void SetUp() override {
        ConfigDbTest::SetUp();
        tamblet::CGI_SetDiagnostics(false);
        simrec::RecorderSetup setup;
        setup.accounts = {{"admin", "test-secret"}};
        recorder = std::make_unique<simrec::SimRecorder>(setup);
        std::string why;
        ASSERT_EQ(recorder->Start(&why), rt::kSuccess) << why;
        SetupHost::Install();
    }
    void TearDown() override {
        Form_COM::Unload();
        recorder.reset();
        g_ZelmInfo = {};
        g_ZelmInfoEdit = {};
        ConfigDbTest::TearDown();
    }
    // Recorder 1 as the setup program stores it, read back as its start does.
    void StoreAndLoadRecorder() {
        ZelmInfo& z = g_ZelmInfo[0];
        z.iZelm_Num = 1;
        z.sZelm_Name = "Vorn";
        z.sZelm_DeviceType = "Zelm740";
        z.sZelm_IP = recorder->Address();
        z.iZelm_HttpPort = recorder->HttpPort();
        z.iZelm_VideoPort = recorder->VtcPort();
        z.sZelm_UserName = "admin";
        z.sZelm_Password = "test-secret";
        z.iZelm_Maxchannel = 1;
        z.iSub_Channel[0] = 1;
        z.sSub_CH_Name[0] = "door";
        z.sSub_CH_IP[0] = "192.168.0.50";
        z.bEventSet[0] = -1;
        Module_DB_Access::SaveMyZelm(0);
        g_ZelmInfo = {};
        Module_DB_Access::GetZelmEx();
        ASSERT_EQ(g_ZelmInfo[0].bEventSet[0], -1);
        // The start-up's rule: a "Zelm740" with a channel's event set-up on.
        g_ZelmInfo[0].bCamMDSession = -1;
        g_ZelmInfoEdit = g_ZelmInfo;
    }
    // The session control's login commands the recorder answered (one
    // session is two transport sessions, and one login).
    std::size_t Logins() const {
        const auto log = recorder->Requests();
        return static_cast<std::size_t>(
            std::count_if(log.begin(), log.end(), [](const simrec::LoggedRequest& r) {
                return r.kind == simrec::LoggedRequest::Command && r.id == kLoginCommand;
            }));
    }
    static constexpr int kLoginCommand = 4107;
    // The event loop (the host's own timer ticks in it) until `done`.
    static bool Loop(const std::function<bool()>& done, int limitMs = 20000) {
        const QDeadlineTimer deadline(limitMs);
        while (!done()) {
            if (deadline.hasExpired()) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }

    std::unique_ptr<simrec::SimRecorder> recorder;
};

TEST_F(SetupHostTest, TheStartLogsInOnceAndConnect2ServiceReusesTheSession) {
    StoreAndLoadRecorder();
    Form_COM& com = SetupHost::Start();
    EXPECT_TRUE(com.Timer100().isActive());
    ASSERT_TRUE(Loop([] { return g_MyVornControl[0].iServiceStatus == 9; }))
        << g_MyVornControl[0].iServiceStatus;
    EXPECT_EQ(g_MyVornControl[0].iZelmIndex, 0);
    EXPECT_EQ(Logins(), 1u);

    const ZelmInfo& z = g_ZelmInfoEdit[0];
    EXPECT_EQ(com.Host().Connect2Service(0, z.sZelm_IP, z.iZelm_HttpPort, z.iZelm_VideoPort, z.sZelm_UserName,
                                         z.sZelm_Password, z.sZelm_IP, z.iZelm_VideoPort),
              1);
    Loop([] { return false; }, 300);
    EXPECT_EQ(Logins(), 1u);
    EXPECT_EQ(Module_PublicFunction::GetVornConnectionHandle(g_MyVornControl, 0), 0);
    EXPECT_EQ(g_MyVornControl[0].iServiceStatus, 9);

    // A page's request through the host: the control's completion reaches
    // the runner, which reads the reply and gives the handle back.
    std::vector<DeviceReply> replies;
    com.Host().Requests().Send({z.sZelm_IP, z.iZelm_HttpPort, z.sZelm_UserName, z.sZelm_Password},
                               DeviceRequest::Cgi("/getgid.cgi", 2, DeviceRequest::Access::Read),
                               [&](const DeviceReply& r) { replies.push_back(r); });
    ASSERT_TRUE(Loop([&] { return !replies.empty(); }));
    EXPECT_EQ(replies[0].outcome, DeviceOutcome::Reply);
    EXPECT_NE(replies[0].text.find("OK"), std::string::npos) << replies[0].text;
    EXPECT_EQ(com.Real()->TambletCtrl1().GetHandleIDCount(1), tamblet::kHandleCount);
}

TEST_F(SetupHostTest, ASlowRecorderHoldsUpNeitherTheWindowsTimerNorItsPainting) {
    recorder->SetReplyDelay(8000ms);
    StoreAndLoadRecorder();
    Form_COM& com = SetupHost::Start();
    const ZelmInfo& z = g_ZelmInfoEdit[0];
    // A new session on demand: the control answers at once, the status
    // comes later by event.
    EXPECT_EQ(com.Host().Connect2Service(0, z.sZelm_IP, z.iZelm_HttpPort, z.iZelm_VideoPort, z.sZelm_UserName,
                                         z.sZelm_Password, "", 0),
              1);

    CountingWindow window;
    window.resize(320, 240);
    window.show();
    int windowTicks = 0, hostTicks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++windowTicks;
        window.update();
    });
    timer.start(20);
    QObject::connect(&com.Timer100(), &QTimer::timeout, [&] { ++hostTicks; });
    ASSERT_TRUE(Loop([&] { return windowTicks >= 20 && window.paints >= 10 && hostTicks >= 5; }))
        << windowTicks << " " << window.paints << " " << hostTicks;
    EXPECT_NE(g_MyVornControl[static_cast<std::size_t>(
                                  Module_PublicFunction::GetVornConnectionHandle(g_MyVornControl, 0))]
                  .iServiceStatus,
              9);
}

}  // namespace
