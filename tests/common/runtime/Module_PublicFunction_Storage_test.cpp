/*
 * Checks how event snapshot storages get their free space in whole GB and how one of them is
 * chosen. A test describes fake volumes, fills the global g_SnapshotStorage with drive and path
 * pairs, and calls the refresh, which writes lFreeSpace into the items. GetStoragePath then works
 * from those stored numbers, so a change on a volume shows only after the next refresh. The
 * fixture empties the globals around each of its tests because they outlive a test.
 */
#include "common/runtime/Module_PublicFunction_Storage.h"

#include "tests/common/runtime/FakeVolumes.h"
#include "tests/support/TempAppPath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

using testsupport::FakeVolumes;
using testsupport::kGiB;

namespace {

// Rounds to the nearest byte instead of truncating, so a fraction such as 10.495 is not pushed
// down by floating-point error.
uint64_t GiB(double value) {
    return static_cast<uint64_t>(std::llround(value * static_cast<double>(kGiB)));
}

class StorageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Symlinks are resolved first, so a mount point below root_ is still a prefix of a folder
        // path that has been made canonical.
        root_ = std::filesystem::canonical(dir_.path()).string();
        volumes_ = testsupport::InstallFakeVolumes();
        g_SnapshotStorage.clear();
    }
    void TearDown() override {
        g_OSInfo.reset();
        g_SnapshotStorage.clear();
    }
    void AddStorage(const std::string& drive, const std::string& path) {
        // Both numbers start at 0, so an item that no refresh reaches can never pass the limit of
        // 10.
        g_SnapshotStorage.push_back(SnapshotStorageItem{drive, path, 0, 0});
    }

    testsupport::TempDir dir_;
    std::string root_;
    std::shared_ptr<FakeVolumes> volumes_;
};

}  // namespace

// The two roundings happen in turn: 11.4951 becomes 11.50 and then 12, where a single rounding
// would give 11. A half goes to the even neighbour, so 10.5 gives 10 but 11.5 gives 12.
TEST(SnapshotStorageFreeSpace, RoundsToTwoDecimalsThenHalvesToEven) {
    struct Case {
        double gib;
        int32_t expected;
    };
    const Case cases[] = {{0, 0},        {10.5, 10},   {10.51, 11}, {11.5, 12},     {10.495, 10},
                          {11.4951, 12}, {10.004, 10}, {9.999, 10}, {2000.49, 2000}};
    for (const Case& c : cases) {
        SnapshotStorageItem item{"/", "/x", -7, 0};
        DriveSpaceInfo info;
        info.FreeBytes = static_cast<int64_t>(GiB(c.gib));
        info.FreeBytesToCaller = 0;  // only FreeBytes counts
        Module_PublicFunction::SetHDInfoToEventSnapshotArray(item, info);
        EXPECT_EQ(item.lFreeSpace, c.expected) << c.gib;
    }
}

// List order decides, not the amount of space: the item with 11 wins although a later one has 500.
// The refresh measures folders that do not exist yet, and only the chosen one is created, parents
// included.
TEST_F(StorageTest, ChoosesTheFirstStorageWithMoreThanTenGBAndCreatesItsFolder) {
    volumes_->Add("/dev/sda1", root_ + "/ten", "ext4", 100 * kGiB, 10 * kGiB)
        .Add("/dev/sdb1", root_ + "/big", "ext4", 900 * kGiB, 500 * kGiB)
        .Add("/dev/sdc1", root_ + "/usb", "vfat", 900 * kGiB, 800 * kGiB, true)
        .Add("/dev/sdd1", root_ + "/eleven", "ext4", 100 * kGiB, 11 * kGiB);
    AddStorage("", root_ + "/big/nodrive");           // no drive: never refreshed
    AddStorage(root_ + "/usb", root_ + "/usb/pics");  // removable: 0
    AddStorage(root_ + "/ten", root_ + "/ten/pics");  // exactly 10: not enough
    AddStorage(root_ + "/eleven", root_ + "/eleven/a/b/pics");
    AddStorage(root_ + "/eleven", root_ + "/eleven/second");
    // The drive measured is the one holding the folder, whatever sDrive says.
    AddStorage(root_ + "/ten", root_ + "/big/pics");

    Module_PublicFunction::UpdateHDInfoToEventSnapshotStorageArray();
    EXPECT_EQ(g_SnapshotStorage[0].lFreeSpace, 0);
    EXPECT_EQ(g_SnapshotStorage[1].lFreeSpace, 0);
    EXPECT_EQ(g_SnapshotStorage[2].lFreeSpace, 10);
    EXPECT_EQ(g_SnapshotStorage[3].lFreeSpace, 11);
    EXPECT_EQ(g_SnapshotStorage[4].lFreeSpace, 11);
    EXPECT_EQ(g_SnapshotStorage[5].lFreeSpace, 500);

    EXPECT_EQ(Module_PublicFunction::GetStoragePath(), root_ + "/eleven/a/b/pics");
    EXPECT_TRUE(std::filesystem::is_directory(root_ + "/eleven/a/b/pics"));
    EXPECT_FALSE(std::filesystem::exists(root_ + "/eleven/second"));

    // The drive fills up: given up at the next refresh, not before.
    volumes_->SetFree(root_ + "/eleven", GiB(10.5));
    EXPECT_EQ(Module_PublicFunction::GetStoragePath(), root_ + "/eleven/a/b/pics");
    Module_PublicFunction::UpdateHDInfoToEventSnapshotStorageArray();
    EXPECT_EQ(Module_PublicFunction::GetStoragePath(), root_ + "/big/pics");
}

// The limit is compared with the rounded number: 10.5 GB really is more than 10, but it is stored
// as 10 and does not qualify.
TEST_F(StorageTest, NoQualifyingStorageGivesEmptyTextAndCreatesNothing) {
    volumes_->Add("/dev/sda1", root_ + "/small", "ext4", 100 * kGiB, GiB(10.5));
    AddStorage(root_ + "/small", root_ + "/small/pics");
    Module_PublicFunction::UpdateHDInfoToEventSnapshotStorageArray();
    EXPECT_EQ(g_SnapshotStorage[0].lFreeSpace, 10);
    EXPECT_EQ(Module_PublicFunction::GetStoragePath(), "");
    EXPECT_FALSE(std::filesystem::exists(root_ + "/small/pics"));

    g_SnapshotStorage.clear();
    Module_PublicFunction::UpdateHDInfoToEventSnapshotStorageArray();  // not loaded: nothing to do
    EXPECT_EQ(Module_PublicFunction::GetStoragePath(), "");
}

// Runs without the fixture and its fake volumes. The drive type depends on the machine, so it is
// compared with the shared object's own answer, not with a fixed value.
TEST(SnapshotStorageObject, GetHDInfoCreatesTheSharedObjectOnFirstUse) {
    g_OSInfo.reset();
    testsupport::TempDir dir;
    Module_PublicFunction::GetHDInfo(dir.path().string());
    EXPECT_NE(g_OSInfo, nullptr);
    clsOSInfo* first = g_OSInfo.get();
    Module_PublicFunction::GetHDInfo(dir.path().string());
    EXPECT_EQ(g_OSInfo.get(), first);
    EXPECT_EQ(Module_PublicFunction::GetHDType(dir.path().string()),
              g_OSInfo->GetDriveType(dir.path().string()));
}
