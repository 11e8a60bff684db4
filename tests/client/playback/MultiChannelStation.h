// A station of one simulated Vorn-family recorder on 127.0.0.2 with several
// recorded channels (H.264 clips, account admin / test-admin), for the
// playback window's end-to-end tests: the installation's database names the
// recorder with one row per channel (channel n is id n on the recorder,
// camera "Cam<n>"), the user alice of the start-up's station, and may hold
// event-log rows of its own.
#pragma once

#include "common/config/Module_DB_Access_RecIndex.h"
#include "tests/client/startup/TwoRecorderStation.h"
#include "tools/simrec/SimEvents.h"

#include <map>
#include <set>

namespace playbacktest {

struct MultiChannelStation {
    std::unique_ptr<simrec::SimRecorder> recorder;
    // What each channel (by number, from 1) recorded.
    std::map<uint16_t, std::vector<simrec::Recording>> recordings;
    // The recorder's type: "CaddowVorn" indexes one channel at first, the
    // other Vorn-family type every channel.
    std::string deviceType = "CaddowVorn";

    static ::testing::AssertionResult Execute(const std::string& sql,
                                              const std::vector<db::Value>& values = {}) {
        db::Connection c;
        if (c.Open(startuptest::TwoRecorderStation::DatabaseFile(),
                   Module_DB_Access::kShippedDatabasePassword) != db::OpenStatus::kOpen)
            return ::testing::AssertionFailure() << "the database does not open";
        c.Execute(sql, values);
        return ::testing::AssertionSuccess();
    }

    // Starts the recorder and writes the installation's database.
    ::testing::AssertionResult Start() {
        simrec::RecorderSetup setup;
        setup.name = "multi";
        setup.address = "127.0.0.2";
        setup.sessions = 8;
        setup.accounts = {{"admin", "test-admin"}};
        for (const auto& [number, recorded] : recordings) {
            simrec::ChannelSetup channel;
            channel.number = number;
            channel.clip = testclips::kClipH264;
            channel.recordings = recorded;
            setup.channels.push_back(channel);
        }
        recorder = std::make_unique<simrec::SimRecorder>(setup);
        std::string why;
        if (recorder->Start(&why) != rt::kSuccess) return ::testing::AssertionFailure() << why;
        const auto file = startuptest::TwoRecorderStation::DatabaseFile();
        std::filesystem::create_directories(file.parent_path());
        std::filesystem::copy_file(std::filesystem::path(CADDOW_BIN_DIR) / "Database" / "Database.mdb.tmp",
                                   file);
        const auto channels = static_cast<int16_t>(recordings.rbegin()->first);
        for (const auto& [number, recorded] : recordings) {
            const auto n = static_cast<int16_t>(number);
            auto inserted = Execute(
                "INSERT INTO Zelm (iZelm_Num, sZelm_Name, sZelm_IP, iZelm_HttpPort, iZelm_VideoPort, "
                "sZelm_UserName, sZelm_Password, iZelm_Maxchannel, sZelm_DeviceType, iSub_Channel, "
                "iSub_ChannelID, sSub_CH_Name, sSub_CH_IP) "
                "VALUES (1, 'multi', ?, ?, ?, 'admin', 'test-admin', ?, ?, ?, ?, ?, ?)",
                {db::Value(recorder->Address()), db::Value(static_cast<int32_t>(recorder->HttpPort())),
                 db::Value(static_cast<int32_t>(recorder->VtcPort())), db::Value(channels),
                 db::Value(deviceType), db::Value(n), db::Value(n), db::Value("Cam" + std::to_string(n)),
                 db::Value(recorder->Address())});
            if (!inserted) return inserted;
        }
        return Execute("INSERT INTO UserData (sUser, sPSWD, bEnable, iGroup) VALUES ('alice', ?, 1, 0)",
                       {db::Value(Module_DB_Access::MakeUserPassword("Gate-42"))});
    }

    // Writes the finished index rows of every recorded hour as the index
    // synchronisation stores them (the recorder's own ten-second maps): its
    // first pass refines from the newest hour back, one step a minute, so
    // recordings of weeks ago would take the test far too long to reach.
    ::testing::AssertionResult PrimeIndex() const {
        for (const auto& [number, recorded] : recordings) {
            std::set<int64_t> hours;
            for (const simrec::Recording& r : recorded)
                for (int64_t h = r.begin / 3600 * 3600; h < r.end; h += 3600) hours.insert(h);
            for (const int64_t h : hours) {
                auto stored = Execute(
                    "INSERT INTO " + Module_DB_Access::RecIndexTable(1, true) +
                        " (CH, lBeginTime, lEndTime, REC, lReturnTime, TimeUTC) VALUES (?, ?, ?, ?, 0, '')",
                    {db::Value(static_cast<int16_t>(number)), db::Value(static_cast<int32_t>(h)),
                     db::Value(static_cast<int32_t>(h + 3600)),
                     db::Value(simrec::RecordingMap(recorded, h, h + 3600, 360))});
                if (!stored) return stored;
            }
        }
        return ::testing::AssertionSuccess();
    }

    // An event-log row of recorder 1 with its picture.
    static ::testing::AssertionResult AddEvent(const std::string& mode, int16_t channel, int32_t time,
                                               const std::string& picture) {
        return Execute(
            "INSERT INTO EventLog (Event_Mode, Zelm, CH, TimeStamp, Source_ID, sPicPath) VALUES (?, 1, ?, ?, "
            "0, ?)",
            {db::Value(mode), db::Value(channel), db::Value(time), db::Value(picture)});
    }

    // Lets the client run until the recording index holds video of the
    // listed channels within every window (UTC seconds, both ends included).
    static bool IndexHolds(const std::string& channels,
                           const std::vector<std::pair<int32_t, int32_t>>& windows,
                           std::chrono::seconds limit) {
        return startuptest::WaitFor(
            [&] {
                for (const auto& [b, e] : windows)
                    if (Module_DB_Access::GetRECfromDB(0, 1, channels, b, e) != 1) return false;
                return true;
            },
            limit);
    }
};

}  // namespace playbacktest
