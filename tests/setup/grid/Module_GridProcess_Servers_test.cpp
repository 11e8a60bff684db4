// The notification profiles' grids: page 6's server lists written into the
// page's layout, and page 10's read-only overview, on profiles filled by
// hand.
#include "setup/grid/Module_GridProcess.h"

#include "common/runtime/Module_PublicFunction_Lang.h"
#include "tests/setup/grid/PainterTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gridprocessserverstest {
namespace {

using namespace Module_GridProcess;
using paintertest::CharacterWindow;
using paintertest::PageSixGrids;
using Texts = std::vector<std::string>;

using ServerGridTest = paintertest::PainterTest;

// Profile 1 set up in every kind with eight-character passwords; profile 2
// with every key field empty and the rest filled; profile 3 set up with
// empty passwords and ports of 0.
ListenServerProfiles Profiles() {
    // Profiles are numbered from 1, and the number doubles as the index. The values are
    // positional: seven mail fields, five FTP fields, five alert fields, then the sound's name and
    // path.
    ListenServerProfiles profiles;
    ListenServerInfo& one = profiles[1];
    // Each of the three passwords has eight characters, so the expected mask is eight stars in
    // every grid.
    one = {"Station",
           "smtp.example.org",
           587,
           "mailer",
           "m@il-Pw8",
           "Guard",
           "guard@example.org",
           "10.0.0.9",
           21,
           "ftpuser",
           "Ftp-Pw-8",
           "/events",
           "10.0.0.10",
           8080,
           "alerter",
           "Alrt-Pw8",
           "Alarm!",
           "Siren",
           "/opt/wav/siren.wav"};
    ListenServerInfo& two = profiles[2];
    // The empty key fields are the sender name, the FTP address and the alert address. The other
    // fields are filled on purpose: a grid that showed any of them, port 2121 for instance, would
    // be treating an unset profile as set.
    two = {"",
           "smtp.two.org",
           25,
           "u2",
           "secret-two",
           "N2",
           "two@example.org",
           "",
           2121,
           "f2",
           "ftp-two",
           "/two",
           "",
           9090,
           "a2",
           "alert-two",
           "Two",
           "Bell",
           "/opt/wav/two.wav"};
    ListenServerInfo& three = profiles[3];
    // The counterpart of profile 2: the key fields are set and nearly everything else is empty or
    // 0. Such a profile counts as set, so its ports must appear as "0" rather than as blanks.
    three = {"Three", "",          0, "", "", "", "",     "10.0.0.30",        0, "", "",
             "",      "10.0.0.31", 0, "", "", "", "Horn", "/opt/wav/horn.wav"};
    return profiles;
}

// The texts of a grid's rows, without the cells past the columns.
std::vector<Texts> RowTexts(const GridSpec& grid) {
    // The column count decides the length of each row, and a cell that a row lacks reads as an
    // empty text. Rows with fewer cells than columns can thus be compared with full rows.
    std::vector<Texts> rows;
    for (size_t r = 0; r < grid.rows.size(); ++r) {
        Texts texts;
        for (size_t c = 0; c < grid.columns.size(); ++c)
            texts.push_back(c < grid.rows[r].cells.size() ? grid.rows[r].cells[c].text : "");
        rows.push_back(texts);
    }
    return rows;
}

Texts Headers(const GridSpec& grid) {
    Texts headers;
    for (const GridSpec::Column& c : grid.columns) headers.push_back(c.header);
    return headers;
}

// ------------------------------------------------------------------ page 6

TEST_F(ServerGridTest, EachKindWritesItsProfilesWithMaskedPasswordsAndUnsetProfilesAsTheirNumber) {
    const ListenServerProfiles profiles = Profiles();
    // Column 0 stays empty and column 1 holds the profile number, so the fields start at column 2.
    // An unset profile keeps its row with the number alone. The sound grid lists only profile 1,
    // although profiles 2 and 3 have sounds as well.
    const std::vector<std::vector<Texts>> expected = {
        {{"", "1", "Station", "smtp.example.org", "587", "mailer", "********", "Guard", "guard@example.org"},
         {"", "2", "", "", "", "", "", "", ""},
         {"", "3", "Three", "", "0", "", "", "", ""}},
        {{"", "1", "10.0.0.9", "21", "ftpuser", "********", "/events"},
         {"", "2", "", "", "", "", ""},
         {"", "3", "10.0.0.30", "0", "", "", ""}},
        {{"", "1", "10.0.0.10", "8080", "alerter", "********", "Alarm!"},
         {"", "2", "", "", "", "", ""},
         {"", "3", "10.0.0.31", "0", "", "", ""}},
        {{"", "1", "Siren", "/opt/wav/siren.wav"}},
    };
    for (int16_t kind = 0; kind < 4; ++kind) {
        ServerGrids grids = PageSixGrids();
        // The copy gives the state before drawing, both for the headers, which must survive, and
        // for the three grids that this kind must not touch.
        const ServerGrids before = grids;
        EventListDraw(grids, kind, profiles);
        const GridSpec& grid = grids[size_t(kind)];
        // The sound grid has one data row yet takes the same 4 * 350 + 45 = 1445 twips as the
        // others, so the grids keep one height.
        EXPECT_EQ(RowTexts(grid), expected[size_t(kind)]) << kind;
        // Four rows of 350 and the frame, the sound grid too.
        EXPECT_EQ(grid.heightTwips, 1445) << kind;
        // Whole rows are selected in the sound grid only.
        EXPECT_EQ(grid.look.rowSelection, kind == kWarningSounds) << kind;
        EXPECT_EQ(Headers(grid), Headers(before[size_t(kind)])) << "the page's headers stay";
        for (size_t other = 0; other < 4; ++other) {
            if (other != size_t(kind)) {
                EXPECT_EQ(grids[other], before[other]) << kind << " drew " << other;
            }
        }
    }
    // A page with its full layout has a cell for every field, so nothing is left out and nothing
    // is logged.
    EXPECT_EQ(LogLines("EventListDraw"), 0u);
}

TEST_F(ServerGridTest, AKindOutsideTheFourChangesNothing) {
    // These are the nearest values outside the range 0 to 3 on either side. The kind picks a grid
    // by index, so it must be checked before it is used.
    for (const int16_t kind : {int16_t(4), int16_t(-1)}) {
        ServerGrids grids = PageSixGrids();
        const ServerGrids before = grids;
        EventListDraw(grids, kind, Profiles());
        EXPECT_EQ(grids, before) << kind;
    }
}

TEST_F(ServerGridTest, ARedrawReplacesWhatAnEarlierOneWroteAndShowsTheWorkingCopy) {
    // Drawing without profiles reads the working copy. The saved list gets a different address for
    // profile 2, which would show up in the grid if the wrong list were read.
    g_ListenServerEdit = Profiles();
    g_ListenServer[2].sFTPserverIP = "10.9.9.9";  // saved, since changed
    ServerGrids grids = PageSixGrids();
    EventListDraw(grids, kFtpServers);
    EXPECT_EQ(RowTexts(grids[1])[0][2], "10.0.0.9");
    // Profile 1's server cleared and profile 2's set, not yet saved.
    g_ListenServerEdit[1].sFTPserverIP.clear();
    g_ListenServerEdit[2].sFTPserverIP = "10.0.0.20";
    EventListDraw(grids, kFtpServers);
    EXPECT_EQ(RowTexts(grids[1])[0], (Texts{"", "1", "", "", "", "", ""}));
    // Once the address is set, the fields that were already waiting in profile 2 appear. The mask
    // has one star for each character: "ftp-two" has seven, so seven stars.
    EXPECT_EQ(RowTexts(grids[1])[1], (Texts{"", "2", "10.0.0.20", "2121", "f2", "*******", "/two"}));
}

TEST_F(ServerGridTest, TheMailGridIsGivenItsColumnsAndRowsAndOtherGridsLoseOnlyTheCellsTheyLack) {
    // The mail grid is laid out by the draw itself, so it may start without columns or rows. The
    // other kinds write into the columns and rows they find.
    ServerGrids grids;  // nothing laid out
    EventListDraw(grids, kMailServers, Profiles());
    const GridSpec& mail = grids[0];
    ASSERT_EQ(mail.columns.size(), 9u);
    ASSERT_EQ(mail.rows.size(), 3u);
    EXPECT_EQ(RowTexts(mail)[0][6], "********");
    EXPECT_EQ(mail.look.scrollBars, GridSpec::ScrollBars::Horizontal);
    // Columns 0 and 1 hold no profile field, so the check of the left alignment starts at 2.
    for (size_t c = 2; c < 9; ++c) EXPECT_EQ(mail.columns[c].align, GridSpec::Align::Left) << c;
    // The header and three profiles make four rows, here at the standard row height and not at the
    // 350 twips of the page's own layout.
    EXPECT_EQ(mail.heightTwips, 4 * GridSpec::kRowTwips + 45);
    // Nothing may be logged up to this point, so the single line counted at the end belongs to the
    // alert grid.
    EXPECT_EQ(LogLines("EventListDraw"), 0u);

    // An alert grid of four columns and two rows: the third profile and the
    // fields past column 3 are left out, with one line.
    GridSpec& alert = grids[2];
    alert.columns.resize(4);
    alert.AddRow();
    alert.AddRow();
    EventListDraw(grids, kAlertServers, Profiles());
    // Columns 0 to 3 take the empty cell, the number, the address and the port. User, password and
    // text have no column and profile 3 has no row; all of that together gives one log line, not
    // one for each cell.
    EXPECT_EQ(RowTexts(alert), (std::vector<Texts>{{"", "1", "10.0.0.10", "8080"}, {"", "2", "", ""}}));
    EXPECT_EQ(LogLines("Module_GridProcess - EventListDraw"), 1u);
}

// ----------------------------------------------------------------- page 10

ServerGrids Overview(int32_t width, const ListenServerProfiles& profiles) {
    // The grids start without columns, so everything the tests see in them comes from the draw.
    // All four get the same width, while the text they need differs, which is why a given width
    // can suit one grid and be too narrow for another.
    ServerGrids grids;
    for (GridSpec& grid : grids) {
        grid.widthTwips = width;
        grid.heightTwips = 2000;
    }
    EventListTotalDraw(grids, CharacterWindow(), profiles);
    return grids;
}

TEST_F(ServerGridTest, TheOverviewListsEveryKindUnderItsHeadersWithTheNumberFirst) {
    const ServerGrids grids = Overview(30000, Profiles());
    // The headers are compared letter for letter, and the widths expected in the next test count
    // those letters.
    const std::vector<Texts> headers = {
        {"Item", "Sender Name", "Mail Server", "Server Port", "User", "Password", "Adressee Name",
         "Mail Addrrss"},
        {"Item", "Server IP", "Server Port", "User", "Password", "Path"},
        {"Item", "Server IP", "Server Port", "User", "Password", "Text"},
        {"Item", "Sound Description", "Sound File Path"},
    };
    // The same cells as on page 6 without its empty first column: the number comes first,
    // passwords are masked, and unset profiles show their number only.
    const std::vector<std::vector<Texts>> rows = {
        {{"1", "Station", "smtp.example.org", "587", "mailer", "********", "Guard", "guard@example.org"},
         {"2", "", "", "", "", "", "", ""},
         {"3", "Three", "", "0", "", "", "", ""}},
        {{"1", "10.0.0.9", "21", "ftpuser", "********", "/events"},
         {"2", "", "", "", "", ""},
         {"3", "10.0.0.30", "0", "", "", ""}},
        {{"1", "10.0.0.10", "8080", "alerter", "********", "Alarm!"},
         {"2", "", "", "", "", ""},
         {"3", "10.0.0.31", "0", "", "", ""}},
        {{"1", "Siren", "/opt/wav/siren.wav"}},
    };
    using Align = GridSpec::Align;
    const std::vector<std::vector<Align>> aligns = {
        {Align::Centre, Align::Left, Align::Left, Align::Left, Align::Left, Align::Left, Align::Left,
         Align::Left},
        {Align::Centre, Align::Left, Align::Centre, Align::Left, Align::Left, Align::Left},
        {Align::Centre, Align::Left, Align::Centre, Align::Left, Align::Left, Align::Left},
        {Align::Centre, Align::Left, Align::Left},
    };
    for (size_t k = 0; k < 4; ++k) {
        const GridSpec& grid = grids[k];
        EXPECT_EQ(Headers(grid), headers[k]) << k;
        EXPECT_EQ(RowTexts(grid), rows[k]) << k;
        std::vector<Align> seen;
        for (const GridSpec::Column& c : grid.columns) seen.push_back(c.align);
        EXPECT_EQ(seen, aligns[k]) << k;
        EXPECT_EQ(grid.look.scrollBars, GridSpec::ScrollBars::Horizontal) << k;
        // Fitted, then spread over the whole width less the frame.
        int32_t total = 0;
        for (const GridSpec::Column& c : grid.columns) total += c.twips;
        // Each column is rounded to whole twips, so the sum may miss 29955 by up to one twip for
        // each column; for the mail grid that is 8.
        EXPECT_NEAR(total, 30000 - 45, double(grid.columns.size())) << k;
        // One header row plus the data rows: three profiles in the first three grids, one sound in
        // the last. The starting height of 2000 is not kept.
        EXPECT_EQ(grid.heightTwips, (k == 3 ? 2 : 4) * GridSpec::kRowTwips + 45) << k;
    }
    // Drawn again from the working copy, the same grids.
    g_ListenServerEdit = Profiles();
    // Filled from empty profiles first, so the second draw has to replace the rows and refit the
    // columns. The height goes back to 2000 so that both results start from the same box.
    ServerGrids again = Overview(30000, ListenServerProfiles{});
    for (GridSpec& grid : again) grid.heightTwips = 2000;
    EventListTotalDraw(again, CharacterWindow());
    EXPECT_EQ(again, grids);
}

TEST_F(ServerGridTest, TheOverviewColumnsStartAtTheirSharesAndAreFittedToTheirTexts) {
    // In a grid too narrow to spread anything, each column keeps its fitted
    // width: the widest of its header (120 a character) and cells (100),
    // and 6 pixels of room.
    const ServerGrids grids = Overview(1000, Profiles());
    std::vector<int32_t> widths;
    for (const GridSpec::Column& c : grids[0].columns) widths.push_back(c.twips);
    // A wide cell beats its header where it needs more: "smtp.example.org" takes 16 * 100 = 1600
    // against 11 * 120 = 1320 for "Mail Server". The masked password takes 800 against 960 for its
    // header, so there the header decides. The room of 90 twips is 6 pixels of 15.
    const std::vector<int32_t> fitted = {4 * 120 + 90, 11 * 120 + 90, 16 * 100 + 90, 11 * 120 + 90,
                                         6 * 100 + 90, 8 * 120 + 90,  13 * 120 + 90, 17 * 100 + 90};
    EXPECT_EQ(widths, fitted);
}

TEST_F(ServerGridTest, FieldsWiderThanTheGridAddARowForTheScrollBarAndTheNumberColumnDoesNotCount) {
    // The sound grid with no sound: headers of 4, 17 and 15 characters, so
    // 570, 2130 and 1890 twips; the fields take 4020 and the frame 45.
    const struct {
        int32_t width;
        int32_t soundHeight;
    } cases[] = {
        {4066, 2 * 300 + 45},
        {4065, 2 * 300 + 45},  // the number column alone overflows
        {4064, 3 * 300 + 45},
        {1000, 3 * 300 + 45},
    };
    for (const auto& c : cases) {
        const ServerGrids grids = Overview(c.width, ListenServerProfiles{});
        EXPECT_EQ(grids[3].heightTwips, c.soundHeight) << c.width;
        // The seven mail field headers have 70 characters, so they need 70 * 120 + 7 * 90 = 9030
        // twips, more than any width here. The five rows are the header, three profiles and the
        // room for the scroll bar.
        EXPECT_EQ(grids[0].heightTwips, 5 * 300 + 45) << "the mail headers need more: " << c.width;
    }
}

}  // namespace
}  // namespace gridprocessserverstest
