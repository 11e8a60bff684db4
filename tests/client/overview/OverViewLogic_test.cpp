// The recorder overview's logic against a recording view, transport and
// resolver: the layout rule, the grid and detail contents, clicks by cell
// colour, the poll's requests by family and session, the answers' codes and
// colours, host names resolved without blocking, closing.
#include "client/overview/OverViewLogic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>

#include "common/command/PendingCommands.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "common/runtime/VornControl.h"
#include "tests/client/service/ServiceTestSupport.h"

namespace {

using namespace overview;

struct View : OverViewView {
    OverViewLayout layout;
    bool redraw = true;
    std::map<std::pair<int, int>, std::string> texts;
    std::map<std::pair<int, int>, Rgb> colours;
    DetailGrid detail;
    int paints = 0;

    void LayOut(const OverViewLayout& l) override { layout = l; }
    void SetRedraw(bool on) override { redraw = on; }
    void SetCell(int row, int col, const std::string& text, std::optional<Rgb> background) override {
        texts[{row, col}] = text;
        if (background) colours[{row, col}] = *background;
    }
    void PaintCell(int row, int col, Rgb colour) override {
        EXPECT_FALSE(redraw) << "painted with drawing on";
        colours[{row, col}] = colour;
        ++paints;
    }
    void ShowDetail(const DetailGrid& d) override { detail = d; }
};

struct Transport : mainviewer::StatusTransport {
    std::vector<std::pair<ModuleCGI::Target, std::string>> plain;  // address, user data
    std::vector<ModuleCGI::Target> transmit;
    int32_t next = 40;
    std::string SendGeneralCGI(const ModuleCGI::Target& to, const std::string& path, const std::string&,
                               int32_t& timeoutSec, const std::string& userData, int32_t blocking, int32_t,
                               bool) override {
        EXPECT_EQ(path, "/camstatus.cgi");
        EXPECT_EQ(timeoutSec, 2);
        EXPECT_EQ(blocking, 0);
        plain.emplace_back(to, userData);
        return std::to_string(next++);
    }
    int32_t GetCGITransmitCommand(const ModuleCGI::Target& to, int32_t, const std::string& command, int32_t,
                                  int32_t) override {
        EXPECT_NE(command.find("GetCHSt,"), std::string::npos) << command;
        transmit.push_back(to);
        return next++;
    }
};

// Answers only when the test says so, as the real resolver answers later.
struct Resolver : NameResolver {
    std::vector<std::pair<std::string, std::function<void(const std::string&)>>> asked;
    void Resolve(const std::string& name, std::function<void(const std::string&)> done) override {
        asked.emplace_back(name, std::move(done));
    }
};

class OverViewTest : public servicetest::ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        Module_PublicFunction::SetLanguage(1);
        VornControl::ResetMyVornControl();
    }
    void TearDown() override {
        VornControl::ResetMyVornControl();
        ServiceTest::TearDown();
    }
    // Recorder slot r with `channels` cameras, those in `without` lacking an address.
    static ZelmInfo& Configure(int r, const std::string& type, int16_t channels,
                               std::vector<int> without = {}) {
        ZelmInfo& z = Recorder(r, type, channels);
        z.sZelm_Name = "Rec" + std::to_string(r + 1);
        for (int c = 0; c < channels; ++c)
            if (std::find(without.begin(), without.end(), c) == without.end())
                z.sSub_CH_IP[size_t(c)] = "10.9." + std::to_string(r) + "." + std::to_string(c + 1);
        return z;
    }
    // Completes every pending transmit request, as the host's tick does.
    static void CompleteAll() {
        for (auto& e : g_VornRecSyncArray) e = RecSyncItem{};
    }
    Rgb Cell(int row, int col) const { return logic.CellColour(row, col); }
    std::string State() const { return logic.Detail().cells[kStateRow][kStateCol]; }

    View view;
    Transport transport;
    Resolver resolver;
    OverViewLogic logic{transport, resolver, Logger()};
};

TEST(OverViewLayout, FollowsTheRecordersChannelsAndArea) {
    struct Case {
        int n, m;
        OverViewLayout want;
    };
    const Case cases[] = {
        {4, 16, {4, 17, 10, 915, 615, 900}},
        {16, 64, {16, 65, 6, 225, 615, 225}},
        {4, 17, {4, 18, 8, 855, 615, 840}},
        {4, 32, {4, 33, 8, 450, 615, 450}},
        {4, 33, {4, 34, 6, 435, 615, 435}},
        // The average row is the tallest that fits: the rows just do not, so
        // the scroll bar takes its room and the recorder column narrows.
        {16, 4, {16, 5, 10, 511, 360, 3600}},
        {0, 0, {0, 1, 10, 0, 360, 0}},
        // No channel anywhere: the recorder column alone, no division by zero.
        {3, 0, {3, 1, 10, 615, 615, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(LayOutOverview(c.n, c.m), c.want) << c.n << "x" << c.m;
    // Many rows in a small area keep the least height and scroll.
    const OverViewLayout tight = LayOutOverview(16, 8, 15015, 2000);
    EXPECT_EQ(tight.rowHeight, 195);
    EXPECT_EQ(tight.firstColumnWidth, 360);
}

TEST(OverViewStates, CodesPaintByFamilyAndColoursTellTheState) {
    struct Case {
        int32_t code;
        std::optional<Rgb> vorn, plain;
        std::optional<DetailLook> vornDetail, plainDetail;
    };
    const DetailLook green{kGreen, kBlack, 111};
    const DetailLook red{kRed, kBlack, 112};
    const Case cases[] = {
        {0, kWhite, kWhite, DetailLook{kWhite, kBlack, 109}, DetailLook{kWhite, kBlack, 109}},
        {1, kBlue, kBlue, DetailLook{kBlue, kWhite, 110}, DetailLook{kBlue, kWhite, 110}},
        {4, kGreen, kGreen, green, green},
        {5, kGreen, kYellow, green, DetailLook{kRed, kBlack, 111}},
        {8, kGreen, std::nullopt, green, std::nullopt},
        {16, kGrey, std::nullopt, DetailLook{kGrey, kWhite, 110}, std::nullopt},
        {99, kRed, kRed, red, red},
        {8193, kRed, std::nullopt, red, std::nullopt},
        {7, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {-1, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        const CodeLook look = LookOfCode(c.code);
        EXPECT_EQ(look.vornGrid, c.vorn) << c.code;
        EXPECT_EQ(look.plainGrid, c.plain) << c.code;
        EXPECT_EQ(look.vornDetail, c.vornDetail) << c.code;
        EXPECT_EQ(look.plainDetail, c.plainDetail) << c.code;
    }
    EXPECT_EQ(LookOfColour(kRed)->text, 112);
    EXPECT_FALSE(LookOfColour(kGrey));
    EXPECT_FALSE(LookOfColour(kYellow));
    EXPECT_TRUE(IsPlainFamily("Zelm"));
    EXPECT_FALSE(IsPlainFamily("Zelm300")) << "the exact type only";
}

TEST_F(OverViewTest, GridHasARowPerSlotUpToTheLastConfiguredOne) {
    Configure(0, "Zelm", 4, {2});
    Configure(2, "CaddowVorn", 2);
    logic.Attach(&view);
    EXPECT_EQ(view.layout.rows, 3);
    EXPECT_EQ(view.layout.cols, 5);
    EXPECT_EQ(view.texts.at({0, 0}), "1");
    EXPECT_EQ(view.colours.at({0, 0}), kHeaderGrey);
    EXPECT_EQ(view.texts.at({1, 0}), "2");
    EXPECT_EQ(view.colours.at({1, 0}), kOddRowGrey);
    EXPECT_EQ(view.colours.at({2, 0}), kHeaderGrey);
    EXPECT_EQ(view.texts.at({0, 2}), "2");
    EXPECT_EQ(view.texts.at({0, 3}), "") << "a channel without an address stays empty";
    EXPECT_EQ(view.texts.at({2, 3}), "") << "beyond the recorder's channels";
    for (int c = 1; c < 5; ++c) {
        EXPECT_EQ(view.texts.at({1, c}), "") << "slot 2 holds no recorder";
        EXPECT_EQ(view.colours.at({1, c}), kWhite);
    }
    EXPECT_TRUE(view.redraw);
    EXPECT_EQ(view.detail, BlankDetail());
    EXPECT_EQ(view.detail.cells[0][2], "Zelm");
    EXPECT_EQ(view.detail.cells[9][3], "-");
}

TEST_F(OverViewTest, NoRecorderGivesAnEmptyGridAndAQuietPoll) {
    logic.Attach(&view);
    EXPECT_EQ(view.layout.rows, 0);
    EXPECT_EQ(view.layout.cols, 1);
    EXPECT_TRUE(logic.Timer_GetNVRStatus_Timer());
    EXPECT_TRUE(transport.plain.empty() && transport.transmit.empty());
    logic.Info_Click(0, 0, 1);
    EXPECT_EQ(logic.iSelectedZelm, -1);
}

TEST_F(OverViewTest, AClickShowsTheChannelAndItsStateByCellColour) {
    ZelmInfo& z = Configure(0, "Zelm", 4, {3});
    z.iSub_ChannelID[1] = 7;
    z.sSub_CH_Name[1] = "Gate";
    z.iSub_CH_HttpPort[1] = 8081;
    z.sSub_CH_Resolution[1] = "1920x1080";
    z.sSub_CH_VideoFormat[1] = "H264";
    z.bSub_CH_PTZ[1] = -1;
    logic.Attach(&view);
    // Codes that paint blue, green, red, white, and yellow.
    logic.GetNVRStatus(0, 0, "OK\n1,2,99");
    logic.GetNVRStatus(0, 0, "OK\n5,2,99,0");
    logic.GetNVRStatus(0, 0, "OK\n1,2,99");
    EXPECT_EQ(Cell(0, 1), kBlue);
    EXPECT_EQ(Cell(0, 4), kWhite) << "a channel without an address";

    logic.Info_Click(0, 0, 2);
    EXPECT_EQ(logic.iSelectedZelm, 0);
    EXPECT_EQ(logic.iSelectedCH, 1);
    const auto& cells = view.detail.cells;
    EXPECT_EQ(cells[1][1], "1 - Rec1");
    EXPECT_EQ(cells[1][3], "Zelm") << "the recorder's own type";
    EXPECT_EQ(cells[2][1], "10.0.0.1");
    EXPECT_EQ(cells[2][3], "80");
    EXPECT_EQ(cells[3][1], "9000");
    EXPECT_EQ(cells[3][3], "4");
    EXPECT_EQ(cells[5][1], "7");
    EXPECT_EQ(cells[5][3], "Gate");
    EXPECT_EQ(cells[6][1], "10.9.0.2");
    EXPECT_EQ(cells[6][3], "8081");
    EXPECT_EQ(cells[7][1], "1920x1080");
    EXPECT_EQ(cells[7][3], "H264");
    EXPECT_EQ(cells[8][1], "1") << "stream 0 shows as 1";
    EXPECT_EQ(cells[8][3], Module_PublicFunction::GetLangText(759));
    EXPECT_EQ(cells[9][1], "-") << "no audio";
    EXPECT_EQ(cells[9][3], Module_PublicFunction::GetLangText(111));
    EXPECT_EQ(view.detail.stateBackground, kGreen);

    struct Click {
        int col;
        Rgb background;
        int32_t text;  // 0: "-"
    };
    const Click clicks[] = {{1, kBlue, 110}, {3, kRed, 112}};
    for (const Click& c : clicks) {
        logic.Info_Click(0, 0, c.col);
        EXPECT_EQ(view.detail.stateBackground, c.background) << c.col;
        EXPECT_EQ(State(), Module_PublicFunction::GetLangText(c.text)) << c.col;
    }
    EXPECT_EQ(view.detail.stateForeground, kBlack);

    // Yellow (code 5 of the plain family) is no state of its own: "-".
    logic.GetNVRStatus(0, 0, "OK\n5");
    logic.Info_Click(0, 0, 1);
    EXPECT_EQ(view.detail.stateBackground, kYellow);
    EXPECT_EQ(State(), "-");

    // Column 0 and the detail grid change nothing.
    const DetailGrid before = view.detail;
    logic.Info_Click(0, 0, 0);
    logic.Info_Click(1, 9, 3);
    EXPECT_EQ(view.detail, before);
    EXPECT_EQ(logic.iSelectedCH, 0);

    // A channel without an address clears the selection.
    logic.Info_Click(0, 0, 4);
    EXPECT_EQ(logic.iSelectedZelm, -1);
    EXPECT_EQ(logic.iSelectedCH, -1);
    EXPECT_EQ(view.detail, BlankDetail());
    EXPECT_EQ(view.detail.stateBackground, kWhite);
}

TEST_F(OverViewTest, PlainAnswersStoreWhatReadsAndRepaintTheRow) {
    ZelmInfo& z = Configure(0, "Zelm", 4);
    logic.Attach(&view);
    z.lChannelStatus[3] = 1;
    logic.GetNVRStatus(0, 0, "OK\n1,2,99");
    EXPECT_EQ(Cell(0, 1), kBlue);
    EXPECT_EQ(Cell(0, 2), kGreen);
    EXPECT_EQ(Cell(0, 3), kRed);
    EXPECT_EQ(Cell(0, 4), kBlue) << "not covered: repainted from its own code";
    EXPECT_TRUE(view.redraw);

    lines.clear();
    logic.GetNVRStatus(0, 0, "1,1,1,1");
    EXPECT_EQ(z.lChannelStatus[1], 2) << "no \"OK\": nothing changes";
    EXPECT_EQ(lines.size(), 1u);

    lines.clear();
    logic.GetNVRStatus(0, 0, "OK\n0,x,16,8193");
    EXPECT_EQ(z.lChannelStatus[0], 0);
    EXPECT_EQ(z.lChannelStatus[1], 2) << "not a number: kept";
    EXPECT_EQ(Cell(0, 1), kWhite);
    EXPECT_EQ(Cell(0, 2), kGreen);
    EXPECT_EQ(Cell(0, 3), kRed) << "16 leaves a plain-family cell as it is";
    EXPECT_EQ(Cell(0, 4), kBlue) << "8193 too";
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Form_OverView - GetNVRStatus"), std::string::npos);

    // An unconfigured channel is white whatever its code.
    z.sSub_CH_IP[2].clear();
    logic.GetNVRStatus(0, 0, "OK\n1,1,99,1");
    EXPECT_EQ(Cell(0, 3), kWhite);
}

TEST_F(OverViewTest, TheTickAsksEachFamilyAndRefreshesTheChosenState) {
    Configure(0, "Zelm", 2);
    ZelmInfo& v = Configure(1, "CaddowVorn", 3);
    Configure(3, "Zelm740", 1);
    logic.Attach(&view);
    ASSERT_TRUE(logic.Timer_GetNVRStatus_Timer());
    ASSERT_EQ(transport.plain.size(), 1u);
    EXPECT_EQ(transport.plain[0].first.ip, "10.0.0.1");
    EXPECT_EQ(transport.plain[0].first.user, "u0");
    EXPECT_EQ(transport.plain[0].second, "camstatus_overview,0-0");
    ASSERT_EQ(transport.transmit.size(), 2u);
    EXPECT_EQ(transport.transmit[0].ip, "10.0.0.2");
    EXPECT_TRUE(logic.RequestPending(0));

    // Nothing outstanding is asked again.
    logic.Timer_GetNVRStatus_Timer();
    EXPECT_EQ(transport.plain.size() + transport.transmit.size(), 3u);

    // A recorder whose entry went, and was taken by another recorder's
    // request with the same handle number, is asked again.
    {
        const int16_t e0 = int16_t(std::find_if(g_VornRecSyncArray.begin(), g_VornRecSyncArray.end(),
                                                [](const RecSyncItem& e) { return e.lZelmNum == 1; }) -
                                   g_VornRecSyncArray.begin());
        ASSERT_LT(size_t(e0), g_VornRecSyncArray.size());
        RecSyncItem& entry = g_VornRecSyncArray[size_t(e0)];
        const RecSyncItem kept = entry;
        entry.lZelmNum = 4;  // recorder 3's request, same handle and tag
        EXPECT_FALSE(logic.RequestPending(0));
        entry = kept;
        EXPECT_TRUE(logic.RequestPending(0));
    }

    // Vorn rows are repainted from the store on the tick; a held channel keeps its colour.
    v.lChannelStatus = {1, 16, 2};
    v.lStatusTime[2] = int32_t(clock.Now().sec - 3);
    // A parsed reply of another window, or a failed one, paints nothing; this
    // window's GetCHSt reply shows at once.
    logic.RequestCompleted("camstatus_mv", 1, 1);
    logic.RequestCompleted("camstatus_overview", 1, -163);
    EXPECT_EQ(Cell(1, 1), kWhite);
    logic.RequestCompleted("camstatus_overview", 1, 1);
    EXPECT_EQ(Cell(1, 1), kBlue);
    logic.Timer_GetNVRStatus_Timer();
    EXPECT_EQ(Cell(1, 1), kBlue);
    EXPECT_EQ(Cell(1, 2), kGrey);
    EXPECT_EQ(Cell(1, 3), kWhite) << "held by a fresh event";
    clock.Advance(std::chrono::seconds(11));
    logic.Timer_GetNVRStatus_Timer();
    EXPECT_EQ(Cell(1, 3), kGreen);

    // The chosen channel's state follows its code: plain 5 is yellow, shown red.
    logic.GetNVRStatus(0, 0, "OK\n5,1");
    logic.Info_Click(0, 0, 1);
    EXPECT_EQ(Cell(0, 1), kYellow);
    EXPECT_EQ(State(), "-");
    logic.Timer_GetNVRStatus_Timer();
    EXPECT_EQ(view.detail.stateBackground, kRed);
    EXPECT_EQ(State(), Module_PublicFunction::GetLangText(111));
    // A Vorn-family code 16 is grey with white "Network connection".
    logic.Info_Click(0, 1, 2);
    v.lChannelStatus[1] = 16;
    logic.Timer_GetNVRStatus_Timer();
    EXPECT_EQ(view.detail.stateBackground, kGrey);
    EXPECT_EQ(view.detail.stateForeground, kWhite);
    EXPECT_EQ(State(), Module_PublicFunction::GetLangText(110));
}

TEST_F(OverViewTest, AVornRecorderWithASessionUpIsNotAsked) {
    Configure(0, "CaddowVorn", 1);
    logic.Attach(&view);
    struct Case {
        std::optional<int16_t> status;  // nullopt: no session entry
        bool asked;
    };
    const Case cases[] = {{std::nullopt, true}, {0, true}, {16, true}, {5, false}, {1, false}, {-2, true}};
    for (const Case& c : cases) {
        VornControl::ResetMyVornControl();
        if (c.status) {
            g_MyVornControl[0].iZelmIndex = 0;
            g_MyVornControl[0].iServiceStatus = *c.status;
        }
        CompleteAll();
        transport.transmit.clear();
        logic.Timer_GetNVRStatus_Timer();
        EXPECT_EQ(transport.transmit.size(), c.asked ? 1u : 0u) << (c.status ? *c.status : -99);
    }
}

TEST_F(OverViewTest, AHostNameIsResolvedFirstAndNeverSentEmpty) {
    ZelmInfo& z = Configure(0, "Zelm", 1);
    z.sZelm_IP = "yard.example";
    Configure(1, "Zelm", 1);
    logic.Attach(&view);
    logic.Timer_GetNVRStatus_Timer();
    ASSERT_EQ(resolver.asked.size(), 1u);
    EXPECT_EQ(resolver.asked[0].first, "yard.example");
    ASSERT_EQ(transport.plain.size(), 1u) << "the other recorder does not wait for the name";
    EXPECT_EQ(transport.plain[0].second, "camstatus_overview,1-0");

    // The next tick finds the name still unresolved: skipped, one line.
    lines.clear();
    logic.Timer_GetNVRStatus_Timer();
    EXPECT_EQ(resolver.asked.size(), 1u);
    EXPECT_EQ(lines.size(), 1u);

    resolver.asked[0].second("192.0.2.7");
    ASSERT_EQ(transport.plain.size(), 2u);
    EXPECT_EQ(transport.plain[1].first.ip, "192.0.2.7");
    EXPECT_EQ(transport.plain[1].second, "camstatus_overview,0-0");

    // A name that does not resolve: one line, nothing sent.
    CompleteAll();
    lines.clear();
    logic.Timer_GetNVRStatus_Timer();
    ASSERT_EQ(resolver.asked.size(), 2u);
    const size_t sent = transport.plain.size();
    resolver.asked[1].second("");
    EXPECT_EQ(transport.plain.size(), sent);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("does not resolve"), std::string::npos);

    // An answer after the window closed asks nothing.
    logic.Timer_GetNVRStatus_Timer();
    logic.Detach();
    resolver.asked[2].second("192.0.2.7");
    EXPECT_EQ(transport.plain.size(), sent);
}

TEST_F(OverViewTest, ClosingStopsThePollAndLateAnswersOnlyStore) {
    ZelmInfo& z = Configure(0, "Zelm", 2);
    logic.Attach(&view);
    g_bClosing = -1;
    EXPECT_FALSE(logic.Timer_GetNVRStatus_Timer());
    EXPECT_TRUE(transport.plain.empty());
    g_bClosing = 0;

    logic.Detach();
    EXPECT_FALSE(logic.Timer_GetNVRStatus_Timer()) << "no window, no poll";
    const int paints = view.paints;
    logic.GetNVRStatus(0, 0, "OK\n2,99");
    EXPECT_EQ(z.lChannelStatus[1], 99);
    EXPECT_EQ(view.paints, paints);
}

}  // namespace
