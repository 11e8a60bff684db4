// Windows on the real components against simulated recorders on loopback:
// the service window's fixture on the time of day, English texts, one
// monitor, one user group and quiet CGI diagnostics, with helpers that start
// a simulated recorder and put it into a recorder slot.
#pragma once

#include "common/config/Module_DB_Access_Users.h"
#include "common/runtime/Module_GetMonitorInfo.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "devicecmd/CgiEngine.h"
#include "tests/client/service/ServiceTestSupport.h"
#include "tools/simrec/SimRecorder.h"

#include <memory>
#include <string>
#include <vector>

namespace servicetest {

class RealComponentsTest : public ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        rt::SetClock(nullptr);  // the components run on the time of day
        tamblet::CGI_SetDiagnostics(false);
        Module_PublicFunction::SetLanguage(1);
        g_MonitorInfo = {MonitorInfoItem{0, 0, 768, 1024}};
        g_UserGroup.assign(1, UserGroupItem{});
    }
    void TearDown() override {
        tamblet::CGI_SetDiagnostics(true);
        ServiceTest::TearDown();
    }

    // A simulated recorder on `address` with the account admin / test-secret.
    static std::unique_ptr<simrec::SimRecorder> StartSim(const std::string& address,
                                                         std::vector<simrec::ChannelSetup> channels) {
        simrec::RecorderSetup setup;
        setup.address = address;
        setup.accounts = {{"admin", "test-secret"}};
        setup.channels = std::move(channels);
        auto r = std::make_unique<simrec::SimRecorder>(setup);
        std::string why;
        EXPECT_EQ(r->Start(&why), rt::kSuccess) << why;
        return r;
    }
    // Slot r for a simulated recorder, account admin / test-secret, `channels` cameras "Cam1", ...
    // each with an address.
    static ZelmInfo& SimSlot(int r, const std::string& type, const simrec::SimRecorder& sim, int16_t channels,
                             const std::string& name) {
        ZelmInfo& z = Recorder(r, type, channels);
        z.sZelm_Name = name;
        z.sZelm_IP = sim.Address();
        z.iZelm_HttpPort = sim.HttpPort();
        z.iZelm_VideoPort = sim.VtcPort();
        z.sZelm_UserName = "admin";
        z.sZelm_Password = "test-secret";
        for (int c = 0; c < channels; ++c) {
            const auto k = static_cast<std::size_t>(c);
            z.sSub_CH_IP[k] = "10.1." + std::to_string(r) + "." + std::to_string(c + 1);
            z.iSub_Channel[k] = static_cast<int16_t>(c + 1);
            z.sSub_CH_Name[k] = "Cam" + std::to_string(c + 1);
        }
        return z;
    }
};

}  // namespace servicetest
