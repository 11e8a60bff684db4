// System information of the workstation: drive space, monitor count,
// operating system, computer name and processor load. Both programs use it;
// no member writes a log line, a failure returns a neutral value.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Space of one drive in bytes. Three zeros stand for a drive that is not a
// fixed drive or whose space the system does not report.
struct DriveSpaceInfo {
    int64_t FreeBytesToCaller = 0;  // available to the calling user
    int64_t TotalBytes = 0;         // size of the drive
    int64_t FreeBytes = 0;          // free for all users
};

// What kind of drive a mounted file system is (numbers as the storage
// table's users know them: 3 is a fixed drive).
enum class DriveType : int32_t {
    Unknown = 0,    // pseudo file systems (proc, sysfs, cgroup ...) and read-only images
    NoRootDir = 1,  // no mounted file system holds the path
    Removable = 2,
    Fixed = 3,
    Remote = 4,
    CDRom = 5,
    RamDisk = 6,
};

// One line of the mount table.
struct MountEntry {
    std::string device;      // "/dev/sda1", "server:/share", "tmpfs" ...
    std::string mountPoint;  // where it is mounted
    std::string fsType;      // "ext4", "nfs4", "tmpfs" ...
    bool removable = false;  // the device sits on removable media
};

struct VolumeSpace {
    uint64_t availableToCaller = 0;
    uint64_t total = 0;
    uint64_t free = 0;
};

// Where the drives come from: the system's mount table and statvfs, or a
// fake table in tests.
class IVolumeSource {
public:
    virtual ~IVolumeSource() = default;
    // Mounted file systems in mount order; empty when the table cannot be read.
    virtual std::vector<MountEntry> Mounts() = 0;
    // Space of the file system mounted at mountPoint; false when unknown.
    virtual bool Space(const std::string& mountPoint, VolumeSpace& out) = 0;
};

// The running system's mounts (/proc/self/mounts, statvfs, sysfs).
std::shared_ptr<IVolumeSource> SystemVolumeSource();

// The entries of a mount table in the /proc/self/mounts format, with its
// octal escapes (\040 for a blank) decoded; removable is left false.
std::vector<MountEntry> ParseMountTable(const std::string& text);

// The drive type of one mount: local block devices, overlay and zfs are
// fixed; network, RAM, optical, removable and pseudo file systems are not.
DriveType ClassifyMount(const MountEntry& mount);

// The mount that holds path: the longest mount point that is a leading part
// of it (a later mount over the same point wins). Null when path is empty
// or relative.
const MountEntry* FindMountOf(const std::string& path, const std::vector<MountEntry>& mounts);

// The files the operating-system members read; tests point them elsewhere.
struct OSInfoSources {
    std::shared_ptr<IVolumeSource> volumes;
    std::string osReleasePath = "/etc/os-release";
    std::string osReleaseFallbackPath = "/usr/lib/os-release";
    std::string procStatPath = "/proc/stat";
};

class clsOSInfo {
public:
    clsOSInfo();
    explicit clsOSInfo(OSInfoSources sources);

    // Total size of all fixed drives in whole GB (2^30 bytes): each drive's
    // size is added in whole MiB, rounded as it is added, and the total is
    // rounded to GB once. A file system mounted several times counts once.
    // 0 on failure.
    int32_t GetTotalHDSpace();

    // Every mount point, each followed by one NUL, with one more NUL at the
    // end; empty on failure.
    std::string GetDriveStrings();

    // The distribution's name (PRETTY_NAME of os-release).
    std::string GetOSVersion();

    // The computer's name; empty when the system gives none.
    std::string GetOSName();

    // Processor usage since the previous call as "37%"; the first call of an
    // object measures from boot. Empty when no processor time has passed.
    std::string GetCPU_Usage();

    // Space of the drive that holds path (a mount point or any folder below
    // one, existing or not). Zeros unless it is a fixed drive.
    DriveSpaceInfo GetInfo(const std::string& path);

    // The type of the drive that holds path.
    DriveType GetDriveType(const std::string& path);

    // The drive (mount point) that holds path; empty when none does.
    std::string GetDriveRoot(const std::string& path);

    // The system's current monitor count; 0 when it cannot be had.
    int16_t GetScreenCount();

    // Where the drives come from (never null), for a caller that asks the
    // same source off its own thread.
    std::shared_ptr<IVolumeSource> Volumes() const { return sources_.volumes; }

private:
    std::vector<std::string> SplitDriveStrings(const std::string& drives);
    std::string GetOSInfoText(int16_t selector);
    DriveSpaceInfo GetStorageInfo(const std::string& path);

    OSInfoSources sources_;
    uint64_t prevIdle_ = 0;
    uint64_t prevKernel_ = 0;
    uint64_t prevUser_ = 0;
};
