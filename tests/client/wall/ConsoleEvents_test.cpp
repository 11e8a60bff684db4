// The console's event lists and e-map spot on the logic, on a station of
// two monitors (one wall) with recorders 1 ("CaddowVorn") and 2 (a zone
// recorder) of four addressed channels each: the live list's shifting,
// names, pictures, times and bad trigger strings; the reset list's place,
// order and reset by double click (the real reset on the call-logging
// streaming control and a fresh database); an event row's press, drag and
// drop on a cell; and the map picture with the channel's icon.
#include "client/events/EventReset.h"
#include "client/service/RecorderTimeZones.h"
#include "client/startup/StartupGlobals.h"
#include "client/viewer/ViewerGlobals.h"
#include "client/wall/ConsoleLogic.h"
#include "common/config/Module_DB_Access_BasicDefault.h"
#include "common/config/Module_DB_Access_EMap.h"
#include "common/config/Module_DB_Access_FullScreen.h"
#include "common/config/Module_DB_Access_ScreenLayout.h"
#include "common/config/Module_DB_Access_Users.h"
#include "common/runtime/Module_GetMonitorInfo.h"
#include "streaming/FakeDravik.h"
#include "tests/client/fullscreen/FullScreenFixture.h"
#include "tests/client/grid/GridFixture.h"
#include "tests/common/config/ConfigDbTest.h"
#include "tests/support/TempAppPath.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <cmath>
#include <fstream>
#include <limits>

namespace {

using wall::ConsoleEventRow;
using wall::ConsoleLogic;

// Drives the console's logic without widgets. The fixture fills the global tables, Loaded wires a
// ConsoleLogic to a fake streaming control and to lists that collect its logs and map requests,
// and each test then feeds in trigger strings, presses or drops and reads the rows back. A trigger
// string holds channel, event name, UTC seconds and trigger number. Its channel counts from 0
// across recorders, 64 to each: 66 is 1 * 64 + 2, shown as recorder 2, channel 3. State lives in
// globals, so what Form_Load must see has to be set before Loaded.
constexpr int32_t kUtc = 1'700'000'000;  // 2023-11-14 22:13:20 UTC

// Rows of the live list from 1: recorder, channel, name and picture.
std::vector<std::string> Shown(const std::vector<ConsoleEventRow>& rows) {
    std::vector<std::string> out;
    // An empty recorder cell marks an empty row, written as a dash and its picture, "-0". A filled
    // row reads like "1/3 MD 1": recorder 1, channel 3, event MD, picture 1.
    for (const ConsoleEventRow& r : rows)
        out.push_back(r.cells[1].empty() ? "-" + std::to_string(r.picture)
                                         : r.cells[1] + "/" + r.cells[2] + " " + r.cells[4] + " " +
                                               std::to_string(r.picture));
    return out;
}

// Each test starts from the same station because SetUp writes the globals afresh and TearDown
// empties the ones other tests could read. The streaming control, the reset calls and the
// collected lists are members, so they outlive the logic a test holds as a local.
class ConsoleEventsTest : public testsupport::ConfigDbTest {
protected:
    void SetUp() override {
        ConfigDbTest::SetUp();
        Module_GetMonitorInfo::BuildMonitorTable(2, {{0, 0, 1920, 1080}, {1920, 0, 3840, 1080}});
        g_ScreenVideoWall = {2};
        g_ScreenConsole = 1;
        g_VideoWallTileState.assign(1, WallTileInfo{});
        g_VideoWallInfo = {Module_DB_Access::DefaultVideoWall(0)};
        // The default wall is taken first and then narrowed to four cells with no channel in them
        // (-1), so a channel found in a cell later was put there by the test.
        g_VideoWallInfo[0].iDS_FixDisplayMode = 0;
        g_VideoWallInfo[0].iSplit = 4;
        g_VideoWallInfo[0].Channel.fill(-1);
        StartupGlobals::SizeWindowState(2);
        g_BasicDefault.iVideoWallStyle = 0;
        g_UserGroup.assign(1, UserGroupItem{});
        g_LoginUserGroup = 0;
        // Gives addresses to global channels 0 to 3 and 64 to 67 only. Channel 5 is therefore a
        // valid number without an address, which the bad-trigger test relies on.
        gridtest::AddRecorder(0, 16, gridtest::Slots(0, 0, 4));
        gridtest::AddRecorder(1, 16, gridtest::Slots(1, 0, 4));
        // The device type decides where the local time comes from: recorder 1 uses its entry in
        // g_ZelmTimeOffset, recorder 2 asks the streaming control.
        g_ZelmInfo[0].sZelm_DeviceType = "CaddowVorn";
        g_ZelmInfo[0].sZelm_Name = "Hall";
        g_ZelmInfo[1].sZelm_DeviceType = "Zelm";
        g_ZelmInfo[1].sZelm_Name = "Yard";
        g_ZelmTimeOffset.fill(0);
        NonResetEvents::Clear();
        g_EMapGroup.clear();
        calls.dravik = &dravik;
    }
    void TearDown() override {
        fullscreentest::ClearRecorders();
        NonResetEvents::Clear();
        g_EMapGroup.clear();
        g_EMapIcon = {};
        g_ZelmTimeOffset.fill(0);
        ConfigDbTest::TearDown();
    }

    // The console loaded with a live list of `liveHeight` pixels over a
    // background whose bottom edge is at 500 and a map box of 249 x 153.
    std::unique_ptr<ConsoleLogic> Loaded(float liveHeight = 68) {
        ConsoleLogic::Seams s;
        s.text = [](int32_t n) { return "#" + std::to_string(n); };
        s.log = [this](const std::string& src, const std::string& d) { logs.push_back(src + ": " + d); };
        s.saveSystemLog = [](int32_t, const std::string&, const std::string&) {};
        s.emapPrecess = [this](int32_t g) { emaps.push_back(g); };
        s.dravik = [this] { return &dravik; };
        // Closes the loop of a reset: the double click calls this seam, EventReset does the work,
        // and it comes back through Calls to the fake control and to the console's own
        // RefreshResetList.
        s.resetEvent = [this](int32_t i, const std::string& type, int32_t ch, int32_t t, int32_t trigger) {
            EventReset::ResetEvent(calls, i, type, ch, t, trigger);
        };
        auto logic = std::make_unique<ConsoleLogic>(std::move(s));
        wall::ConsoleLayout layout;
        layout.wallArea = {0, 0, 800, 533.33F};
        layout.background = {20, 40, 1200, 460};
        // Stacks the live list directly on the one-row reset list, in pixels: with 68 it starts at
        // 500 - 17 - 68 = 415 and ends at 483, where the reset list begins. At 17 pixels a row,
        // that is four rows.
        layout.eventGrid[0] = {900, 500 - 17 - liveHeight, 236, liveHeight};
        layout.eventGrid[1] = {900, 483, 236, 17};
        layout.map = {500, 340, 249, 153};
        logic->Form_Load(layout);
        // A plain pointer to the logic loaded last. The caller owns that logic and must keep it
        // alive while a reset may run; the next Loaded replaces the pointer.
        calls.console = logic.get();
        // Drops what Form_Load logged, so a test counts only the lines its own steps cause.
        logs.clear();
        return logic;
    }
    // Matches by substring, so a procedure whose name begins with the one asked for is counted as
    // well.
    size_t LogsOf(const std::string& procedure) const {
        return size_t(std::count_if(logs.begin(), logs.end(), [&](const std::string& l) {
            return l.find("Form_Console - " + procedure) != std::string::npos;
        }));
    }

    // The service window's side of a reset: the streaming control and the
    // reset grids of the console and the main viewer.
    struct Calls : ResetCalls {
        dravik::FakeDravik* dravik = nullptr;
        ConsoleLogic* console = nullptr;
        int mainViewerRefreshes = 0;
        void DravikResetEvent(int32_t channel, int32_t kind, int32_t trigger) override {
            // The control takes an id of three numbers; the trigger goes first and the other two
            // stay 0.
            std::array<int32_t, 3> id{trigger, 0, 0};
            dravik->ResetEvent(channel, kind, id);
        }
        void RefreshResetLists() override {
            // There is no main viewer here, so its refresh is only counted, while the console
            // really rebuilds its list.
            ++mainViewerRefreshes;
            if (console) console->RefreshResetList();
        }
    };

    dravik::FakeDravik dravik;
    Calls calls;
    std::vector<std::string> logs;
    std::vector<int32_t> emaps;
};

// ---------------------------------------------------------------- the live list

TEST_F(ConsoleEventsTest, TheLiveListKeepsItsRowsNewestOnTopAndDropsTheOldest) {
    auto logic = Loaded(68);  // four grid rows: the header and three events
    const wall::ConsoleEventLists& lists = logic->EventLists();
    EXPECT_EQ(lists.LiveGridRows(), 4);
    // Layouts are in pixels but the grids report twips, 15 to a pixel: 17 * 15 = 255.
    EXPECT_EQ(lists.LiveHeaderTwips(), 255);
    ASSERT_EQ(lists.Live().size(), 3U);

    logic->EventReceive("2,MD,1700000000,0");
    EXPECT_EQ(Shown(lists.Live()), (std::vector<std::string>{"1/3 MD 1", "-0", "-0"}))
        << "the first event moves nothing, and the empty rows carry no picture";
    // Channel 65 is recorder 2, channel 2. The underscore that leads the name is dropped in the
    // row, which shows THREAT.
    logic->EventReceive("65,_THREAT,1700000001,7");
    logic->EventReceive("66,THREAT_RESET,1700000002,7");
    EXPECT_EQ(Shown(lists.Live()),
              (std::vector<std::string>{"2/3 THREAT_RESET 4", "2/2 THREAT 3", "1/3 MD 1"}));
    logic->EventReceive("3,GATE_OPEN,1700000003,0");
    EXPECT_EQ(Shown(lists.Live()),
              (std::vector<std::string>{"1/4 GATE_OPEN 14", "2/3 THREAT_RESET 4", "2/2 THREAT 3"}))
        << "a full list loses its last row; an unknown name gets picture 14";
    // The oldest event left. Cells 5 to 7 keep the channel, seconds and trigger as they came in
    // the string; cell 8 is filled only in the reset list, with the event's index.
    const ConsoleEventRow& threat = lists.Live()[2];
    EXPECT_EQ(threat.cells[5], "65");
    EXPECT_EQ(threat.cells[6], "1700000001");
    EXPECT_EQ(threat.cells[7], "7");
    EXPECT_TRUE(threat.cells[8].empty());
    EXPECT_TRUE(logs.empty());
}

TEST_F(ConsoleEventsTest, TheTimeIsTheRecordersOwnOffsetOrZoneWithItsSummerMark) {
    auto logic = Loaded();
    // One hour on top of 22:13:20 UTC gives 23:13:20.
    g_ZelmTimeOffset[0] = 3600;
    logic->EventReceive("1,MD,1700000000,0");
    EXPECT_EQ(logic->EventLists().Live()[0].cells[3], "2023/11/14 23:13:20");
    dravik.SetResult(36, kUtc + 7200);  // the zone's local time
    dravik.SetResult(37, 1);            // in summer time
    // Recorder 2's offset is still 0, so the two hours that carry the time past midnight, and the
    // summer mark, can only come from the control's answers.
    logic->EventReceive("65,MD,1700000000,0");
    EXPECT_EQ(logic->EventLists().Live()[0].cells[3], "2023/11/15 00:13:20(DST)");
}

TEST_F(ConsoleEventsTest, ABadTriggerStringAddsNoRowAndOnlyOutsideInputIsLogged) {
    struct Case {
        const char* what;
        const char* trigger;
        size_t logLines;
    };
    // Channel 5 is in range but has no address, so it is passed over in silence, as is text
    // without a comma. Channel 1024 would be recorder index 16 and is refused with a log line,
    // like a negative or unreadable number.
    const Case cases[] = {
        {"a channel without an address", "5,MD,1700000000,0", 0},
        {"no comma", "65MD", 0},
        {"nothing", "", 0},
        {"channel 1024", "1024,MD,1700000000,0", 1},
        {"a negative channel", "-1,MD,1700000000,0", 1},
        {"a channel that is no number", "sixty,MD,1700000000,0", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new logic for each case starts with an empty list and no log lines, so neither check
        // below can be met by an earlier case.
        auto logic = Loaded();
        logic->EventReceive(c.trigger);
        EXPECT_TRUE(logic->EventLists().Live()[0].cells[1].empty());
        EXPECT_EQ(LogsOf("EventReceive"), c.logLines);
        // The total equals the count for EventReceive, so no other procedure logged anything.
        EXPECT_EQ(logs.size(), c.logLines);
    }
    // Two fields: the row stands without its time, one line.
    auto logic = Loaded();
    // Channel and name are enough for a row. The missing time leaves its cell empty and costs one
    // log line.
    logic->EventReceive("65,MD");
    EXPECT_EQ(Shown({logic->EventLists().Live()[0]}), (std::vector<std::string>{"2/2 MD 1"}));
    EXPECT_TRUE(logic->EventLists().Live()[0].cells[3].empty());
    EXPECT_EQ(LogsOf("EventReceive"), 1U);
}

// ---------------------------------------------------------------- the reset list

TEST_F(ConsoleEventsTest, TheResetListStandsOnTheBottomEdgeAndScrollsBeyondHalfTheLiveRows) {
    struct Case {
        float liveHeight;
        int waiting;
        wall::ResetListPlace place;
    };
    // Each place is top, height and whether the list scrolls. Half the live rows, rounded down, is
    // the room: 170 / 17 = 10 gives 5, and 187 / 17 = 11 gives 5 too. Five waiting events need (5
    // + 1) * 17 = 102 pixels with the header, so the top is 500 - 102 = 398. With six the list
    // shrinks to 85, a header and four rows, and scrolls.
    const Case cases[] = {
        {170, 0, {483, 17, false}},  // ten rows: room for five
        {170, 5, {398, 102, false}}, {170, 6, {415, 85, true}},
        {187, 5, {398, 102, false}},  // eleven rows: room for five too
        {187, 6, {415, 85, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.liveHeight) + " px, " + std::to_string(c.waiting) + " waiting");
        NonResetEvents::Clear();
        for (int i = 0; i < c.waiting; ++i)
            NonResetEvents::Append(int16_t(i % 4), kUtc + i, "THREAT", 100 + i);
        // Loaded after the events are appended, so the list is already sized for them when the
        // form loads.
        auto logic = Loaded(c.liveHeight);
        EXPECT_EQ(logic->EventLists().ResetPlace(), c.place);
        EXPECT_EQ(logic->EventLists().Reset().size(), size_t(c.waiting));
    }
}

TEST_F(ConsoleEventsTest, TheNewestWaitingEventIsRowOneWithTheHighestIndex) {
    NonResetEvents::Append(1, kUtc, "THREAT", 11);
    NonResetEvents::Append(66, kUtc + 5, "OBJECT_LOSS", 12);
    NonResetEvents::Append(2, kUtc + 9, "THREAT", 13);
    g_NonResetEvents[2].bReset = -1;  // a reset that failed part way: not offered again
    dravik.SetResult(36, kUtc + 5);   // the zone recorder's local time
    dravik.SetResult(37, 0);
    auto logic = Loaded();
    const auto& rows = logic->EventLists().Reset();
    ASSERT_EQ(rows.size(), 2U);
    // Recorder 2, channel 3 comes from channel 66. After the raw channel, seconds and trigger, the
    // last cell holds the event's index counted from the oldest, so this second event has 1. The
    // third event is already marked as reset and takes no row.
    EXPECT_EQ(rows[0].cells, (std::array<std::string, 9>{"", "2", "3", "2023/11/14 22:13:25", "OBJECT_LOSS",
                                                         "66", "1700000005", "12", "1"}));
    EXPECT_EQ(rows[0].picture, 5);
    EXPECT_EQ(rows[1].cells[8], "0");
    EXPECT_EQ(rows[1].picture, 3);
}

// A reset needs a press on a waiting row followed by a double click on that same list. The first
// half tries each way to miss one of these conditions and expects no call; the second half does it
// properly once.
TEST_F(ConsoleEventsTest, ADoubleClickOnAWaitingRowResetsItAndNothingElseDoes) {
    NonResetEvents::Append(1, kUtc, "THREAT", 11);
    NonResetEvents::Append(66, kUtc + 5, "OBJECT_LOSS", 12);
    auto logic = Loaded(170);
    // 450 twips, clear of the 255 that the header takes up. The presses at 200 are inside the
    // header.
    const float below = 30 * 15;  // a press below the header row
    // Sends the press before the double click, as a real mouse does, because the press is what
    // arms or disarms the reset.
    const auto click = [&](int16_t list, int row, float y) {
        logic->Grid_Event_MouseDown(list, row, 300, y);
        logic->Grid_Event_DblClick(list, row);
    };
    logic->EventReceive("2,MD,1700000000,0");
    click(0, 1, below);                           // the live list
    click(1, 0, 200);                             // the header
    click(1, 3, below);                           // an empty row
    logic->Grid_Event_MouseDown(1, 0, 300, 200);  // a press on the header disarms the next
    logic->Grid_Event_DblClick(1, 1);
    EXPECT_TRUE(dravik.CallsOf(40).empty());
    EXPECT_EQ(calls.mainViewerRefreshes, 0);

    click(1, 1, below);  // the newest: the object loss
    ASSERT_EQ(dravik.CallsOf(40).size(), 1U);
    EXPECT_EQ(dravik.CallsOf(40)[0].args[0].toInt(), 66);
    EXPECT_EQ(dravik.CallsOf(40)[0].args[1].toInt(), 8);
    EXPECT_EQ(calls.mainViewerRefreshes, 1);
    // The row is gone because the reset called back into RefreshResetList. The older event stays
    // and keeps index 0.
    ASSERT_EQ(logic->EventLists().Reset().size(), 1U);
    EXPECT_EQ(logic->EventLists().Reset()[0].cells[4], "THREAT");
    EXPECT_EQ(logic->EventLists().Reset()[0].cells[8], "0");
    EXPECT_TRUE(logs.empty());

    // The list changed under the grid: its row resets nothing, one line.
    NonResetEvents::Clear();
    click(1, 1, below);
    EXPECT_EQ(dravik.CallsOf(40).size(), 1U);
    EXPECT_EQ(LogsOf("Grid_Event_DblClick"), 1U);
    // A cleared list still holds one entry that does not count as waiting, so a size of 1 means
    // the late double click added nothing.
    EXPECT_EQ(g_NonResetEvents.size(), 1U);
}

// ---------------------------------------------------------------- press, drag, drop

TEST_F(ConsoleEventsTest, AnEventRowArmsADragOfItsChannelFiftyTwipsAwayAndItsDropShowsTheChannel) {
    auto logic = Loaded();
    logic->EventReceive("66,MD,1700000000,0");
    logic->Grid_VideoWall_MouseDown(0, 0, 0, 100, 100);  // cell 1 selected before
    // Kept to compare with later: a press on an event row replaces the selected cell, a press that
    // misses must leave it alone.
    const wall::WallCellInfo selected = logic->m_SelCell;

    logic->Grid_Event_MouseDown(0, 1, 300, 400);
    EXPECT_FALSE(logic->m_bEventRowMiss);
    EXPECT_EQ(logic->m_SelCell.lChannel, 66);
    // From the press at 300, 400 these are 49 right, 49 down, and 49 both left and up. The last is
    // about 69 in a straight line and still starts nothing, so each axis is measured on its own.
    const std::pair<float, float> moves[] = {{349, 400}, {300, 449}, {251, 351}};
    for (const auto& [x, y] : moves) EXPECT_FALSE(logic->EventDragStarts(x, y)) << x << ", " << y;
    EXPECT_TRUE(logic->EventDragStarts(350, 400));
    EXPECT_TRUE(logic->EventDragStarts(300, 350));

    // The header (17 pixels) and an empty row arm nothing and keep the cell.
    for (const auto& [row, y] : std::vector<std::pair<int, float>>{{0, 255}, {2, 500}}) {
        // Arms a drag on a filled row first, so the press after it has something to disarm.
        // Without this the check would pass even if a miss left the old drag standing.
        logic->Grid_Event_MouseDown(0, 1, 300, 400);
        logic->Grid_Event_MouseDown(0, row, 300, y);
        EXPECT_TRUE(logic->m_bEventRowMiss);
        EXPECT_FALSE(logic->EventDragStarts(1000, 1000)) << row;
    }
    logic->m_SelCell = selected;
    logic->Grid_Event_MouseDown(0, 2, 300, 500);
    EXPECT_EQ(logic->m_SelCell, selected);

    // Dropped on cell 4 of the wall: its channel is there.
    logic->Grid_Event_MouseDown(0, 1, 300, 400);
    emaps.clear();
    // Marks the target cell before the drop: row 1, column 1 of the two-by-two wall is index 1 * 2
    // + 1 = 3. DragDrop itself gets only the wall and the dragged channel.
    logic->Grid_VideoWall_DragOver(0, 1, 1);
    logic->Grid_VideoWall_DragDrop(0, wall::ReadConsoleDrag(wall::kEventRowDragFormat, "66"));
    EXPECT_EQ(g_VideoWallInfo[0].Channel[3], 66);
    EXPECT_EQ(logic->Wall(0).text[3], "NVR :2 CH:3");
    // The drop also asks for the channel's map, exactly once. The list was emptied just before, so
    // earlier requests do not count.
    EXPECT_EQ(emaps, (std::vector<int32_t>{66}));
}

// ---------------------------------------------------------------- the e-map spot

class ConsoleMapSpotTest : public ConsoleEventsTest {
protected:
    // Writes a picture of one plain colour, so reading a single pixel later tells which file was
    // loaded.
    std::string Picture(const std::string& name, QColor colour) {
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(colour);
        const std::string path = (folder.path() / name).string();
        EXPECT_TRUE(image.save(QString::fromStdString(path), "PNG"));
        return path;
    }
    static void Map(int16_t type, const std::string& name, const std::string& path) {
        EMapGroupInfo item;
        item.iMap_Type = type;
        item.iMap_ID = int16_t(g_EMapGroup.size());
        item.sName = name;
        item.sMap_Path = path;
        g_EMapGroup.push_back(item);
    }
    testsupport::TempDir folder;
};

TEST_F(ConsoleMapSpotTest, TheLastMapOfTheRecordersNameShowsTheIconAtItsFractions) {
    Map(2, "Hall", Picture("first.png", Qt::red));
    Map(1, "Hall", Picture("group.png", Qt::green));  // another kind: not used
    Map(2, "hall", Picture("case.png", Qt::yellow));  // another name
    Map(2, "Hall", Picture("second.png", Qt::blue));
    Map(2, "Hall", (folder.path() / "gone.png").string());  // missing: the one before serves
    // Indexed by recorder and then channel, both from 0, so this is the icon of global channel 2,
    // the one asked for below.
    g_EMapIcon[0].dMapX[2] = 0.5;
    g_EMapIcon[0].dMapY[2] = 0.25;
    auto logic = Loaded();
    logic->EmapPrecess(2);
    const wall::ConsoleMapSpot& spot = logic->MapSpot();
    ASSERT_FALSE(spot.picture.isNull());
    // The 40 x 30 picture is stretched to fill the 249 x 153 box, without keeping its proportions.
    EXPECT_EQ(spot.picture.size(), QSize(249, 153));
    EXPECT_EQ(QColor(spot.picture.pixel(100, 70)), QColor(Qt::blue));
    ASSERT_TRUE(spot.icon.has_value());
    // In twips from the box's corner: 249 * 0.5 * 15 = 1867.5 and 153 * 0.25 * 15 = 573.75. The
    // stored fractions place the icon's top left corner, not its middle; 480 twips are 32 pixels.
    EXPECT_EQ(*spot.icon, (wall::ConsoleRect{1867.5F, 573.75F, 480, 480}));

    // A negative channel means none, and clears both picture and icon.
    logic->EmapPrecess(-1);
    EXPECT_TRUE(logic->MapSpot().picture.isNull());
    EXPECT_FALSE(logic->MapSpot().icon.has_value());
}

TEST_F(ConsoleMapSpotTest, WithoutAMapThatLoadsTheBoxIsEmptyAndAPlaceOffTheMapHasNoIcon) {
    const std::string big = (folder.path() / "big.png").string();
    {
        // The inner block closes the stream, so the file is complete on disk before a case tries
        // to load it.
        std::ofstream out(big, std::ios::binary);
        out << std::string(11'000'000, '\0');
    }
    struct Case {
        const char* what;
        // A function rather than ready data, because the map list is emptied at the start of each
        // case and has to be filled again after that.
        std::function<void()> maps;
        double x, y;
        bool picture;
        bool icon;
    };
    const Case cases[] = {
        {"no map", [] {}, 0.5, 0.5, false, false},
        {"another recorder's map", [&] { Map(2, "Yard", Picture("yard.png", Qt::red)); }, 0.5, 0.5, false,
         false},
        {"a missing file", [&] { Map(2, "Hall", (folder.path() / "none.png").string()); }, 0.5, 0.5, false,
         false},
        {"an 11 MB picture", [&] { Map(2, "Hall", big); }, 0.5, 0.5, false, false},
        {"beyond the map", [&] { Map(2, "Hall", Picture("hall.png", Qt::red)); }, 1.5, 0.5, true, false},
        {"not a number", [&] { Map(2, "Hall", Picture("hall.png", Qt::red)); },
         std::numeric_limits<double>::quiet_NaN(), 0.5, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_EMapGroup.clear();
        c.maps();
        g_EMapIcon[0].dMapX[1] = c.x;
        g_EMapIcon[0].dMapY[1] = c.y;
        auto logic = Loaded();
        // A map shown before for another recorder does not stay.
        Map(2, "Yard", Picture("other.png", Qt::green));
        g_EMapIcon[1].dMapX[0] = g_EMapIcon[1].dMapY[0] = 0.5;
        // Channel 64 is recorder 2, channel 1, which has a map and an icon place in each case. The
        // box is therefore full before the step under test, and an empty box afterwards proves it
        // was cleared.
        logic->EmapPrecess(64);
        ASSERT_FALSE(logic->MapSpot().picture.isNull());
        // Removes only the map added above; what the case itself set up stays in the list.
        g_EMapGroup.pop_back();
        logic->EmapPrecess(1);
        EXPECT_EQ(!logic->MapSpot().picture.isNull(), c.picture);
        EXPECT_EQ(logic->MapSpot().icon.has_value(), c.icon);
        // One line for each case, counted over both calls, including the cases that show the
        // picture and lack only the icon.
        EXPECT_EQ(LogsOf("EmapPrecess"), 1U);
    }
}

}  // namespace
