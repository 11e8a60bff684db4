// The playback controls the event jump sends through the window's logic:
// each family's form on hand-answered requests, and a jump cancels the
// pending repeat of an hour's first play, which would otherwise take the
// recorder back to the hour's start two seconds later.
#include "client/playback/PlayBackTransport.h"
#include "common/runtime/modTimeZone.h"
#include "tests/client/monitor/FakeMonitorRequests.h"
#include "tests/client/playback/PlaybackFakes.h"
#include "tests/common/config/ConfigDbTest.h"

#include <memory>

namespace playbacktest {

namespace {

class EventJumpControlsTest : public testsupport::ConfigDbTest {
protected:
    PlaybackState state;
    FakeView view;
    FakeSearch search{state, view};
    dravik::FakeDravik dravik;
    monitortest::FakeRequests requests;
    std::unique_ptr<PlayBackLogic> logic;

    void SetUp() override {
        ConfigDbTest::SetUp();
        ResetStation();
        view.Reset();
        AddRecorder(0, "rec1", 4);
        for (int c = 0; c < 4; ++c) g_ZelmInfo[0].iSub_ChannelID[size_t(c)] = int16_t(c + 1);
        PlayBackLogic::Seams seams;
        seams.dravik = &dravik;
        seams.requests = &requests;
        seams.log = [](const std::string&, const std::string&) {};
        seams.saveSystemLog = [](int32_t, const std::string&, const std::string&) {};
        seams.today = [] { return std::array<int, 2>{2024, 2}; };
        logic = std::make_unique<PlayBackLogic>(state, view, search, std::move(seams));
        logic->Form_Load();
        state.colPlayCH = {2};
        state.lPlaybackGroupID = 7;
        state.iVornGroupID = 12;
        state.lHourBegin = 1706749200;
        state.bHourLoaded = true;
        requests.sent.clear();
    }
};

}  // namespace

TEST_F(EventJumpControlsTest, EachFamilysFormGoesOutAndAJumpCancelsTheFirstPlaysRepeat) {
    g_ZelmInfo[0].sZelm_DeviceType = "CaddowVorn";
    state.bFirstPlayRepeated = false;
    logic->Img_PlayControl_Click(kPlay);
    ASSERT_EQ(requests.timers.size(), 1u);
    requests.sent.clear();
    logic->PlayBackControl4Vorn(kStop, 1, 0);
    logic->PlayBackControl4Vorn(kPlay, 1, 1706750000);
    requests.Fire();
    ASSERT_EQ(requests.sent.size(), 2u) << "no play from the hour's start after the jump";
    EXPECT_NE(
        requests.sent[0].find("<Action>0</Action><Direction>1</Direction><Speed>1</Speed><Time>0</Time>"),
        std::string::npos)
        << requests.sent[0];
    EXPECT_NE(
        requests.sent[1].find("<Action>2</Action><Direction>1</Direction><Speed>1</Speed><Time>1706750000"),
        std::string::npos)
        << requests.sent[1];

    g_ZelmInfo[0].sZelm_DeviceType = "Zelm";
    requests.sent.clear();
    logic->PlayBackControl4Zelm(0, "1706750000");
    logic->PlayBackControl4Zelm(1, "1706750000");
    EXPECT_EQ(requests.sent, (std::vector<std::string>{"0 set group 14 video 2 12 0 1706750000",
                                                       "0 set group 14 video 2 12 1 1706750000"}));
}

}  // namespace playbacktest
