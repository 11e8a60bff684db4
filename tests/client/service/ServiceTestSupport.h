// What the service window's tests share: the time-zone offset table of the
// start-up, and a fixture that gives each test empty recorder, detection and
// pending tables, a manual clock and a record of the log lines.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "client/service/RecorderTimeZones.h"
#include "client/service/ServiceLogic.h"
#include "common/command/Form_COM.h"
#include "common/command/PendingCommands.h"
#include "common/config/Module_DB_Access_Detect.h"
#include "common/config/Module_DB_Access_MDROI.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_GetMonitorInfo.h"
#include "platform/rt/Clock.h"
#include "tests/support/TempAppPath.h"

namespace servicetest {

// A component set that records what the service window's start asks of
// it into a shared log (each entry after `before` ran) and gives out
// request handles 5, 6, ...; `failOn` names a call that throws.
struct Components : FormCom::ComponentSet {
    explicit Components(std::vector<std::string>& record) : log(record) {}
    std::vector<std::string>& log;
    std::function<void()> before;
    std::string failOn;
    int32_t nextHandle = 5;
    void Note(const std::string& what) {
        if (before) before();
        if (!failOn.empty() && what.rfind(failOn, 0) == 0) throw std::runtime_error("refused " + failOn);
        log.push_back(what);
    }
    static std::string To(const ModuleCGI::Target& t) {
        return t.ip + ":" + std::to_string(t.httpPort) + " " + t.user;
    }
    void TickComponents() override {}
    void SetConnectionKey(const std::string&) override {}
    void SetVendor(const std::string&) override {}
    void SetVornToControlCOM() override { Note("SetVornToControlCOM"); }
    void GroupStep() override {}
    void TransmitStep() override {}
    void StopAllVideo() override {}
    void Shutdown() override {}
    void SearchDestroy() override {}
    void DestroyCGI() override {}
    void InitCGI() override { Note("InitCGI"); }
    void SetCGITimeout(int32_t s) override { Note("CGITimeout " + std::to_string(s)); }
    void SetSearchDeviceMode(int32_t m) override { Note("SearchDeviceMode " + std::to_string(m)); }
    int32_t GeneralCGI(const ModuleCGI::Target& to, const std::string& path, const std::string& userData,
                       int32_t timeoutSec) override {
        Note("GeneralCGI " + To(to) + " " + path + " " + userData + " " + std::to_string(timeoutSec));
        return nextHandle++;
    }
    int32_t GetCGIGroupCommand(const ModuleCGI::Target& to, int32_t brand, int32_t group, int32_t video,
                               int32_t timeoutSec) override {
        Note("GetCGIGroupCommand " + To(to) + " " + std::to_string(brand) + " " + std::to_string(group) +
             " " + std::to_string(video) + " " + std::to_string(timeoutSec));
        return nextHandle++;
    }
};

// Hours from UTC by time-zone number - 1, as the start-up fills them.
inline constexpr std::array<double, 51> kOffsets{
    -14, -13, -12, -11, -10, -9,  -8,  -7, -6, -5, -5,   -4,  -4, -4,  -3.5, -3,  -2,
    -1,  0,   1,   2,   2,   2,   2,   2,  2,  3,  3,    3.5, 4,  4.5, 5,    5.5, 5.75,
    6,   6.5, 7,   8,   9,   9.5, 9.5, 10, 10, 11, 11.5, 12,  12, 12,  12,   13,  13.75};

class ServiceTest : public testsupport::AppPathTest {
protected:
    void SetUp() override {
        rt::SetClock(&clock);
        Reset();
        g_ZelmRecSyncArray.assign(1, RecSyncItem{});
        g_VornRecSyncArray.assign(1, RecSyncItem{});
    }
    void TearDown() override {
        Reset();
        g_ZelmRecSyncArray.clear();
        g_VornRecSyncArray.clear();
        rt::SetClock(nullptr);
    }
    static void Reset() {
        g_ZelmInfo = {};
        g_DetectSetting = {};
        Module_DB_Access::MakePlaceholderList(g_MDROI, g_MDROIEdit);
        g_ZelmTimeOffset.fill(0);
        g_ZelmSummerTime.fill(0);
        g_bClosing = 0;
        g_MonitorCount = 1;
    }
    // A recorder in slot r with an address, account and channel count.
    static ZelmInfo& Recorder(int r, const std::string& type, int16_t channels = 1) {
        ZelmInfo& z = g_ZelmInfo[static_cast<std::size_t>(r)];
        z.iZelm_Num = static_cast<int16_t>(r + 1);
        z.sZelm_IP = "10.0.0." + std::to_string(r + 1);
        z.iZelm_HttpPort = 80;
        z.iZelm_VideoPort = 9000 + r;
        z.sZelm_UserName = "u" + std::to_string(r);
        z.sZelm_Password = "p" + std::to_string(r);
        z.iZelm_Maxchannel = channels;
        z.sZelm_DeviceType = type;
        return z;
    }
    // Collects log lines as "source|message".
    ServiceLogic::LogFn Logger() {
        return [this](const std::string& source, const std::string& message) {
            lines.push_back(source + "|" + message);
        };
    }

    // Everything written under log/ so far.
    std::string LogText() const {
        std::string all;
        const auto dir = appPath_.path() / "log";
        if (!std::filesystem::exists(dir)) return all;
        for (const auto& f : std::filesystem::recursive_directory_iterator(dir)) {
            std::ifstream in(f.path(), std::ios::binary);
            std::ostringstream s;
            s << in.rdbuf();
            all += s.str();
        }
        return all;
    }

    rt::ManualClock clock;
    std::vector<std::string> lines;
};

}  // namespace servicetest
