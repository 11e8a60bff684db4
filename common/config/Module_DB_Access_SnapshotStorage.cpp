#include "common/config/Module_DB_Access_SnapshotStorage.h"

#include "common/config/Module_DB_Access.h"
#include "common/config/Module_DB_Access_UserRows.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_PublicFunction_Storage.h"
#include "common/runtime/SnapshotStorage.h"

#include <filesystem>

namespace Module_DB_Access {

namespace {

// The path without a trailing separator (the root stays "/").
std::string Plain(const std::string& path) {
    std::string text = std::filesystem::path(path).lexically_normal().string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

}  // namespace

int32_t proGetDriveType(const std::string& drive) {
    try {
        if (drive.empty()) return static_cast<int32_t>(DriveType::NoRootDir);
        // A drive that is no longer mounted would otherwise be taken for a
        // folder of the drive that holds its mount point.
        if (Plain(Module_PublicFunction::GetHDRoot(drive)) != Plain(drive)) {
            return static_cast<int32_t>(DriveType::NoRootDir);
        }
        return static_cast<int32_t>(Module_PublicFunction::GetHDType(drive));
    } catch (const std::exception& e) {
        LogDbError("Module_DB_Access - proGetDriveType", e.what());
        return 0;
    }
}

void GetEventSnapshotStorageData() {
    g_SnapshotStorage.assign(1, SnapshotStorageItem{});
    try {
        // The whole table, in table order (logged by OpenRecset when it fails).
        if (OpenRecset("EventSnapshotStoragePath") == 0) return;
        auto& rs = SharedRecordset();
        for (int32_t i = 0; i < rs.RecordCount(); ++i) {
            rs.MoveTo(i);
            const std::string drive = rs.Field("sDrive").ToText();
            if (proGetDriveType(drive) != static_cast<int32_t>(DriveType::Fixed)) continue;
            if (!g_SnapshotStorage.back().sDrive.empty()) g_SnapshotStorage.emplace_back();
            g_SnapshotStorage.back() = SnapshotStorageItem{drive, rs.Field("StoragePath").ToText(), 0, 0};
        }
        rs.Close();
    } catch (const std::exception& e) {
        LogDbError("Module_DB_Access - GetEventSnapshotStorageData", e.what());
        return;
    }
    if (g_SnapshotStorage.size() == 1 && g_SnapshotStorage[0].sDrive.empty()) {
        g_SnapshotStorage[0] =
            SnapshotStorageItem{Module_PublicFunction::GetHDRoot(g_AppPath), g_AppPath, 0, 0};
    }
}

void SetEventSnapshotStorageWithin() {
    std::vector<ColumnValues> rows;
    for (size_t i = 0; i < g_SnapshotStorage.size(); ++i) {
        const SnapshotStorageItem& storage = g_SnapshotStorage[i];
        if (storage.sDrive.empty()) continue;
        rows.push_back({{"ikey", static_cast<int16_t>(i)},
                        {"sDrive", storage.sDrive},
                        {"StoragePath", storage.StoragePath}});
    }
    ReplaceRowsWithin("EventSnapshotStoragePath", {}, rows);
}

int32_t SetEventSnapshotStorage() {
    return WriteInTransaction("Module_DB_Access - SetEventSnapshotStorage",
                              [] { SetEventSnapshotStorageWithin(); })
               ? 1
               : 0;
}

}  // namespace Module_DB_Access
