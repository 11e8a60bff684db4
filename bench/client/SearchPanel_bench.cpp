// The playback search panel's database work with 64 channels, a month of
// finished index rows and 1,000,000 events, beside the same statements run
// bare through platform/db:
//   - a searched month: GetEventCountinDay (a count per day) and PutDay;
//   - a day click: its hour maps, a count per hour and the day's events.
// The goal is at most 1.5 times the bare side.
#include "bench/common/BenchInstallation.h"
#include "client/playback/Form_PlayBack_SearchLogic.h"
#include "common/config/Module_DB_Access_EventQuery.h"
#include "common/config/Module_DB_Access_RecIndex.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/Module_PublicFunction_Checks.h"
#include "common/runtime/modTimeZone.h"
#include "platform/db/Database.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

namespace {

using namespace playback;

// Sizes shared by the fixture and the bare statements, so both sides work on the same rows. The
// fixture stores 64 * 31 * 24 = 47,616 index rows.
constexpr int kChannels = 64;
constexpr int kDays = 31;
constexpr int32_t kMonthBegin = 1262304000;  // 2010-01-01 00:00:00 UTC
constexpr int32_t kMonthSeconds = kDays * 86400;
// Events go round recorders first, then channels, so recorder 1 holds 1,000,000 / 16 = 62,500 of
// them. Its channels 1 to 4 hold 3,908, about 126 a day over the 31 days.
constexpr int kEvents = 1'000'000;
// The bare side spells these four channels out again, in BareCount's bound values and in the SQL
// of BM_DayClick_BareStatements. A change here must be made there too, or the two sides count
// different events.
constexpr const char* kChosen = "1,2,3,4";
// Tied to the fixed grid cell in BM_DayClick: 1 January 2010 is a Friday, so with Sunday as column
// 0 day 12 falls at 5 + 11 = 16, which is week row 16 / 7 = 2 and column 16 % 7 = 2.
constexpr int16_t kClickedDay = 12;

// A window that shows nothing: the panel's own work is measured.
struct PbNullView final : PlayBackView {
    // Number and name match the g_ZelmInfo entry that PbFixture fills in (1 and "bench"); change
    // them together.
    std::string recorder = "1:bench";
    void PlaceWindow(int, int, int, int) override {}
    void TakeProgramIcon() override {}
    std::vector<std::string> Skin_Load() override { return {}; }
    LayoutInput SkinInput() override { return {}; }
    void ApplyLayout(const Layout&) override {}
    void DrawGrid(Grid, const GridPlan&) override {}
    void SetTag(Ctl, int, const std::string&) override {}
    void ApplyTagCaptions() override {}
    void SetCharsets() override {}
    void SetCaption(const std::string&) override {}
    void SetText(Ctl, int, const std::string&) override {}
    std::string Text(Ctl, int) override { return {}; }
    void SetPicture(Ctl, int, Pictures, int) override {}
    void SetVisible(Ctl, int, bool) override {}
    void SetEnabled(Ctl, int, bool) override {}
    void SetSearchCaptionBlack() override {}
    void SetSearchCaptionRed() override {}
    void SetBusy(bool) override {}
    void PlaceIndicatorAtStart() override {}
    void PlaceIndicator(int) override {}
    void SetStateSquare(int, StateColour) override {}
    void ShowInformation(const std::string&, const std::string&) override {}
    void SetTimer(Timer, bool) override {}
    void SetDefaultPointer() override {}
    void FillRecorderList(const std::vector<std::string>&) override {}
    void SelectRecorder(int) override {}
    std::string RecorderText() override { return recorder; }
    void ClearHourBar(int) override {}
    void ClearTimeBar() override {}
    void PaintTimeBar(const std::array<BarSlot, kBarSlots>&) override {}
    void OutlineHourBar(int) override {}
    void PlaceFrame(int, const Rect&) override {}
    void PlacePaneContents(int, const PaneContents&) override {}
    pellion::CPellionCtrl* Tile(int) override { return nullptr; }
    void UnloadWindow() override {}
};

struct PbNullCells final : SearchCells {
    void SetChannelCell(int, ChannelCell) override {}
    void SetDayCell(int, int, const DayCell&) override {}
    void SetWeekTitle(int, const std::string&) override {}
    void SetDayBar(const std::string&) override {}
    void DrawHourBar(int, const HourBar&) override {}
    void RemoveHourBorders() override {}
};

// Holds the database, the panel and what the panel works on. The panel is declared last because it
// is built from state, view and cells: members are destroyed in reverse order, so it goes before
// them.
struct PbFixture {
    bench::BenchInstallation installation;
    PlaybackState state;
    PbNullView view;
    PbNullCells cells;
    std::unique_ptr<Form_PlayBack_SearchLogic> panel;

    PbFixture() {
        // With UTC as the zone, local days start at multiples of 86400 from kMonthBegin, which is
        // how the bare side works out its day and hour bounds.
        modTimeZone::SetRuleSource([] { return std::string("UTC0"); });
        const auto start = std::chrono::steady_clock::now();
        db::Connection& c = Module_DB_Access::SharedConnection();
        // One transaction around all the inserts; without it each index row would be committed on
        // its own and the set-up would take far longer.
        c.ExecuteScript("BEGIN");
        // Every hour of the month on every channel: recorded from :05 to :55.
        const std::string map = std::string(30, '0') + std::string(300, '1') + std::string(30, '0');
        for (int16_t ch = 1; ch <= kChannels; ++ch)
            for (int32_t h = kMonthBegin; h < kMonthBegin + kMonthSeconds; h += 3600)
                c.Execute(
                    "INSERT INTO " + Module_DB_Access::RecIndexTable(1, true) +
                        " (CH, lBeginTime, lEndTime, REC, lReturnTime, TimeUTC) VALUES (?, ?, ?, ?, 0, '')",
                    {db::Value(ch), db::Value(h), db::Value(h + 3600), db::Value(map)});
        // A million events over the month, 16 recorders of 64 channels.
        c.ExecuteScript("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                        std::to_string(kEvents - 1) +
                        ") INSERT INTO EventLog (Event_Mode, Zelm, CH, TimeStamp, Source_ID, sPicPath) "
                        "SELECT 'MD', 1 + i % 16, 1 + (i / 16) % 64, " +
                        std::to_string(kMonthBegin) + " + (i * 2677) % " + std::to_string(kMonthSeconds) +
                        ", 0, '/pictures/event' || i || '.jpg' FROM n;");
        c.ExecuteScript("COMMIT");
        ZelmInfo& z = g_ZelmInfo[0];
        z.iZelm_Num = 1;
        z.sZelm_Name = "bench";
        z.sZelm_IP = "10.0.0.1";
        z.iZelm_Maxchannel = kChannels;
        z.sZelm_DeviceType = "CaddowVorn";
        // The arrays count from 0 and the channel numbers from 1: index 0 holds channel 1, index
        // 63 channel 64.
        for (int ch = 0; ch < kChannels; ++ch) {
            z.iSub_Channel[size_t(ch)] = int16_t(ch + 1);
            z.iSub_ChannelID[size_t(ch)] = int16_t(ch + 1);
            z.sSub_CH_IP[size_t(ch)] = "10.0.1.1";
        }
        // From here the state is set as if a search of January 2010 had already finished, so the
        // benchmarks can call the panel's methods directly. lRecEnd is the first second of
        // February, the same value as the last index row's lEndTime.
        state.iCalYear = 2010;
        state.iCalMonth = 1;
        state.iSearchYear = 2010;
        state.iSearchMonth = 1;
        state.bSearched = true;
        state.sSearchCHList = kChosen;
        state.sRecDays = std::string(kDays, '1');
        state.lRecBegin = kMonthBegin;
        state.lRecEnd = kMonthBegin + kMonthSeconds;
        panel = std::make_unique<Form_PlayBack_SearchLogic>(state, view, cells,
                                                            Form_PlayBack_SearchLogic::Seams{});
        std::printf("Stored %d index rows and %d events in %.1f s\n", kChannels * kDays * 24, kEvents,
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
};

// Builds the fixture on the first call and hands out the same one afterwards. The benchmarks call
// it before their timed loop, so filling the database isn't measured, and panel state carries over
// from one benchmark to the next.
PbFixture& Shared() {
    static PbFixture fixture;
    return fixture;
}

// ---- the bare statements, as the store runs them

const std::string kPbCount =
    "SELECT COUNT(*) AS n FROM EventLog WHERE Zelm = ? AND TimeStamp >= ? AND TimeStamp <= ? AND CH IN (?, "
    "?, ?, ?)";

// Both bounds are inclusive, so callers pass the last second of a span (start + 86399 for a day)
// to keep an event on a boundary from being counted twice.
int32_t BareCount(int32_t b, int32_t e) {
    db::RowReader rows(Module_DB_Access::SharedConnection(), kPbCount,
                       {db::Value(int16_t(1)), db::Value(b), db::Value(e), db::Value(1), db::Value(2),
                        db::Value(3), db::Value(4)});
    return rows.Step() ? rows.Column(0).ToInt32() : 0;
}

void BM_SearchedMonth(benchmark::State& st) {
    PbFixture& f = Shared();
    for (auto _ : st) {
        f.panel->GetEventCountinDay();
        f.panel->PutDay(0, 2010, 1);
    }
    benchmark::DoNotOptimize(f.state.lEventCount);
}
BENCHMARK(BM_SearchedMonth)->Unit(benchmark::kMillisecond);

void BM_SearchedMonth_BareCounts(benchmark::State& st) {
    // Called only so that the database is filled before the first count.
    Shared();
    std::array<int32_t, kDays> counts{};
    for (auto _ : st)
        for (int d = 0; d < kDays; ++d)
            counts[size_t(d)] = BareCount(kMonthBegin + d * 86400, kMonthBegin + d * 86400 + 86399);
    benchmark::DoNotOptimize(counts);
}
BENCHMARK(BM_SearchedMonth_BareCounts)->Unit(benchmark::kMillisecond);

void BM_DayClick(benchmark::State& st) {
    PbFixture& f = Shared();
    f.panel->PutDay(0, 2010, 1);
    // Day 12 of January 2010 is a Tuesday: week row 2, column 2.
    const auto [row, col] = std::pair{2 * 2, 2 * 2};
    for (auto _ : st) {
        // Cleared before each click so that every pass starts with no day selected, as the first
        // one does.
        f.state.bDaySelected = false;
        f.panel->Grid_DateShow_Click(row, col);
    }
    // Guards the fixed row and column: if they no longer hit day 12, the run is reported as an
    // error instead of timing a different day from the bare side.
    if (f.state.iSelDay != kClickedDay) st.SkipWithError("the click chose another day");
}
BENCHMARK(BM_DayClick)->Unit(benchmark::kMillisecond);

void BM_DayClick_BareStatements(benchmark::State& st) {
    Shared();
    const int32_t day = kMonthBegin + (kClickedDay - 1) * 86400;
    const int32_t end = day + 86399;
    db::Connection& c = Module_DB_Access::SharedConnection();
    std::array<std::string, 24> maps;
    std::array<int32_t, 24> counts{};
    std::vector<EventLogItem> events;
    for (auto _ : st) {
        maps.fill({});
        // Picks the rows that overlap the day. Hours 0 to 22 match the second OR branch; hour 23
        // ends one second after the inclusive end and matches only the third. The previous day's
        // last row ends exactly at midnight and matches none, leaving 24 rows for each of 4
        // channels. The unary + keeps SQLite from using an index for the lBeginTime term.
        db::RowReader index(
            c,
            "SELECT * FROM " + Module_DB_Access::RecIndexTable(1, true) +
                " WHERE CH IN (1,2,3,4) AND lEndTime >= ? AND +lBeginTime <= ? AND "
                "((lEndTime > ? AND lBeginTime < ?) OR (lBeginTime >= ? AND lEndTime <= ?) OR "
                "(lBeginTime <= ? AND lEndTime > ?)) ORDER BY CH ASC, lBeginTime ASC",
            {db::Value(day), db::Value(end), db::Value(day), db::Value(day), db::Value(day), db::Value(end),
             db::Value(end), db::Value(end)});
        // SELECT * fixes no column order here, so positions are looked up by name, once before the
        // loop.
        const int begin = index.ColumnIndex("lBeginTime");
        const int rec = index.ColumnIndex("REC");
        while (index.Step()) {
            // Works because the times are UTC: a row starting at 05:00 leaves 18000 after % 86400,
            // and 18000 / 3600 = 5.
            const auto hour = size_t((index.Column(begin).ToInt32() % 86400) / 3600);
            // Merges the four channels' maps into one per hour, so a slot counts as recorded if
            // any chosen channel recorded it.
            maps[hour] = Module_PublicFunction::OROperation(maps[hour], index.Column(rec).ToText());
        }
        for (int h = 0; h < 24; ++h) counts[size_t(h)] = BareCount(day + h * 3600, day + h * 3600 + 3599);
        // clear() keeps the vector's capacity, so later passes don't pay again for its growth.
        events.clear();
        // The rowid settles the order of events with equal time and channel. The limit of 300 is
        // above the roughly 126 events a day holds here, so it doesn't cut the list.
        db::RowReader rows(c,
                           "SELECT Event_Mode, Source_ID, CH, Zelm, TimeStamp, sPicPath, rowid FROM EventLog "
                           "WHERE Zelm = ? AND TimeStamp >= ? AND TimeStamp <= ? AND +CH IN (?, ?, ?, ?) "
                           "ORDER BY TimeStamp, CH, rowid LIMIT ?",
                           {db::Value(int16_t(1)), db::Value(day), db::Value(end), db::Value(1), db::Value(2),
                            db::Value(3), db::Value(4), db::Value(300)});
        while (rows.Step()) {
            EventLogItem& e = events.emplace_back();
            e.Event_Mode = rows.Column(0).ToText();
            e.CH = rows.Column(2).ToInt16();
            e.Zelm = rows.Column(3).ToInt16();
            e.TimeStamp = rows.Column(4).ToInt32();
            e.sPicPath = rows.Column(5).ToText();
        }
    }
    benchmark::DoNotOptimize(maps);
    benchmark::DoNotOptimize(counts);
    benchmark::DoNotOptimize(events);
}
BENCHMARK(BM_DayClick_BareStatements)->Unit(benchmark::kMillisecond);

}  // namespace
