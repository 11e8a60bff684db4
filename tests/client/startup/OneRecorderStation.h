// A station of one simulated recorder for the live windows' end-to-end
// tests: the recorder on 127.0.0.2 (account admin / test-admin) with
// `channels` channels, and the test's installation folder with a database
// that names them (channel n: id n, "<label> n", a camera address).
#pragma once

#include "common/config/Module_DB_Access.h"
#include "common/runtime/AppGlobals.h"
#include "tools/simrec/SimRecorder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace startuptest {

struct OneRecorderStation {
    std::unique_ptr<simrec::SimRecorder> recorder;

    static std::filesystem::path DatabaseFile() {
        return std::filesystem::path(g_AppPath) / "Database" / "Database.mdb";
    }

    // Runs one statement on the installation's database (after Start).
    static ::testing::AssertionResult Execute(const std::string& sql,
                                              const std::vector<db::Value>& params = {}) {
        db::Connection c;
        if (c.Open(DatabaseFile(), Module_DB_Access::kShippedDatabasePassword) != db::OpenStatus::kOpen)
            return ::testing::AssertionFailure() << "the database does not open";
        c.Execute(sql, params);
        return ::testing::AssertionSuccess();
    }

    // Starts recorder `name` whose channel n streams clipOf(n), and writes
    // the installation's database.
    ::testing::AssertionResult Start(const std::string& name, int channels,
                                     const std::function<std::string(int n)>& clipOf,
                                     const std::string& label) {
        simrec::RecorderSetup setup;
        setup.name = name;
        setup.address = "127.0.0.2";
        // Each channel streams live and played; one more for the session
        // control's media frame tunnel.
        setup.sessions = uint16_t(4 * channels + 1);
        setup.accounts = {{"admin", "test-admin"}};
        for (int n = 1; n <= channels; ++n) {
            simrec::ChannelSetup channel;
            channel.number = uint16_t(n);
            channel.clip = clipOf(n);
            setup.channels.push_back(channel);
        }
        recorder = std::make_unique<simrec::SimRecorder>(setup);
        std::string why;
        if (recorder->Start(&why) != rt::kSuccess) return ::testing::AssertionFailure() << why;
        std::filesystem::create_directories(DatabaseFile().parent_path());
        std::filesystem::copy_file(std::filesystem::path(CADDOW_BIN_DIR) / "Database" / "Database.mdb.tmp",
                                   DatabaseFile());
        for (int16_t ch = 1; ch <= channels; ++ch) {
            auto added = Execute(
                "INSERT INTO Zelm (iZelm_Num, sZelm_Name, sZelm_IP, iZelm_HttpPort, iZelm_VideoPort, "
                "sZelm_UserName, sZelm_Password, iZelm_Maxchannel, sZelm_DeviceType, iSub_Channel, "
                "iSub_ChannelID, sSub_CH_Name, sSub_CH_IP) "
                "VALUES (1, ?, ?, ?, ?, 'admin', 'test-admin', ?, 'CaddowVorn', ?, ?, ?, ?)",
                {db::Value(name), db::Value(recorder->Address()), db::Value(int32_t(recorder->HttpPort())),
                 db::Value(int32_t(recorder->VtcPort())), db::Value(int16_t(channels)), db::Value(ch),
                 db::Value(ch), db::Value(label + " " + std::to_string(ch)),
                 db::Value(std::string("10.0.0.9"))});
            if (!added) return added;
        }
        return ::testing::AssertionSuccess();
    }
};

}  // namespace startuptest
