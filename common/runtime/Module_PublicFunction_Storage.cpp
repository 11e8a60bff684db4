#include "common/runtime/Module_PublicFunction_Storage.h"

#include "common/runtime/Module_Log.h"
#include "common/runtime/StateReset.h"
#include "platform/rt/PrivateFiles.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <limits>

std::unique_ptr<clsOSInfo> g_OSInfo;

namespace {
const StateReset::Group kPublicFunctionStorageReset([] { g_OSInfo.reset(); });
}  // namespace

namespace Module_PublicFunction {

namespace {

__extension__ typedef unsigned __int128 Wide;

clsOSInfo& OSInfo() {
    if (!g_OSInfo) {
        g_OSInfo = std::make_unique<clsOSInfo>();
    }
    return *g_OSInfo;
}

}  // namespace

DriveSpaceInfo GetHDInfo(const std::string& storagePath) {
    try {
        return OSInfo().GetInfo(storagePath);
    } catch (...) {
        return DriveSpaceInfo{};
    }
}

DriveType GetHDType(const std::string& path) {
    try {
        return OSInfo().GetDriveType(path);
    } catch (...) {
        return DriveType::Unknown;
    }
}

std::string GetHDRoot(const std::string& path) {
    try {
        return OSInfo().GetDriveRoot(path);
    } catch (...) {
        return std::string();
    }
}

void SetHDInfoToEventSnapshotArray(SnapshotStorageItem& item, const DriveSpaceInfo& info) {
    if (info.FreeBytes < 0) {
        return;
    }
    // Hundredths of a GB, rounded half up as a two-decimal text would show
    // them; exact in 128-bit arithmetic.
    const Wide hundredths = (static_cast<Wide>(info.FreeBytes) * 100 + (1u << 29)) >> 30;
    Wide whole = hundredths / 100;
    const unsigned rest = static_cast<unsigned>(hundredths % 100);
    if (rest > 50 || (rest == 50 && (whole % 2) == 1)) {
        ++whole;
    }
    if (whole > static_cast<Wide>(std::numeric_limits<int32_t>::max())) {
        return;  // does not fit: the value stays as it was
    }
    item.lFreeSpace = static_cast<int32_t>(whole);
}

void UpdateHDInfoToEventSnapshotStorageArray() {
    for (SnapshotStorageItem& item : g_SnapshotStorage) {
        if (item.sDrive.empty()) {
            continue;
        }
        SetHDInfoToEventSnapshotArray(item, GetHDInfo(item.StoragePath));
    }
}

std::string GetStoragePath() {
    try {
        for (const SnapshotStorageItem& item : g_SnapshotStorage) {
            if (item.lFreeSpace > kMinStorageFreeGB) {
                if (!rt::MakeFolders(item.StoragePath)) {
                    // The caller still gets the folder; storing the picture reports its own failure.
                    Module_Log::LogError("Module_PublicFunction - GetStoragePath",
                                         "cannot create " + item.StoragePath + ": " + std::strerror(errno));
                }
                return item.StoragePath;
            }
        }
    } catch (...) {
    }
    return std::string();
}

}  // namespace Module_PublicFunction
