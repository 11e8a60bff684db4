#include "common/config/Module_DB_Access_SystemLog.h"

#include "common/config/Module_DB_Access_SnapshotStorage.h"
#include "common/config/Module_DB_Access_UserRows.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_PublicFunction_Storage.h"
#include "common/runtime/SnapshotStorage.h"
#include "tests/common/config/ConfigDbTest.h"
#include "tests/common/runtime/FakeVolumes.h"

#include <string>
#include <tuple>
#include <vector>

using namespace Module_DB_Access;
using testsupport::ConfigDbTest;

TEST_F(ConfigDbTest, SaveSystemLogStoresTheCallersValues) {
    EXPECT_EQ(SaveSystemLog(1'700'000'000, "Ann O'Hara", "Open Caddow Feltmark"), 1);
    EXPECT_EQ(SaveSystemLog(1'700'000'005, "admin", "Close Caddow Feltmark"), 1);
    db::Recordset rs;
    rs.OpenQuery(SharedConnection(), "SELECT * FROM SystemLog ORDER BY rowid");
    ASSERT_EQ(rs.RecordCount(), 2);
    EXPECT_EQ(rs.Field("TimeStamp").ToInt32(), 1'700'000'000);
    EXPECT_EQ(rs.Field("User").ToText(), "Ann O'Hara");
    EXPECT_EQ(rs.Field("Description").ToText(), "Open Caddow Feltmark");
    EXPECT_EQ(LogCount(), 0u);
    Exec("DROP TABLE SystemLog");
    EXPECT_EQ(SaveSystemLog(1, "admin", "x"), 0) << "nothing written is reported";
    EXPECT_EQ(LogCount("Module_DB_Access - SaveSystemLog"), 1u);
}

namespace {

// The listed rows as "time user text".
std::vector<std::string> Listed() {
    std::vector<std::string> out;
    for (const auto& item : g_SystemLogList)
        out.push_back(std::to_string(item.TimeStamp) + " " + item.User + " " + item.Description);
    return out;
}

}  // namespace

TEST_F(ConfigDbTest, TheSystemLogIsReadNewestFirstWithinItsInclusiveRangeAndUser) {
    const struct {
        int32_t time;
        const char* user;
        const char* text;
    } rows[] = {
        {99, "alice", "before"},     {100, "alice", "open"},  {150, "O'Neil", "setup"},
        {150, "bob", "same second"}, {200, "ALICE", "close"}, {201, "alice", "after"},
        {120, "o'neil", "late"},
    };
    for (const auto& r : rows) SaveSystemLog(r.time, r.user, r.text);

    struct Case {
        const char* user;
        int32_t from, to;
        int32_t result;
        std::vector<std::string> listed;
    };
    const Case cases[] = {
        {"",
         100,
         200,
         100,
         {"200 ALICE close", "150 bob same second", "150 O'Neil setup", "120 o'neil late", "100 alice open"}},
        {"Alice", 100, 200, 100, {"200 ALICE close", "100 alice open"}},
        {"O'Neil", 0, 1000, 120, {"150 O'Neil setup", "120 o'neil late"}},
        {"bob", 150, 150, 150, {"150 bob same second"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.user) + " " + std::to_string(c.from) + ".." + std::to_string(c.to));
        EXPECT_EQ(GetSystemLog(c.user, c.from, c.to), c.result);
        EXPECT_EQ(Listed(), c.listed);
    }
    // Nothing found: 0, and the list of the last query stays.
    for (const auto& [user, from, to] :
         {std::tuple{"", 300, 400}, std::tuple{"' OR 1=1 --", 0, 1000}, std::tuple{"al%", 0, 1000}}) {
        EXPECT_EQ(GetSystemLog(user, from, to), 0) << user;
        EXPECT_EQ(Listed(), cases[3].listed) << user;
    }
    EXPECT_EQ(LogCount(), 0u);
}

TEST_F(ConfigDbTest, TheSystemLogListsAtMostTheNewestFiveHundredRows) {
    Module_DB_Access::Transaction transaction;
    for (int32_t t = 1; t <= 600; ++t) SaveSystemLog(1000 + t, t % 2 ? "ann" : "bob", "row");
    SaveSystemLog(5000, "ann", "after the range");
    transaction.Commit();
    EXPECT_EQ(GetSystemLog("", 1001, 1600), 1101);
    ASSERT_EQ(g_SystemLogList.size(), 500u);
    EXPECT_EQ(g_SystemLogList.front().TimeStamp, 1600);
    EXPECT_EQ(GetSystemLog("ANN", 0, 4999), 1001) << "the 300 rows of one user";
    EXPECT_EQ(g_SystemLogList.size(), 300u);
    EXPECT_EQ(g_SystemLogList.front().TimeStamp, 1599);
}

TEST_F(ConfigDbTest, TheSystemLogNeverCutsTheSecondOfItsLastRow) {
    Module_DB_Access::Transaction transaction;
    // Seven rows a second: the 500th newest is the fifth of second 1014.
    for (int32_t i = 0; i < 600; ++i) SaveSystemLog(1000 + i / 7, "ann", "row");
    transaction.Commit();
    EXPECT_EQ(GetSystemLog("", 0, 5000), 1014);
    EXPECT_EQ(g_SystemLogList.size(), 502u) << "all seven rows of 1014";
    EXPECT_EQ(GetSystemLog("", 1080, 5000), 1080) << "fewer rows than the most: every one";
    EXPECT_EQ(g_SystemLogList.size(), 40u);
}

TEST_F(ConfigDbTest, SystemLogUsersAreListedOnceWhateverTheirLetterCase) {
    g_SystemLogUserList = {"kept"};
    EXPECT_EQ(GetSystemLogUser(), 0) << "an empty table";
    EXPECT_EQ(g_SystemLogUserList, std::vector<std::string>{"kept"});
    g_SystemLogList = {{7, "x", "kept"}};
    EXPECT_EQ(GetSystemLog("", 0, 2'000'000'000), 0);
    EXPECT_EQ(g_SystemLogList.size(), 1u);
    EXPECT_EQ(LogCount(), 0u) << "nothing to read is no failure";

    SaveSystemLog(2, "BOB", "x");
    for (const char* user : {"Bob", "O'Neil", "alice", "bob", "o'neil"}) SaveSystemLog(1, user, "x");
    EXPECT_EQ(GetSystemLogUser(), 1);
    EXPECT_EQ(g_SystemLogUserList, (std::vector<std::string>{"alice", "Bob", "O'Neil"}));

    // A time stored as a text is no time of any range: the rest is listed.
    Exec("INSERT INTO SystemLog (TimeStamp, \"User\", Description) VALUES ('soon', 'bob', 'bad')");
    EXPECT_EQ(GetSystemLog("bob", 0, 10), 1);
    EXPECT_EQ(g_SystemLogList.size(), 3u);
    EXPECT_EQ(LogCount("Module_DB_Access - GetSystemLog"), 0u);
    Exec("DROP TABLE SystemLog");
    EXPECT_EQ(GetSystemLog("", 0, 10), 0);
    EXPECT_EQ(GetSystemLogUser(), 0);
    EXPECT_EQ(g_SystemLogList.size(), 3u);
    EXPECT_EQ(LogCount("Module_DB_Access - GetSystemLog"), 1u);
    EXPECT_EQ(LogCount("Module_DB_Access - GetSystemLogUser"), 1u);
}

class SnapshotStorageLoadTest : public ConfigDbTest {
protected:
    void SetUp() override {
        ConfigDbTest::SetUp();
        constexpr uint64_t kGiB = testsupport::FakeVolumes::kGiB;
        volumes_ = testsupport::InstallFakeVolumes();
        volumes_->Add("/dev/sda1", "/", "ext4", 100 * kGiB, 50 * kGiB)
            .Add("/dev/sdb1", "/data", "ext4", 100 * kGiB, 50 * kGiB)
            .Add("/dev/sdc1", "/media/usb", "vfat", 8 * kGiB, 4 * kGiB, true)
            .Add("server:/share", "/mnt/nas", "nfs4", 100 * kGiB, 50 * kGiB)
            .Add("/dev/sdd1", "/archive", "xfs", 100 * kGiB, 50 * kGiB);
        g_SnapshotStorage.clear();
    }
    void TearDown() override {
        g_OSInfo.reset();
        g_SnapshotStorage.clear();
        ConfigDbTest::TearDown();
    }
    void AddStorage(int16_t key, const std::string& drive, const std::string& path) {
        Insert("EventSnapshotStoragePath", {{"ikey", key}, {"sDrive", drive}, {"StoragePath", path}});
    }
    std::vector<std::string> Loaded() const {
        std::vector<std::string> out;
        for (const auto& s : g_SnapshotStorage) {
            out.push_back(s.sDrive + "|" + s.StoragePath + "|" + std::to_string(s.lFreeSpace) + "|" +
                          std::to_string(s.lReserved));
        }
        return out;
    }
    std::shared_ptr<testsupport::FakeVolumes> volumes_;
};

TEST_F(SnapshotStorageLoadTest, OnlyStoragesOnFixedDrivesAreKeptInTableOrder) {
    AddStorage(0, "/data", "/data/pictures");
    AddStorage(1, "/media/usb", "/media/usb/pictures");
    AddStorage(2, "/mnt/nas", "/mnt/nas/pictures");
    AddStorage(3, "/gone", "/gone/pictures");  // a drive that is no longer mounted
    AddStorage(4, "/archive/", "/archive/pictures");
    g_SnapshotStorage.assign(3, SnapshotStorageItem{"/x", "/x", 9, 9});
    GetEventSnapshotStorageData();
    EXPECT_EQ(Loaded(),
              (std::vector<std::string>{"/data|/data/pictures|0|0", "/archive/|/archive/pictures|0|0"}));
    EXPECT_EQ(proGetDriveType("/media/usb"), 2);
    EXPECT_EQ(proGetDriveType("/mnt/nas"), 4);
    EXPECT_EQ(proGetDriveType("/gone"), 1);
    EXPECT_EQ(proGetDriveType(""), 1);
    EXPECT_EQ(LogCount(), 0u);
}

TEST_F(SnapshotStorageLoadTest, WithoutAFixedStorageTheInstallationFolderServes) {
    GetEventSnapshotStorageData();
    EXPECT_EQ(Loaded(), (std::vector<std::string>{"/|" + g_AppPath + "|0|0"}));
    AddStorage(0, "/media/usb", "/media/usb/pictures");
    AddStorage(1, "/gone", "/gone/pictures");
    GetEventSnapshotStorageData();
    EXPECT_EQ(Loaded(), (std::vector<std::string>{"/|" + g_AppPath + "|0|0"}));
    // An unreadable table leaves no storage at all.
    Exec("DROP TABLE EventSnapshotStoragePath");
    GetEventSnapshotStorageData();
    EXPECT_EQ(Loaded(), (std::vector<std::string>{"||0|0"}));
    EXPECT_EQ(LogCount("Module_DB_Access - OpenRecset"), 1u);
}
