// End to end, offscreen: a fresh installation whose recorder 1 (the
// simulated Vorn recorder on 127.0.0.2, two channels that recorded two hours
// with a gap) was written by the setup's writers: its rows by SaveMyZelm,
// its recording-index tables by CopyTable. The main client started on it
// shows both channels live, and its recording-index synchronisation fills
// the new RecData0001 from the recorder's own recordings, hour by hour; the
// database file then holds those rows for any program that opens it.
#include "client/grid/FrameVideoMain.h"
#include "client/viewer/Form_MainViewer.h"
#include "common/config/Module_DB_Access.h"
#include "common/config/Module_DB_Access_RecIndex.h"
#include "common/config/Module_DB_Access_Users.h"
#include "common/config/Module_DB_Access_Vorn.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/StateReset.h"
#include "display/PellionCtrl.h"
#include "tests/client/startup/LiveViewer.h"
#include "tests/client/startup/RunningClient.h"
#include "tests/client/startup/TwoRecorderStation.h"
#include "tools/simrec/SimEvents.h"
#include "tools/simrec/SimRecorder.h"
#include "tools/testclips/TestClip.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using startuptest::WaitFor;

constexpr int64_t kHour = 3600;
constexpr uint16_t kChannels = 2;

// From :05 to :50 of the first hour and :10 to :55 of the second (a minute
// later on channel 2).
std::vector<simrec::Recording> Recordings(int64_t h0, uint16_t channel) {
    const int64_t late = 60 * (channel - 1);
    return {{h0 + 300, h0 + 3000}, {h0 + kHour + 600 + late, h0 + kHour + 3300 + late}};
}

// The finished rows of the two hours as "CH@begin:map", read from `c`.
std::vector<std::string> IndexRows(db::Connection& c, int64_t h0) {
    db::Recordset rs;
    rs.OpenQuery(c,
                 "SELECT CH, lBeginTime, REC FROM RecData0001 WHERE lBeginTime >= ? AND lBeginTime < ? "
                 "ORDER BY CH, lBeginTime",
                 {db::Value(static_cast<int32_t>(h0)), db::Value(static_cast<int32_t>(h0 + 2 * kHour))});
    std::vector<std::string> rows;
    for (int32_t i = 0; i < rs.RecordCount(); ++i) {
        rs.MoveTo(i);
        rows.push_back(rs.Field("CH").ToText() + "@" + rs.Field("lBeginTime").ToText() + ":" +
                       rs.Field("REC").ToText());
    }
    return rows;
}

// Recorder slot 0 as the setup's recorder page leaves it in memory.
void ConfigureRecorder(const simrec::SimRecorder& rec) {
    ZelmInfo& z = g_ZelmInfo[0];
    z.iZelm_Num = 1;
    z.sZelm_Name = rec.Name();
    z.sZelm_IP = rec.Address();
    z.iZelm_HttpPort = rec.HttpPort();
    z.iZelm_VideoPort = rec.VtcPort();
    z.sZelm_UserName = "admin";
    z.sZelm_Password = "test-admin";
    z.sZelm_DeviceType = "CaddowVorn";
    z.iZelm_Maxchannel = kChannels;
    for (uint16_t n = 1; n <= kChannels; ++n) {
        const auto c = static_cast<size_t>(n - 1);
        z.iSub_Channel[c] = static_cast<int16_t>(n);
        z.iSub_ChannelID[c] = static_cast<int16_t>(n);
        z.sSub_CH_Name[c] = "Gate " + std::to_string(n);
        z.sSub_CH_IP[c] = rec.Address();
        z.iPower[c] = 15;  // every group may see it
    }
}

}  // namespace

TEST(SavedRecorderEndToEnd, TheClientShowsTheSavedRecorderLiveAndIndexesItIntoTheMadeTables) {
    const int64_t h0 = std::time(nullptr) / kHour * kHour - 2 * kHour;
    simrec::RecorderSetup setup;
    setup.name = "rec-saved";
    setup.address = "127.0.0.2";
    setup.sessions = 4 * kChannels;
    setup.accounts = {{"admin", "test-admin"}};
    for (uint16_t n = 1; n <= kChannels; ++n) {
        simrec::ChannelSetup channel;
        channel.number = n;
        channel.clip = testclips::kClipH264;
        channel.recordings = Recordings(h0, n);
        setup.channels.push_back(channel);
    }
    simrec::SimRecorder recorder(setup);
    std::string why;
    ASSERT_EQ(recorder.Start(&why), rt::kSuccess) << why;

    // The installation: the shipped template without recorder 1's tables,
    // which the save makes.
    const fs::path file = Module_DB_Access::DatabaseFile();
    fs::create_directories(file.parent_path());
    fs::copy_file(fs::path(CADDOW_BIN_DIR) / "Database" / "Database.mdb.tmp", file);
    startuptest::TwoRecorderStation::InstallImages();
    ASSERT_EQ(Module_DB_Access::InitialDB(), 1);
    Module_DB_Access::SharedConnection().Execute("DROP TABLE RecData0001");
    Module_DB_Access::SharedConnection().Execute("DROP TABLE RecDataNoFinished0001");
    Module_DB_Access::SharedConnection().Execute(
        "INSERT INTO UserData (sUser, sPSWD, bEnable, iGroup) VALUES ('alice', ?, 1, 0)",
        {db::Value(Module_DB_Access::MakeUserPassword("Gate-42"))});
    ConfigureRecorder(recorder);
    ASSERT_TRUE(Module_DB_Access::SaveMyZelm(0));
    ASSERT_FALSE(Module_DB_Access::ExistsTableQuery(1, true));
    ASSERT_TRUE(Module_DB_Access::CopyTable(1, true));
    ASSERT_TRUE(Module_DB_Access::CopyTable(1, false));
    ASSERT_TRUE(Module_DB_Access::DelCH_AllDate(1, ""));
    Module_DB_Access::ReleaseDBObject();
    // The client reads everything from the file.
    StateReset::Renew(g_ZelmInfo);
    StateReset::Renew(g_VornInfo);

    std::vector<std::string> expected;
    for (uint16_t n = 1; n <= kChannels; ++n)
        for (int64_t h = h0; h < h0 + 2 * kHour; h += kHour)
            expected.push_back(std::to_string(n) + "@" + std::to_string(h) + ":" +
                               simrec::RecordingMap(Recordings(h0, n), h, h + kHour, 360));
    {
        startuptest::RunningClient client;
        ASSERT_TRUE(startuptest::StartAndLogIn(client.windows));
        Form_MainViewer* viewer = client.windows.mainViewer();
        ASSERT_NE(viewer, nullptr);
        EXPECT_EQ(g_ZelmInfo[0].sZelm_Password, "test-admin");
        FrameVideoMain* video = viewer->VideoMain();
        for (int t = 0; t < kChannels; ++t) EXPECT_EQ(video->Video(t)->lCurrentChannel(), t) << t;
        EXPECT_TRUE(
            startuptest::PicturesArrive(*video, client.windows.mainViewerModel().Grid(), {0, 1}, 15s));

        const bool indexed =
            WaitFor([&] { return IndexRows(Module_DB_Access::SharedConnection(), h0) == expected; }, 60s);
        EXPECT_TRUE(indexed);
        EXPECT_EQ(IndexRows(Module_DB_Access::SharedConnection(), h0), expected);
    }

    db::Connection c;
    ASSERT_EQ(c.Open(file, Module_DB_Access::kShippedDatabasePassword), db::OpenStatus::kOpen);
    EXPECT_EQ(IndexRows(c, h0), expected);
}
