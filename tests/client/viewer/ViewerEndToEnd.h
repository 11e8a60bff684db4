// The main viewer on the real components against two simulated recorders
// on loopback (a plain one on 127.0.0.2, a Vorn-family one on 127.0.0.3):
// a test starts the recorders (StartRecorders), puts them into slots
// (SimSlot), then loads the host and the window (LoadWindow); Round() runs the
// host's tick and the event loop once.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "client/service/Form_Service.h"
#include "client/viewer/Form_MainViewer.h"
#include "common/host/Form_COM.h"
#include "common/host/RealComponents.h"
#include "streaming/Dravik.h"
#include "tests/client/service/RealComponentsTest.h"
#include "tests/client/viewer/ViewerFakes.h"
#include "tools/simrec/SimRecorder.h"

namespace viewertest {

class ViewerEndToEnd : public servicetest::RealComponentsTest {
protected:
    using SetupFn = std::function<void(simrec::RecorderSetup&)>;

    void TearDown() override {
        form.reset();
        Form_COM::Unload();
        plain.reset();
        vorn.reset();
        RealComponentsTest::TearDown();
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
