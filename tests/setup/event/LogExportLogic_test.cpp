// The log export's rules without a screen: the recorder grid, the query
// range, the file names and fields, and the files written from a real
// configuration database (events and system log), read back whole.
#include "setup/event/LogExportLogic.h"

#include "common/config/Module_DB_Access_EventQuery.h"
#include "common/config/Module_DB_Access_SystemLog.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "tests/common/config/ConfigDbTest.h"
#include "tests/setup/event/MdbReadBack.h"
#include "tests/support/TempAppPath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include <sys/stat.h>

namespace logexportlogictest {

namespace fs = std::filesystem;
using modTimeZone::MakeDateTime;

// Slots count from 0 while recorder numbers count from 1: slot 9 is recorder 10 in the list the
// selection gives.
std::array<bool, LogExport::kSlots> Slots(std::initializer_list<int> used) {
    std::array<bool, LogExport::kSlots> inUse{};
    for (int slot : used) inUse[static_cast<size_t>(slot)] = true;
    return inUse;
}

TEST(LogExportRecorders, TheGridFollowsTheSlotsAndTheMarksDriveSelectAllAndExport) {
    LogExport::RecorderSelection none;
    // With no slot in use the grid still has one row and Select All stays on, so an export for
    // every recorder remains possible.
    none.Initial(Slots({}));
    EXPECT_EQ(none.Rows(), 1);
    EXPECT_TRUE(none.SelectAll());
    EXPECT_TRUE(none.ExportEnabled());
    none.SetSelectAll(false);
    EXPECT_TRUE(none.ExportEnabled()) << "no numbered cell: the button keeps its state";
    none.SetSelectAll(true);
    // "0" is the list's way of saying every recorder; it is given whenever Select All is on, not a
    // recorder of that number.
    EXPECT_EQ(none.RecorderList(), "0");

    LogExport::RecorderSelection two;
    two.Initial(Slots({0, 9}));
    EXPECT_EQ(two.Rows(), 2);
    EXPECT_TRUE(two.Marked(0));
    EXPECT_TRUE(two.Marked(9));
    // Slot 3 is not in use, so the click changes neither its mark nor Select All.
    two.ClickCell(3);  // a grey cell
    EXPECT_TRUE(two.SelectAll());
    EXPECT_FALSE(two.Marked(3));

    // Unmarking one cell takes Select All off with it. Slot 9 is still marked, so the list names
    // recorder 10 and the export stays enabled.
    two.ClickCell(0);
    EXPECT_FALSE(two.SelectAll());
    EXPECT_TRUE(two.ExportEnabled());
    EXPECT_EQ(two.RecorderList(), "10");
    two.ClickCell(9);
    EXPECT_FALSE(two.ExportEnabled()) << "the only marked cell unmarked";
    // An empty list means no recorder and must not be confused with "0", which means every one.
    // The disabled button goes with it.
    EXPECT_EQ(two.RecorderList(), "");
    // One of two used cells marked is not yet all. Only when slot 9 follows does Select All come
    // back by itself, and the list returns to "0".
    two.ClickCell(0);
    EXPECT_FALSE(two.SelectAll());
    two.ClickCell(9);
    EXPECT_TRUE(two.SelectAll()) << "the last unmarked cell marked";
    EXPECT_EQ(two.RecorderList(), "0");

    // Turning Select All off clears the marks of the cells too, so both have to be clicked again
    // before it comes back on.
    two.SetSelectAll(false);
    EXPECT_FALSE(two.ExportEnabled());
    EXPECT_FALSE(two.Marked(0));
    two.ClickCell(0);
    two.ClickCell(9);
    EXPECT_TRUE(two.SelectAll());
}

TEST(LogExportRange, StartMustBeEarlierAndAnUntickedBoxIgnoresThePickers) {
    // The rule source is shared by the whole program. It is fixed here so that the times do not
    // depend on the machine's zone, and is put back to empty at the end.
    modTimeZone::SetRuleSource([] { return std::string("UTC0"); });
    const auto at = MakeDateTime(2026, 5, 1, 12, 0, 0);
    // Equal ends are refused just like reversed ones: the start has to be at least one second
    // earlier.
    EXPECT_FALSE(LogExport::QueryRange({true, at, at}, 5).has_value());
    EXPECT_FALSE(LogExport::QueryRange({true, at, {at.Seconds - 1}}, 5).has_value());
    const auto range = LogExport::QueryRange({true, at, {at.Seconds + 60}}, 5);
    ASSERT_TRUE(range.has_value());
    EXPECT_EQ(range->first, at.Seconds);
    EXPECT_EQ(range->second, at.Seconds + 60);
    // The pickers hold equal times, which would be refused if the box were ticked. Unticked, the
    // range runs from 0 to the second argument, the current time.
    const auto unticked = LogExport::QueryRange({false, at, at}, 1234);
    ASSERT_TRUE(unticked.has_value());
    EXPECT_EQ(*unticked, std::make_pair(0, 1234));
    modTimeZone::SetRuleSource({});
}

TEST(LogExportNames, FolderJoinNameDigitsAndSuffix) {
    EXPECT_EQ(ExportWriter::JoinFolder("/", "a.csv"), "/a.csv");
    EXPECT_EQ(ExportWriter::JoinFolder("/data/logs/", "a.csv"), "/data/logs/a.csv");
    EXPECT_EQ(ExportWriter::JoinFolder("/data/logs", "a.csv"), "/data/logs/a.csv");
    const auto at = MakeDateTime(2026, 3, 4, 5, 6, 7);
    using ExportWriter::Format;
    using ExportWriter::Kind;
    // Month, day and time parts are padded to two digits, so 5:06:07 on 4 March gives
    // 20260304050607. No number is added unless one is passed.
    EXPECT_EQ(ExportWriter::FileName(Kind::Event, Format::Csv, at), "Event_Export_20260304050607.csv");
    EXPECT_EQ(ExportWriter::FileName(Kind::SystemLog, Format::Csv, at, 3),
              "SystemLog_Export_20260304050607_3.csv");
    EXPECT_EQ(ExportWriter::FileName(Kind::Event, Format::Mdb, at), "Event_Export_20260304050607.mdb");
    EXPECT_EQ(ExportWriter::FileName(Kind::SystemLog, Format::Mdb, at, 2),
              "SystemLog_Export_20260304050607_2.mdb");
}

TEST(LogExportFields, QuotingAndMendedBytes) {
    // One replacement character is written for each bad byte, not for each broken sequence: the
    // two bytes of the cut sequence give two, the three bytes of the surrogate give three. A zero
    // byte counts as bad, too, which is why that text is built with an explicit length.
    const struct {
        std::string in, field;
        bool mended;
    } cases[] = {
        {"plain", "plain", false},
        {"a,b", "\"a,b\"", false},
        {"say \"hi\"", "\"say \"\"hi\"\"\"", false},
        {"two\r\nlines", "\"two\r\nlines\"", false},
        {"caf\xC3\xA9", "caf\xC3\xA9", false},
        {std::string("a\0b", 3),
         "a\xEF\xBF\xBD"
         "b",
         true},
        {"bad\xFF", "bad\xEF\xBF\xBD", true},
        {"cut\xE2\x82", "cut\xEF\xBF\xBD\xEF\xBF\xBD", true},
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD", true},                  // overlong
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", true},  // surrogate
    };
    for (const auto& c : cases) {
        // A copy, because MakeValidUtf8 mends the text in place and returns whether it changed
        // anything. The field is then made from the mended text, the same order an export needs.
        std::string text = c.in;
        EXPECT_EQ(ExportWriter::MakeValidUtf8(text), c.mended) << c.in;
        EXPECT_EQ(ExportWriter::CsvField(text), c.field) << c.in;
    }
}

// The page as the logic sees it: answers recorded, the folder chosen at
// once, the job run to its end.
class FakeView : public LogExport::LogExportView {
public:
    void ShowRecorders(const LogExport::RecorderSelection&) override {}
    void ShowUsers(const std::vector<std::string>& u) override { users = u; }
    // A null pointer stands for a cleared grid and is kept as nullopt, distinct from an empty
    // list. Rows are copied so that a test can look at them after the call has returned.
    void ShowPreview(const std::vector<SystemLogItem>* rows) override {
        preview = rows ? std::optional<std::vector<SystemLogItem>>(*rows) : std::nullopt;
        ++previews;
    }
    void SetLogRange(modTimeZone::DateTime s, modTimeZone::DateTime) override { logStart = s; }
    void ResetConditions(modTimeZone::DateTime, modTimeZone::DateTime) override {}
    // Answers within the call, so no test has to wait for a dialog.
    void ChooseFolder(std::function<void(const std::string&)> chosen) override { chosen(folder); }
    void Inform(const std::string& text) override { messages.push_back(text); }
    void SetBusy(bool b) override { busy = b; }
    void SetProgress(int, int) override {}
    // Runs the job to its end before returning, so a test can read the file on the line after the
    // export. The last tick, the one returning false, is not counted, and the count adds up over
    // several exports.
    void RunJob(std::function<bool()> tick) override {
        while (tick()) ++ticks;
    }
    void ShowPage() override {}

    std::string folder;
    std::vector<std::string> users;
    std::optional<std::vector<SystemLogItem>> preview;
    int previews = 0;
    modTimeZone::DateTime logStart;
    std::vector<std::string> messages;
    bool busy = false;
    int ticks = 0;
};

// The order of directory_iterator is unspecified, so the paths are sorted to compare them with a
// fixed list. Whatever lies in the folder is returned, including files that a test put there
// itself.
std::vector<fs::path> Files(const fs::path& dir) {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(dir)) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

// Binary, so that the \r\n line ends are compared as written. A file that cannot be opened gives
// an empty text.
std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class LogExportFiles : public testsupport::ConfigDbTest {
protected:
    void SetUp() override {
        ConfigDbTest::SetUp();
        // UTC keeps the expected texts the same on any machine; a test that needs another zone
        // sets its own rule afterwards, and TearDown clears it.
        modTimeZone::SetRuleSource([] { return std::string("UTC0"); });
        view_.folder = out_.path().string();
    }
    void TearDown() override {
        modTimeZone::SetRuleSource({});
        ConfigDbTest::TearDown();
    }
    // Writes straight into the table, past the program's own saving of events. Here zelm is the
    // recorder number, so 3 belongs to slot 2 of the selection.
    void AddEvent(const std::string& mode, int zelm, int ch, int32_t time, int source) {
        Insert(
            "EventLog",
            {{"Event_Mode", mode}, {"Zelm", zelm}, {"CH", ch}, {"TimeStamp", time}, {"Source_ID", source}});
    }
    LogExport::LogExportLogic Logic() {
        // The clock is a callback that reads now_ when it is asked, so a test can move the time
        // after the logic has been made.
        return LogExport::LogExportLogic(view_, {[this] { return now_; }});
    }

    int32_t now_ = 1'780'000'000;
    testsupport::TempDir out_;
    FakeView view_;
};

TEST_F(LogExportFiles, OneEventGivesTheHeaderAndOneLineWithItsSourceAndMidnightAsTheDateAlone) {
    AddEvent("MD", 2, 5, 1'767'225'600, 7);  // 2026-01-01 00:00:00
    auto logic = Logic();
    logic.ExportEvents({}, view_.folder);
    ASSERT_EQ(view_.messages, std::vector<std::string>{Module_PublicFunction::GetLangText(745)});
    const auto files = Files(out_.path());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0], logic.LastFile());
    EXPECT_EQ(files[0].filename().string().substr(0, 13), "Event_Export_");
    // An event at exactly 00:00:00 is written as the date alone; one second later the text would
    // carry its time as well.
    EXPECT_EQ(ReadAll(files[0]), "EventTime,Zelm,CH,Event_Mode,TriggerID\r\n2026-01-01,2,5,MD,7\r\n");
    EXPECT_FALSE(view_.busy);
}

TEST_F(LogExportFiles, TheConditionsChooseTheRows) {
    AddEvent("MD", 1, 1, 1000, 1);
    AddEvent("DI", 1, 2, 1001, 1);
    AddEvent("MD", 3, 1, 1002, 1);
    // An unticked time range ends at the current time, so an event ten seconds ahead does not
    // match although its kind and recorder do.
    AddEvent("MD", 3, 1, now_ + 10, 1);  // after the click: left out
    auto logic = Logic();
    logic.selection().Initial(Slots({0, 2}));
    // Recorders 1 and 3 start marked. The click on index 0 takes recorder 1 off, and with the kind
    // "MD" only the event at second 1002 is left, written as 00:16:42.
    logic.Grid_Zelmlist_Click(0);  // recorder 3 only
    LogExport::EventConditions kind;
    kind.kindTicked = true;
    kind.kind = 0;  // "MD"
    logic.ExportEvents(kind, view_.folder);
    EXPECT_EQ(ReadAll(logic.LastFile()),
              "EventTime,Zelm,CH,Event_Mode,TriggerID\r\n1970-01-01 00:16:42,3,1,MD,1\r\n");

    // Only slot 0 is in use, but Select All gives the list "0", which does not limit the
    // recorders. That is why the event of recorder 3 is in the file.
    logic.selection().Initial(Slots({0}));  // Select All: every recorder number, also 3
    LogExport::EventConditions range;
    // Both ends belong to the range: 1001 and 1002 are written and 1000 is not. Events come oldest
    // first.
    range.time = {true, {1001}, {1002}};
    range.kind = 0;  // unticked: ignored
    // One second on, so the second export's name differs in its time.
    now_ += 1;
    logic.ExportEvents(range, view_.folder);
    EXPECT_EQ(ReadAll(logic.LastFile()),
              "EventTime,Zelm,CH,Event_Mode,TriggerID\r\n1970-01-01 00:16:41,1,2,DI,1\r\n"
              "1970-01-01 00:16:42,3,1,MD,1\r\n");

    view_.messages.clear();
    // A valid range that matches nothing gives text 743, while equal ends give 742. Neither
    // attempt leaves a file, so the count below stays at the two from before.
    range.time = {true, {5000}, {6000}};
    logic.ExportEvents(range, view_.folder);
    EXPECT_EQ(view_.messages, std::vector<std::string>{Module_PublicFunction::GetLangText(743)});
    range.time = {true, {5000}, {5000}};
    logic.ExportEvents(range, view_.folder);
    EXPECT_EQ(view_.messages.back(), Module_PublicFunction::GetLangText(742));
    EXPECT_EQ(Files(out_.path()).size(), 2u);
}

TEST_F(LogExportFiles, RowsAcrossADaylightChangeEachTakeTheirOwnOffset) {
    // One hour ahead of UTC in winter and two in summer, changing on the last Sunday of March, the
    // 29th in 2026. The two events lie on either side of it.
    modTimeZone::SetRuleSource([] { return std::string("CET-1CEST,M3.5.0,M10.5.0/3"); });
    AddEvent("MD", 1, 1, 1'774'094'400, 1);  // 2026-03-21 12:00 UTC, winter
    AddEvent("MD", 1, 1, 1'775'563'200, 1);  // 2026-04-07 12:00 UTC, summer
    auto logic = Logic();
    LogExport::EventConditions range;
    // Local picker times: each end of the range read in the offset of its own date.
    range.time = {true, MakeDateTime(2026, 3, 21, 13, 0, 0), MakeDateTime(2026, 4, 7, 14, 0, 0)};
    logic.ExportEvents(range, view_.folder);
    EXPECT_EQ(ReadAll(logic.LastFile()),
              "EventTime,Zelm,CH,Event_Mode,TriggerID\r\n2026-03-21 13:00:00,1,1,MD,1\r\n"
              "2026-04-07 14:00:00,1,1,MD,1\r\n");
}

TEST_F(LogExportFiles, EveryMatchingEventIsWrittenPastOneListAndOneSecond) {
    // 40,000 events, many sharing a second, more than one event list holds.
    Exec(
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 39999) "
        "INSERT INTO EventLog (Event_Mode, Zelm, CH, TimeStamp, Source_ID) "
        "SELECT 'MD', 1 + i % 16, 1 + i % 64, 100000 + i / 3000, i % 30000 FROM n");
    auto logic = Logic();
    logic.ExportEvents({}, view_.folder);
    EXPECT_GT(view_.ticks, 1) << "written over several ticks";
    const std::string text = ReadAll(logic.LastFile());
    size_t lines = 0;
    // Each row ends in \r\n and these texts hold no line break of their own, so the count is the
    // 40,000 events and the header.
    for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) ++lines;
    EXPECT_EQ(lines, 40'001u);
}

TEST_F(LogExportFiles, AwkwardTextsReadBackWholeAndBadBytesAreMendedOnce) {
    Module_DB_Access::SaveSystemLog(2000, "O'Brien, Pat", "said \"stop\"\nthen left");
    // The byte FF is not valid UTF-8 and has to come out as one replacement character, neither
    // dropped nor mended twice.
    Module_DB_Access::SaveSystemLog(2001, "bad\xFF", "ok");
    auto logic = Logic();
    logic.ExportSystemLog({}, view_.folder);
    ASSERT_FALSE(logic.LastFile().empty());
    // Python's csv module serves as a reader independent of the writer. The empty newline argument
    // hands it the line breaks unchanged, including the one inside a quoted field.
    const std::string script =
        "import csv,sys,json\n"
        "rows=list(csv.reader(open(sys.argv[1],newline='',encoding='utf-8')))\n"
        "print(json.dumps(rows))\n";
    const fs::path py = out_.path() / "read.py";
    // The temporary stream is closed at the end of this statement, so the script is complete on
    // disk before python3 is started.
    std::ofstream(py) << script;
    FILE* pipe = ::popen(("python3 " + py.string() + " " + logic.LastFile()).c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char buffer[4096];
    std::string json;
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) json.append(buffer, n);
    ::pclose(pipe);
    EXPECT_EQ(json,
              "[[\"LogTime\", \"User\", \"Description\"], "
              "[\"1970-01-01 00:33:21\", \"bad\\ufffd\", \"ok\"], "
              "[\"1970-01-01 00:33:20\", \"O'Brien, Pat\", \"said \\\"stop\\\"\\nthen left\"]]\n");
}

TEST_F(LogExportFiles, ASecondExportInTheSameSecondMakesItsOwnFile) {
    Module_DB_Access::SaveSystemLog(2000, "admin", "one");
    auto logic = Logic();
    logic.ExportSystemLog({}, view_.folder);
    const std::string first = logic.LastFile();
    // now_ has not moved, so both exports want the same name; the second gets "_2" before its
    // extension.
    logic.ExportSystemLog({}, view_.folder);
    EXPECT_NE(logic.LastFile(), first);
    EXPECT_EQ(fs::path(logic.LastFile()).filename().string(), fs::path(first).stem().string() + "_2.csv");
    EXPECT_EQ(ReadAll(first), ReadAll(logic.LastFile())) << "the first file untouched";
}

TEST_F(LogExportFiles, AFolderThatCannotTakeTheFileGivesAMessageAndNoFile) {
    // There have to be rows of both kinds: without them the exports would stop with the message
    // for no rows and never try the folder.
    Module_DB_Access::SaveSystemLog(2000, "admin", "one");
    AddEvent("MD", 1, 1, 1000, 1);
    const fs::path notAFolder = out_.path() / "plain";
    std::ofstream(notAFolder) << "x";
    auto logic = Logic();
    for (const auto format : {ExportWriter::Format::Csv, ExportWriter::Format::Mdb}) {
        for (const std::string& folder : {(out_.path() / "missing").string(), notAFolder.string()}) {
            view_.messages.clear();
            LogExport::EventConditions events;
            events.format = format;
            LogExport::LogConditions log;
            log.format = format;
            logic.ExportEvents(events, folder);
            logic.ExportSystemLog(log, folder);
            ASSERT_EQ(view_.messages.size(), 2u);
            for (const std::string& m : view_.messages) {
                EXPECT_NE(m, Module_PublicFunction::GetLangText(745)) << "no finish";
                EXPECT_NE(m, Module_PublicFunction::GetLangText(746)) << "no finish";
                EXPECT_NE(m.find(folder), std::string::npos);
            }
        }
    }
    // Neither format leaves a partly written file behind, and LastFile stays empty because no
    // export succeeded.
    EXPECT_EQ(Files(out_.path()), std::vector<fs::path>{notAFolder});
    EXPECT_TRUE(logic.LastFile().empty());
}

TEST_F(LogExportFiles, TheDatabaseFormHoldsTheRowsOfBothKindsInItsOwnFile) {
    if (!mdbreadback::Available()) GTEST_SKIP() << mdbreadback::kMissing;
    AddEvent("MD", 2, 5, 1'767'225'600, 7);  // 2026-01-01 00:00:00
    // 3661 seconds after midnight, hence 01:01:01 in the row read back.
    AddEvent("TRIPLE_WIRE", 16, 64, 1'767'229'261, 32767);
    Module_DB_Access::SaveSystemLog(2000, "O'Brien, Pat", "said \"stop\"\nthen left");
    // 300 letters are more than the column's 255. The text is cut, and the export still reports
    // its normal finish, text 746.
    Module_DB_Access::SaveSystemLog(2001, "Grüße\xFF", std::string(300, 'd'));
    auto logic = Logic();
    LogExport::EventConditions events;
    events.format = ExportWriter::Format::Mdb;
    logic.ExportEvents(events, view_.folder);
    ASSERT_EQ(view_.messages, std::vector<std::string>{Module_PublicFunction::GetLangText(746)});
    const std::string eventFile = logic.LastFile();
    EXPECT_EQ(fs::path(eventFile).filename().string().substr(0, 13), "Event_Export_");
    EXPECT_EQ(fs::path(eventFile).extension(), ".mdb");
    EXPECT_EQ(mdbreadback::Tables(eventFile), std::vector<std::string>{"EVENTLOG"});
    EXPECT_EQ(
        mdbreadback::Rows(eventFile, "EVENTLOG"),
        (std::vector<std::vector<std::string>>{{"2026-01-01", "2", "5", "MD", "7"},
                                               {"2026-01-01 01:01:01", "16", "64", "TRIPLE_WIRE", "32767"}}));

    LogExport::LogConditions log;
    log.format = ExportWriter::Format::Mdb;
    // Both rounds fall in the same second, so the second file is told apart by its suffix; the
    // loop below expects the same rows in each.
    for (int round = 0; round < 2; ++round) logic.ExportSystemLog(log, view_.folder);
    EXPECT_EQ(view_.messages.back(), Module_PublicFunction::GetLangText(746));
    EXPECT_EQ(fs::path(logic.LastFile()).filename().string().substr(0, 17), "SystemLog_Export_");
    EXPECT_EQ(logic.LastFile().substr(logic.LastFile().size() - 6), "_2.mdb")
        << "a second file in the same second";
    const std::vector<std::vector<std::string>> logRows = {
        {"1970-01-01 00:33:21", "Grüße\xEF\xBF\xBD", std::string(255, 'd')},
        {"1970-01-01 00:33:20", "O'Brien, Pat", "said \"stop\"\nthen left"}};
    for (const fs::path& file : Files(out_.path())) {
        // The event file lies in the same folder and has another table, so it is passed over here
        // and counted at the end.
        if (file.filename().string().rfind("SystemLog_", 0) != 0) continue;
        EXPECT_EQ(mdbreadback::Tables(file.string()), std::vector<std::string>{"SYSTEMLOG"});
        EXPECT_EQ(mdbreadback::Columns(file.string(), "SYSTEMLOG"),
                  (std::vector<std::string>{"[LogTime] Text (50)", "[LoginUser] Text (50)",
                                            "[Description] Text (255)"}));
        EXPECT_EQ(mdbreadback::Rows(file.string(), "SYSTEMLOG"), logRows) << file;
    }
    EXPECT_EQ(Files(out_.path()).size(), 3u);
}

TEST(LogExportFile, AFileNeverFinishedIsRemovedAndAnExistingNameNeverOpened) {
    testsupport::TempDir dir;
    const auto at = MakeDateTime(2026, 3, 4, 5, 6, 7);
    // Takes the name that Create would try first, so the export has to move on to "_2" and leave
    // this content alone.
    std::ofstream(dir.path() / "Event_Export_20260304050607.csv") << "kept";
    std::string path;
    {
        ExportWriter::File file;
        ASSERT_TRUE(
            file.Create(dir.path().string(), ExportWriter::Kind::Event, ExportWriter::Format::Csv, at));
        path = file.path();
        EXPECT_EQ(fs::path(path).filename(), "Event_Export_20260304050607_2.csv");
        EXPECT_TRUE(file.WriteRow({"x", int32_t{1}}));
    }
    // The block's end destroyed the File without a call to Finish, and its destructor took the
    // file away, row and all. That also frees the "_2" name for the link below.
    EXPECT_FALSE(fs::exists(path)) << "left unfinished";
    EXPECT_EQ(ReadAll(dir.path() / "Event_Export_20260304050607.csv"), "kept");
    // A link planted under the next name is not followed.
    fs::create_symlink(dir.path() / "elsewhere", dir.path() / "Event_Export_20260304050607_2.csv");
    ExportWriter::File file;
    ASSERT_TRUE(file.Create(dir.path().string(), ExportWriter::Kind::Event, ExportWriter::Format::Csv, at));
    EXPECT_EQ(fs::path(file.path()).filename(), "Event_Export_20260304050607_3.csv");
    EXPECT_TRUE(file.Finish());
    // Opening through the link would have created its target, so the absence of the target shows
    // that the link was left alone.
    EXPECT_FALSE(fs::exists(dir.path() / "elsewhere"));
}

// The exports hold user names and the event history: like the
// installation's database and logs they are for their owner alone, whatever
// the umask lets others read.
TEST(LogExportFile, EveryExportIsReadableAndWritableByItsOwnerAlone) {
    testsupport::TempDir dir;
    // Under this umask a file made with the usual mode 0666 would end up as 0644, readable by
    // others. The check below therefore depends on the mode the export itself asks for.
    const mode_t before = ::umask(022);
    const auto at = MakeDateTime(2026, 3, 4, 5, 6, 7);
    for (const auto kind : {ExportWriter::Kind::Event, ExportWriter::Kind::SystemLog}) {
        for (const auto format : {ExportWriter::Format::Csv, ExportWriter::Format::Mdb}) {
            ExportWriter::File file;
            ASSERT_TRUE(file.Create(dir.path().string(), kind, format, at));
            ASSERT_TRUE(file.Finish());
            EXPECT_EQ(fs::status(file.path()).permissions(), fs::perms::owner_read | fs::perms::owner_write)
                << file.path();
        }
    }
    ::umask(before);
    EXPECT_EQ(Files(dir.path()).size(), 4u);
}

TEST_F(LogExportFiles, TheSystemLogHoldsTheNewest500WithTiesAndAnApostropheUserMatches) {
    // 600 rows, seven a second, newest at 1085: the 500th newest is the
    // fifth of second 1014, whose two older rows come too.
    Exec(
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 599) "
        "INSERT INTO SystemLog (TimeStamp, \"User\", Description) "
        "SELECT 1000 + i / 7, CASE WHEN i % 2 = 0 THEN 'O''Hara' ELSE 'admin' END, 'row ' || i FROM n");
    auto logic = Logic();
    // Opening the frame fills the user list, each name once and in order, and shows the preview
    // without conditions.
    logic.OpenExportFrame();
    EXPECT_EQ(view_.users, (std::vector<std::string>{"admin", "O'Hara"}));
    ASSERT_TRUE(view_.preview.has_value());
    // Rows 98 to 104 share second 1014. The 500 newest reach back to row 100, and rows 98 and 99
    // come along because they have the same time: 502 in all.
    EXPECT_EQ(view_.preview->size(), 502u);
    EXPECT_EQ(view_.preview->back().TimeStamp, 1014);

    LogExport::LogConditions user;
    user.userTicked = true;
    user.user = "O'Hara";
    logic.Cmd_Preview_Click(user);
    ASSERT_TRUE(view_.preview.has_value());
    // The even rows are O'Hara's, 300 of 600. The limit of 500 has to apply after the user is
    // chosen; applied before, it would leave only the 251 even rows from 98 up.
    EXPECT_EQ(view_.preview->size(), 300u);
    for (const auto& row : *view_.preview) EXPECT_EQ(row.User, "O'Hara");
    EXPECT_EQ(view_.logStart.Seconds, 1000) << "the start pickers on the oldest row shown";

    logic.ExportSystemLog(user, view_.folder);
    const std::string text = ReadAll(logic.LastFile());
    EXPECT_EQ(text.substr(0, 26), "LogTime,User,Description\r\n");
    // The header takes 26 bytes with its line end, so position 26 is the first row. Row 599 is
    // newer by number but belongs to admin.
    EXPECT_EQ(text.find("1970-01-01 00:18:05,O'Hara,row 598\r\n"), 26u) << "newest first";
}

TEST_F(LogExportFiles, APreviewWithoutRowsClearsTheGridTitlesIncluded) {
    Module_DB_Access::SaveSystemLog(2000, "admin", "one");
    auto logic = Logic();
    LogExport::LogConditions none;
    // The single entry is at second 2000, outside this range, so preview and export each give text
    // 744 and no file is made.
    none.time = {true, {5000}, {6000}};
    logic.Cmd_Preview_Click(none);
    EXPECT_FALSE(view_.preview.has_value());
    EXPECT_EQ(view_.messages, std::vector<std::string>{Module_PublicFunction::GetLangText(744)});
    logic.ExportSystemLog(none, view_.folder);
    EXPECT_EQ(view_.messages.back(), Module_PublicFunction::GetLangText(744));
    EXPECT_TRUE(Files(out_.path()).empty());
    // Default conditions have no time limit set, so the entry is found again and the grid comes
    // back.
    logic.Cmd_Preview_Click({});
    ASSERT_TRUE(view_.preview.has_value());
    EXPECT_EQ(view_.preview->size(), 1u);
}

}  // namespace logexportlogictest
