#include "common/config/Module_DB_Access_FullscreenSEQ.h"

#include "tests/common/config/ConfigDbTest.h"

using namespace Module_DB_Access;
using testsupport::ConfigDbTest;

namespace {

constexpr const char* kUser = "Ma'ry";

using Loader = bool (*)(const std::string&, int16_t, FullscreenSEQInfo&);
using Saver = int16_t (*)(const std::string&, const FullscreenSEQInfo&);

struct Kind {
    const char* table;
    Loader load;
    Saver save;
    std::string FullscreenSEQInfo::*list;
    const char* listColumn;
};

const Kind kKinds[] = {
    {"FullscreenSEQByChannel", GetMyFullscreenSEQByCH, SaveFullscreenSEQByCH, &FullscreenSEQInfo::ChannelList,
     "ChannelList"},
    {"FullscreenSEQByNVR", GetMyFullscreenSEQByNVR, SaveFullscreenSEQByNVR, &FullscreenSEQInfo::NVRList,
     "NVRList"},
    {"FullscreenSEQPattern", GetMyFullscreenSEQByPattern, SaveFullscreenSEQByPattern,
     &FullscreenSEQInfo::PatternList, "PatternList"},
};

class FullscreenSEQTest : public ConfigDbTest {
protected:
    int32_t RowCount(const std::string& table) {
        db::Recordset rs;
        rs.OpenQuery(SharedConnection(), "SELECT * FROM " + table);
        return rs.RecordCount();
    }
};

}  // namespace

TEST_F(FullscreenSEQTest, AUserWithoutRowsGetsTheDefaultRecordOfEachKind) {
    for (const auto& kind : kKinds) {
        SCOPED_TRACE(kind.table);
        FullscreenSEQInfo info;
        info.ID = 9;
        info.*kind.list = "stale";
        EXPECT_TRUE(kind.load(kUser, 2, info));
        EXPECT_EQ(info.ID, 1);
        EXPECT_EQ(info.UserName, kUser);
        EXPECT_EQ(info.FullscreenID, 2);
        EXPECT_EQ(info.DurationTime, 15);
        EXPECT_EQ(info.DisplayMode, 16);
        EXPECT_EQ(info.*kind.list, "");
        EXPECT_EQ(info.DisplayAll, 0);
        EXPECT_EQ(kind.save(kUser, info), 1);
        EXPECT_EQ(RowCount(kind.table), 1);
    }
    EXPECT_EQ(LogCount(), 0u);
}

TEST_F(FullscreenSEQTest, SavesReplaceTheOneRowOfTheUserAndWindow) {
    for (const auto& kind : kKinds) {
        SCOPED_TRACE(kind.table);
        FullscreenSEQInfo info = DefaultFullscreenSEQ(kUser, 1);
        info.*kind.list = "2\\5,1\\12";
        info.DurationTime = 60;
        info.DisplayMode = 9;
        info.DisplayAll = -1;
        EXPECT_EQ(kind.save(kUser, info), 1);
        info.DurationTime = 120;
        EXPECT_EQ(kind.save(kUser, info), 1);
        FullscreenSEQInfo other = DefaultFullscreenSEQ(kUser, 0);
        other.*kind.list = "window 0";
        kind.save(kUser, other);
        other = DefaultFullscreenSEQ("Mary", 1);
        other.*kind.list = "another user";
        kind.save("Mary", other);
        EXPECT_EQ(RowCount(kind.table), 3);

        FullscreenSEQInfo loaded;
        loaded.DisplayMode = 4;
        kind.load(kUser, 1, loaded);
        EXPECT_EQ(loaded.ID, 1);
        EXPECT_EQ(loaded.UserName, kUser);
        EXPECT_EQ(loaded.FullscreenID, 1);
        EXPECT_EQ(loaded.DurationTime, 120);
        EXPECT_EQ(loaded.*kind.list, "2\\5,1\\12");
        EXPECT_EQ(loaded.DisplayAll, -1);
        // Only the kind by channel stores its split.
        EXPECT_EQ(loaded.DisplayMode, kind.list == &FullscreenSEQInfo::ChannelList ? 9 : 4);

        loaded.ID = -1;
        EXPECT_EQ(kind.save(kUser, loaded), -1);
        EXPECT_EQ(RowCount(kind.table), 2) << "the row is removed and none added";
    }
    EXPECT_EQ(LogCount(), 0u);
}

TEST_F(FullscreenSEQTest, TablesThatDoNotOpenLeaveTheRecordAndAddNothing) {
    for (const auto& kind : kKinds) {
        SCOPED_TRACE(kind.table);
        Exec(std::string("DROP TABLE ") + kind.table);
        FullscreenSEQInfo info = DefaultFullscreenSEQ(kUser, 0);
        info.DurationTime = 33;
        EXPECT_FALSE(kind.load(kUser, 0, info));
        EXPECT_EQ(info.ID, 1);
        EXPECT_EQ(info.DurationTime, 33);
        EXPECT_EQ(kind.save(kUser, info), 0);
    }
    EXPECT_EQ(LogCount("Module_DB_Access - OpenRecset"), 6u);
}

TEST_F(FullscreenSEQTest, AFailedSaveKeepsTheStoredSequence) {
    FullscreenSEQInfo info = DefaultFullscreenSEQ(kUser, 0);
    info.NVRList = "1,2";
    ASSERT_EQ(SaveFullscreenSEQByNVR(kUser, info), 1);
    Exec(
        "CREATE TRIGGER refuse BEFORE INSERT ON FullscreenSEQByNVR "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    info.NVRList = "3";
    EXPECT_EQ(SaveFullscreenSEQByNVR(kUser, info), 0);
    EXPECT_EQ(LogCount("Module_DB_Access - SaveFullscreenSEQByNVR"), 1u);
    FullscreenSEQInfo loaded;
    GetMyFullscreenSEQByNVR(kUser, 0, loaded);
    EXPECT_EQ(loaded.NVRList, "1,2");
}

TEST_F(FullscreenSEQTest, AReadThatFailsEndsTheLoadWithoutAStorableRecord) {
    Insert("FullscreenSEQByChannel", {{"ID", nullptr}, {"UserName", kUser}, {"FullscreenID", int16_t{0}}});
    FullscreenSEQInfo info = DefaultFullscreenSEQ(kUser, 0);
    EXPECT_FALSE(GetMyFullscreenSEQByCH(kUser, 0, info));
    EXPECT_EQ(info.ID, -1);
    EXPECT_EQ(LogCount("Module_DB_Access - GetMyFullscreenSEQByCH"), 1u);
}

TEST_F(FullscreenSEQTest, ASaveAfterALoadThatStoppedAtABadRowKeepsTheStoredRow) {
    for (const auto& kind : kKinds) {
        SCOPED_TRACE(kind.table);
        // The list after the bad duration is never read into the record.
        Insert(kind.table, {{"ID", int16_t{4}},
                            {"UserName", kUser},
                            {"FullscreenID", int16_t{1}},
                            {"DurationTime", nullptr},
                            {kind.listColumn, "kept"}});
        FullscreenSEQInfo info;
        EXPECT_FALSE(kind.load(kUser, 1, info));
        EXPECT_EQ(kind.save(kUser, info), 0);
        EXPECT_EQ(RowCount(kind.table), 1);
        info.ID = -1;  // not even a record marked "do not store" removes it
        EXPECT_EQ(kind.save(kUser, info), 0);
        db::Recordset rs;
        rs.OpenQuery(SharedConnection(), std::string("SELECT * FROM ") + kind.table);
        ASSERT_EQ(rs.RecordCount(), 1);
        EXPECT_EQ(rs.Field("DurationTime").IsNull(), true);
        // Another window of the same user is saved as usual.
        FullscreenSEQInfo other = DefaultFullscreenSEQ(kUser, 2);
        EXPECT_EQ(kind.save(kUser, other), 1);
    }
}
