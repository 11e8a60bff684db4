/*
 * Answers questions about drives, system name, processor load and screens from Linux system files
 * and calls. Drive questions share one path: a fresh mount table comes from the volume source,
 * FindMountOf picks the entry that holds the path, and ClassifyMount gives its type.
 * GetStorageInfo asks for space only after that, and GetTotalHDSpace adds up its answers over the
 * list from GetDriveStrings. Mounts are not cached, so a call sees the table as it is then. The
 * processor counters of the last measurement are the state carried from one call to the next.
 */
#include "common/runtime/clsOSInfo.h"

#include "common/runtime/Module_GetMonitorInfo.h"
#include "common/runtime/Module_PublicFunction_Checks.h"

#include <unistd.h>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>

#include <sys/statvfs.h>

namespace fs = std::filesystem;

namespace {

// Mount tables write blanks, tabs, newlines and backslashes as \ooo.
std::string DecodeMountField(const std::string& field) {
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        // An escape needs three characters after the backslash; a shorter or non-octal one is
        // copied as it stands. "My\040Disk" becomes "My Disk": octal 040 is 32, the blank. The
        // result is not scanned again, so a decoded backslash cannot begin a new escape.
        if (field[i] == '\\' && i + 3 < field.size()) {
            const std::string oct = field.substr(i + 1, 3);
            if (oct.find_first_not_of("01234567") == std::string::npos) {
                out.push_back(static_cast<char>(std::stoi(oct, nullptr, 8)));
                i += 3;
                continue;
            }
        }
        out.push_back(field[i]);
    }
    return out;
}

std::string ReadFirstLine(const fs::path& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// Whether the block device behind a mount sits on removable media, from sysfs.
bool IsRemovableDevice(const std::string& device) {
    if (device.rfind("/dev/", 0) != 0) {
        return false;
    }
    std::error_code ec;
    // Sysfs lists devices by kernel name, so links such as those under /dev/mapper are followed
    // first. If that fails, the name as written is tried.
    const fs::path real = fs::canonical(device, ec);
    const std::string name = (ec ? fs::path(device) : real).filename().string();
    fs::path block = fs::canonical(fs::path("/sys/class/block") / name, ec);
    if (ec) {
        return false;
    }
    // The removable flag belongs to the whole disk. A partition's sysfs folder lies inside its
    // disk's folder, so for sda1 the step up leads to sda.
    if (fs::exists(block / "partition", ec)) {
        block = block.parent_path();
    }
    return ReadFirstLine(block / "removable") == "1";
}

class SystemVolumes final : public IVolumeSource {
public:
    // An unreadable table yields empty text and so an empty list. The removable flag is filled in
    // here because ParseMountTable works on text alone and does not look at devices.
    std::vector<MountEntry> Mounts() override {
        std::ifstream in("/proc/self/mounts");
        std::stringstream text;
        text << in.rdbuf();
        std::vector<MountEntry> mounts = ParseMountTable(text.str());
        for (MountEntry& m : mounts) {
            m.removable = IsRemovableDevice(m.device);
        }
        return mounts;
    }

    bool Space(const std::string& mountPoint, VolumeSpace& out) override {
        struct statvfs st {};
        if (::statvfs(mountPoint.c_str(), &st) != 0) {
            return false;
        }
        // statvfs counts blocks in units of f_frsize; f_bsize stands in when a file system leaves
        // that at zero. f_bavail leaves out blocks reserved for privileged users, f_bfree includes
        // them.
        const uint64_t unit = st.f_frsize != 0 ? st.f_frsize : st.f_bsize;
        out.availableToCaller = static_cast<uint64_t>(st.f_bavail) * unit;
        out.total = static_cast<uint64_t>(st.f_blocks) * unit;
        out.free = static_cast<uint64_t>(st.f_bfree) * unit;
        return true;
    }
};

bool IsOneOf(const std::string& value, std::initializer_list<const char*> list) {
    for (const char* item : list) {
        if (value == item) {
            return true;
        }
    }
    return false;
}

// Counts above the signed range are held at its maximum, so a huge volume cannot turn into a
// negative size.
int64_t ToBytes(uint64_t count) {
    return count > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())
               ? std::numeric_limits<int64_t>::max()
               : static_cast<int64_t>(count);
}

// Whether mountPoint is path itself or one of its parent folders.
bool IsLeadingPart(const fs::path& mountPoint, const fs::path& path) {
    auto m = mountPoint.begin();
    auto p = path.begin();
    for (; m != mountPoint.end(); ++m, ++p) {
        if (m->empty()) {
            continue;  // the empty last element of a trailing separator
        }
        if (p == path.end() || *m != *p) {
            return false;
        }
    }
    return true;
}

// os-release values may be quoted and use backslash escapes.
std::string UnquoteOsReleaseValue(std::string value) {
    // Quotes go only as a matching pair around the whole value. Afterwards each backslash is
    // dropped and the character behind it kept, so \" gives a plain quote; a lone backslash at the
    // end stays.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    std::string out;
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size()) {
            ++i;
        }
        out.push_back(value[i]);
    }
    return out;
}

// False means only that the file could not be opened. A readable file without the key counts as an
// answer, so the caller does not go on to the fallback file.
bool ReadPrettyName(const std::string& path, std::string& name) {
    std::ifstream in(path);
    if (!in) {
        return false;
    }
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("PRETTY_NAME=", 0) == 0) {
            name = UnquoteOsReleaseValue(line.substr(12));
            return true;
        }
    }
    name = "Linux";  // the value os-release gives a system that names none
    return true;
}

}  // namespace

std::shared_ptr<IVolumeSource> SystemVolumeSource() {
    return std::make_shared<SystemVolumes>();
}

std::vector<MountEntry> ParseMountTable(const std::string& text) {
    std::vector<MountEntry> mounts;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        MountEntry m;
        fields >> m.device >> m.mountPoint >> m.fsType;
        // A line with fewer than three fields, such as a blank one, is skipped. Decoding waits
        // until the fields are split, since a decoded blank would otherwise cut a mount point in
        // two.
        if (m.fsType.empty()) {
            continue;
        }
        m.device = DecodeMountField(m.device);
        m.mountPoint = DecodeMountField(m.mountPoint);
        mounts.push_back(std::move(m));
    }
    return mounts;
}

// The order of the tests decides. File system types that settle the matter come first, so a disc
// with iso9660 is CDRom even though its drive reports removable media. The removable flag must
// come before the /dev/ test, or a USB stick with ext4 would count as Fixed.
DriveType ClassifyMount(const MountEntry& mount) {
    const std::string& t = mount.fsType;
    if (IsOneOf(t, {"nfs", "nfs4", "cifs", "smb3", "smbfs", "ncpfs", "afs", "ceph", "glusterfs", "lustre",
                    "9p", "davfs", "fuse.sshfs", "sshfs", "fuse.glusterfs", "fuse.rclone", "fuse.s3fs"})) {
        return DriveType::Remote;
    }
    if (IsOneOf(t, {"tmpfs", "ramfs"})) {
        return DriveType::RamDisk;
    }
    if (IsOneOf(t, {"iso9660", "udf"})) {
        return DriveType::CDRom;
    }
    if (mount.removable) {
        return DriveType::Removable;
    }
    // These mounts do not name a /dev/ device, so the test below would miss them.
    if (IsOneOf(t, {"overlay", "zfs"})) {
        return DriveType::Fixed;
    }
    if (mount.device.rfind("/dev/", 0) == 0 && !IsOneOf(t, {"squashfs", "devtmpfs", "devpts"})) {
        return DriveType::Fixed;
    }
    return DriveType::Unknown;
}

// The result points into mounts and is valid only while that vector lives unchanged; callers keep
// the table in a local variable for this reason.
const MountEntry* FindMountOf(const std::string& path, const std::vector<MountEntry>& mounts) {
    if (path.empty() || path.front() != '/') {
        return nullptr;
    }
    std::error_code ec;
    // Resolves links in the part of the path that exists and normalises the rest, so a folder not
    // yet made still finds its drive. On an error the path is only tidied as text.
    fs::path target = fs::weakly_canonical(path, ec);
    if (ec) {
        target = fs::path(path).lexically_normal();
    }
    const MountEntry* best = nullptr;
    size_t bestLength = 0;
    for (const MountEntry& m : mounts) {
        const fs::path point = fs::path(m.mountPoint).lexically_normal();
        const size_t length = point.string().size();
        // With mounts at "/" and "/data", the path /data/x matches both, and length 5 beats length
        // 1. The >= lets a later mount on the same point replace the earlier one, which it hides.
        if (IsLeadingPart(point, target) && (best == nullptr || length >= bestLength)) {
            best = &m;
            bestLength = length;
        }
    }
    return best;
}

clsOSInfo::clsOSInfo() : clsOSInfo(OSInfoSources{}) {}

clsOSInfo::clsOSInfo(OSInfoSources sources) : sources_(std::move(sources)) {
    // Fills a missing source once, so the other methods use volumes without a null check.
    if (!sources_.volumes) {
        sources_.volumes = SystemVolumeSource();
    }
}

int32_t clsOSInfo::GetTotalHDSpace() {
    try {
        const std::vector<std::string> drives = SplitDriveStrings(GetDriveStrings());
        if (drives.empty()) {
            return 0;
        }
        const std::vector<MountEntry> mounts = sources_.volumes->Mounts();
        std::set<std::string> counted;
        double mib = 0;
        for (const std::string& drive : drives) {
            const MountEntry* m = FindMountOf(drive, mounts);
            // The device is entered in counted only when the first two tests let the mount
            // through. insert reports false for a device already there, which keeps a second mount
            // of the same disk out of the sum.
            if (m == nullptr || ClassifyMount(*m) != DriveType::Fixed || !counted.insert(m->device).second) {
                continue;
            }
            // Rounded to the nearest, halves to the even neighbour.
            mib += std::nearbyint(static_cast<double>(GetStorageInfo(drive).TotalBytes) / 1024.0 / 1024.0);
        }
        // Rounding to GB waits for the full sum: two drives of 1536 MiB make 3072 MiB, hence 3,
        // while rounding each drive first would give 2 + 2 = 4.
        const double gib = std::nearbyint(mib / 1024.0);
        // Converting a double beyond the int32_t range is undefined in C++, so such a total is
        // reported as 0.
        if (gib > std::numeric_limits<int32_t>::max()) {
            return 0;
        }
        return static_cast<int32_t>(gib);
    } catch (...) {
        return 0;
    }
}

std::string clsOSInfo::GetDriveStrings() {
    try {
        std::string text;
        std::set<std::string> seen;
        for (const MountEntry& m : sources_.volumes->Mounts()) {
            // A mount point used several times is listed once, at its first place. For "/" and
            // "/data" the text is 9 characters long: 1 + 1, 5 + 1 and the closing NUL.
            if (seen.insert(m.mountPoint).second) {
                text += m.mountPoint;
                text.push_back('\0');
            }
        }
        if (text.empty()) {
            return std::string();
        }
        text.push_back('\0');
        return text;
    } catch (...) {
        return std::string();
    }
}

std::vector<std::string> clsOSInfo::SplitDriveStrings(const std::string& drives) {
    std::vector<std::string> out;
    size_t pos = 0;
    // An empty entry, which is what the second closing NUL looks like, ends the list. Text that
    // lacks its last NUL still gives its remainder as an entry.
    while (pos < drives.size() && drives[pos] != '\0') {
        const size_t end = drives.find('\0', pos);
        out.push_back(drives.substr(pos, end == std::string::npos ? std::string::npos : end - pos));
        if (end == std::string::npos) {
            break;
        }
        pos = end + 1;
    }
    return out;
}

std::string clsOSInfo::GetOSVersion() {
    return GetOSInfoText(0);
}

std::string clsOSInfo::GetOSName() {
    return GetOSInfoText(1);
}

// Selector 0 gives the distribution's name and 1 the computer's name; other values give an empty
// text.
std::string clsOSInfo::GetOSInfoText(int16_t selector) {
    try {
        if (selector == 0) {
            std::string name;
            if (ReadPrettyName(sources_.osReleasePath, name) ||
                ReadPrettyName(sources_.osReleaseFallbackPath, name)) {
                return name;
            }
            return "Linux";
        }
        if (selector == 1) {
            char buffer[256] = {};
            // The zeroed last byte is not offered to the call, so the buffer ends in a NUL
            // whatever is written.
            if (::gethostname(buffer, sizeof(buffer) - 1) != 0) {
                return std::string();
            }
            return std::string(buffer);  // up to the first NUL
        }
        return std::string();
    } catch (...) {
        return std::string();
    }
}

std::string clsOSInfo::GetCPU_Usage() {
    try {
        const Module_PublicFunction::SystemTimes times =
            Module_PublicFunction::ReadSystemTimes(sources_.procStatPath);
        const uint64_t idle = times.Idle;
        const uint64_t kernel = times.Kernel;  // kernel time includes idle time
        const uint64_t user = times.User;
        const double dIdle = static_cast<double>(idle - prevIdle_);
        const double dKernel = static_cast<double>(kernel - prevKernel_);
        const double dUser = static_cast<double>(user - prevUser_);
        // Without elapsed time there is nothing to divide by, and the stored counters stay as they
        // were.
        if (dKernel + dUser <= 0) {
            return std::string();
        }
        // Idle time is taken off once because kernel already contains it. With differences of 900
        // kernel, 800 idle and 100 user, (1000 - 800) / 1000 gives "20%".
        const double usage = (dKernel + dUser - dIdle) / (dKernel + dUser);
        prevIdle_ = idle;
        prevKernel_ = kernel;
        prevUser_ = user;
        return std::to_string(std::lround(usage * 100.0)) + "%";
    } catch (...) {
        return std::string();
    }
}

DriveSpaceInfo clsOSInfo::GetInfo(const std::string& path) {
    return GetStorageInfo(path);
}

DriveType clsOSInfo::GetDriveType(const std::string& path) {
    try {
        const std::vector<MountEntry> mounts = sources_.volumes->Mounts();
        const MountEntry* m = FindMountOf(path, mounts);
        // Empty and relative paths also end as NoRootDir, since FindMountOf finds no mount for
        // them.
        return m == nullptr ? DriveType::NoRootDir : ClassifyMount(*m);
    } catch (...) {
        return DriveType::Unknown;
    }
}

std::string clsOSInfo::GetDriveRoot(const std::string& path) {
    try {
        const std::vector<MountEntry> mounts = sources_.volumes->Mounts();
        const MountEntry* m = FindMountOf(path, mounts);
        return m == nullptr ? std::string() : m->mountPoint;
    } catch (...) {
        return std::string();
    }
}

DriveSpaceInfo clsOSInfo::GetStorageInfo(const std::string& path) {
    DriveSpaceInfo info;
    try {
        const std::vector<MountEntry> mounts = sources_.volumes->Mounts();
        const MountEntry* m = FindMountOf(path, mounts);
        // info is still all zeros here and is filled only after Space succeeds, so a failure does
        // not leave half an answer. Space is not asked for network or removable drives.
        if (m == nullptr || ClassifyMount(*m) != DriveType::Fixed) {
            return info;
        }
        VolumeSpace space;
        // Asks about the mount point instead of path, which may not exist.
        if (!sources_.volumes->Space(m->mountPoint, space)) {
            return info;
        }
        info.FreeBytesToCaller = ToBytes(space.availableToCaller);
        info.TotalBytes = ToBytes(space.total);
        info.FreeBytes = ToBytes(space.free);
    } catch (...) {
    }
    return info;
}

int16_t clsOSInfo::GetScreenCount() {
    try {
        const int count = Module_GetMonitorInfo::CurrentScreenCount();
        // A count that does not fit int16_t gives 0, since a plain cast would turn 40000 into a
        // negative number.
        return count < 0 || count > std::numeric_limits<int16_t>::max() ? 0 : static_cast<int16_t>(count);
    } catch (...) {
        return 0;
    }
}
