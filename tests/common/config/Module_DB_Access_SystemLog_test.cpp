#include "common/config/Module_DB_Access_SystemLog.h"

#include "common/config/Module_DB_Access_SnapshotStorage.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_PublicFunction_Storage.h"
#include "common/runtime/SnapshotStorage.h"
#include "tests/common/config/ConfigDbTest.h"
#include "tests/common/runtime/FakeVolumes.h"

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
