// End to end offscreen on the real components: in system mode with "Event
// Notify" checked, a detection on a channel of the simulated recorder opens
// the service window's pop-up, which shows that channel's live video; out
// of system mode the same event opens none.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <chrono>

#include "client/service/Form_Service.h"
#include "common/config/Module_DB_Access_Users.h"
#include "common/host/Form_COM.h"
#include "common/host/RealComponents.h"
#include "devicecmd/CgiEngine.h"
#include "display/PellionCtrl.h"
#include "platform/rt/Status.h"
#include "streaming/Dravik.h"
#include "tests/client/events/EventsTestSupport.h"
#include "tools/simrec/SimRecorder.h"
#include "tools/testclips/TestClip.h"

using namespace std::chrono_literals;

namespace {

class PopupEndToEnd : public eventstest::EventsTest {
protected:
    void SetUp() override {
        EventsTest::SetUp();
        clock_.Set({});  // live video runs on the time of day
        tamblet::CGI_SetDiagnostics(false);
        simrec::RecorderSetup setup;
        setup.address = "127.0.0.2";
        setup.accounts = {{"admin", "test-secret"}};
        setup.channels = {{1, testclips::kClipH264, true, {}, false}};
        recorder = std::make_unique<simrec::SimRecorder>(setup);
        std::string why;
        ASSERT_EQ(recorder->Start(&why), rt::kSuccess) << why;
        ZelmInfo& z = Recorder(0, "Zelm", 1);
        z.sZelm_IP = recorder->Address();
        z.iZelm_HttpPort = recorder->HttpPort();
        z.iZelm_VideoPort = recorder->VtcPort();
        z.sZelm_Password = "test-secret";
        z.iSub_ChannelID[0] = 1;
        g_UserGroup = {UserGroupItem{}};
        g_LoginUserGroup = 0;
        g_PopupInUse.fill(0);
        Form_COM::Install(RealComponents::Factory(&service), &service);
        Form_COM& com = Form_COM::Instance();
        ASSERT_TRUE(service.Form_Load({&com.Host(), &com.Real()->Dravik(), {}, {}}));
        service.StopWork();
        service.Menus().mnu_EventNotify->setCheckable(true);
        service.Menus().mnu_EventNotify->setChecked(true);
    }
    void TearDown() override {
        service.Popups().UnloadAll();
        Form_COM::Unload();
        recorder.reset();
        g_UserGroup.clear();
        tamblet::CGI_SetDiagnostics(true);
        EventsTest::TearDown();
    }
    template <class Pred>
    bool Until(Pred done) {
        const auto start = std::chrono::steady_clock::now();
        while (!done() && std::chrono::steady_clock::now() - start < 10s) {
            Form_COM::Instance().Host().Tick();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return done();
    }
    void Detection(int32_t time) {
        service.Intake().Dravik_OnIMDetectStart(0, 1, time, 1);
        ASSERT_TRUE(service.Intake().Timer_Process());
    }

    Form_Service service;
    std::unique_ptr<simrec::SimRecorder> recorder;
};

TEST_F(PopupEndToEnd, AnEventInSystemModeOpensAPopupWithTheChannelsLiveVideo) {
    const auto now = static_cast<int32_t>(rt::GetClock().Now().sec);
    Detection(now - 10);
    EXPECT_EQ(service.Popups().Loaded(0), nullptr);
    service.Logic().bSystemMode = -1;
    Detection(now - 5);
    ASSERT_TRUE(Until([&] { return service.Popups().Loaded(0) && service.Popups().Loaded(0)->isVisible(); }));
    Form_Popup& popup = *service.Popups().Loaded(0);
    EXPECT_EQ(popup.windowTitle().toStdString(), "Zelm1 CH1 cam1");
    EXPECT_TRUE(Until([&] { return popup.Video1().PicturesShown() > 0; }));
    EXPECT_EQ(g_PopupInUse[0], -1);
    EXPECT_EQ(g_PopupInUse[1], 0);
}

}  // namespace
