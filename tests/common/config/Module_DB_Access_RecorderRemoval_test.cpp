// What a save does to the recording index, the event log and the event
// pictures of a removed, readdressed or added recorder and of channels that
// lost their address, on the real database file and real folders under two
// storages; pictures named by hostile rows; a failure half way.
#include "common/config/Module_DB_Access_RecIndex.h"
#include "common/config/Module_DB_Access_UserRows.h"
#include "common/config/clsDBConvert.h"
#include "common/runtime/SnapshotStorage.h"
#include "tests/common/config/ConfigDbTest.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace Module_DB_Access;
namespace fs = std::filesystem;

namespace {

constexpr const char* kDelZelm = "Module_DB_Access - DelZelm_AllDate";

// The parts of the installation a save may change.
struct Snapshot {
    std::map<std::string, int> tables;  // rows of each recording-index table; -1: missing
    std::vector<std::string> events;    // "recorder/channel" of every EventLog row
    std::vector<std::string> files;     // every regular file and link under the storages
    bool operator==(const Snapshot&) const = default;
};

void PrintTo(const Snapshot& s, std::ostream* os) {
    for (const auto& [table, rows] : s.tables) *os << table << "=" << rows << " ";
    *os << "\nevents:";
    for (const auto& e : s.events) *os << " " << e;
    *os << "\nfiles:";
    for (const auto& f : s.files) *os << " " << f;
}

class RecorderRemovalTest : public testsupport::ConfigDbTest {
protected:
    void SetUp() override {
        ConfigDbTest::SetUp();
        for (const char* s : {"s1", "s2"}) {
            storage_.push_back(appPath_.path() / s);
            g_SnapshotStorage.push_back({"/", storage_.back().string(), 100, 0});
        }
        // Recorders 2, 3 and 5 have index rows on channels 1, 5 and 6 in
        // both tables; recorder 4 has only its unfinished table, 12 none.
        for (int recorder : {2, 3, 5})
            for (bool finished : {true, false})
                for (int ch : {1, 5, 6}) PutIndexRow(recorder, finished, ch);
        Exec("DROP TABLE RecData0004");
        PutIndexRow(4, false, 1);
        Exec("DROP TABLE RecData0012");
        Exec("DROP TABLE RecDataNoFinished0012");

        PutEvent(2, 1, Picture(0, 2, "f.jpg"));
        PutEvent(2, 5, "");
        PutEvent(2, 6, Picture(0, 2, "g.jpg"));
        PutEvent(3, 1, Picture(0, 3, "a.jpg"));
        PutEvent(3, 2, Picture(1, 3, "c.jpg"));
        PutEvent(3, 3, Picture(0, 3, "gone.jpg"), false);  // its file was deleted already
        PutEvent(3, 4, "");
        PutEvent(4, 1, Picture(0, 4, "d.jpg"));
        PutEvent(5, 1, Picture(0, 5, "e.jpg"));
        PutEvent(6, 5, "");
        MakeFile(Picture(0, 3, "b.jpg"));  // named by no row
        MakeFile(Picture(0, 3, "sub/keep.jpg"));
        fs::create_directories(fs::path(Picture(1, 5, "")));  // an empty folder
    }

    std::string Picture(int storage, int recorder, const std::string& name) {
        return (EventPictureFolder(storage_[static_cast<size_t>(storage)].string(), recorder) / name)
            .string();
    }
    static void MakeFile(const fs::path& file) {
        fs::create_directories(file.parent_path());
        std::ofstream(file) << "jpeg";
    }
    void PutIndexRow(int recorder, bool finished, int ch) {
        Insert(RecIndexTable(recorder, finished), {{"CH", int16_t(ch)},
                                                   {"lBeginTime", int32_t(3600 * ch)},
                                                   {"lEndTime", int32_t(3600 * ch + 3600)}});
    }
    // An event row; its picture file is made too unless `makeFile` is false.
    void PutEvent(int recorder, int ch, const std::string& picture, bool makeFile = true) {
        if (!picture.empty() && makeFile) MakeFile(picture);
        Insert("EventLog", {{"Event_Mode", "MD"},
                            {"Zelm", int16_t(recorder)},
                            {"CH", int16_t(ch)},
                            {"TimeStamp", int32_t(1000 + ch)},
                            {"sPicPath", picture}});
    }

    Snapshot Take() {
        Snapshot s;
        for (int recorder : {2, 3, 4, 5, 12})
            for (bool finished : {true, false}) {
                const std::string table = RecIndexTable(recorder, finished);
                int rows = -1;
                if (SharedConnection().TableExists(table)) {
                    db::Recordset rs;
                    rs.OpenQuery(SharedConnection(), "SELECT count(*) AS n FROM " + table);
                    rows = rs.Field("n").ToInt32();
                }
                s.tables[table] = rows;
            }
        db::Recordset rs;
        rs.OpenQuery(SharedConnection(), "SELECT Zelm, CH FROM EventLog ORDER BY Zelm, CH");
        for (int32_t i = 0; i < rs.RecordCount(); ++i) {
            rs.MoveTo(i);
            s.events.push_back(rs.Field("Zelm").ToText() + "/" + rs.Field("CH").ToText());
        }
        for (const auto& entry : fs::recursive_directory_iterator(appPath_.path())) {
            const fs::path relative = entry.path().lexically_relative(appPath_.path());
            if (*relative.begin() == "Database" || *relative.begin() == "log" || entry.is_directory())
                continue;
            s.files.push_back(relative.string());
        }
        std::sort(s.files.begin(), s.files.end());
        return s;
    }

    std::vector<fs::path> storage_;
};

// One save step and what it changes of the seeded installation.
struct Flow {
    const char* name;
    std::function<bool()> step;
    bool result;
    std::map<std::string, int> tables;  // tables whose row count changes (-1: dropped)
    std::vector<std::string> eventsGone;
    std::vector<std::string> filesGone;
    size_t logLines;
};

void PrintTo(const Flow& f, std::ostream* os) {
    *os << f.name;
}

const Flow kFlows[] = {
    {"RemovingRecorder3DropsItsTablesEventsAndPictures",
     [] { return DelZelm_AllDate("3", true); },
     true,
     {{"RecData0003", -1}, {"RecDataNoFinished0003", -1}},
     {"3/1", "3/2", "3/3", "3/4"},
     {"s1/GetImage/Zelm003/a.jpg", "s1/GetImage/Zelm003/b.jpg", "s2/GetImage/Zelm003/c.jpg"},
     0},
    {"ReaddressingRecorder5EmptiesItsTablesAndRemovesItsEvents",
     [] { return ExistsTableQuery(5, true) && DelZelm_AllDate("5", false); },
     true,
     {{"RecData0005", 0}, {"RecDataNoFinished0005", 0}},
     {"5/1"},
     {"s1/GetImage/Zelm005/e.jpg"},
     0},
    {"AddingRecorder12MakesBothTables",
     [] { return !ExistsTableQuery(12, true) && CopyTable(12, true) && CopyTable(12, false); },
     true,
     {{"RecData0012", 0}, {"RecDataNoFinished0012", 0}},
     {},
     {},
     0},
    {"AnUnfinishedTableAloneStaysWhileTheEventsGo",
     [] { return DelZelm_AllDate("4", true); },
     true,
     {},
     {"4/1"},
     {"s1/GetImage/Zelm004/d.jpg"},
     0},
    {"Channels5And6OfRecorder2LoseTheirRowsOnly",
     [] { return DelCH_AllDate(2, "5,6"); },
     true,
     {{"RecData0002", 1}, {"RecDataNoFinished0002", 1}},
     {"2/5", "2/6"},
     {},
     0},
    {"AnEmptyChannelListDeletesNothing", [] { return DelCH_AllDate(2, ""); }, true, {}, {}, {}, 0},
    {"AChannelListWithAWordIsRefused", [] { return DelCH_AllDate(2, "5,x"); }, false, {}, {}, {}, 1},
    {"AChannelListWithChannel65IsRefused", [] { return DelCH_AllDate(2, "5,65"); }, false, {}, {}, {}, 1},
    {"AChannelListWithAnEmptyItemIsRefused", [] { return DelCH_AllDate(2, "5,,6"); }, false, {}, {}, {}, 1},
    {"Recorder17IsNoRecorder", [] { return DelZelm_AllDate("17", true); }, false, {}, {}, {}, 1},
    {"ARecorderNumberWithAWordIsNoRecorder",
     [] { return DelZelm_AllDate("3 OR 1", true); },
     false,
     {},
     {},
     {},
     1},
    {"ChannelsOfRecorder0AreRefused", [] { return DelCH_AllDate(0, "1"); }, false, {}, {}, {}, 1},
};

class RecorderFlowTest : public RecorderRemovalTest, public ::testing::WithParamInterface<Flow> {};

}  // namespace

TEST_P(RecorderFlowTest, ChangesWhatTheStepNamesAndNothingElse) {
    const Flow& flow = GetParam();
    Snapshot expected = Take();
    for (const auto& [table, rows] : flow.tables) expected.tables[table] = rows;
    for (const auto& gone : flow.eventsGone) std::erase(expected.events, gone);
    for (const auto& gone : flow.filesGone) {
        ASSERT_NE(std::find(expected.files.begin(), expected.files.end(), gone), expected.files.end())
            << gone;
        std::erase(expected.files, gone);
    }
    EXPECT_EQ(flow.step(), flow.result);
    EXPECT_EQ(Take(), expected);
    EXPECT_EQ(LogCount(), flow.logLines);
}

INSTANTIATE_TEST_SUITE_P(Save, RecorderFlowTest, ::testing::ValuesIn(kFlows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RecorderRemovalTest, PicturesNamedByHostileRowsOrReachedThroughLinksStay) {
    const fs::path outside = appPath_.path() / "outside";
    for (const char* name : {"x.jpg", "y.jpg", "z.jpg", "t.jpg"}) MakeFile(outside / name);
    PutEvent(3, 10, "../../x", false);
    PutEvent(3, 11, Picture(0, 3, "../../../outside/x.jpg"), false);
    PutEvent(3, 12, (outside / "y.jpg").string(), false);
    PutEvent(3, 13, Picture(0, 4, "w.jpg"));  // recorder 4's folder
    PutEvent(3, 14, Picture(0, 3, "sub/v.jpg"));
    fs::create_symlink(outside / "z.jpg", Picture(0, 3, "link.jpg"));
    PutEvent(3, 15, Picture(0, 3, "link.jpg"), false);
    // Recorder 3's folder on the second storage is a link to a folder outside.
    const fs::path second = EventPictureFolder(storage_[1].string(), 3);
    fs::remove_all(second);
    MakeFile(outside / "elsewhere" / "u.jpg");
    fs::create_directory_symlink(outside / "elsewhere", second);

    const Snapshot before = Take();
    ASSERT_TRUE(DelZelm_AllDate("3", true));
    Snapshot after = Take();
    std::vector<std::string> gone;
    std::set_difference(before.files.begin(), before.files.end(), after.files.begin(), after.files.end(),
                        std::back_inserter(gone));
    EXPECT_EQ(gone, (std::vector<std::string>{"s1/GetImage/Zelm003/a.jpg", "s1/GetImage/Zelm003/b.jpg"}));
    EXPECT_TRUE(fs::exists(outside / "z.jpg"));
    EXPECT_TRUE(fs::exists(outside / "elsewhere" / "u.jpg"));
    // Five rows pointing elsewhere, the link, the linked folder.
    EXPECT_EQ(LogCount(kDelZelm), 7u);
    EXPECT_EQ(LogCount(), 7u);
    EXPECT_EQ(
        std::count_if(after.events.begin(), after.events.end(), [](const auto& e) { return e[0] == '3'; }),
        0);
}

// A failure after the tables are dropped undoes the whole removal: inside the
// caller's transaction (which goes on and commits) and on its own.
TEST_F(RecorderRemovalTest, AFailureAfterTheDropLeavesEverythingAsItWas) {
    Exec("CREATE TRIGGER refuse BEFORE DELETE ON EventLog BEGIN SELECT RAISE(ABORT, 'refused'); END");
    const Snapshot before = Take();
    {
        Transaction save;
        EventPictureRemoval pictures;
        EXPECT_FALSE(DelZelm_AllDateWithin("3", true, pictures));
        InsertRow("SystemLog", {{"Description", "saved"}});
        save.Commit();
        pictures.Run();
    }
    EXPECT_EQ(Take(), before);
    EXPECT_FALSE(DelZelm_AllDate("3", true));
    EXPECT_EQ(Take(), before);
    EXPECT_FALSE(DelCH_AllDate(3, "1,5"));
    EXPECT_EQ(Take(), before);
    EXPECT_EQ(LogCount(), 3u);
    db::Recordset rs;
    rs.OpenQuery(SharedConnection(), "SELECT count(*) AS n FROM SystemLog WHERE Description = 'saved'");
    EXPECT_EQ(rs.Field("n").ToInt32(), 1) << "the caller's own write was committed";
}

// Pictures go only once the caller has committed; a rolled-back save keeps
// them with the rows.
TEST_F(RecorderRemovalTest, PicturesWaitForTheCallersCommit) {
    const Snapshot before = Take();
    {
        Transaction save;
        EventPictureRemoval pictures;
        ASSERT_TRUE(DelZelm_AllDateWithin("3", true, pictures));
        EXPECT_EQ(Take().files, before.files);
    }  // rolled back: the pictures are never run
    EXPECT_EQ(Take(), before);
    Transaction save;
    EventPictureRemoval pictures;
    ASSERT_TRUE(DelZelm_AllDateWithin("3", true, pictures));
    save.Commit();
    pictures.Run();
    EXPECT_FALSE(fs::exists(Picture(0, 3, "a.jpg")));
    EXPECT_TRUE(fs::exists(Picture(0, 3, "sub/keep.jpg")));
}

TEST_F(RecorderRemovalTest, TheExistenceTestAsksForTheNamedTableOnly) {
    Exec("DROP TABLE RecDataNoFinished0007");
    EXPECT_FALSE(ExistsTableQuery(7, false));
    EXPECT_TRUE(ExistsTableQuery(7, true));
    EXPECT_FALSE(ExistsTableQuery(4, true));
    EXPECT_TRUE(ExistsTableQuery(4, false));
    EXPECT_THROW(ExistsTableQuery(0, true), db::Error);
    EXPECT_THROW(ExistsTableQuery(17, false), db::Error);
}

// A table made by a save is the table the upgrade makes: the same text in
// the schema for the table, its key and its indexes (the unfinished one's on
// REC among them); the prototype's rows come along.
TEST_F(RecorderRemovalTest, ATableMadeBySaveEqualsOneMadeByTheUpgrade) {
    const fs::path upgraded = appPath_.path() / "upgraded.mdb";
    const fs::path old = appPath_.path() / "old.mdb";
    db::BuildDatabase(upgraded, kShippedDatabasePassword, testsupport::SchemaScripts());
    {
        db::Connection c;
        ASSERT_EQ(c.Open(upgraded, kShippedDatabasePassword), db::OpenStatus::kOpen);
        c.Execute("DROP TABLE RecData0012");
        c.Execute("DROP TABLE RecDataNoFinished0012");
        db::Connection o;
        o.Create(old, kShippedDatabasePassword);
        o.Execute("CREATE TABLE RecData0012 (CH SMALLINT, lBeginTime INTEGER, lEndTime INTEGER, REC TEXT)");
    }
    clsDBConvert convert;
    ASSERT_EQ(convert.CopyTable_RecData(old, upgraded), 1) << convert.LastError();
    ASSERT_EQ(convert.CheckNoFinishedNVRTable(upgraded), 1) << convert.LastError();

    Insert("RecData", {{"CH", int16_t(1)}, {"lBeginTime", int32_t(0)}, {"lEndTime", int32_t(3600)}});
    ASSERT_TRUE(CopyTable(12, true));
    ASSERT_TRUE(CopyTable(12, false));

    const auto schema = [](db::Connection& c) {
        db::Recordset rs;
        rs.OpenQuery(c,
                     "SELECT type, name, sql FROM sqlite_master WHERE tbl_name IN "
                     "('RecData0012', 'RecDataNoFinished0012') ORDER BY name");
        std::vector<std::string> rows;
        for (int32_t i = 0; i < rs.RecordCount(); ++i) {
            rs.MoveTo(i);
            rows.push_back(rs.Field("type").ToText() + " " + rs.Field("name").ToText() + ": " +
                           rs.Field("sql").ToText());
        }
        return rows;
    };
    db::Connection up;
    ASSERT_EQ(up.Open(upgraded, kShippedDatabasePassword), db::OpenStatus::kOpen);
    const std::vector<std::string> made = schema(SharedConnection());
    EXPECT_EQ(made, schema(up));
    EXPECT_EQ(made.size(), 9u) << "two tables, their keys, their two indexes each, and one on REC";
    EXPECT_TRUE(std::any_of(made.begin(), made.end(), [](const std::string& r) {
        return r.find("IDX_NOTFINISH_RecDataNoFinished0012") != std::string::npos;
    }));
    for (bool finished : {true, false}) {
        db::Recordset rs;
        rs.OpenQuery(SharedConnection(), "SELECT count(*) AS n FROM " + RecIndexTable(12, finished));
        EXPECT_EQ(rs.Field("n").ToInt32(), 1);
    }

    // Made twice: the table stays as it is, told in the log.
    Insert("RecData0012", {{"CH", int16_t(2)}, {"lBeginTime", int32_t(0)}, {"lEndTime", int32_t(3600)}});
    EXPECT_TRUE(CopyTable(12, true));
    db::Recordset rs;
    rs.OpenQuery(SharedConnection(), "SELECT count(*) AS n FROM RecData0012");
    EXPECT_EQ(rs.Field("n").ToInt32(), 2);
    EXPECT_EQ(LogCount("Module_DB_Access - CopyTable"), 1u);
    EXPECT_FALSE(CopyTable(17, true));
    EXPECT_EQ(LogCount("Module_DB_Access - CopyTable"), 2u);
}
