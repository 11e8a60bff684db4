// Drive space of the event-snapshot storages and the choice of the folder
// that receives new event pictures.
#pragma once

#include "common/runtime/SnapshotStorage.h"
#include "common/runtime/clsOSInfo.h"

#include <memory>
#include <string>

// The main client's system-information object: created by the first
// GetHDInfo, kept until the program ends. Tests may put their own in place.
extern std::unique_ptr<clsOSInfo> g_OSInfo;

namespace Module_PublicFunction {

// A storage must have more than this many GB free to receive pictures.
inline constexpr int32_t kMinStorageFreeGB = 10;

// Space of the drive that holds storagePath, through g_OSInfo.
DriveSpaceInfo GetHDInfo(const std::string& storagePath);

// The drive type of the drive that holds path, through g_OSInfo
// (the storage loader keeps only fixed drives).
DriveType GetHDType(const std::string& path);

// The drive (mount point) that holds path, through g_OSInfo: what a
// storage entry keeps as its sDrive.
std::string GetHDRoot(const std::string& path);

// Sets the item's free space in whole GB from info.FreeBytes: rounded to
// two decimals first, then to a whole number with halves to the even
// neighbour (10.5 gives 10, 10.51 gives 11).
void SetHDInfoToEventSnapshotArray(SnapshotStorageItem& item, const DriveSpaceInfo& info);

// Refreshes the free space of every storage with a drive.
void UpdateHDInfoToEventSnapshotStorageArray();

// The first storage, in list order, with more than 10 GB free at the last
// refresh; its folder is created when missing. Empty when none qualifies.
std::string GetStoragePath();

}  // namespace Module_PublicFunction
