// The grid widget on the real streaming control against the simulated
// recorder on 127.0.0.2: a split change stops every tile, yet the channels
// that come back on screen within the control's linger need no new login.
#include "client/grid/FrameVideoMain.h"

#include "common/config/Module_DB_Access_Users.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "tests/client/grid/RecorderConfig.h"
#include "tests/streaming/StreamingFixture.h"

namespace {

using namespace std::chrono_literals;

class GridOnRecorder : public streamtest::StreamingTest {
protected:
    // Recorder 0 of the table is the simulated one, with `channels` cameras.
    void Configure(int channels) { gridtest::ConfigureSimRecorder(*recorder, channels); }

    // What the connect timer does, all at once: every tile with a channel
    // and no connection is connected.
    void ConnectTiles(livegrid::LiveGrid& grid, FrameVideoMain& widget) {
        auto& state = grid.TileState();
        const ZelmInfo& z = g_ZelmInfo[0];
        for (int i = 0; i < livegrid::kTiles; ++i) {
            const int32_t g = state.g_TileChannel[size_t(i)];
            if (g == -1 || state.g_TileConnected[size_t(i)] != 0) continue;
            const int result = dravik->ConnectVideo(
                g, widget.Video(i), QString::fromStdString(z.sZelm_IP), z.iZelm_HttpPort, z.iZelm_VideoPort,
                QString::fromStdString(z.sZelm_UserName), QString::fromStdString(z.sZelm_Password),
                z.iSub_ChannelID[size_t(g % 64)], 0, 0);
            if (result == 1) state.g_TileConnected[size_t(i)] = -1;
        }
    }

    // Each of tiles 0 .. count - 1 took a picture since `before`.
    static bool NewPictures(FrameVideoMain& widget, const std::vector<long>& before, int count) {
        for (int i = 0; i < count; ++i)
            if (widget.Video(i)->PicturesTaken() <= before[size_t(i)]) return false;
        return true;
    }
    static std::vector<long> Taken(FrameVideoMain& widget) {
        std::vector<long> out;
        for (int i = 0; i < livegrid::kTiles; ++i) out.push_back(widget.Video(i)->PicturesTaken());
        return out;
    }
};

TEST_F(GridOnRecorder, SwitchingSixteenFourSixteenLogsInNoMore) {
    Start(16);
    Configure(16);
    livegrid::LiveGrid grid;
    FrameVideoMain widget(grid, *dravik);
    widget.resize(704, 551);
    widget.show();
    grid.CountTotalCH();

    grid.ImageSplit_Click(5);  // 16
    ConnectTiles(grid, widget);
    const std::vector<long> none(livegrid::kTiles, 0);
    ASSERT_TRUE(Pump([&] { return NewPictures(widget, none, 16); }));
    const size_t logins = Logins();
    ASSERT_GE(logins, 1u);

    // Small clock steps: the unlinked streams linger 3 s on the clock.
    auto before = Taken(widget);
    grid.ImageSplit_Click(1);  // 4
    ConnectTiles(grid, widget);
    ASSERT_TRUE(Pump([&] { return NewPictures(widget, before, 4); }, 5ms));

    before = Taken(widget);
    grid.ImageSplit_Click(5);  // 16 again, from the first channel
    ConnectTiles(grid, widget);
    ASSERT_TRUE(Pump([&] { return NewPictures(widget, before, 16); }, 5ms));
    EXPECT_EQ(Logins(), logins);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(widget.Video(i)->lCurrentChannel(), i);

    grid.proVideoStop(true);
}

}  // namespace
