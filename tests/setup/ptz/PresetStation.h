// The preset page's end-to-end station: two simulated recorders with one
// PTZ camera each, a "Zelm740" on 127.0.0.3 (slot 1) and a plain "Zelm" on
// 127.0.0.2 (slot 2), both in the installation's database, and the setup
// program's own window on its real parts, offscreen.
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/config/Module_DB_Access.h"
#include "common/config/Module_DB_Access_Vorn.h"
#include "common/host/Form_COM.h"
#include "devicecmd/CgiEngine.h"
#include "setup/ui/SetupHost.h"
#include "tests/common/config/ConfigDbTest.h"
#include "tests/setup/ui/SetupWindowSupport.h"
#include "tools/simrec/SimRecorder.h"

namespace presettest {

inline constexpr const char* kSecret = "test-admin";

class PresetStation : public testsupport::ConfigDbTest {
protected:
    // Starts both recorders, each set up further by `shape`, stores them,
    // opens the setup window and marks their first channel a PTZ camera
    // with settable presets in the working copy, as the recorder pages read
    // it.
    void StartStation(const std::function<void(simrec::RecorderSetup&)>& shape) {
        ConfigDbTest::SetUp();
        tamblet::CGI_SetDiagnostics(false);
        for (const char* address : {"127.0.0.3", "127.0.0.2"}) {
            simrec::RecorderSetup setup;
            setup.name = std::string("rec-") + address;
            setup.address = address;
            setup.sessions = 8;
            setup.accounts = {{"admin", kSecret}};
            shape(setup);
            recorders.push_back(std::make_unique<simrec::SimRecorder>(setup));
            std::string why;
            ASSERT_EQ(recorders.back()->Start(&why), rt::kSuccess) << address << ": " << why;
        }
        Store(0, "Zelm740", "Vorn hall", *recorders[0]);
        Store(1, "Zelm", "Plain yard", *recorders[1]);
        g_ZelmInfo = {};
        g_VornInfo = {};
        SetupHost::Install();
        setupWindow = std::make_unique<setupwindowtest::RealSetupWindow>();
        ASSERT_TRUE(setupWindow->shown());
        for (std::size_t r = 0; r < 2; ++r) {
            ASSERT_EQ(g_ZelmInfoEdit[r].sZelm_IP, recorders[r]->Address());
            g_ZelmInfoEdit[r].bSub_CH_PTZ[0] = -1;
            g_VornInfoEdit[r].bCH_Vorn_SetPreset[0] = -1;
        }
    }
    void TearDown() override {
        setupWindow.reset();
        Form_COM::Unload();
        recorders.clear();
        g_ZelmInfo = {};
        g_ZelmInfoEdit = {};
        g_VornInfo = {};
        g_VornInfoEdit = {};
        ConfigDbTest::TearDown();
    }
    static void Store(int slot, const char* type, const char* name, const simrec::SimRecorder& rec) {
        ZelmInfo& z = g_ZelmInfo[std::size_t(slot)];
        z.iZelm_Num = int16_t(slot + 1);
        z.sZelm_Name = name;
        z.sZelm_DeviceType = type;
        z.sZelm_IP = rec.Address();
        z.iZelm_HttpPort = rec.HttpPort();
        z.iZelm_VideoPort = rec.VtcPort();
        z.sZelm_UserName = "admin";
        z.sZelm_Password = kSecret;
        z.iZelm_Maxchannel = 1;
        z.iSub_Channel[0] = 1;
        z.iSub_ChannelID[0] = 1;
        z.sSub_CH_Name[0] = "dome";
        z.sSub_CH_IP[0] = "192.168.60.10";
        ASSERT_TRUE(Module_DB_Access::SaveMyZelm(int16_t(slot)));
    }
    // Runs the event loop until `done` holds; false at the bound.
    static bool Loop(const std::function<bool()>& done, int limitMs = 15000) {
        const QDeadlineTimer deadline(limitMs);
        while (!done()) {
            if (deadline.hasExpired()) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }

    std::vector<std::unique_ptr<simrec::SimRecorder>> recorders;
    std::unique_ptr<setupwindowtest::RealSetupWindow> setupWindow;
};

}  // namespace presettest
