// The window's life cycle, the search panel toggle, the live view of an
// event with its map, icon and details, and the 590 ms refresh that ends
// each show.
#include "tests/client/monitor/MonitorFakes.h"

#include "client/startup/StartupGlobals.h"
#include "common/config/Module_DB_Access_EMap.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "common/runtime/Module_PublicFunction_Time.h"

#include <filesystem>
#include <fstream>

using namespace monitortest;

namespace {

constexpr int kLiveChannel = g_EventMonitorChannel + 1;

void Touch(const std::filesystem::path& file) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << "map";
}

}  // namespace

TEST_F(MonitorTest, TheLoadCoversTheMonitorRegistersAndLeavesThePanelClosedOverAnIdleTile) {
    EXPECT_EQ(g_bFormOpen[kFormOpenEventMonitor], -1);
    EXPECT_EQ(view.placed, "0,0 1024x768");
    EXPECT_EQ(shell.calls, (std::vector<std::string>{"Reg_Form Form_EventMonitor"}));
    EXPECT_EQ(savedLog, (std::vector<std::string>{"alice: Open Event Monitor"}))
        << "no main viewer: stored directly";
    EXPECT_FALSE(model->bSearchPanel);
    EXPECT_TRUE(view.chkSearch);
    EXPECT_FALSE(view.resultShown);
    EXPECT_EQ(view.title, "Current Event List");
    EXPECT_EQ(view.searchPicture, 2);
    EXPECT_EQ(view.lists, ListsPlace(model->AppliedLayout(), false));
    EXPECT_EQ(view.detail,
              (std::array<std::string, 9>{"", "", "", "", "", "", "  alice", "  555", " Off Line"}));
    EXPECT_EQ(view.labels[5], "Event Trigger Time :");
    EXPECT_EQ(view.caption, "Event Monitor");
    EXPECT_EQ(view.options,
              (std::array<std::string, 3>{"Search All", "Search Start Time", "Search by Event type"}));
    EXPECT_EQ(model->gridEventList(0).Header()[colItem], "Item");
    EXPECT_FALSE(model->bTileBusy);
    EXPECT_TRUE(log.lines.empty());

    model->Form_Unload();
    EXPECT_EQ(g_bFormOpen[kFormOpenEventMonitor], 0);
    EXPECT_EQ(shell.calls.back(), "UnReg_Form Form_EventMonitor");
    EXPECT_EQ(dravik.CallIds().back(), 2) << "the tile is stopped";
}

TEST_F(MonitorTest, WithTheMainViewerOpenTheOpeningIsLoggedThroughIt) {
    g_bFormOpen[kFormOpenMainViewer] = -1;
    shell.mainViewer = true;
    savedLog.clear();
    Load();
    EXPECT_TRUE(savedLog.empty());
    EXPECT_EQ(shell.calls.at(1), "main viewer log Open Event Monitor");
}

TEST_F(MonitorTest, TheTitleClickSwitchesListsAndStopsWhateverTheTileShows) {
    model->EventReceive("0,MD,1000,0");
    ASSERT_TRUE(model->bTileBusy);
    const int clears = view.mapClears;
    model->lbTitle_Click();
    EXPECT_TRUE(model->bSearchPanel);
    EXPECT_FALSE(view.chkSearch);
    EXPECT_TRUE(view.resultShown);
    EXPECT_EQ(view.firstItemsSelected, 1);
    EXPECT_FALSE(model->bSearchChanged) << "selections by code change nothing";
    EXPECT_EQ(view.title, "Log Event List");
    EXPECT_EQ(view.searchPicture, 1);
    EXPECT_EQ(view.lists, ListsPlace(model->AppliedLayout(), true));
    EXPECT_EQ(model->gridEventList(1).Header()[colEventID], "Event ID");
    EXPECT_FALSE(model->bTileBusy);
    EXPECT_FALSE(view.deviceIconShown);
    EXPECT_EQ(view.mapClears, clears + 1);
    EXPECT_EQ(view.detail[0], "");
    EXPECT_EQ(view.detail[8], " Off Line");
    EXPECT_EQ(view.tile.lCurrentChannel(), -1) << "disconnected";

    model->lbTitle_Click();
    EXPECT_FALSE(model->bSearchPanel);
    EXPECT_TRUE(view.chkSearch);
    EXPECT_FALSE(view.resultShown);
    EXPECT_EQ(view.title, "Current Event List");
    EXPECT_EQ(Live().Count(), 1) << "the live list keeps its rows";
    model->SearchControlChanged();
    EXPECT_TRUE(model->bSearchChanged);
}

TEST_F(MonitorTest, ALanguageSwitchKeepsTheTitleOfThePanelsState) {
    model->lbTitle_Click();
    g_Language = 7;
    model->ChangeLanguage();
    EXPECT_EQ(view.title, Module_PublicFunction::GetLangText(169));
    EXPECT_NE(view.title, "Log Event List");
    EXPECT_EQ(model->gridEventList(1).Header()[colItem], Module_PublicFunction::GetLangText(174));
    EXPECT_EQ(view.optionsKeepEnd, 0);
    g_Language = 14;
    model->ChangeLanguage();
    EXPECT_EQ(view.optionsKeepEnd, 1) << "right to left keeps the ends";
}

TEST_F(MonitorTest, TheLiveViewConnectsTheChannelWithTheMapIconAndDetails) {
    dravik.SetResult(37, 1);
    g_ZelmTimeOffset[0] = 60;
    g_EMapIcon[0].dMapX[1] = 0.5;
    g_EMapIcon[0].dMapY[1] = 0.5;
    model->EventReceive("1,THREAT,5000,0");
    const auto connects = dravik.CallsOf(1);
    ASSERT_EQ(connects.size(), 1U);
    const QVariantList& a = connects[0].args;
    EXPECT_EQ(a[0].toInt(), kLiveChannel);
    EXPECT_EQ(a[2].toString(), "127.0.0.2");
    EXPECT_EQ(a[4].toInt(), 9877);
    EXPECT_EQ(a[7].toInt(), 1) << "the channel's id on the recorder";
    EXPECT_EQ(a[8].toInt(), 0) << "live";
    EXPECT_EQ(view.tile.lCurrentChannel(), kLiveChannel);
    EXPECT_EQ(view.detail, (std::array<std::string, 9>{"1", "rec1", "2", "Gate2", "Threat Detection",
                                                       Module_PublicFunction::GeneralDateText({5060}),
                                                       "alice", "555", "Live Video"}));
    EXPECT_EQ(view.iconLeft, 150) << "the centre of a 300 x 200 map";
    EXPECT_EQ(view.iconTop, 100);
    EXPECT_TRUE(view.deviceIconShown);
    EXPECT_EQ(view.mapPaints, 1);
    EXPECT_TRUE(view.mapLoads.empty()) << "no map group: the last map stays";
    EXPECT_TRUE(model->bTileBusy);
    EXPECT_FALSE(model->bPlayback);
}

TEST_F(MonitorTest, ARefusedConnectOrAChannelAboveTheUsersLevelKeepsTheDash) {
    dravik.SetResult(1, -1);
    model->EventReceive("0,MD,5000,0");
    EXPECT_EQ(view.detail[8], "  -");
    EXPECT_TRUE(model->bTileBusy) << "the show still runs its time";

    dravik.SetResult(1, 1);
    g_UserGroup[0].iPower = 3;
    g_ZelmInfo[1].iPower[0] = 2;
    dravik.ClearCalls();
    Advance(30);
    model->Time_Event_Timer();  // ends the first show
    model->EventReceive("64,MD,5000,0");
    EXPECT_TRUE(dravik.CallsOf(1).empty());
    EXPECT_EQ(view.detail[8], "  -");
    EXPECT_EQ(view.detail[0], "2");
}

TEST_F(MonitorTest, TheLastMapGroupOfTheRecorderWinsAndAMissingPictureGivesTheSubMap) {
    const auto folder = std::filesystem::path(g_AppPath) / "maps";
    Touch(folder / "first.jpg");
    Touch(folder / "second.jpg");
    EMapGroupInfo map;
    map.iMap_Type = 2;
    map.sName = "rec1";
    map.sMap_Path = (folder / "first.jpg").string();
    EMapGroupInfo other = map;
    other.sName = "rec2";
    other.sMap_Path = (folder / "other.jpg").string();
    EMapGroupInfo later = map;
    later.sMap_Path = (folder / "second.jpg").string();
    EMapGroupInfo notARecorder = map;
    notARecorder.iMap_Type = 3;
    g_EMapGroup = {map, other, later, notARecorder};

    model->EventReceive("0,MD,5000,0");
    EXPECT_EQ(view.mapLoads, (std::vector<std::string>{later.sMap_Path}));

    Advance(30);
    model->Time_Event_Timer();
    model->EventReceive("64,MD,5000,0");
    EXPECT_EQ(view.mapLoads.back(), (std::filesystem::path(g_AppPath) / "MAP" / "Sub_Map.jpg").string());
    EXPECT_EQ(view.mapPaints, 2);
}

TEST_F(MonitorTest, AShowEndsAtTheFirstTickPast20SecondsEvenWhenTheWallClockGoesBack) {
    model->EventReceive("0,MD,5000,0");
    const int64_t start = Now();
    // The workstation's clock is set back an hour: the show goes on by its
    // own seconds.
    clock.SetNow({clock.Now().sec - 3600, 0});
    while (Now() < start + 20) {
        Advance(1);
        model->Time_Event_Timer();
        ASSERT_TRUE(model->bTileBusy) << "second " << Now() - start;
    }
    Advance(1);
    model->Time_Event_Timer();
    EXPECT_FALSE(model->bTileBusy);
    EXPECT_EQ(view.detail[8], "Live Stop");
    EXPECT_EQ(view.detail[0], "");
    EXPECT_FALSE(view.deviceIconShown);
    EXPECT_EQ(view.tile.lCurrentChannel(), -1);
    EXPECT_EQ(model->lShowStartTime, 0);
}

TEST_F(MonitorTest, PendingEventsShowTheNewestRowWhenTheLiveShowEnds) {
    model->EventReceive("0,MD,5000,0");
    Advance(5);
    model->EventReceive("64,DI,5005,0");
    model->EventReceive("130,OBJECT_LOSS,5006,0");  // the newest
    EXPECT_TRUE(model->bEventPending);
    EXPECT_EQ(Connects(), 1U);
    Advance(16);
    model->Time_Event_Timer();
    EXPECT_EQ(Connects(), 2U);
    EXPECT_FALSE(model->bEventPending);
    EXPECT_TRUE(model->bTileBusy);
    EXPECT_EQ(view.detail[0], "3");
    EXPECT_EQ(view.detail[4], "Object Loss");
    EXPECT_EQ(view.detail[5], Module_PublicFunction::GeneralDateText({5006}));
    EXPECT_EQ(*model->lLastLiveTime, Now());

    // A pending mark with an empty list only clears the mark.
    Load();
    model->bTileBusy = true;
    model->lShowStartTime = Now();
    model->bEventPending = true;
    Advance(21);
    model->Time_Event_Timer();
    EXPECT_FALSE(model->bEventPending);
    EXPECT_EQ(Connects(), 2U);
}

TEST_F(MonitorTest, APlaybackShowsItsTimeAndItsEndKeepsEventsPending) {
    model->EventReceive("64,MD,5000,0");  // fills the details of recorder 2
    Advance(30);
    model->Time_Event_Timer();
    ASSERT_FALSE(model->bTileBusy);
    model->ChangeInfo(2, 1, "MD", 5000);
    model->bTileBusy = model->bPlayback = true;
    model->lShowStartTime = Now();
    model->bEventPending = true;
    dravik.SetResult(37, 1);
    dravik.SetResult(13, 0);
    model->Time_Event_Timer();
    EXPECT_EQ(view.detail[8], "") << "no frame yet: no time";
    dravik.SetResult(13, 7000);
    model->Time_Event_Timer();
    EXPECT_EQ(view.detail[8].substr(view.detail[8].size() - 5), "(DST)");
    const size_t connects = Connects();
    Advance(21);
    model->Time_Event_Timer();
    EXPECT_EQ(view.detail[8], "Play Stop");
    EXPECT_FALSE(model->bTileBusy);
    EXPECT_FALSE(model->bPlayback);
    EXPECT_TRUE(model->bEventPending) << "only a live show's end shows pending events";
    EXPECT_EQ(Connects(), connects);
}

TEST_F(MonitorTest, TheDeviceIconBlinksThroughItsFourPictures) {
    model->Time_Event_Timer();
    EXPECT_TRUE(view.iconPictures.empty()) << "still until an event";
    model->EventReceive("0,MD,5000,0");
    for (int i = 0; i < 6; ++i) model->Time_Event_Timer();
    EXPECT_EQ(view.iconPictures, (std::vector<int>{1, 2, 3, 4, 1, 2}));
}

TEST_F(MonitorTest, TheAnonymousUserLeavesContactAndPhoneEmpty) {
    g_LoginUserIndex = -1;
    model->ClearChannelDetail();
    EXPECT_EQ(view.detail[6], "");
    EXPECT_EQ(view.detail[7], "");
    model->ChangeInfo(1, 1, "", 5000);
    EXPECT_EQ(view.detail[4], "Unknown");
    EXPECT_EQ(view.detail[6], "");
    EXPECT_EQ(view.detail[7], "");
    EXPECT_EQ(view.detail[8], "");
}
