// The STATUS page on fakes: the colour table and the channel grid's shape,
// which family is asked how (byte-exact), one outstanding request per
// recorder, refusals, the repaint from the store with its holds, the clicks
// and the ten-second tick.
#include "client/viewer/ChannelStatusPanel.h"

#include "client/viewer/MainViewerModel.h"
#include "client/viewer/ViewerGlobals.h"
#include "common/command/PendingCommands.h"
#include "common/command/SessionTable.h"
#include "common/config/Module_DB_Access_Users.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "tests/client/viewer/ViewerFakes.h"
#include "tests/support/TestClock.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

namespace viewertest {
namespace {

using namespace mainviewer;
using livegrid::Rgb;

// Colours are compared exactly, so the black given for code 0 must carry red 1; {0, 0, 0} would
// not match.
constexpr Rgb kBlack{1, 0, 0};
constexpr Rgb kBlue{0, 0, 255};
constexpr Rgb kGreen{0, 255, 0};
constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kGrey{128, 128, 128};

// Keeps what the panel last drew. A new layout empties channelCells, so a key in the map was
// painted after the latest plan arrived, and a missing key shows that the panel left the cell
// alone, for example because of a hold.
struct FakeStatusView : StatusPanelView {
    bool statusPage = true;
    std::optional<ChannelGridPlan> plan;
    bool shown = false;
    std::string caption;
    std::map<int, Rgb> channelCells;
    std::map<int, Rgb> zelmCells;
    int channelPaints = 0;
    // Starts true, so a paint without SetChannelRedraw(false) before it fails the check in
    // PaintChannelCell.
    bool channelRedraw = true;
    std::array<int32_t, 64> tiles{};
    std::vector<std::string> logLines;

    bool StatusPageShown() override { return statusPage; }
    void LayOutChannelGrid(const ChannelGridPlan& p) override {
        plan = p;
        channelCells.clear();
    }
    void ShowChannelGrid(bool s, const std::string& c) override {
        shown = s;
        caption = c;
    }
    void SetChannelRedraw(bool on) override { channelRedraw = on; }
    void PaintChannelCell(int k, Rgb colour) override {
        EXPECT_FALSE(channelRedraw) << "painted with drawing on";
        channelCells[k] = colour;
        ++channelPaints;
    }
    void SetZelmRedraw(bool) override {}
    void PaintZelmCell(int k, Rgb colour) override { zelmCells[k] = colour; }
    int32_t TileChannel(int tile) override { return tiles[size_t(tile)]; }
    void SystemLogRec(const std::string& text) override { logLines.push_back(text); }
};

// Records requests instead of sending them. Both calls draw handles from one counter, but the
// plain one returns the handle as decimal text and the transmit one as a number. A refusal is an
// empty string from the first and -2 from the second, and it is still recorded and counted by
// Sent().
struct FakeTransport : StatusTransport {
    struct Call {
        ModuleCGI::Target to;
        std::string path, command, userData;
        int32_t timeout = 0, blocking = 0, post = 0, brand = 0, handleReturn = 0;
        bool strip = false;
    };
    std::vector<Call> plain;
    std::vector<Call> transmit;
    bool refuse = false;
    int32_t next = 40;

    std::string SendGeneralCGI(const ModuleCGI::Target& to, const std::string& path,
                               const std::string& command, int32_t& timeoutSec, const std::string& userData,
                               int32_t blocking, int32_t post, bool strip) override {
        plain.push_back({to, path, command, userData, timeoutSec, blocking, post, 0, 0, strip});
        return refuse ? std::string() : std::to_string(next++);
    }
    int32_t GetCGITransmitCommand(const ModuleCGI::Target& to, int32_t brand, const std::string& command,
                                  int32_t blocking, int32_t handleReturn) override {
        transmit.push_back({to, "", command, "", 0, blocking, 0, brand, handleReturn, false});
        return refuse ? -2 : next++;
    }
    size_t Sent() const { return plain.size() + transmit.size(); }
};

class StatusPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        Module_PublicFunction::SetLanguage(1);
        clock.SetFixed(now);
        g_UserGroup.assign(1, UserGroupItem{});
        g_UserGroup[0].iPower = 3;
        panel().Attach(&view, &transport);
    }
    ChannelStatusPanel& panel() { return model.Status(); }
    // Recorder slot r of `type` with `channels` cameras, each with an address.
    ZelmInfo& Recorder(int r, const std::string& type, int16_t channels) {
        std::vector<Camera> cams;
        for (int c = 0; c < channels; ++c) cams.push_back({c});
        AddRecorder(r, channels, cams);
        ZelmInfo& z = g_ZelmInfo[size_t(r)];
        z.sZelm_DeviceType = type;
        z.iZelm_HttpPort = 8080;
        z.sZelm_UserName = "admin";
        z.sZelm_Password = "pw";
        return z;
    }
    // Grid row and column of recorder cell n (1-based) of the 4 x 4 grid.
    void ClickRecorder(int n) { panel().Grid_ZelmStatus_Click(2 * ((n - 1) / 4), 2 * ((n - 1) % 4)); }
    // Every pending request answered (its entry freed).
    static void CompleteAll() {
        // Frees the table entries without telling the panel how the requests ended. The recorder
        // is then no longer pending, but it has not answered either; a test that needs an answer
        // also calls RequestCompleted.
        for (size_t i = 0; i < g_VornRecSyncArray.size(); ++i)
            if (g_VornRecSyncArray[i].lHandleID >= 0) ControlVorn::FreeVornRecSyncEntry(int16_t(i));
    }

    int64_t now = 1'700'000'000;
    testsupport::TestClock clock;
    LogLines logs;
    // logs has to be declared before model, because members are built in order of declaration and
    // logs.Fn() is called here.
    MainViewerModel model{logs.Fn()};
    FakeStatusView view;
    FakeTransport transport;
};

TEST(ChannelStatusColours, TheTable) {
    // nullopt means the code has no colour and a cell keeps the one it has. The edges lie close
    // together: 8 is green and 9 has none, 255 has none and 256 is red.
    const std::pair<int32_t, std::optional<Rgb>> table[] = {
        {0, kBlack},       {1, kBlue},        {2, kGreen},         {3, kGreen},
        {4, kGreen},       {5, kGreen},       {8, kGreen},         {16, kGrey},
        {99, kRed},        {256, kRed},       {12290, kRed},       {6, std::nullopt},
        {7, std::nullopt}, {9, std::nullopt}, {255, std::nullopt}, {-1, std::nullopt},
    };
    for (const auto& [code, colour] : table) EXPECT_EQ(ChannelStatusColour(code), colour) << code;
}

TEST(ChannelGridShape, FourColumnsUpToSixteenThenEightRoundedUp) {
    // The fields are channels, columns and rows shown. 10 channels in 4 columns need 10 / 4
    // rounded up, 3 rows; 17 channels switch to 8 columns and again need 3. The plan's rows equal
    // its columns, so 20 channels give 8 by 8 with 3 rows shown.
    const std::tuple<int16_t, int16_t, int16_t> table[] = {
        {1, 4, 1}, {3, 4, 1}, {8, 4, 2}, {10, 4, 3}, {16, 4, 4}, {17, 8, 3}, {20, 8, 3}, {64, 8, 8},
    };
    for (const auto& [channels, cols, rows] : table) {
        const ChannelGridPlan p = ChannelGridLayout(channels);
        EXPECT_EQ(p.cols, cols) << channels;
        EXPECT_EQ(p.rows, cols) << channels;
        EXPECT_EQ(p.rowsShown, rows) << channels;
        EXPECT_EQ(p.heightTwips, 2100);
        EXPECT_EQ(p.widthTwips, 2895);
    }
}

TEST_F(StatusPanelTest, EachFamilyIsAskedItsOwnWayWithTheExactTexts) {
    for (const char* type : {"Zelm", "Zelm300", "", "Other"})
        EXPECT_EQ(StatusFamilyOf(type), StatusFamily::CamStatus);
    for (const char* type : {"Zelm740", "CaddowVorn"}) EXPECT_EQ(StatusFamilyOf(type), StatusFamily::GetCHSt);

    Recorder(2, "Zelm300", 4);
    Recorder(5, "Zelm740", 4);
    panel().RequestChannelStatus(2);
    panel().RequestChannelStatus(5);
    ASSERT_EQ(transport.plain.size(), 1u);
    const FakeTransport::Call& p = transport.plain[0];
    EXPECT_EQ(p.to.ip, "127.0.0.4");
    EXPECT_EQ(p.to.httpPort, 8080);
    EXPECT_EQ(p.path, "/camstatus.cgi");
    EXPECT_EQ(p.command, "");
    EXPECT_EQ(p.timeout, 2);
    EXPECT_EQ(p.userData, "camstatus_mv,2-0");
    EXPECT_EQ(p.blocking, 0);
    EXPECT_EQ(p.post, 1);
    EXPECT_FALSE(p.strip);
    ASSERT_EQ(transport.transmit.size(), 1u);
    const FakeTransport::Call& t = transport.transmit[0];
    EXPECT_EQ(t.to.ip, "127.0.0.7");
    EXPECT_EQ(t.brand, 1);
    EXPECT_EQ(t.command,
              "type=action&xml=<CMD ID=\"24578\"><UserData>GetCHSt,5</UserData><Param></Param></CMD>");
    EXPECT_EQ(t.blocking, 0);
    EXPECT_EQ(t.handleReturn, -1);
    // Each holds an entry of the transmit table with its handle.
    EXPECT_TRUE(panel().RequestPending(2));
    EXPECT_TRUE(panel().RequestPending(5));
}

TEST_F(StatusPanelTest, APendingRequestIsNotSentAgain) {
    Recorder(0, "CaddowVorn", 4);
    ClickRecorder(1);
    // The click has already sent the one request. Its entry stays taken and the clock stands
    // still, so five ticks add nothing; freeing the entry lets the next tick ask again.
    for (int i = 0; i < 5; ++i) panel().Timer_CH_Status_Timer();
    EXPECT_EQ(transport.Sent(), 1u) << "one outstanding, however slow the answer";
    CompleteAll();
    panel().Timer_CH_Status_Timer();
    EXPECT_EQ(transport.Sent(), 2u);
    // Another window's request in the same entry is not ours.
    CompleteAll();
    // This request gets handle 41, the same number the panel's second request had (40, then 41).
    // The handle alone therefore cannot tell them apart, and RequestPending must also look at
    // whose request it is.
    const int16_t other = PendingCommands::SendPending(1, 1, 0, "camstatus_overview", [] { return 41; });
    ASSERT_GE(other, 0);
    EXPECT_FALSE(panel().RequestPending(0));
}

// A recorder that does not answer its request in time (the plain family's
// 2 s, GetCHSt's 5 s) or whose request failed shows its channels and its
// own cell grey, "Connecting", until an answer comes, though it still takes
// connections; another window's completions are not the panel's.
TEST_F(StatusPanelTest, ARecorderThatDoesNotAnswerInTimeShowsItselfAndItsChannelsConnecting) {
    const struct Case {
        const char* type;
        int16_t slot;
        int waitSec;
    } cases[] = {{"Zelm", 0, kCamStatusTimeoutSec}, {"CaddowVorn", 1, kGetChStAnswerSec}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        clock.SetFixed(now);
        ZelmInfo& z = Recorder(c.slot, c.type, 3);
        for (int k = 0; k < 3; ++k) z.lChannelStatus[size_t(k)] = 1;
        // g_ZelmAlive alone does not turn a recorder cell blue, as the ten-second test shows, so
        // bAlive is set too. Both stay -1 for the whole pass, which leaves the missing answer as
        // the reason for grey.
        g_ZelmAlive[size_t(c.slot)] = -1;
        z.bAlive = -1;
        ClickRecorder(c.slot + 1);
        const size_t sent = transport.Sent();
        panel().Timer_CH_Status_Timer();
        const std::map<int, Rgb> blue{{0, kBlue}, {1, kBlue}, {2, kBlue}};
        const std::map<int, Rgb> grey{{0, kGrey}, {1, kGrey}, {2, kGrey}};
        EXPECT_EQ(view.channelCells, blue);
        // The limit is tried on both sides: 1 s is in time and 2 s late for the plain family, 4 s
        // in time and 5 s late for GetCHSt.
        clock.SetFixed(now + c.waitSec - 1);
        panel().Timer_CH_Status_Timer();
        EXPECT_EQ(view.channelCells, blue) << "still within the time-out";
        EXPECT_EQ(view.zelmCells[c.slot], kBlue);
        clock.SetFixed(now + c.waitSec);
        panel().Timer_CH_Status_Timer();
        EXPECT_EQ(view.channelCells, grey);
        EXPECT_EQ(view.zelmCells[c.slot], kGrey) << "the recorder's cell at once";
        // The alive flags still say blue here, so this tick must take the overdue request into
        // account as well, or it would paint over the grey.
        panel().Timer_Zelm_Status_Timer();
        EXPECT_EQ(view.zelmCells[c.slot], kGrey) << "and at the ten-second repaint";
        EXPECT_EQ(transport.Sent(), sent) << "not asked again meanwhile";

        // The answer: the store's colours again.
        CompleteAll();
        // The entry is free, so the next tick sends a new request, yet the cells stay grey:
        // neither a freed entry nor a completion under another tag counts as this slot's answer.
        panel().RequestCompleted("camstatus_overview", c.slot, 0);
        panel().Timer_CH_Status_Timer();
        EXPECT_EQ(view.channelCells, grey) << "another window's answer";
        panel().RequestCompleted(kCamStatusTag, c.slot, 0);
        panel().Timer_CH_Status_Timer();
        EXPECT_EQ(view.channelCells, blue);
        EXPECT_EQ(view.zelmCells[c.slot], kBlue);
        // A request that fails (the command layer's time-out) is no answer.
        CompleteAll();
        panel().RequestCompleted(kCamStatusTag, c.slot, kOverdueStatus);
        panel().Timer_CH_Status_Timer();
        EXPECT_EQ(view.channelCells, grey);
        CompleteAll();
    }
}

TEST_F(StatusPanelTest, ARefusedRequestIsLoggedAndTheTickStillPaints) {
    ZelmInfo& z = Recorder(0, "Zelm", 4);
    ClickRecorder(1);
    // The click's own request must go first. While it is pending the tick does not call the
    // transport, and the refusal would not be reached.
    CompleteAll();
    transport.refuse = true;
    z.lChannelStatus[0] = 99;
    panel().Timer_CH_Status_Timer();
    EXPECT_THAT(logs.Of("Form_MainViewer - Timer_CH_Status_Timer"),
                ::testing::ElementsAre(::testing::HasSubstr("refused")));
    EXPECT_EQ(view.channelCells[0], kRed);
    // A refusal must leave no entry behind, or the recorder would look as if it were still being
    // asked and later ticks would not try again.
    EXPECT_FALSE(panel().RequestPending(0));
    EXPECT_TRUE(view.channelRedraw);
}

TEST_F(StatusPanelTest, ChoosingARecorderLaysOutItsChannelsAndAsksAtOnce) {
    Recorder(2, "Zelm", 10);
    // Cell 3 lies at grid row 0, column 4, since odd rows and columns are separators. It stands
    // for slot 2; the selection and the caption count from 1 and so say 3.
    ClickRecorder(3);
    EXPECT_EQ(g_iSelectedZelmNo, 3);
    ASSERT_TRUE(view.plan);
    EXPECT_EQ(view.plan->rowsShown, 3) << "10 channels: the last two in a third row";
    EXPECT_TRUE(view.shown);
    EXPECT_EQ(view.caption, "Channel Status (NVR : 3)");
    EXPECT_EQ(transport.Sent(), 1u);
    EXPECT_FALSE(panel().bZelmGridBusy);

    // A separator changes nothing; an empty slot is chosen but shows no grid.
    panel().Grid_ZelmStatus_Click(1, 0);
    panel().Grid_ZelmStatus_Click(0, 3);
    EXPECT_EQ(g_iSelectedZelmNo, 3);
    ClickRecorder(9);
    EXPECT_EQ(g_iSelectedZelmNo, 9);
    EXPECT_FALSE(view.shown);
    EXPECT_EQ(view.caption, "");
    EXPECT_EQ(transport.Sent(), 1u);
}

TEST_F(StatusPanelTest, TheRepaintFollowsTheStoreExceptHeldAndUnconfiguredChannels) {
    ZelmInfo& z = Recorder(0, "Zelm", 6);
    z.sSub_CH_IP[5].clear();
    ClickRecorder(1);
    const auto age = [&](int c, int seconds, int32_t code) {
        z.lChannelStatus[size_t(c)] = code;
        z.lStatusTime[size_t(c)] = int32_t(now - seconds);
    };
    age(0, 100, 1);
    age(1, 100, 2);
    age(2, 100, 99);
    // Ten seconds is still within the hold. Moving the clock on by 1 below makes the age 11, and
    // channel 3 turns blue with nothing else about it changed.
    age(3, 10, 1);    // an event 10 s ago: held
    age(4, 3, 99);    // above 8: shows at once
    age(5, 100, 99);  // no address
    panel().Timer_CH_Status_Timer();
    // The whole map is compared, so the absence of 3 and 5 also proves that the held channel and
    // the one without an address were not painted.
    EXPECT_EQ(view.channelCells, (std::map<int, Rgb>{{0, kBlue}, {1, kGreen}, {2, kRed}, {4, kRed}}));

    // Each cell is written only when its colour changes.
    const int paints = view.channelPaints;
    CompleteAll();
    panel().Timer_CH_Status_Timer();
    EXPECT_EQ(view.channelPaints, paints);
    // The hold ends; a lost camera (0) shows black; code 7 leaves the cell.
    clock.SetFixed(now + 1);
    // Both status times are more than 100 s old, so no hold applies and the colour table decides:
    // 0 gives black, while 7 gives no colour and the green stays.
    z.lChannelStatus[0] = 0;
    z.lChannelStatus[1] = 7;
    panel().Timer_CH_Status_Timer();
    EXPECT_EQ(view.channelCells[3], kBlue);
    EXPECT_EQ(view.channelCells[0], kBlack);
    EXPECT_EQ(view.channelCells[1], kGreen);
}

TEST_F(StatusPanelTest, NothingHappensWithoutARecorderOrOffThePage) {
    Recorder(0, "Zelm", 4);
    panel().Timer_CH_Status_Timer();
    EXPECT_EQ(transport.Sent(), 0u);
    ClickRecorder(1);
    // Without this the pending request alone would keep the count at 1, and the last check would
    // say nothing about the page.
    CompleteAll();
    view.statusPage = false;
    panel().Timer_CH_Status_Timer();
    EXPECT_EQ(transport.Sent(), 1u);
}

TEST_F(StatusPanelTest, AClickFreezesTheCellsUntilADoubleClick) {
    ZelmInfo& z = Recorder(1, "Zelm", 4);
    ClickRecorder(2);
    panel().Grid_CHStatus_Click();
    z.lChannelStatus[0] = 99;
    panel().Timer_CH_Status_Timer();
    EXPECT_TRUE(view.channelCells.empty());
    panel().Grid_CHStatus_DblClick(1, 0);  // a separator: the hold ends, nothing else
    EXPECT_EQ(model.bCHStatusHold, 0);
    panel().Timer_CH_Status_Timer();
    EXPECT_EQ(view.channelCells[0], kRed);
}

TEST_F(StatusPanelTest, ADoubleClickShowsTheChannelAloneAndKeepsTheFirstLayout) {
    ZelmInfo& z = Recorder(1, "Zelm", 4);
    z.sSub_CH_IP[3].clear();
    ClickRecorder(2);
    livegrid::LiveGrid& grid = model.Grid();
    grid.iSplitMode = 4;
    // Four tiles for split mode 4, the third one empty (-1). The other 60 elements become 0 and
    // must not appear in the saved list.
    view.tiles = {64, 65, -1, 66};
    panel().Grid_CHStatus_Click();
    // Column 2 is channel index 1 and the recorder is slot 1, so the tile gets 1 * 64 + 1 = 65.
    panel().Grid_CHStatus_DblClick(0, 2);  // channel 2 of recorder 2
    EXPECT_EQ(grid.sSingleViewList, "64,65,-1,66");
    EXPECT_EQ(grid.iSplitMode, 1);
    EXPECT_EQ(grid.TileState().g_TileChannel[0], 65);
    EXPECT_EQ(grid.bSingleView, -1);
    EXPECT_EQ(model.bCHStatusHold, 0);

    // A list taken now, in split mode 1, would read just 66 and the four-tile layout would be
    // lost. The single view is already on, so the first list is kept while the tile changes to 1 *
    // 64 + 0 = 64.
    view.tiles = {66};
    panel().Grid_CHStatus_DblClick(0, 0);
    EXPECT_EQ(grid.sSingleViewList, "64,65,-1,66") << "the list of the first time";
    EXPECT_EQ(grid.TileState().g_TileChannel[0], 64);
    // A channel without address changes nothing but the hold.
    panel().Grid_CHStatus_Click();
    panel().Grid_CHStatus_DblClick(0, 6);
    EXPECT_EQ(grid.TileState().g_TileChannel[0], 64);
    EXPECT_EQ(model.bCHStatusHold, 0);
}

TEST_F(StatusPanelTest, TheTenSecondTickPaintsRecordersAndReportsTheSnapshotSpaceOnce) {
    Recorder(0, "Zelm", 4);
    Recorder(2, "CaddowVorn", 4);
    g_ZelmAlive[0] = -1;
    g_ZelmInfo[0].bAlive = -1;
    g_ZelmAlive[2] = -1;  // reachable, not yet authorised
    std::optional<bool> change = true;
    // The exchange hands a change out once and leaves nullopt behind. Of the three ticks, the
    // first gets true and logs the shortage, the second gets false and logs the start, and the
    // third gets nullopt and logs nothing.
    panel().SetSnapSpace([&] { return std::exchange(change, std::nullopt); });
    panel().Timer_Zelm_Status_Timer();
    EXPECT_EQ(view.zelmCells, (std::map<int, Rgb>{{0, kBlue}}));
    change = false;
    panel().Timer_Zelm_Status_Timer();
    panel().Timer_Zelm_Status_Timer();
    EXPECT_THAT(view.logLines, ::testing::ElementsAre("Event snapshot storage space is not enough!",
                                                      "Start event snapshot procedure!"));
    // The store now says the recorder is gone, but the tick does not paint or log while g_bClosing
    // is set. Once the flag is cleared the same stored state comes out as black.
    g_ZelmAlive[0] = 0;
    g_bClosing = -1;
    change = true;
    panel().Timer_Zelm_Status_Timer();
    EXPECT_EQ(view.zelmCells[0], kBlue) << "closing: nothing";
    EXPECT_EQ(view.logLines.size(), 2u);
    g_bClosing = 0;
    panel().Timer_Zelm_Status_Timer();
    EXPECT_EQ(view.zelmCells[0], kBlack);
}

}  // namespace
}  // namespace viewertest
