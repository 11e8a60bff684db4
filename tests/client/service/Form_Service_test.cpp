// The service window on the stand-in streaming control and stand-in
// components: what its start asks of both, in order, for the four device
// types (and nothing while closing); its menus, tray, timers and where its
// menu choices go. Offscreen there is no system tray: nothing fails.
#include <gtest/gtest.h>

#include <QAction>

#include "client/service/Form_Service.h"
#include "client/service/TrayMenuActions.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "streaming/FakeDravik.h"
#include "tests/client/service/ServiceTestSupport.h"

namespace {

using servicetest::Components;
using servicetest::kOffsets;

class FormServiceTest : public servicetest::ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        FormCom::Host::Install(
            [this] {
                auto parts = std::make_unique<Components>(log);
                parts->before = [this] { TakeStreamingCalls(); };
                return parts;
            },
            &service);
        host = &FormCom::Host::Instance();
    }
    void TearDown() override {
        FormCom::Host::Unload();
        ServiceTest::TearDown();
    }
    // The streaming control's calls since the last look, into the shared log.
    void TakeStreamingCalls() {
        const auto& calls = dravik.Calls();
        for (; taken < calls.size(); ++taken) {
            QStringList args;
            for (const QVariant& a : calls[taken].args) args << a.toString();
            log.push_back(calls[taken].name.toStdString() + "(" + args.join(',').toStdString() + ")");
        }
    }
    Form_Service::LoadInput Input() { return {host, &dravik, kOffsets, wallFlags}; }

    std::vector<std::string> log;
    std::size_t taken = 0;
    dravik::FakeDravik dravik;
    Form_Service service;
    FormCom::Host* host = nullptr;
    std::array<int16_t, 1> wallFlags{};
};

TEST_F(FormServiceTest, TheStartsCallsForTheFourDeviceTypesInOrder) {
    ZelmInfo& plain = Recorder(0, "Zelm", 2);
    plain.bSub_CH_MD_Enable[0] = -1;
    plain.bSub_CH_Cam_MD_Enabled = {-1, -1};
    plain.lSub_CH_IntelligentID[0] = 70;
    plain.iSub_ChannelID[0] = 1;
    Recorder(1, "Zelm300");
    g_DetectSetting[1].bObjectLossEnable[0] = -1;
    g_DetectSetting[1].bTripwireEnable[0] = -1;
    ZelmInfo& session = Recorder(2, "Zelm740");
    session.bSub_CH_MD_Enable[0] = -1;
    session.bSub_CH_Cam_MD_Enabled[0] = -1;
    Recorder(3, "CaddowVorn");
    g_MDROI = {{0, 1, 1, 2, 2, 2000, "1010"}, {0, 3, 1, 0, 0, 4000, ""}};

    g_bClosing = -1;
    EXPECT_FALSE(service.Form_Load(Input()));
    TakeStreamingCalls();
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(service.Timer(ServiceTimer::Timer_Event).isActive());
    g_bClosing = 0;

    ASSERT_TRUE(service.Form_Load(Input()));
    TakeStreamingCalls();
    const std::string app = appPath_.str();
    EXPECT_EQ(log, (std::vector<std::string>{
                       "InitCGI",
                       "CGITimeout 60",
                       "SetMotionDetect(0,0,2,20,2000,5,5,10)",
                       "StartMotionDetect(0)",
                       "SetMotionDetect(128,0,2,20,4000,5,5,10)",
                       "StartMotionDetect(128)",
                       "SetDatabasePath(" + app + "/Database/,1024,0,1024,1024,1024)",
                       "OpenChannelStream(70,0,10.0.0.1,80,9000,u0,p0,1,0,0,1)",
                       "OpenChannelStream(0,64,10.0.0.2,80,9001,u1,p1,0,0,0,2)",
                       "OpenChannelStream(0,128,10.0.0.3,80,9002,u2,p2,0,0,0,1)",
                       "ConnectRemoteHost(10.0.0.1,9000,u0,p0)",
                       "SetVornToControlCOM",
                       "GeneralCGI 10.0.0.1:80 u0 /getgid.cgi getgid,0-0 2",
                       "TimeOutMSec(2500)",
                       "SearchDeviceMode 2",
                   }));
    EXPECT_EQ(plain.lRemoteHostID, 1);
    const std::array<int16_t, 4> sessions{0, -1, -1, -1};
    for (std::size_t r = 0; r < 4; ++r) EXPECT_EQ(g_ZelmInfo[r].bVornSession, sessions[r]) << r;
    EXPECT_TRUE(service.TimeZoneTimer().isActive());
    service.CheckGetGIDReturn(0, 0, "Unauthorized");
    EXPECT_FALSE(service.TimeZoneTimer().isActive());
}

struct Actions : TrayMenuActions {
    std::vector<std::string> seen;
    void PicOn_MouseMove(int16_t b, int32_t m) override {
        seen.push_back("mouse " + std::to_string(b) + " " + std::to_string(m));
    }
    void mnu_HideMenu_Click() override { seen.push_back("opening"); }
    void mnu_MainViewer_Click() override { seen.push_back("main viewer"); }
    void mnu_Setup_Click() override { seen.push_back("setup"); }
    void mnu_EventNotify_Click() override { seen.push_back("event notify"); }
    void mnu_AutoSearchNotify_Click() override { seen.push_back("search notify"); }
    void mnu_ManualEventSync_Click() override { seen.push_back("sync"); }
    void mnu_Lock_Click() override { seen.push_back("lock"); }
    void mnu_Unlock_Click() override { seen.push_back("unlock"); }
    void mnu_About_Click() override { seen.push_back("about"); }
    void mnu_Exit_Click() override { seen.push_back("exit"); }
    void mnu_SubLang_Click(int16_t i) override { seen.push_back("language " + std::to_string(i)); }
    void HideinSystem() override { seen.push_back("system mode"); }
};

TEST_F(FormServiceTest, MenusTrayAndTimersAfterTheStart) {
    ServiceMenus& m = service.Menus();
    EXPECT_EQ(m.mnu_SubLang.size(), 1u);
    EXPECT_FALSE(m.mnu_Spilt[0]->isVisible());
    ASSERT_TRUE(service.Form_Load(Input()));
    EXPECT_FALSE(service.Tray().visible());  // no tray offscreen, and nothing else missing

    ASSERT_EQ(m.mnu_SubLang.size(), 14u);
    EXPECT_EQ(m.mnu_lang.actions().size(), 14);
    EXPECT_EQ(m.mnu_SubLang[0]->text(), "English");
    EXPECT_EQ(m.mnu_SubLang[6]->text(), "Deutsch");
    EXPECT_EQ(m.mnu_SubLang[13]->text(), QString::fromUtf8("עברית"));
    ASSERT_EQ(m.mnu_Spilt.size(), 9u);
    for (QAction* a : m.mnu_Spilt) EXPECT_TRUE(a->isVisible());
    EXPECT_EQ(m.mnu_Spilt[8]->text(), "64");
    ASSERT_EQ(m.mnu_OSD_Size.size(), 3u);
    EXPECT_EQ(m.mnu_OSD_S->actions().size(), 3);
    EXPECT_EQ(m.mnu_OSD_Size[2]->text(), "Large");
    ASSERT_EQ(m.mnu_OSD_Color.size(), 7u);
    EXPECT_EQ(m.mnu_OSD_C->actions().size(), 7);
    const QImage magenta = m.mnu_OSD_Color[5]->icon().pixmap(16, 16).toImage();
    EXPECT_EQ(magenta.pixelColor(8, 8), QColor(255, 0, 255));
    EXPECT_TRUE(m.mnu_OSD_Color[5]->text().isEmpty());
    EXPECT_TRUE(m.mnu_Lock->isEnabled());
    EXPECT_FALSE(m.mnu_Unlock->isEnabled());
    EXPECT_FALSE(m.mnu_MainViewer->isEnabled());
    EXPECT_TRUE(m.mnu_EventNotify->isChecked());
    EXPECT_EQ(m.mnu_Snapshot_Path->text().toStdString(), "[" + appPath_.str() + "/Snapshot/");

    for (const ServiceTimerRow& row : kServiceTimers) {
        const QTimer& t = service.Timer(row.timer);
        EXPECT_EQ(t.interval(), row.intervalMs) << row.name;
        const bool started = row.timer != ServiceTimer::Timer_RequestRec &&
                             row.timer != ServiceTimer::Timer_VW_SEQ &&
                             row.timer != ServiceTimer::Timer_Close;
        EXPECT_EQ(t.isActive(), started) << row.name;
    }

    // Choices reach the installed actions, and nothing without them.
    m.mnu_Exit->trigger();
    Actions actions;
    service.SetTrayMenuActions(&actions);
    m.mnu_SubLang[3]->trigger();
    m.mnu_Lock->trigger();
    emit m.mnu_HideMenu.aboutToShow();
    emit service.Tray().activated(QSystemTrayIcon::Context);
    emit service.Tray().activated(QSystemTrayIcon::Trigger);
    EXPECT_EQ(actions.seen,
              (std::vector<std::string>{"language 3", "lock", "opening", "mouse 2 516", "mouse 1 514"}));

    // A language switch re-captions the menus; each language keeps its own name.
    Module_PublicFunction::SetLanguage(7);
    service.Form_Activate();
    EXPECT_EQ(m.mnu_Exit->text(), "Beenden");
    EXPECT_EQ(m.mnu_SubLang[0]->text(), "English");
    Module_PublicFunction::SetLanguage(1);

    // The end: the timers stop and the unload is logged.
    service.Form_Unload();
    EXPECT_FALSE(service.Timer(ServiceTimer::Timer_Event).isActive());
    EXPECT_NE(LogText().find("Form_Service - Form_Unload : "), std::string::npos);
}

}  // namespace
