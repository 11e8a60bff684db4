// A jump from the event strip cancels the pending repeat of an hour's first
// play, which would otherwise take the recorder back to the hour's start
// two seconds later.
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

TEST_F(EventJumpControlsTest, AJumpCancelsThePendingRepeatOfAnHoursFirstPlay) {
    g_ZelmInfo[0].sZelm_DeviceType = "CaddowVorn";
    state.bFirstPlayRepeated = false;
    logic->Img_PlayControl_Click(kPlay);
    ASSERT_EQ(requests.timers.size(), 1u);
    logic->CancelFirstPlayRepeat();
    const size_t sent = requests.sent.size();
    requests.Fire();
    EXPECT_EQ(requests.sent.size(), sent) << "no play from the hour's start after the jump";

    // Without a jump the repeat goes out.
    state.bFirstPlayRepeated = false;
    logic->Img_PlayControl_Click(kStop);
    logic->Img_PlayControl_Click(kPlay);
    ASSERT_EQ(requests.timers.size(), 1u);
    const size_t before = requests.sent.size();
    requests.Fire();
    for (int k = 0; k < 4 && !requests.pending.empty(); ++k) requests.Answer("");
    EXPECT_GT(requests.sent.size(), before);
}

}  // namespace playbacktest
