// The search panel's cells as the playback window draws them offscreen, on
// a real database file: a searched month shows every day's number over the
// picture of its event level, the chosen day inside a red frame, and the
// channel grid shows every channel's number on the colour of its state.
// Pictures and numbers are read back from the rendered grids.
#include "client/playback/Form_PlayBack.h"
#include "common/command/SessionTable.h"
#include "common/runtime/modTimeZone.h"
#include "tests/client/playback/PlaybackFakes.h"
#include "tests/client/playback/PlaybackForm.h"
#include "tests/common/config/EventLogTest.h"

#include <QFontMetrics>
#include <QPointer>
#include <QTableWidget>
#include <QTest>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <map>

namespace playbacktest {

namespace {

using testsupport::TestEvent;

// What the text of a cell adds to it: the columns where `with` and
// `without` differ inside `r`.
int TextWidth(const QImage& with, const QImage& without, QRect r) {
    r &= with.rect();
    int left = INT_MAX, right = -1;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (with.pixel(x, y) != without.pixel(x, y)) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    return right < 0 ? 0 : right - left + 1;
}

// The grid's viewport as it shows, and again with every cell's text taken
// away (the texts come back).
std::pair<QImage, QImage> ShotsWithAndWithoutText(QTableWidget* grid) {
    const QImage with = grid->viewport()->grab().toImage();
    std::map<QTableWidgetItem*, QString> texts;
    for (int r = 0; r < grid->rowCount(); ++r)
        for (int c = 0; c < grid->columnCount(); ++c)
            if (QTableWidgetItem* item = grid->item(r, c)) {
                texts[item] = item->text();
                item->setText(QString());
            }
    const QImage without = grid->viewport()->grab().toImage();
    for (auto& [item, text] : texts) item->setText(text);
    return {with, without};
}

// Half the width the cell's text takes in its font: a number cut to one
// digit or to an ellipsis stays below it.
int HalfTextWidth(const QTableWidgetItem* item) {
    return QFontMetrics(item->font()).horizontalAdvance(item->text()) / 2;
}

class PlaybackCellsTest : public testsupport::EventLogTest {
protected:
    PlaybackState state;
    dravik::FakeDravik dravik;

    void SetUp() override {
        EventLogTest::SetUp();
        modTimeZone::SetRuleSource([] { return std::string("UTC0"); });
        std::filesystem::copy(std::filesystem::path(CADDOW_BIN_DIR) / "Images",
                              std::filesystem::path(g_AppPath) / "Images",
                              std::filesystem::copy_options::recursive);
        ResetStation();
        AddRecorder(0, "Gate", 16);
        ZelmInfo& z = g_ZelmInfo[0];
        z.iZelm_Maxchannel = 16;
        for (int c = 0; c < 16; ++c) {
            z.sSub_CH_IP[size_t(c)] = "cam" + std::to_string(c + 1);
            z.iSub_ChannelID[size_t(c)] = int16_t(c + 1);
        }
        g_ZelmAlive.fill(-1);
    }
    void TearDown() override {
        modTimeZone::SetRuleSource({});
        EventLogTest::TearDown();
    }

    Form_PlayBack* Open() {
        PlayBackLogic::Seams seams;
        seams.log = [](const std::string&, const std::string&) {};
        return ShowPlaybackForm(state, dravik, std::move(seams));
    }
    static void Click(QTableWidget* grid, int row, int col) {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualItemRect(grid->item(row, col)).center());
    }
};

}  // namespace

TEST_F(PlaybackCellsTest, CalendarAndChannelCellsShowTheirNumbersOverTheirPictures) {
    QPointer<Form_PlayBack> w = Open();
    QTableWidget* channels = w->Grid(playback::Grid::Grid_Zelm_SubCH);
    Click(channels, 2, 6);  // channel 12
    ASSERT_EQ(state.colSelCH, std::vector<int16_t>{12});
    {
        const auto [with, without] = ShotsWithAndWithoutText(channels);
        for (int ch = 1; ch <= 16; ++ch) {
            SCOPED_TRACE("channel " + std::to_string(ch));
            QTableWidgetItem* item = channels->item(2 * ((ch - 1) / 8), 2 * ((ch - 1) % 8));
            const QRect r = channels->visualItemRect(item) & without.rect();
            EXPECT_GE(TextWidth(with, without, r), HalfTextWidth(item));
            EXPECT_EQ(without.pixelColor(r.topLeft() + QPoint(1, 1)),
                      ch == 12 ? QColor(0x00, 0x00, 0xFF) : QColor(0x01, 0x01, 0x01));
        }
    }

    // March 2025 (the 1st a Saturday), recorded every day, day d with d % 5
    // events of channel 12: a busiest day of 4, one level an event.
    for (int d = 1; d <= 31; ++d)
        for (int k = 0; k < d % 5; ++k)
            Add({.zelm = 1,
                 .ch = 12,
                 .time = int32_t(modTimeZone::MakeDateTime(2025, 3, d, 10, k, 0).Seconds)});
    state.iCalYear = state.iSearchYear = 2025;
    state.iCalMonth = state.iSearchMonth = 3;
    state.sSearchCHList = "12";
    state.sRecDays = std::string(31, '1');
    state.lRecBegin = 1;
    state.lRecEnd = 2'000'000'000;
    state.bSearched = true;
    w->Search()->GetEventCountinDay();
    w->Search()->PutDay(0, 2025, 3);
    QTableWidget* month = w->Grid(playback::Grid::Grid_DateShow);
    const auto cell = [&](int d) { return std::pair{2 * ((d + 5) / 7), 2 * ((d + 5) % 7)}; };
    Click(month, cell(20).first, cell(20).second);
    ASSERT_TRUE(state.bDaySelected);

    const auto [with, without] = ShotsWithAndWithoutText(month);
    const QColor blue(0x5A, 0x70, 0xB9), red(0xFF, 0x00, 0x00);
    // The bar of 0 to 4 events, out of the picture's 19 rows.
    static constexpr int kBarRows[] = {0, 4, 8, 12, 17};
    for (int d = 1; d <= 31; ++d) {
        SCOPED_TRACE("day " + std::to_string(d));
        QTableWidgetItem* item = month->item(cell(d).first, cell(d).second);
        ASSERT_EQ(item->text(), QString::number(d));
        const QRect r = month->visualItemRect(item) & without.rect();
        EXPECT_GE(TextWidth(with, without, r), HalfTextWidth(item));
        int bar = 0;
        while (bar < r.height() && without.pixelColor(r.center().x(), r.bottom() - bar) == blue) ++bar;
        EXPECT_NEAR(bar, kBarRows[d % 5] * r.height() / 19, 1);
        EXPECT_EQ(without.pixelColor(r.left(), r.center().y()) == red, d == 20) << "the chosen day's frame";
    }
    w->Form_Unload();
    delete w.data();
}

}  // namespace playbacktest
