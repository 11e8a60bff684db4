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

}  // namespace Module_DB_Access
