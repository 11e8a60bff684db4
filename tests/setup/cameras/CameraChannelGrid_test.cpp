// The channel grid of the camera settings window: its columns, and the rows
// FillChannelDetail writes from a recorder record (counts, the cells of a
// camera's row, the password mask, rows without a camera, a second fill).
#include "setup/cameras/CameraChannelGrid.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/config/Module_DB_Access_Zelm.h"
#include "tests/support/TempAppPath.h"

namespace {

using CameraSetting::ChannelGridSpec;

// Every text 10 twips a character wide.
GridWindow ChannelGridMeasure() {
    // With widths that depend on length alone the fitted columns can be worked out by hand: "NO."
    // gives 30 twips, and 6 pixels at 15 twips add 90, so 120. The length is counted in bytes.
    GridWindow window;
    window.textWidth = [](const std::string& text, bool) { return 10.0 * static_cast<double>(text.size()); };
    return window;
}

// at() throws for a row that does not exist, so a missing row fails the test instead of reading
// past the end.
std::vector<std::string> RowTexts(const GridSpec& grid, std::size_t r) {
    std::vector<std::string> texts;
    for (const GridSpec::Cell& cell : grid.rows.at(r).cells) texts.push_back(cell.text);
    return texts;
}

// The base class supplies appPath_, whose log the row count test reads.
class ChannelGridTest : public testsupport::AppPathTest {};

TEST_F(ChannelGridTest, EighteenColumnsWithThePasswordBrandAndRecordColumnsHidden) {
    const GridSpec grid = ChannelGridSpec();
    ASSERT_EQ(grid.columns.size(), 18u);
    // A width of 0 hides a column: 7 and 8, and 13 to 17. A hidden column may still have a header,
    // as column 7 does.
    const int32_t widths[] = {350, 600, 1200, 1400, 900, 900, 1000, 0, 0, 700, 900, 500, 500, 0, 0, 0, 0, 0};
    for (std::size_t c = 0; c < 18; ++c) EXPECT_EQ(grid.columns[c].twips, widths[c]) << c;
    EXPECT_EQ(grid.columns[0].header, "NO.");
    EXPECT_EQ(grid.columns[5].header, "Video Port");
    EXPECT_EQ(grid.columns[7].header, "Password");
    EXPECT_EQ(grid.columns[12].header, "Audio");
    EXPECT_EQ(grid.columns[13].header, "");
    EXPECT_EQ(grid.columns[0].align, GridSpec::Align::Centre);
    EXPECT_EQ(grid.columns[2].align, GridSpec::Align::Left);
    EXPECT_TRUE(grid.rows.empty());
    EXPECT_TRUE(grid.look.rowSelection);
    EXPECT_TRUE(grid.look.resizableColumns);
    EXPECT_EQ(grid.look.lines, GridSpec::Colour::Rgb(0xC0, 0xC0, 0xC0));
}

TEST_F(ChannelGridTest, TheRowsFollowTheChannelCountUpToSixtyFour) {
    struct Case {
        int16_t count;
        std::size_t rows;
        bool logged;
    };
    // A count of 70 is cut to 64 rows and leaves a log entry. That case stands last because the
    // log is not cleared between the cases, so its entry would show up in a later one.
    for (const Case c : {Case{0, 0, false}, Case{3, 3, false}, Case{70, 64, true}}) {
        ZelmInfo z;
        z.iZelm_Maxchannel = c.count;
        GridSpec grid = ChannelGridSpec();
        CameraSetting::FillChannelDetail(grid, z, ChannelGridMeasure());
        ASSERT_EQ(grid.rows.size(), c.rows) << c.count;
        if (c.rows > 0) {
            EXPECT_EQ(grid.rows.back().cells[0].text, std::to_string(c.rows));
        }
        // The visible columns are fitted even without rows: "NO." + 6 pixels.
        EXPECT_EQ(grid.columns[0].twips, 30 + 90) << c.count;
        // Fitting must pass over the hidden columns; a width fitted to the text would bring the
        // password column into view.
        EXPECT_EQ(grid.columns[7].twips, 0);
        EXPECT_EQ(grid.columns[17].twips, 0);
        EXPECT_EQ(appPath_.LogText().find("Form_CameraSetting - FillChannelDetail") != std::string::npos,
                  c.logged)
            << c.count;
    }
}

TEST_F(ChannelGridTest, ACameraRowShowsItsSettingsAndOnlyTheMaskOfItsPassword) {
    ZelmInfo z;
    z.iZelm_Maxchannel = 4;
    z.iZelm_VideoPort = 6036;
    // Index 2 is left out, so row 3 stands for a channel without a camera between channels that
    // have one.
    for (std::size_t c : {0u, 1u, 3u}) {
        z.sSub_CH_IP[c] = "192.168.0." + std::to_string(c + 10);
        z.sSub_CH_Name[c] = "door";
        z.iSub_CH_HttpPort[c] = 8080;
        z.sSub_CH_UserName[c] = "root";
        // Five letters, one of them longer than a byte in UTF-8, must give five asterisks: the
        // mask counts characters, not bytes.
        z.sSub_CH_Password[c] = "pässw";
        z.iPower[c] = 7;
        z.sSub_CH_VideoFormat[c] = "h264";
        z.sSub_CH_Resolution[c] = "1280x720";
        z.iSub_CH_Brand[c] = 42;
        z.iSub_ChannelID[c] = static_cast<int16_t>(c + 21);
        z.iSub_CH_VideoID[c] = 2;
    }
    // The two flags are read differently. A PTZ value of -1 shows "O" and "True", whereas audio
    // shows "O" for 1 and "X" for -1, with the plain number kept in column 15.
    z.bSub_CH_PTZ[0] = -1;
    z.iSub_CH_Audio[0] = 1;
    z.iSub_CH_Audio[1] = -1;
    GridSpec grid = ChannelGridSpec();
    CameraSetting::FillChannelDetail(grid, z, ChannelGridMeasure());
    ASSERT_EQ(grid.rows.size(), 4u);
    // Format and resolution are stored in small letters here and shown in capitals.
    EXPECT_EQ(RowTexts(grid, 0),
              (std::vector<std::string>{"1", "7", "door", "192.168.0.10", "8080", "6036", "root", "*****", "",
                                        "H264", "1280X720", "O", "O", "42", "True", "1", "21", "2"}));
    EXPECT_EQ(RowTexts(grid, 1),
              (std::vector<std::string>{"2", "7", "door", "192.168.0.11", "8080", "6036", "root", "*****", "",
                                        "H264", "1280X720", "X", "X", "42", "False", "-1", "22", "2"}));
    std::vector<std::string> numberOnly(18);
    numberOnly[0] = "3";
    EXPECT_EQ(RowTexts(grid, 2), numberOnly);
    EXPECT_EQ(grid.rows[3].cells[5].text, "6036") << "the recorder's video port in every camera row";
    // The hidden cells are searched as well, so the password must be missing from the grid's data
    // and not merely from view.
    for (const GridSpec::Row& row : grid.rows)
        for (const GridSpec::Cell& cell : row.cells) EXPECT_EQ(cell.text.find("pässw"), std::string::npos);
    // Fitted to the widest text: "192.168.0.10" and 6 pixels.
    EXPECT_EQ(grid.columns[3].twips, 120 + 90);

    // A second fill gives the same grid.
    const GridSpec once = grid;
    // The fill has to replace the rows: appending would give eight instead of four.
    CameraSetting::FillChannelDetail(grid, z, ChannelGridMeasure());
    EXPECT_EQ(grid, once);
}

}  // namespace
