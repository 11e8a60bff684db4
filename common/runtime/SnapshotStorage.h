// The event-snapshot storage list: the folders that may receive event
// pictures, in order of preference. The database loader fills it once at
// start-up; the free space is refreshed by the storage module.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One configured storage folder.
struct SnapshotStorageItem {
    std::string sDrive;       // the storage's drive (its mount point); empty: no storage
    std::string StoragePath;  // the folder that receives the pictures
    int32_t lFreeSpace = 0;   // free space of the folder's drive in whole GB of 2^30 bytes
    int32_t lReserved = 0;    // set to 0 by the loader; not read
};

// Indexed from 0 without gaps; never empty once the loader has run.
extern std::vector<SnapshotStorageItem> g_SnapshotStorage;
