// The event playback in the monitor's tile: the row click, the requests to
// both recorder families (answered by hand), the connect and the start of
// the playback once the tile reports the connection.
#include "tests/client/monitor/MonitorFakes.h"

#include "common/runtime/Module_PublicFunction_Lang.h"

namespace monitortest {
namespace {

constexpr int kPlayChannel = 2111;
const std::string kBody = "type=action&xml=";
const std::string kOpen = kBody + R"(<CMD ID="20481" ><Param><KeepAlive>0</KeepAlive></Param></CMD>)";

std::string Group(int id) {
    return R"(<RESPONSE TYPE="CMD" ID="20481" RET="0"><GroupID>)" + std::to_string(id) +
           "</GroupID></RESPONSE>";
}
std::string Close(int id) {
    return kBody + R"(<CMD ID="20482" ><Param><GroupID>)" + std::to_string(id) + "</GroupID></Param></CMD>";
}
std::string Text(int32_t n) {
    return Module_PublicFunction::GetLangText(n);
}

class PlaybackTest : public MonitorTest {
protected:
    void SetUp() override {
        MonitorTest::SetUp();
        g_UserGroup[0].bPlaybackEn = -1;
        AddRecorder(3, "Zelm740", 4);
        g_TimeDifference = 3600;
    }
    // Lists an event and clicks its row (the top one).
    void Click(int16_t zelm, int16_t ch, int32_t time = 5000) {
        model->PutinEventGrid("MD", zelm, ch, time);
        model->gridEventList_Click(0, 1);
    }
    std::vector<std::string> PlaybackConnects() const {
        std::vector<std::string> out;
        for (const auto& c : dravik.CallsOf(1))
            out.push_back(c.args[0].toString().toStdString() + " " + c.args[2].toString().toStdString() +
                          " id " + c.args[7].toString().toStdString() + " mode " +
                          c.args[8].toString().toStdString() + " group " +
                          c.args[9].toString().toStdString());
        return out;
    }
};

TEST_F(PlaybackTest, AVornPlaybackSendsItsCommandsAndStartsAtTheEventOnceConnected) {
    struct Case {
        int rec;
        std::string setChannel;
    };
    // Channel 3 has the recorder's id 2.
    for (const Case& c :
         {Case{0, R"(<CMD ID="20486" ><Param><GroupID>7</GroupID><CH>2</CH></Param></CMD>)"},
          Case{3,
               R"(<CMD ID="20486" ><Param><GroupID>7</GroupID><CHList><CH>2</CH></CHList></Param></CMD>)"}}) {
        SCOPED_TRACE(c.rec);
        requests = {};
        dravik.ClearCalls();
        Click(int16_t(c.rec + 1), 3);
        EXPECT_TRUE(view.busy) << "the window waits for the recorder without blocking";
        if (c.rec == 3) {
            EXPECT_EQ(requests.sent[0], "0 " + Close(7)) << "the first case's group";
            requests.Answer("");
        }
        requests.Answer(Group(7));
        requests.Answer("");
        EXPECT_FALSE(view.busy);
        const std::string r = std::to_string(c.rec) + " ";
        ASSERT_GE(requests.sent.size(), 2U);
        EXPECT_EQ(requests.sent[requests.sent.size() - 2], r + kOpen);
        EXPECT_EQ(requests.sent.back(), r + kBody + c.setChannel);
        EXPECT_EQ(PlaybackConnects(), std::vector<std::string>{"2111 127.0.0." + std::to_string(c.rec + 2) +
                                                               " id 2 mode 1 group 7"});
        EXPECT_TRUE(model->bTileBusy);
        EXPECT_TRUE(model->bPlayback);

        model->Video_OnConnectionStatus(kPlayChannel, 1);
        EXPECT_EQ(
            requests.sent.back(),
            r + "forget " + kBody +
                R"(<CMD ID="20491"><Param><GroupID>7</GroupID><Action>2</Action><Direction>1</Direction><Speed>1</Speed><Time>5000</Time></Param></CMD>)");
        EXPECT_EQ(Live().At(0).cells[colProcess], "Read");
    }
}

TEST_F(PlaybackTest, TheOpenGroupIsClosedOnItsOwnRecorderBeforeTheNextVornOpen) {
    Click(1, 1);
    requests.Answer(Group(7));
    requests.Answer("");
    // A plain playback between leaves the group alone.
    Click(2, 1);
    requests.Answer("33");
    Click(3, 2);
    ASSERT_EQ(requests.sent.size(), 4U);
    EXPECT_EQ(requests.sent[3], "0 " + Close(7)) << "closed where it was opened";
    requests.Answer("");
    EXPECT_EQ(requests.sent[4], "2 " + kOpen);
    requests.Answer(Group(9));
    requests.Answer("");
    Click(3, 1);
    EXPECT_EQ(requests.sent.back(), "2 " + Close(9));
}

TEST_F(PlaybackTest, NoGroupMeansNoConnectAndPlayError) {
    struct Case {
        std::string reply;
        int32_t result;
    };
    for (const Case& c : {Case{"", 0}, Case{R"(<RESPONSE TYPE="CMD" ID="20481" RET="0"></RESPONSE>)", 0},
                          Case{Group(7), -3}}) {
        SCOPED_TRACE(c.reply);
        log.lines.clear();
        dravik.ClearCalls();
        Click(1, 1);
        requests.Answer(c.reply, c.result);
        requests.Answer("");
        EXPECT_TRUE(dravik.CallsOf(1).empty());
        EXPECT_EQ(view.detail[8], Text(185));
        EXPECT_FALSE(model->bTileBusy);
        EXPECT_TRUE(model->bPlayback);
        EXPECT_EQ(log.Of("Form_EventMonitor - Playback_Single"),
                  std::vector<std::string>{"GetPlaybackID Error !"});
        EXPECT_EQ(view.pickers, "1970/1/1 02:23:20") << "the event on the workstation's clock";
    }
}

TEST_F(PlaybackTest, APlainRecorderIsAskedFourTimesASecondApart) {
    Click(2, 5);
    for (int read = 1; read <= 4; ++read) {
        EXPECT_EQ(requests.sent.back(), "1 get group 11 video 4");
        requests.Answer("0");
        if (read < 4) {
            ASSERT_EQ(requests.timers.size(), 1U);
            EXPECT_EQ(requests.timers[0].first, 1000);
            EXPECT_FALSE(view.busy) << "a click may abandon the wait";
            requests.Fire();
        }
    }
    EXPECT_EQ(requests.sent.size(), 4U);
    EXPECT_TRUE(requests.timers.empty());
    EXPECT_TRUE(dravik.CallsOf(1).empty());
    EXPECT_EQ(view.detail[8], Text(185));

    // An id on the second read plays; the connection starts the playback
    // through group 14.
    requests = {};
    Click(2, 5, 6000);
    requests.Answer("not a number");
    requests.Fire();
    requests.Answer("12");
    EXPECT_EQ(PlaybackConnects(), std::vector<std::string>{"2111 127.0.0.3 id 4 mode 1 group 12"});
    model->Video_OnConnectionStatus(kPlayChannel, 1);
    EXPECT_EQ(requests.sent.back(), "1 set group 14 video 4 12 1 6000");
}

TEST_F(PlaybackTest, AClickAbandonsAPlainStartThatWaits) {
    Click(2, 1);
    requests.Answer("0");
    Click(1, 1);
    requests.Fire();  // the abandoned start's next read
    EXPECT_EQ(requests.sent.size(), 2U) << "no further read";
    requests.Answer(Group(7));
    requests.Answer("");
    EXPECT_EQ(PlaybackConnects(), std::vector<std::string>{"2111 127.0.0.2 id 0 mode 1 group 7"});
}

TEST_F(PlaybackTest, AnEventWhileAStartWaitsIsKeptForLater) {
    Click(1, 1);
    model->EventReceive("1,MD,7000,0");
    EXPECT_TRUE(model->bEventPending);
    EXPECT_TRUE(dravik.CallsOf(1).empty()) << "the live view waits";
}

TEST_F(PlaybackTest, OnlyTheConnectedPlaybackStatusStartsThePlayback) {
    Click(1, 1);
    requests.Answer(Group(7));
    requests.Answer("");
    const size_t sent = requests.sent.size();
    model->Video_OnConnectionStatus(kPlayChannel + 1, 1);
    model->Video_OnConnectionStatus(kPlayChannel, 2);
    model->bPlayback = false;
    model->Video_OnConnectionStatus(kPlayChannel, 1);
    EXPECT_EQ(requests.sent.size(), sent);
}

TEST_F(PlaybackTest, RowsThatDoNotPlay) {
    // An unreachable recorder's row: the tile is emptied, nothing is sent.
    g_ZelmAlive[0] = 0;
    model->PutinEventGrid("MD", 1, 1, 5000);
    g_ZelmAlive[0] = -1;
    model->gridEventList_Click(0, 1);
    EXPECT_TRUE(requests.sent.empty());
    EXPECT_EQ(view.detail[8], Text(189));
    EXPECT_FALSE(model->bPlayback);
    EXPECT_EQ(Live().At(0).cells[colProcess], "Read") << "marked whatever the start did";

    // No playback right.
    g_UserGroup[0].bPlaybackEn = 0;
    Click(1, 1);
    EXPECT_EQ(view.infos, std::vector<std::string>{Text(139)});
    EXPECT_FALSE(model->bPlayback);
    EXPECT_TRUE(requests.sent.empty());

    // A Vorn recorder without a session: the message only.
    g_UserGroup[0].bPlaybackEn = -1;
    model->PutinEventGrid("MD", 3, 1, 5000);
    g_ZelmAlive[2] = 0;
    dravik.ClearCalls();
    model->gridEventList_Click(0, 1);
    EXPECT_EQ(view.infos.back(), Text(77));
    EXPECT_TRUE(requests.sent.empty());
    EXPECT_TRUE(dravik.CallsOf(2).empty()) << "the tile keeps what it shows";

    // A list with no rows ignores clicks.
    model->gridEventList_Click(1, 1);
    EXPECT_TRUE(requests.sent.empty());
}

TEST_F(PlaybackTest, ARefusedConnectShowsPlayErrorAfterSettingThePickers) {
    dravik.SetResult(1, 0);
    Click(1, 1, 86400);
    requests.Answer(Group(7));
    requests.Answer("");
    EXPECT_EQ(view.detail[8], Text(185));
    EXPECT_FALSE(model->bTileBusy);
    EXPECT_EQ(view.pickers, "1970/1/2 01:00:00");
}

}  // namespace
}  // namespace monitortest
