// The names and texts of a snapshot burst and the file names around it.
#include "client/snapshot/SnapshotResult.h"

#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/AppGlobals.h"
#include "tests/support/TempAppPath.h"

#include <gtest/gtest.h>

namespace {

using namespace snapshot;

class SnapshotResultTest : public testsupport::AppPathTest {
protected:
    void SetUp() override {
        g_ZelmInfo = {};
        ZelmInfo& lobby = g_ZelmInfo[1];
        lobby.iZelm_Num = 2;
        lobby.sZelm_Name = "Lobby";
        lobby.iSub_Channel[4] = 5;
        lobby.sSub_CH_Name[4] = "Door";
        lobby.iSub_Channel[63] = 64;
        lobby.sSub_CH_Name[63] = "Roof";
    }
    void TearDown() override { g_ZelmInfo = {}; }
};

TEST_F(SnapshotResultTest, LiveAndPlaybackBurstsTakeTheirRecorderAndChannel) {
    const std::string time = "2026-03-04 05:06:07";
    const auto live = BurstOf(64 + 4, "", time, "Snapshot");
    ASSERT_TRUE(live);
    EXPECT_EQ(live->baseName, "2_5_20260304050607");
    EXPECT_EQ(live->title, "Snapshot-NVR :2[ Lobby ] / CH:5[ Door ]");
    EXPECT_EQ(live->channelLine, "NVR :2 CH:5");

    // A playback tile: the recorder of the playback window, channel id - 2113.
    const auto playback = BurstOf(2177, "2:Lobby", time, "Snapshot");
    ASSERT_TRUE(playback);
    EXPECT_EQ(playback->recorderIndex, 1);
    EXPECT_EQ(playback->channelIndex, 63);
    EXPECT_EQ(playback->baseName, "2_64_20260304050607");
    EXPECT_EQ(playback->channelLine, "NVR :2 CH:64");

    std::string why;
    for (const char* selector : {"", "Lobby", ":Lobby", "17:Far", "0:None"}) {
        EXPECT_FALSE(BurstOf(2114, selector, time, "Snapshot", &why)) << selector;
        EXPECT_FALSE(why.empty()) << selector;
    }
    EXPECT_FALSE(BurstOf(2113, "2:Lobby", time, "Snapshot")) << "no playback channel 0";
    EXPECT_FALSE(BurstOf(1024, "", time, "Snapshot")) << "an event picture is no burst";
}

TEST_F(SnapshotResultTest, FileNamesAndTheFolderLine) {
    // Saving finds the folder in the pop-up's line, whichever set it last.
    const std::string folder = (std::filesystem::path(g_AppPath) / "Snapshot").string();
    EXPECT_EQ(FolderOfPathLine(PathLine("Path", g_AppPath)), folder);
    EXPECT_EQ(PathLine("Path", g_AppPath), "Path:[" + folder + "/");
    EXPECT_EQ(FolderOfPathLine("[" + folder + "/"), folder);
    EXPECT_EQ(FolderOfPathLine("Path :"), "");

    EXPECT_EQ(EventPictureJpegPath("/s/E_3_1.bmp"), "/s/E_3.jpg");
    EXPECT_EQ(EventPictureJpegPath("_1.bmp"), "");
    EXPECT_EQ(PageJpegPath("/s/2_5_1_3.bmp"), "/s/2_5_1_3.jpg");
    EXPECT_EQ(PagePath("/s", "2_5_1", 3), std::filesystem::path("/s/2_5_1_3.bmp"));
    for (const char* name : {"a.bmp", "a.Bmp", "a.BMP"}) EXPECT_TRUE(HasBitmapExtension(name)) << name;
    for (const char* name : {"a.png", "a.bm", "mp"}) EXPECT_FALSE(HasBitmapExtension(name)) << name;

    EXPECT_EQ(OsdTimeText("2026-03-04 05:06:07"), "2026/03/04/ 05:06:07");
    EXPECT_EQ(OsdTimeText("soon"), "soon");
}

}  // namespace
