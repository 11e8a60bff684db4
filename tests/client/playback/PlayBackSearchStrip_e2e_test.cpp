// The playback window's search panel and event-picture strip in the main
// client on its real parts, offscreen, with a simulated two-channel
// recorder on 127.0.0.2: once the recording index holds what the recorder
// recorded, a pick of both channels, Search and a month back darken exactly
// the recorded days, and a recorded day enables exactly its recorded hours;
// an hour's events show in the strip, and a click on a picture plays the
// recorder from that event's moment.
#include "client/playback/Form_PlayBack.h"
#include "client/playback/PlaybackTimeBar.h"
#include "client/startup/ClientWindows.h"
#include "client/viewer/Form_MainViewer.h"
#include "client/viewer/MainMenu.h"
#include "common/command/SessionTable.h"
#include "common/host/Form_COM.h"
#include "common/host/RealComponents.h"
#include "common/runtime/modTimeZone.h"
#include "display/PellionCtrl.h"
#include "streaming/Dravik.h"
#include "streaming/DravikControl.h"
#include "tests/client/playback/MultiChannelStation.h"
#include "tests/client/startup/RunningClient.h"

#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QTableWidget>
#include <QTest>

#include <set>

using startuptest::WaitFor;
using namespace std::chrono_literals;

namespace playbacktest {

namespace {

// The playback window of a logged-in client, its recorder chosen once the
// alive check found it.
Form_PlayBack* OpenPlayback(startuptest::RunningClient& client) {
    // Goes through the main menu, as an operator does. The result is null if no playback window
    // came up, so callers must check it before use.
    client.windows.mainViewer()->lbManu_Click(mainviewer::MainMenu::kPlayback);
    Form_PlayBack* w = client.windows.playBack();
    if (!w) return nullptr;
    // EXPECT rather than ASSERT, because gtest's ASSERT macros need a function that returns void.
    // The wait matters: a search on a recorder not yet marked alive (-1) sends it nothing.
    EXPECT_TRUE(WaitFor([] { return g_ZelmAlive[0] == -1; }, 10s));
    w->Logic().Combo_Zelm_Click();
    return w;
}

// A real click on the middle of grid cell (row, col).
void ClickCell(QTableWidget* grid, int row, int col) {
    // visualRect gives viewport coordinates, so the click must go to the viewport and not to the
    // table around it.
    const QRect cell = grid->visualRect(grid->model()->index(row, col));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
}

// The grid position of day d's cell in the month shown.
std::pair<int, int> DayCellOf(Form_PlayBack& w, int d) {
    // Days stand in every second row and column of the grid: week 1, weekday 3 is cell (2, 6). The
    // result is (-1, -1) when the month shown has no such day, and callers must not look up a cell
    // with that.
    for (int week = 0; week < playback::kCalendarWeeks; ++week)
        for (int wd = 0; wd < 7; ++wd)
            if (w.Search()->DayAt(week, wd).text == std::to_string(d)) return {2 * week, 2 * wd};
    return {-1, -1};
}

// The click returns while the recorder's answers are still on their way, so this waits for the
// search to end. A timeout is recorded as a failure and the test goes on.
void Search(Form_PlayBack& w) {
    w.Cmd_PBSearch_Click();
    EXPECT_TRUE(WaitFor([&] { return !w.Logic().Searching(); }, 10s));
}

}  // namespace

// Channel 1 recorded on days 3 and 12, channel 2 on days 12 and 20. The calendar must show the
// union of both, and the shared day 12 must join hour 14 of one with hour 16 of the other. These
// days exist in every month.
TEST(PlayBackSearchEndToEnd, RecordedDaysOfLastMonthAndTheirHoursDarken) {
    const modTimeZone::DateFields today = modTimeZone::SplitDateTime(modTimeZone::LocalNow());
    // In January the month before is December of the year before.
    const int year = today.Month == 1 ? today.Year - 1 : today.Year;
    const int month = today.Month == 1 ? 12 : today.Month - 1;
    // Turns a local wall-clock time into UTC seconds, so the days and hours expected below are
    // those the window shows, whatever zone the machine is in.
    const auto at = [&](int d, int h, int m) { return int64_t{playback::LocalUtc(year, month, d, h, m, 0)}; };
    MultiChannelStation station;
    station.recordings[1] = {{at(3, 10, 5), at(3, 10, 40)}, {at(12, 14, 0), at(12, 14, 20)}};
    station.recordings[2] = {{at(12, 16, 10), at(12, 16, 30)}, {at(20, 9, 0), at(20, 9, 10)}};
    ASSERT_TRUE(station.Start());
    ASSERT_TRUE(station.PrimeIndex());
    ASSERT_TRUE(MultiChannelStation::Execute("UPDATE UserGroup SET bPlaybackEn = -1"));
    startuptest::TwoRecorderStation::InstallImages();
    startuptest::RunningClient client;
    ASSERT_TRUE(startuptest::StartAndLogIn(client.windows));
    std::vector<std::pair<int32_t, int32_t>> stretches;
    for (const auto& [ch, recorded] : station.recordings)
        for (const simrec::Recording& r : recorded) stretches.emplace_back(int32_t(r.begin), int32_t(r.end));
    // The search reads the recording index, so it must hold every stretch of both channels first;
    // a search started earlier could miss days.
    ASSERT_TRUE(MultiChannelStation::IndexHolds("1,2", stretches, 120s));

    QPointer<Form_PlayBack> w = OpenPlayback(client);
    ASSERT_NE(w, nullptr);
    QTableWidget* channels = w->Grid(playback::Grid::Grid_Zelm_SubCH);
    ClickCell(channels, 0, 0);
    // The channel grid also uses every second column, so column 2 is channel 2.
    ClickCell(channels, 0, 2);
    playback::PlaybackState& s = client.windows.playBackState();
    ASSERT_EQ(s.colSelCH, (std::vector<int16_t>{1, 2}));
    Search(*w);
    EXPECT_EQ(s.sSearchCHList, "1,2");

    // A month back repeats the search for that month.
    QLabel* back = nullptr;
    // Both month arrows share one object name; the Index property tells them apart and 0 is the
    // one going back.
    for (QLabel* arrow : w->findChildren<QLabel*>(QStringLiteral("ImageMonthCtl")))
        if (arrow->property("Index").toInt() == 0) back = arrow;
    ASSERT_NE(back, nullptr);
    QTest::mouseClick(back, Qt::LeftButton);
    // Right after the click the window may not be searching yet, so the end of the search alone
    // proves nothing. The month searched must have changed as well.
    ASSERT_TRUE(WaitFor([&] { return !w->Logic().Searching() && s.iSearchMonth == month; }, 10s));
    QTableWidget* days = w->Grid(playback::Grid::Grid_DateShow);
    std::set<int> dark;
    for (int d = 1; d <= s.iDaysInMonth; ++d) {
        const auto [row, col] = DayCellOf(*w, d);
        // Stops the test before a cell that does not exist is looked up: item() returns null for
        // it and the next line would dereference that.
        ASSERT_GE(row, 0) << d;
        if (days->item(row, col)->background().color() == QColor(0x55, 0x55, 0x55)) dark.insert(d);
    }
    EXPECT_EQ(dark, (std::set<int>{3, 12, 20}));

    // Day 12: hours 14 (channel 1) and 16 (channel 2), and no other.
    const auto [row, col] = DayCellOf(*w, 12);
    ClickCell(days, row, col);
    std::set<int> enabled;
    for (int h = 0; h < 24; ++h)
        if (w->Img_Hour(h)->isEnabled()) enabled.insert(h);
    EXPECT_EQ(enabled, (std::set<int>{14, 16}));
    // Samples one point of each hour's picture, darker for a recorded hour than for the empty one
    // beside it.
    EXPECT_EQ(w->Img_Hour(14)->pixmap().toImage().pixelColor(4, 20), QColor(0x37, 0x37, 0x37));
    EXPECT_EQ(w->Img_Hour(15)->pixmap().toImage().pixelColor(4, 20), QColor(0x80, 0x80, 0x80));
    w->Form_Unload();
    w->close();
}

TEST(PlayBackStripEndToEnd, AnHoursEventsShowAndAPictureClickPlaysItsMoment) {
    // The hour two hours back, recorded on both channels from its start.
    const int64_t now = std::time(nullptr);
    // Rounds down to the full hour and goes two back: at 10:25 this is 8:00. The hour recorded
    // ended at 9:00, at least one hour ago, so all of it lies in the past.
    const int64_t h0 = now / 3600 * 3600 - 2 * 3600;
    MultiChannelStation station;
    station.recordings[1] = {{h0, h0 + 3600}};
    station.recordings[2] = {{h0, h0 + 3600}};
    ASSERT_TRUE(station.Start());
    ASSERT_TRUE(MultiChannelStation::Execute("UPDATE UserGroup SET bPlaybackEn = -1"));
    startuptest::TwoRecorderStation::InstallImages();
    // Three events with pictures: channel 1 at :10, channel 2 at :20 and :30.
    std::vector<int32_t> times;
    // The events fall 600, 1200 and 1800 seconds into the hour. Each picture file is saved before
    // the event naming it is added.
    for (int k = 0; k < 3; ++k) {
        QImage picture(320, 240, QImage::Format_RGB32);
        picture.fill(QColor(40 * k, 200, 90));
        const std::string file = g_AppPath + "/event" + std::to_string(k) + ".jpg";
        ASSERT_TRUE(picture.save(QString::fromStdString(file)));
        times.push_back(int32_t(h0 + 600 * (k + 1)));
        ASSERT_TRUE(MultiChannelStation::AddEvent("MD", int16_t(k == 0 ? 1 : 2), times.back(), file));
    }
    startuptest::RunningClient client;
    ASSERT_TRUE(startuptest::StartAndLogIn(client.windows));
    ASSERT_TRUE(MultiChannelStation::IndexHolds("1,2", {{int32_t(h0), int32_t(h0 + 3599)}}, 120s));

    QPointer<Form_PlayBack> w = OpenPlayback(client);
    ASSERT_NE(w, nullptr);
    playback::PlaybackState& s = client.windows.playBackState();
    const modTimeZone::DateFields local = modTimeZone::SplitDateTime(modTimeZone::UTCtoLocal({h0}));
    // Shortly after midnight the recorded hour belongs to the day before, perhaps to another
    // month. The search must cover that month, not today's.
    s.iCalYear = int16_t(local.Year);
    s.iCalMonth = int16_t(local.Month);
    QTableWidget* channels = w->Grid(playback::Grid::Grid_Zelm_SubCH);
    ClickCell(channels, 0, 0);
    ClickCell(channels, 0, 2);
    Search(*w);
    // The hour's click asks for recordings when a pane is connected, so both connections must
    // stand before it.
    ASSERT_TRUE(WaitFor([&] { return s.bPaneConnected[0] && s.bPaneConnected[1]; }, 10s));
    const auto [row, col] = DayCellOf(*w, local.Day);
    ClickCell(w->Grid(playback::Grid::Grid_DateShow), row, col);
    // A disabled widget takes no mouse click, and the wait below would then fail with a less
    // telling message.
    ASSERT_TRUE(w->Img_Hour(local.Hour)->isEnabled());
    QTest::mouseClick(w->Img_Hour(local.Hour), Qt::LeftButton);
    // The third slot becomes enabled once its picture is in the strip. Slots count from 0, the
    // labels from 1.
    ASSERT_TRUE(WaitFor([&] { return w->Control(playback::Ctl::ImgEventShow, 2)->isEnabled(); }, 10s));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(static_cast<QLabel*>(w->Control(playback::Ctl::LbEventShowCH, i))->text().toStdString(),
                  "No." + std::to_string(i + 1) + " NVR:1 CH:" + (i == 0 ? "1" : "2"));
    EXPECT_FALSE(w->Control(playback::Ctl::ImgEventShow, 3)->isEnabled());

    // Slot 2 (the second channel's event at :30): a halt, then play from it.
    const size_t before = station.recorder->Requests().size();
    QTest::mouseClick(w->Control(playback::Ctl::ImgEventShow, 2), Qt::LeftButton);
    // The click also leaves the four panes for a single one.
    EXPECT_EQ(s.iPaneMode, 1);
    std::vector<std::string> controls;
    ASSERT_TRUE(WaitFor(
        [&] {
            // The condition is polled, so the list is built anew on each try; without the clear,
            // commands would be counted twice.
            controls.clear();
            const auto requests = station.recorder->Requests();
            for (size_t k = before; k < requests.size(); ++k) {
                const simrec::LoggedRequest& r = requests[k];
                // Keeps the playback control commands and passes over whatever else the client
                // asks meanwhile.
                if (r.kind != simrec::LoggedRequest::Command || r.id != 20491) continue;
                const auto field = [&](const std::string& tag) {
                    // Cuts out the text between a tag and its end. In "<Time>0</Time>" the value
                    // starts at 4 + 2 = 6, the end tag at 7, and the length is 7 - 0 - 4 - 2 = 1.
                    // A missing tag gives an empty string.
                    const size_t b = r.text.find("<" + tag + ">");
                    const size_t e = r.text.find("</" + tag + ">");
                    return b == std::string::npos ? std::string()
                                                  : r.text.substr(b + tag.size() + 2, e - b - tag.size() - 2);
                };
                controls.push_back(field("Action") + "@" + field("Time"));
            }
            return controls.size() >= 2;
        },
        5s));
    EXPECT_EQ(controls, (std::vector<std::string>{"0@0", "2@" + std::to_string(times[2])}));
    dravik::DravikControl& dravik = Form_COM::Instance().Real()->Dravik();
    int32_t shown = 0;
    // Pane 1 holds channel 2. Its clock must arrive within five seconds after the event, which the
    // start of the hour, 1800 seconds earlier, cannot satisfy. The last value read is printed on
    // failure.
    EXPECT_TRUE(WaitFor(
        [&] {
            shown = dravik.PlaybackTime(w->Video(1));
            return shown >= times[2] && shown <= times[2] + 5;
        },
        3s))
        << shown;
    w->Form_Unload();
    w->close();
}

}  // namespace playbacktest
