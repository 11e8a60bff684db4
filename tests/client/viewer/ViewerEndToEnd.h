// The main viewer on the real components against two simulated recorders
// on loopback (a plain one on 127.0.0.2, a Vorn-family one on 127.0.0.3):
// a test starts the recorders (StartRecorders), puts them into slots
// (Slot), then loads the host and the window (LoadWindow); Round() runs the
// host's tick and the event loop once.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "client/host/Form_COM.h"
#include "client/host/RealComponents.h"
#include "client/service/Form_Service.h"
#include "client/viewer/Form_MainViewer.h"
#include "common/config/Module_DB_Access_Users.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "devicecmd/CgiEngine.h"
#include "streaming/Dravik.h"
#include "tests/client/service/ServiceTestSupport.h"
#include "tests/client/viewer/ViewerFakes.h"
#include "tools/simrec/SimRecorder.h"

namespace viewertest {

class ViewerEndToEnd : public servicetest::ServiceTest {
protected:
    using SetupFn = std::function<void(simrec::RecorderSetup&)>;

    void SetUp() override {
        ServiceTest::SetUp();
        rt::SetClock(nullptr);  // the components run on the time of day
        tamblet::CGI_SetDiagnostics(false);
        Module_PublicFunction::SetLanguage(1);
        g_MonitorInfo = {MonitorInfoItem{0, 0, 768, 1024}};
        g_UserGroup.assign(1, UserGroupItem{});
    }
    void TearDown() override {
        form.reset();
        Form_COM::Unload();
        plain.reset();
        vorn.reset();
        tamblet::CGI_SetDiagnostics(true);
        ServiceTest::TearDown();
    }

    void StartRecorders(const SetupFn& plainSetup, const SetupFn& vornSetup) {
        plain = Start("127.0.0.2", plainSetup);
        vorn = Start("127.0.0.3", vornSetup);
    }
    // The host and the service window loaded, then the main viewer, whose
    // status ticks the test runs itself.
    void LoadWindow() {
        Form_COM::Install(RealComponents::Factory(&service), &service);
        Form_COM& com = Form_COM::Instance();
        ASSERT_TRUE(service.Form_Load({&com.Host(), &com.Real()->Dravik(), servicetest::kOffsets, {}}));
        form = std::make_unique<Form_MainViewer>(model, com.Real()->Dravik(), shell);
        form->Form_Load();
        form->Timer_CH_Status().stop();
        form->Timer_Zelm_Status().stop();
    }
    // Slot r of `type` answered by `sim`, with `channels` cameras named
    // Cam1, Cam2, ...
    static ZelmInfo& Slot(int r, const std::string& type, const simrec::SimRecorder& sim, int16_t channels,
                          const std::string& name) {
        ZelmInfo& z = Recorder(r, type, channels);
        z.sZelm_Name = name;
        z.sZelm_IP = sim.Address();
        z.iZelm_HttpPort = sim.HttpPort();
        z.iZelm_VideoPort = sim.VtcPort();
        z.sZelm_UserName = "admin";
        z.sZelm_Password = "test-secret";
        for (int c = 0; c < channels; ++c) {
            z.sSub_CH_IP[size_t(c)] = "10.1." + std::to_string(r) + "." + std::to_string(c + 1);
            z.iSub_Channel[size_t(c)] = int16_t(c + 1);
            z.sSub_CH_Name[size_t(c)] = "Cam" + std::to_string(c + 1);
        }
        return z;
    }
    void Round() {
        Form_COM::Instance().Timer100_Timer();
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }

    Form_Service service;
    std::unique_ptr<simrec::SimRecorder> plain;
    std::unique_ptr<simrec::SimRecorder> vorn;
    Record rec;
    FakeShell shell{rec};
    mainviewer::MainViewerModel model;
    std::unique_ptr<Form_MainViewer> form;

private:
    static std::unique_ptr<simrec::SimRecorder> Start(const std::string& address, const SetupFn& more) {
        simrec::RecorderSetup setup;
        setup.address = address;
        setup.accounts = {{"admin", "test-secret"}};
        if (more) more(setup);
        auto r = std::make_unique<simrec::SimRecorder>(setup);
        std::string why;
        EXPECT_EQ(r->Start(&why), rt::kSuccess) << why;
        return r;
    }
};

}  // namespace viewertest
