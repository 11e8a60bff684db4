#include "common/runtime/clsOSInfo.h"

#include "common/runtime/Module_GetMonitorInfo.h"
#include "tests/common/runtime/FakeVolumes.h"
#include "tests/support/TempAppPath.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>

using testsupport::FakeVolumes;
using testsupport::kGiB;

namespace {

constexpr uint64_t kMiB = 1ull << 20;

clsOSInfo WithVolumes(std::shared_ptr<FakeVolumes> volumes) {
    OSInfoSources sources;
    sources.volumes = std::move(volumes);
    return clsOSInfo(sources);
}

void WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path);
    out << text;
}

}  // namespace

TEST(clsOSInfo, ClassifiesMountsLikeDriveTypes) {
    struct Case {
        MountEntry mount;
        DriveType expected;
    };
    const Case cases[] = {
        {{"/dev/sda1", "/", "ext4", false}, DriveType::Fixed},
        {{"/dev/nvme0n1p2", "/data", "xfs", false}, DriveType::Fixed},
        {{"overlay", "/", "overlay", false}, DriveType::Fixed},
        {{"/dev/sdb1", "/media/usb", "vfat", true}, DriveType::Removable},
        {{"/dev/sr0", "/media/cdrom", "iso9660", true}, DriveType::CDRom},
        {{"server:/export", "/mnt/nfs", "nfs4", false}, DriveType::Remote},
        {{"//server/share", "/mnt/smb", "cifs", false}, DriveType::Remote},
        {{"tmpfs", "/tmp", "tmpfs", false}, DriveType::RamDisk},
        {{"proc", "/proc", "proc", false}, DriveType::Unknown},
        {{"cgroup", "/sys/fs/cgroup/cpu", "cgroup", false}, DriveType::Unknown},
        {{"/dev/loop3", "/snap/core/1", "squashfs", false}, DriveType::Unknown},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ClassifyMount(c.mount), c.expected) << c.mount.mountPoint;
    }
}

TEST(clsOSInfo, MountTableEscapesAreDecoded) {
    const std::vector<MountEntry> mounts = ParseMountTable(
        "/dev/sdb1 /media/My\\040Disk vfat rw 0 0\n"
        "server:/a\\134b /mnt/x\\011y nfs4 rw 0 0\n"
        "broken-line\n");
    ASSERT_EQ(mounts.size(), 2u);
    EXPECT_EQ(mounts[0].device, "/dev/sdb1");
    EXPECT_EQ(mounts[0].mountPoint, "/media/My Disk");
    EXPECT_EQ(mounts[0].fsType, "vfat");
    EXPECT_EQ(mounts[1].device, "server:/a\\b");
    EXPECT_EQ(mounts[1].mountPoint, "/mnt/x\ty");
}

TEST(clsOSInfo, GetInfoMeasuresTheFixedDriveHoldingThePath) {
    auto volumes = std::make_shared<FakeVolumes>();
    volumes->Add("/dev/sda1", "/", "ext4", 100 * kGiB, 40 * kGiB)
        .Add("/dev/sdb1", "/srv/store", "ext4", 16 * kGiB, 8 * kGiB)  // an exact multiple of 4 GiB
        .Add("/dev/sdc1", "/media/stick", "vfat", 32 * kGiB, 30 * kGiB, true)
        .Add("nas:/video", "/mnt/nas", "nfs4", 900 * kGiB, 800 * kGiB)
        .Add("tmpfs", "/srv/store/ram", "tmpfs", kGiB, kGiB);
    clsOSInfo info = WithVolumes(volumes);

    DriveSpaceInfo store = info.GetInfo("/srv/store/caddow/not/yet/made");
    EXPECT_EQ(store.TotalBytes, static_cast<int64_t>(16 * kGiB));
    EXPECT_EQ(store.FreeBytes, static_cast<int64_t>(8 * kGiB));
    EXPECT_EQ(store.FreeBytesToCaller, static_cast<int64_t>(8 * kGiB));
    EXPECT_EQ(info.GetInfo("/srv/store").TotalBytes, static_cast<int64_t>(16 * kGiB));
    // A sibling folder whose name only starts like the mount point is on "/".
    EXPECT_EQ(info.GetInfo("/srv/storeroom").TotalBytes, static_cast<int64_t>(100 * kGiB));
    EXPECT_EQ(info.GetInfo("/srv/store/../../etc").TotalBytes, static_cast<int64_t>(100 * kGiB));

    for (const char* notFixed :
         {"/media/stick/pics", "/mnt/nas/x", "/srv/store/ram/x", "", "relative/path"}) {
        const DriveSpaceInfo zero = info.GetInfo(notFixed);
        EXPECT_EQ(zero.TotalBytes, 0) << notFixed;
        EXPECT_EQ(zero.FreeBytes, 0) << notFixed;
        EXPECT_EQ(zero.FreeBytesToCaller, 0) << notFixed;
    }
    EXPECT_EQ(info.GetDriveType("/mnt/nas/a"), DriveType::Remote);
    EXPECT_EQ(info.GetDriveType("relative"), DriveType::NoRootDir);
    EXPECT_EQ(info.GetDriveRoot("/srv/store/caddow"), "/srv/store");
    EXPECT_EQ(info.GetDriveRoot("/srv/storeroom"), "/");
    EXPECT_EQ(info.GetDriveRoot(""), "");
}

TEST(clsOSInfo, TotalSpaceCountsFixedDrivesOnceInRoundedMiB) {
    auto volumes = std::make_shared<FakeVolumes>();
    // 500 GB (decimal) fixed disk, a CD and a network drive.
    volumes->Add("/dev/sda1", "/", "ext4", 500'000'000'000ull, 0)
        .Add("/dev/sr0", "/media/cd", "iso9660", 700 * kMiB, 0, true)
        .Add("nas:/v", "/mnt/nas", "nfs", 4000 * kGiB, 0)
        .Add("/dev/sda1", "/var/bind", "ext4", 500'000'000'000ull, 0);  // the same disk mounted twice
    EXPECT_EQ(WithVolumes(volumes).GetTotalHDSpace(), 466);             // 476837 MiB / 1024 = 465.66

    // Each drive's MiB are rounded as they are added, halves to the even
    // neighbour: 256.5 + 256.5 MiB add up to 512 MiB, exactly half a GB,
    // which rounds to 0 (unrounded, 513 MiB would give 1).
    auto halves = std::make_shared<FakeVolumes>();
    halves->Add("/dev/a", "/a", "ext4", 256 * kMiB + kMiB / 2, 0)
        .Add("/dev/b", "/b", "ext4", 256 * kMiB + kMiB / 2, 0);
    EXPECT_EQ(WithVolumes(halves).GetTotalHDSpace(), 0);

    auto half = std::make_shared<FakeVolumes>();
    half->Add("/dev/a", "/a", "ext4", 512 * kMiB, 0).Add("/dev/b", "/b", "ext4", 2048 * kMiB, 0);
    EXPECT_EQ(WithVolumes(half).GetTotalHDSpace(), 2);  // 2.5 GB: halves go to the even neighbour

    EXPECT_EQ(WithVolumes(std::make_shared<FakeVolumes>()).GetTotalHDSpace(), 0);
}

TEST(clsOSInfo, DriveStringsAreNulSeparatedWithATrailingNul) {
    auto volumes = std::make_shared<FakeVolumes>();
    volumes->Add("/dev/sda1", "/", "ext4", kGiB, 0)
        .Add("proc", "/proc", "proc", 0, 0)
        .Add("/dev/sda1", "/", "ext4", kGiB, 0);
    EXPECT_EQ(WithVolumes(volumes).GetDriveStrings(), std::string("/\0/proc\0\0", 9));
    EXPECT_EQ(WithVolumes(std::make_shared<FakeVolumes>()).GetDriveStrings(), "");
}

TEST(clsOSInfo, SystemVolumesFindTheDriveOfARealFolder) {
    testsupport::TempDir dir;
    clsOSInfo info;
    EXPECT_NE(info.GetDriveStrings().find('/'), std::string::npos);
    const DriveType type = info.GetDriveType(dir.path().string());
    EXPECT_NE(type, DriveType::NoRootDir);
    const DriveSpaceInfo space = info.GetInfo(dir.path().string());
    if (type == DriveType::Fixed) {
        EXPECT_GT(space.TotalBytes, 0);
        EXPECT_GE(space.TotalBytes, space.FreeBytes);
    } else {
        EXPECT_EQ(space.TotalBytes, 0);
    }
}

TEST(clsOSInfo, OsVersionIsTheDistributionsPrettyName) {
    testsupport::TempDir dir;
    OSInfoSources sources;
    sources.osReleasePath = (dir.path() / "os-release").string();
    sources.osReleaseFallbackPath = (dir.path() / "missing").string();
    WriteFile(sources.osReleasePath,
              "NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n");
    EXPECT_EQ(clsOSInfo(sources).GetOSVersion(), "Debian GNU/Linux 12 (bookworm)");

    WriteFile(sources.osReleasePath, "NAME=Plain\n");
    EXPECT_EQ(clsOSInfo(sources).GetOSVersion(), "Linux");

    std::filesystem::remove(sources.osReleasePath);
    WriteFile(sources.osReleaseFallbackPath = (dir.path() / "lib-os-release").string(),
              "PRETTY_NAME='Other \\\"x\\\"'\n");
    EXPECT_EQ(clsOSInfo(sources).GetOSVersion(), "Other \"x\"");
}

TEST(clsOSInfo, OsNameIsTheHostName) {
    char name[256] = {};
    ASSERT_EQ(::gethostname(name, sizeof(name) - 1), 0);
    const std::string result = clsOSInfo().GetOSName();
    EXPECT_EQ(result, name);
    EXPECT_EQ(result.find('\0'), std::string::npos);
}

TEST(clsOSInfo, CpuUsageIsMeasuredSinceThePreviousCall) {
    testsupport::TempDir dir;
    OSInfoSources sources;
    sources.procStatPath = (dir.path() / "stat").string();
    clsOSInfo info(sources);
    // user nice system idle iowait irq softirq steal
    WriteFile(sources.procStatPath, "cpu  100 0 100 600 200 0 0 0 0 0\ncpu0 1 2 3 4\n");
    EXPECT_EQ(info.GetCPU_Usage(), "20%");  // since boot: 200 busy of 1000
    WriteFile(sources.procStatPath, "cpu  190 0 100 610 200 0 0 0 0 0\n");
    EXPECT_EQ(info.GetCPU_Usage(), "90%");  // 90 busy of 100
    EXPECT_EQ(info.GetCPU_Usage(), "");     // no time has passed
    WriteFile(sources.procStatPath, "cpu  190 0 100 710 200 0 0 0 0 0\n");
    EXPECT_EQ(info.GetCPU_Usage(), "0%");

    sources.procStatPath = (dir.path() / "missing").string();
    EXPECT_EQ(clsOSInfo(sources).GetCPU_Usage(), "");
    // The real file gives a percentage.
    const std::string real = clsOSInfo().GetCPU_Usage();
    ASSERT_FALSE(real.empty());
    EXPECT_EQ(real.back(), '%');
}

TEST(clsOSInfo, ScreenCountComesFromTheInstalledCounter) {
    Module_GetMonitorInfo::SetScreenCounter(nullptr);
    EXPECT_EQ(clsOSInfo().GetScreenCount(), 0);
    Module_GetMonitorInfo::SetScreenCounter([] { return 3; });
    EXPECT_EQ(clsOSInfo().GetScreenCount(), 3);
    Module_GetMonitorInfo::SetScreenCounter(nullptr);
}
