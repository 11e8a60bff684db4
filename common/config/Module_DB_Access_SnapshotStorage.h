// The event snapshot storages, table EventSnapshotStoragePath (written by
// the setup program), loaded into g_SnapshotStorage (SnapshotStorage.h).
// A storage's drive is the mount point of the file system that holds its
// folder.
#pragma once

#include <cstdint>
#include <string>

namespace Module_DB_Access {

// The type of the drive mounted at `drive` (numbers of DriveType: 3 a fixed
// disk); 1 when nothing is mounted there, 0 when it cannot be told.
int32_t proGetDriveType(const std::string& drive);

// Fills g_SnapshotStorage from the table, in table order, keeping only the
// storages on fixed drives; with none, the installation folder on its own
// drive is the one storage. When the table cannot be read the list keeps
// one empty element (no storage) and the failure is logged under
// "Module_DB_Access - GetEventSnapshotStorageData".
void GetEventSnapshotStorageData();

// Replaces the rows of EventSnapshotStoragePath by one row per entry of
// g_SnapshotStorage with a drive: ikey = the entry's index (an entry
// without a drive leaves a gap), sDrive, StoragePath. 1 when the table was
// rewritten (one transaction; no entry with a drive leaves it empty); 0
// when a failure, logged under "Module_DB_Access - SetEventSnapshotStorage",
// left it as it was.
int32_t SetEventSnapshotStorage();
// The same inside the caller's Transaction; throws on a failure.
void SetEventSnapshotStorageWithin();

}  // namespace Module_DB_Access
