// Fixture of the recorder command layer's tests: a fresh installation folder
// (log lines land there), empty recorder and session tables, a manual clock.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/VornControl.h"
#include "platform/rt/Clock.h"
#include "tests/support/TempAppPath.h"

namespace testsupport {

class CommandTest : public AppPathTest {
protected:
    void SetUp() override {
        rt::SetClock(&clock_);
        g_ZelmInfo = {};
        VornControl::ResetMyVornControl();
    }
    void TearDown() override {
        g_ZelmInfo = {};
        VornControl::ResetMyVornControl();
        rt::SetClock(nullptr);
    }

    // Makes recorder rec a Vorn-family recorder with `channels` channels and,
    // when `session`, gives it a session entry.
    VornControlItem* AddRecorder(int16_t rec, int16_t channels, bool session = true) {
        ZelmInfo& z = g_ZelmInfo[static_cast<std::size_t>(rec)];
        z.sZelm_IP = "127.0.0.1";
        z.iZelm_Maxchannel = channels;
        z.sZelm_DeviceType = "CaddowVorn";
        if (!session) return nullptr;
        if (g_MyVornControl.back().iZelmIndex >= 0) g_MyVornControl.emplace_back();
        g_MyVornControl.back().iZelmIndex = rec;
        return &g_MyVornControl.back();
    }

    // Everything written under log/ so far.
    std::string LogText() const { return appPath_.LogText(); }

    rt::ManualClock clock_;
};

}  // namespace testsupport
