// The setup program's save of a full configuration: 16 recorders of 64
// channels (half of the Vorn family), 1024 e-map icons and 64 motion regions
// marked, written by SaveService through the real writers in one
// transaction, beside the bare SQLCipher library deleting and inserting the
// same rows (values taken from the database after a save, statements
// prepared beforehand) in one transaction, pass by pass in the same run:
//   BM_SaveFullConfiguration   save_ms, bare_ms and their ratio (medians of
//                              the passes on the process's processor time),
//                              wall_ms the median wall time of the save
// The save's own part beyond the rows (copies back, marks, password
// protection, its three events' log rows) counts on its side. Both sides
// start on an empty write-ahead log, so neither commit is the one that
// copies the log into the database file.
#include "bench/common/BenchInstallation.h"
#include "bench/common/BenchTiming.h"
#include "common/config/Module_DB_Access.h"
#include "common/config/Module_DB_Access_EMap.h"
#include "common/config/Module_DB_Access_MDROI.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "setup/shell/SaveService.h"
#include "setup/shell/SaveWriters.h"
#include "setup/shell/WorkingCopies.h"

#include <benchmark/benchmark.h>

#define SQLITE_HAS_CODEC 1
#include <sqlite3.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace Module_DB_Access;
using bench::Median;
using bench::Span;

constexpr int kRegions = 64;

// One column value as read back.
struct Cell {
    int type = SQLITE_NULL;
    int64_t integer = 0;
    double real = 0;
    std::string text;
};

// One table's rows as the bare side writes them, and its statements.
struct BareTable {
    std::vector<std::vector<Cell>> rows;
    std::vector<int64_t> recorders;  // Zelm: the recorder of each row
    sqlite3_stmt* insert = nullptr;
    sqlite3_stmt* clear = nullptr;  // of a recorder's rows for Zelm
};

void Bind(sqlite3_stmt* st, int i, const Cell& v) {
    switch (v.type) {
        case SQLITE_INTEGER:
            sqlite3_bind_int64(st, i, v.integer);
            break;
        case SQLITE_FLOAT:
            sqlite3_bind_double(st, i, v.real);
            break;
        case SQLITE_NULL:
            sqlite3_bind_null(st, i);
            break;
        default:
            sqlite3_bind_text(st, i, v.text.data(), static_cast<int>(v.text.size()), SQLITE_STATIC);
    }
}

// Reads the table's rows as they stand and prepares the bare statements:
// the deletes the writers run (a recorder's rows of Zelm, every row of the
// others) and the insert.
BareTable ReadTable(sqlite3* db, const std::string& name) {
    BareTable t;
    const bool byRecorder = name == "Zelm";
    sqlite3_stmt* read = nullptr;
    sqlite3_prepare_v2(db, ("SELECT * FROM " + name + " ORDER BY rowid").c_str(), -1, &read, nullptr);
    const int columns = sqlite3_column_count(read);
    std::string names, marks;
    int recorderColumn = -1;
    for (int i = 0; i < columns; ++i) {
        const std::string column = sqlite3_column_name(read, i);
        if (column == "iZelm_Num") recorderColumn = i;
        names += (names.empty() ? "" : ", ") + column;
        marks += marks.empty() ? "?" : ", ?";
    }
    while (sqlite3_step(read) == SQLITE_ROW) {
        std::vector<Cell>& row = t.rows.emplace_back();
        for (int i = 0; i < columns; ++i) {
            Cell& c = row.emplace_back();
            c.type = sqlite3_column_type(read, i);
            if (c.type == SQLITE_INTEGER) c.integer = sqlite3_column_int64(read, i);
            if (c.type == SQLITE_FLOAT) c.real = sqlite3_column_double(read, i);
            if (c.type == SQLITE_TEXT || c.type == SQLITE_BLOB)
                c.text.assign(reinterpret_cast<const char*>(sqlite3_column_text(read, i)),
                              static_cast<std::size_t>(sqlite3_column_bytes(read, i)));
        }
        if (byRecorder) t.recorders.push_back(row[static_cast<std::size_t>(recorderColumn)].integer);
    }
    sqlite3_finalize(read);
    sqlite3_prepare_v2(db, ("INSERT INTO " + name + " (" + names + ") VALUES (" + marks + ")").c_str(), -1,
                       &t.insert, nullptr);
    const std::string clear = "DELETE FROM " + name + (byRecorder ? " WHERE iZelm_Num = ?" : "");
    sqlite3_prepare_v2(db, clear.c_str(), -1, &t.clear, nullptr);
    return t;
}

void Insert(BareTable& t, const std::vector<Cell>& row) {
    for (std::size_t i = 0; i < row.size(); ++i) Bind(t.insert, static_cast<int>(i + 1), row[i]);
    sqlite3_step(t.insert);
    sqlite3_reset(t.insert);
}

[[gnu::noinline]] void BareWrite(sqlite3* db, std::vector<BareTable>& tables) {
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    BareTable& zelm = tables[0];
    std::size_t next = 0;
    for (int64_t recorder = 1; recorder <= kMaxZelm; ++recorder) {
        sqlite3_bind_int64(zelm.clear, 1, recorder);
        sqlite3_step(zelm.clear);
        sqlite3_reset(zelm.clear);
        for (; next < zelm.rows.size() && zelm.recorders[next] == recorder; ++next)
            Insert(zelm, zelm.rows[next]);
    }
    for (std::size_t k = 1; k < tables.size(); ++k) {
        sqlite3_step(tables[k].clear);
        sqlite3_reset(tables[k].clear);
        for (const auto& row : tables[k].rows) Insert(tables[k], row);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

struct Fixture {
    bench::BenchInstallation installation;
    Fixture() {
        installation.AddRecorders(kMaxZelm, kMaxChannel);
        GetZelmEx();
        for (int r = 0; r < kMaxZelm; ++r) {
            EMapIconInfo& icons = g_EMapIcon[static_cast<std::size_t>(r)];
            for (int c = 0; c < kMaxChannel; ++c) {
                icons.sParent[static_cast<std::size_t>(c)] = "MainMap";
                icons.dMapX[static_cast<std::size_t>(c)] = 0.01 * c;
                icons.dMapY[static_cast<std::size_t>(c)] = 0.01 * r;
            }
        }
        g_EMapGroup.assign(1, EMapGroupInfo{});
        g_MDROI.assign(kRegions, MDROIInfo{});
        for (int i = 0; i < kRegions; ++i) {
            MDROIInfo& region = g_MDROI[static_cast<std::size_t>(i)];
            region.iZelm = static_cast<int16_t>(i / 4 + 1);
            region.iCH = static_cast<int16_t>(i % 4 + 1);
            region.iCol = 16;
            region.iRow = 12;
            region.iMD_Sen = 2000;
            region.sROI = std::string(192, '1');
        }
        g_LoginUser = "alice";
        WorkingCopies::InitialSetValue();
    }
};

Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

void MarkEverything() {
    for (ZelmInfo& z : g_ZelmInfoEdit) z.bChanged = -1;
    for (EMapIconInfo& icons : g_EMapIconEdit) icons.bChanged.fill(-1);
    for (MDROIInfo& region : g_MDROIEdit) region.bChanged = -1;
}

void BM_SaveFullConfiguration(benchmark::State& state) {
    Shared();
    WorkingCopies copies;
    DatabaseSaveWriters writers;
    SaveService save(copies, writers);
    // A first save puts the rows in their final form, which the bare side
    // then writes the same way.
    MarkEverything();
    if (!save.SaveCheck()) std::abort();
    sqlite3* db = SharedConnection().Handle();
    std::vector<BareTable> tables{ReadTable(db, "Zelm"), ReadTable(db, "EMapIcon"), ReadTable(db, "MDROI")};
    if (tables[0].rows.size() != kMaxZelm * kMaxChannel || tables[1].rows.size() != kMaxZelm * kMaxChannel ||
        tables[2].rows.size() != kRegions)
        std::abort();

    // Each side starts on an empty write-ahead log: else the log of both
    // sides' rows passes the automatic checkpoint's mark at every other
    // commit, always the save's, which then copied the bare side's pages too.
    auto emptyLog = [db] {
        sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    };
    std::vector<double> ours, bare, wall;
    for (auto _ : state) {
        MarkEverything();
        emptyLog();
        Span span;
        if (!save.SaveCheck()) std::abort();
        ours.push_back(span.CpuMs());
        wall.push_back(span.WallMs());
        emptyLog();
        span = {};
        BareWrite(db, tables);
        bare.push_back(span.CpuMs());
        state.SetIterationTime(wall.back() / 1000);
    }
    for (BareTable& t : tables) {
        sqlite3_finalize(t.insert);
        sqlite3_finalize(t.clear);
    }
    state.counters["save_ms"] = Median(ours);
    state.counters["bare_ms"] = Median(bare);
    state.counters["ratio"] = Median(ours) / Median(bare);
    state.counters["wall_ms"] = Median(wall);
    state.counters["rows"] = 2 * kMaxZelm * kMaxChannel + kRegions;
}
BENCHMARK(BM_SaveFullConfiguration)->Iterations(30)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
