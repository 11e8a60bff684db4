// Whole configuration rows as an old or damaged database file holds them:
// one to three rows of a table, each column given NULL, a number of either
// kind or any text, then the table's loader as the start-up runs it, or the
// upgrade that carries the rows of an old file over. A row is never
// trusted: a loader logs what it refuses and goes on, and nothing it
// stores may lie outside its arrays.
//
// Input: byte 0 picks the table and its loader (the last pick runs the
// upgrade over the rows instead), byte 1 the row count; then, row by row
// and column by column, a kind byte and the value (8 bytes of a number, or
// a text up to a zero byte).
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/config/Module_DB_Access.h"
#include "common/config/Module_DB_Access_BasicDefault.h"
#include "common/config/Module_DB_Access_DefaultStart.h"
#include "common/config/Module_DB_Access_Detect.h"
#include "common/config/Module_DB_Access_EMap.h"
#include "common/config/Module_DB_Access_EventTrigger.h"
#include "common/config/Module_DB_Access_FullScreen.h"
#include "common/config/Module_DB_Access_ListenServer.h"
#include "common/config/Module_DB_Access_ScreenLayout.h"
#include "common/config/Module_DB_Access_SnapshotStorage.h"
#include "common/config/Module_DB_Access_Upgrade.h"
#include "common/config/Module_DB_Access_Users.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/AppGlobals.h"
#include "common/startup/StartupDatabase.h"
#include "fuzz/FuzzFolder.h"
#include "fuzz/FuzzInput.h"
#include "platform/db/Database.h"

namespace fs = std::filesystem;
namespace dba = Module_DB_Access;

namespace {

struct Loader {
    const char* table;
    void (*load)();
};
const Loader kLoaders[] = {
    {"BasicDefault", [] { dba::GetBasicDefault(); }},
    {"Zelm", [] { dba::GetZelmEx(); }},
    {"UserData", [] { dba::GetUser(); }},
    {"UserGroup", [] { dba::LoadGroup(); }},
    {"ObjectLossSettings", [] { dba::GetEventInfo(); }},
    {"MDROI", [] { dba::GetEventInfo(); }},
    {"ObjectLossROI", [] { dba::GetOBLossROI(); }},
    {"TripwireLine", [] { dba::GetTripWireROI(); }},
    {"EMapGroup", [] { dba::GetEMapGroup(); }},
    {"EMapIcon", [] { dba::GetEMapIconEx(); }},
    {"EventTrigger", [] { dba::GetEventSet(); }},
    {"ListenServer", [] { dba::GetListenServer(); }},
    {"ScreenLayout", [] { dba::GetScreenLayout(); }},
    {"EventSnapshotStoragePath", [] { dba::GetEventSnapshotStorageData(); }},
    {"DefaultStart", [] { dba::GetDefaultStart(); }},
    {"FullScreen", [] { dba::GetFullScreen(); }},
    {"VideoWall", [] { dba::GetVideoWall(); }},
};
constexpr std::size_t kLoaderCount = sizeof kLoaders / sizeof kLoaders[0];

struct NoWindow : dba::UpgradeProgress {
    void Show(const std::string&) override {}
    void ProcessEvents() override {}
    void Close() override {}
};

unsigned g_runs = 0;

// A database made from the template, as a first start makes it; the logs
// and the upgrade's copies of earlier runs go.
void FreshState() {
    dba::ReleaseDBObject();
    std::error_code ec;
    fs::remove_all(dba::DatabaseFolder(), ec);
    fs::remove_all(fs::path(g_AppPath) / "log", ec);
    StartupDatabase::OpenDatabase();
    g_LoginUser = "alice";
}

db::Value ValueOf(fuzz::Input& in) {
    const uint8_t kind = in.Byte();
    switch (kind % 4) {
        case 0:
            return {};
        case 1: {
            int64_t v = 0;
            const std::string_view b = in.Take(8);
            std::memcpy(&v, b.data(), b.size());
            return db::Value(v);
        }
        case 2: {
            double v = 0;
            const std::string_view b = in.Take(8);
            std::memcpy(&v, b.data(), b.size());
            return db::Value(v);
        }
        default:
            return db::Value(in.Field());
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_AppPath = fuzz::RunFolder("config_rows").string();
    FreshState();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (++g_runs % 256 == 0) FreshState();
    fuzz::Input in(data, size);
    const uint8_t pick = in.Byte();
    const bool upgrade = pick % (kLoaderCount + 1) == kLoaderCount;
    const Loader& loader = kLoaders[upgrade ? (pick >> 4) % kLoaderCount : pick % (kLoaderCount + 1)];
    const int rows = 1 + in.Byte() % 3;
    try {
        db::Connection& c = dba::SharedConnection();
        db::Recordset shape;
        shape.OpenQuery(c, std::string("SELECT * FROM ") + loader.table + " LIMIT 0");
        const std::vector<std::string> columns = shape.Columns();
        shape.Close();
        c.Execute(std::string("DELETE FROM ") + loader.table);
        std::string insert = std::string("INSERT INTO ") + loader.table + " (";
        std::string marks;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            insert += (i ? ", \"" : "\"") + columns[i] + "\"";
            marks += i ? ", ?" : "?";
        }
        insert += ") VALUES (" + marks + ")";
        for (int r = 0; r < rows; ++r) {
            std::vector<db::Value> values;
            for (std::size_t i = 0; i < columns.size(); ++i) values.push_back(ValueOf(in));
            c.Execute(insert, values);
        }
    } catch (const std::exception&) {
        // A row the file's own schema refuses never reaches a loader.
        FreshState();
        return 0;
    }
    if (upgrade) {
        NoWindow window;
        dba::UpdateDatabase(true, &window);
    } else {
        loader.load();
    }
    return 0;
}
