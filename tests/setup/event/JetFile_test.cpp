// Database files written from nothing and read back by an independent
// reader: the tables it lists, the columns it sees and every row's values,
// over many pages, both forms of usage map and awkward texts.
#include "setup/event/JetFile.h"

#include "tests/setup/event/MdbReadBack.h"
#include "tests/support/TempAppPath.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>
#include <climits>
#include <filesystem>
#include <string>
#include <vector>

namespace jetfiletest {

namespace fs = std::filesystem;
using JetFile::ColumnType;

// The order counts: AddRow takes its values by position, so the event rows in these tests give
// time, Zelm, CH, mode and trigger in just this order. A Text column carries its width, a Long
// column has none.
const std::vector<JetFile::Column> kEventColumns = {{"EventTime", ColumnType::Text, 50},
                                                    {"Zelm", ColumnType::Long},
                                                    {"CH", ColumnType::Long},
                                                    {"Event_Mode", ColumnType::Text, 50},
                                                    {"TriggerID", ColumnType::Long}};
// The widths 50 and 255 are the limits that the cutting test below goes up to and then past.
const std::vector<JetFile::Column> kLogColumns = {{"LogTime", ColumnType::Text, 50},
                                                  {"LoginUser", ColumnType::Text, 50},
                                                  {"Description", ColumnType::Text, 255}};

class JetFileTest : public ::testing::Test {
protected:
    // Tests on this fixture are skipped when the reader is not available. The failure test at the
    // end of the file is a plain TEST that reads nothing back, so it runs either way.
    void SetUp() override {
        if (!mdbreadback::Available()) GTEST_SKIP() << mdbreadback::kMissing;
    }
    // Writes the rows into a new file and → its path ("" when the writer failed).
    std::string Write(const std::string& table, const std::vector<JetFile::Column>& columns,
                      const std::vector<std::vector<JetFile::Value>>& rows, uint32_t inlineMapLimit = 0,
                      int* cut = nullptr) {
        // The counter gives each call its own name. O_EXCL refuses a name that exists, so a second
        // Write of the same table within one test would fail without it.
        const std::string path = (dir_.path() / (table + std::to_string(++files_) + ".mdb")).string();
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL, 0644);
        if (fd < 0) return "";
        JetFile::Writer writer(fd, table, columns, 1'780'000'000);
        // Zero means that the writer keeps the limit it starts with.
        if (inlineMapLimit) writer.SetInlineMapLimit(inlineMapLimit);
        bool ok = true;
        // The && stops at the first refused row: later rows are not offered, Finish is not called,
        // and the caller gets the empty path.
        for (const auto& row : rows) ok = ok && writer.AddRow(row);
        ok = ok && writer.Finish();
        ::close(fd);
        // Handed over whether or not the writing succeeded; the count lives in the writer, so it
        // can still be read after the descriptor is closed.
        if (cut) *cut = writer.cut();
        return ok ? path : "";
    }

    testsupport::TempDir dir_;
    int files_ = 0;
};

TEST_F(JetFileTest, TheReaderSeesTheTableItsColumnsAndEveryRowOverManyPagesWithEitherMap) {
    // Enough rows for dozens of data pages; numbers at their extremes.
    std::vector<std::vector<JetFile::Value>> rows;
    std::vector<std::vector<std::string>> expected;
    for (int32_t i = 0; i < 9000; ++i) {
        // Row 1 holds INT32_MIN, row 2 INT32_MAX and the others -i, so the column runs through
        // zero and negative numbers as well as both extremes.
        const int32_t big = i == 1 ? INT32_MIN : i == 2 ? INT32_MAX : -i;
        const std::string time = "2026-01-01 00:00:" + std::to_string(i);
        // Varies the row length: row 49 gets 49 letters, row 50 an empty text, and multiples of 3
        // the plain "MD". Rows of unequal size fill the pages unevenly.
        const std::string mode = i % 3 == 0 ? "MD" : std::string(static_cast<size_t>(i % 50), 'x');
        rows.push_back({time, i % 17, big, mode, i});
        expected.push_back({time, std::to_string(i % 17), std::to_string(big), mode, std::to_string(i)});
    }
    for (const uint32_t inlineLimit : {0u, 1u}) {  // the map inline, then in bitmap pages
        SCOPED_TRACE(inlineLimit);
        const std::string file = Write("EVENTLOG", kEventColumns, rows, inlineLimit);
        ASSERT_FALSE(file.empty());
        EXPECT_GT(fs::file_size(file), 40 * JetFile::kPageSize);
        EXPECT_EQ(mdbreadback::Tables(file), std::vector<std::string>{"EVENTLOG"});
        // With the second argument true the reader lists the system table too, so the catalogue
        // itself has to be readable.
        EXPECT_EQ(mdbreadback::Tables(file, true), (std::vector<std::string>{"MSysObjects", "EVENTLOG"}));
        EXPECT_EQ(
            mdbreadback::Columns(file, "EVENTLOG"),
            (std::vector<std::string>{"[EventTime] Text (50)", "[Zelm] Long Integer", "[CH] Long Integer",
                                      "[Event_Mode] Text (50)", "[TriggerID] Long Integer"}));
        // Compared inside EXPECT_TRUE so that a mismatch prints this message and not the lists of
        // 9000 rows.
        EXPECT_TRUE(mdbreadback::Rows(file, "EVENTLOG") == expected) << "every row, in the order added";
    }
}

TEST_F(JetFileTest, AwkwardTextsReadBackWholeAndLongOnesAreCutToTheirColumn) {
    const std::string longest50(50, 'u');
    // 254 letters and one two-byte character make 255 characters in 256 bytes. It must come back
    // uncut, which shows that the width is not counted in UTF-8 bytes.
    const std::string longest255 = std::string(254, 'd') + "\xC3\xA9";  // 255 characters, the last two bytes
    // After 49 letters its two units would end at 51, past the width of 50. Half a pair is no
    // character, so the whole of it is dropped and 49 letters remain.
    const std::string emoji = "\xF0\x9F\x98\x80";                       // one character, two UTF-16 units
    const struct {
        std::string user, description;          // written
        std::string userBack, descriptionBack;  // read back
    } cases[] = {
        {"O'Brien, \"Pat\"", "said \"stop\"\nthen, left", "O'Brien, \"Pat\"", "said \"stop\"\nthen, left"},
        {"", "", "", ""},
        {"Grüße Ωμέγα Жук", "監視カメラ 1 番", "Grüße Ωμέγα Жук", "監視カメラ 1 番"},
        {longest50, longest255, longest50, longest255},
        {longest50 + "more", longest255 + "more", longest50, longest255},
        // A cut never parts the two halves of a character.
        {std::string(49, 'e') + emoji, "x", std::string(49, 'e'), "x"},
        // Stored text beginning with the bytes FF FE marks another form.
        {"\xEF\xBB\xBF"
         "ab",
         "\xEF\xBB\xBF",
         "\xEF\xBB\xBF"
         "ab",
         "\xEF\xBB\xBF"},
    };
    std::vector<std::vector<JetFile::Value>> rows;
    std::vector<std::vector<std::string>> expected;
    for (const auto& c : cases) {
        rows.push_back({std::string("t"), c.user, c.description});
        expected.push_back({"t", c.userBack, c.descriptionBack});
    }
    int cut = 0;
    const std::string file = Write("SYSTEMLOG", kLogColumns, rows, 0, &cut);
    ASSERT_FALSE(file.empty());
    // Counts values, not rows: the row with "more" on both texts gives two, the row ending in the
    // emoji gives one.
    EXPECT_EQ(cut, 3);
    EXPECT_EQ(mdbreadback::Columns(file, "SYSTEMLOG"),
              (std::vector<std::string>{"[LogTime] Text (50)", "[LoginUser] Text (50)",
                                        "[Description] Text (255)"}));
    const auto back = mdbreadback::Rows(file, "SYSTEMLOG");
    // Must stop the test on a difference, because the loop below indexes both lists by the same
    // number.
    ASSERT_EQ(back.size(), expected.size());
    for (size_t i = 0; i < back.size(); ++i) EXPECT_EQ(back[i], expected[i]) << "row " << i;
}

TEST(JetFileWriter, ValuesThatDoNotSuitTheColumnsOrAFileThatCannotBeWrittenFail) {
    testsupport::TempDir dir;
    const std::string path = (dir.path() / "t.mdb").string();
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0);
    const std::vector<std::vector<JetFile::Value>> wrong = {
        {std::string("t"), 1, 2, std::string("MD")},                    // a value short
        {std::string("t"), std::string("1"), 2, std::string("MD"), 3},  // text for a number
        {int32_t{1}, 1, 2, std::string("MD"), 3},                       // number for a text
    };
    for (const auto& row : wrong) {
        // A new writer for each row, since a failure stays with its writer: the well-formed row
        // after the wrong one is refused as well, and so is Finish.
        JetFile::Writer writer(fd, "EVENTLOG", kEventColumns, 0);
        EXPECT_FALSE(writer.AddRow(row));
        EXPECT_FALSE(writer.AddRow({std::string("t"), 1, 2, std::string("MD"), 3}))
            << "nothing after a failure";
        EXPECT_FALSE(writer.Finish());
    }
    ::close(fd);

    // On Linux this device opens normally but fails each write with "no space left", which stands
    // in for a full disk.
    const int full = ::open("/dev/full", O_WRONLY);
    ASSERT_GE(full, 0);
    JetFile::Writer writer(full, "EVENTLOG", kEventColumns, 0);
    bool added = true;
    for (int i = 0; i < 1000 && added; ++i)
        added = writer.AddRow({std::string("t"), 1, 2, std::string("MD"), i});
    // The failed write may show in AddRow or not until Finish, depending on when pages go out, so
    // the test accepts either. Finish is called only if all 1000 rows were taken.
    EXPECT_FALSE(added && writer.Finish());
    ::close(full);
}

}  // namespace jetfiletest
