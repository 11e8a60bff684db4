/*
 * Loads the e-map tree and the channel icons into globals and writes them back. Both loaders first
 * open their table through the shared recordset, then walk its rows in a helper whose exceptions
 * they log. The savers replace whole tables, so what is absent from memory is gone from the
 * database afterwards. Saving the icons also depends on g_ZelmInfo, whose addresses decide which
 * channels get a row.
 */
#include "common/config/Module_DB_Access_EMap.h"

#include "common/config/Module_DB_Access.h"
#include "common/config/Module_DB_Access_Columns.h"
#include "common/config/Module_DB_Access_UserRows.h"
#include "common/runtime/StateReset.h"

std::vector<EMapGroupInfo> g_EMapGroup;
std::vector<EMapGroupInfo> g_EMapGroupWork;
std::array<EMapIconInfo, Module_DB_Access::kMaxZelm> g_EMapIcon;

namespace {
const StateReset::Group kEMapReset([] {
    StateReset::Renew(g_EMapGroup);
    StateReset::Renew(g_EMapGroupWork);
    StateReset::Renew(g_EMapIcon);
});
}  // namespace

namespace Module_DB_Access {

namespace {

using K = ColumnKind;
using G = EMapGroupInfo;
using I = EMapIconInfo;

// The run-time alarm fields and bChanged are not listed, so they are neither loaded nor saved. The
// list order is also the column order of EMapGroupLayout.
const FieldColumn<G> kGroupColumns[] = {
    Column("iMap_Type", K::Int16, &G::iMap_Type),
    Column("iMap_ID", K::Int16, &G::iMap_ID),
    Column("sName", K::Text, &G::sName),
    Column("sParent", K::Text, &G::sParent),
    Column("dMapX", &G::dMapX),
    Column("dMapY", &G::dMapY),
    Column("dSMapX", &G::dSMapX),
    Column("dSMapY", &G::dSMapY),
    Column("iInfo_Position", K::Int16, &G::iInfo_Position),
    Column("sMap_Path", K::TextNotNull, &G::sMap_Path),
};

// Every column but the keys iZelm and iChannel.
const ChannelColumn<I> kIconColumns[] = {
    Channel("sParent", K::Text, &I::sParent),
    Channel("dMapX", &I::dMapX),
    Channel("dMapY", &I::dMapY),
    Channel("iInfo_Position", K::Int16, &I::iInfo_Position),
};

constexpr const char* kGroupSource = "Module_DB_Access - GetEMapGroup";
constexpr const char* kIconSource = "Module_DB_Access - GetEMapIconEx";

// iMap_Type stays at its default 0, which is what marks the item as the main map; the picture path
// stays empty.
EMapGroupInfo MainMapItem() {
    EMapGroupInfo main;
    main.sName = "MainMap";
    return main;
}

void LoadGroups() {
    // This ordered query takes the place of the plain table opened by GetEMapGroup. The order
    // matters below: kind 0 sorts ahead of kinds 1 to 3, so looking at the front element is enough
    // to tell whether a main map exists.
    OpenQuery("Select * From EMapGroup  ORDER BY iMap_Type,iMap_ID ASC");
    auto& rs = SharedRecordset();
    const ColumnReader read(rs, kGroupSource);
    const auto count = static_cast<size_t>(rs.RecordCount());
    if (count == 0) {
        g_EMapGroup.assign(1, MainMapItem());
        g_EMapGroupWork.assign(1, MainMapItem());
        rs.Close();
        return;
    }
    // Elements start blank, so if a later row throws, the rows already read stay and the rest hold
    // defaults.
    g_EMapGroup.assign(count, EMapGroupInfo{});
    g_EMapGroupWork.assign(count, EMapGroupInfo{});
    for (size_t i = 0; i < count; ++i) {
        auto& item = g_EMapGroup[i];
        rs.MoveTo(static_cast<int32_t>(i));
        ReadFields(read, item, kGroupColumns);
    }
    rs.Close();
    // Element 0 is the main map wherever the list is read: a table without
    // one gets it in front.
    if (g_EMapGroup.front().iMap_Type != 0) {
        read.Log("No main map item in the table: one with no picture is put in front");
        // Both lists grow by one to keep equal lengths. With three rows in the table they now hold
        // four elements, and table row i sits at element i + 1.
        g_EMapGroup.insert(g_EMapGroup.begin(), MainMapItem());
        g_EMapGroupWork.insert(g_EMapGroupWork.begin(), EMapGroupInfo{});
    }
}

// Walks the table opened in the shared recordset.
void LoadIcons() {
    auto& rs = SharedRecordset();
    const ColumnReader read(rs, kIconSource);
    const int32_t count = rs.RecordCount();
    for (int32_t row = 0; row < count; ++row) {
        rs.MoveTo(row);
        int16_t zelm = 0;
        int16_t channel = 0;
        // A row is unusable without both keys, so it is passed over before anything is stored.
        if (!read.Int16("iZelm", zelm) || !read.Int16("iChannel", channel)) continue;
        // The test must precede the index arithmetic: a recorder number of 0 would become -1 and,
        // cast to size_t, an enormous index.
        if (zelm < 1 || zelm > kMaxZelm || channel < 1 || channel > kMaxChannel) {
            read.Log("No icon for recorder " + std::to_string(zelm) + " channel " + std::to_string(channel) +
                     ": out of range");
            continue;
        }
        // Numbers count from 1 and slots from 0: recorder 2, channel 5 goes to g_EMapIcon[1],
        // element 4.
        ReadElements(read, g_EMapIcon[static_cast<size_t>(zelm - 1)], static_cast<size_t>(channel - 1),
                     kIconColumns);
    }
    rs.Close();
}

}  // namespace

bool GetEMapGroup() {
    if (OpenRecset("EMapGroup") == 0) return false;
    try {
        LoadGroups();
    } catch (const std::exception& e) {
        // A failure while reading is logged but still returns true; false is kept for a table that
        // did not open.
        LogDbError(kGroupSource, e.what());
    }
    return true;
}

bool GetEMapIconEx() {
    if (OpenRecset("EMapIcon") == 0) return false;
    try {
        LoadIcons();
    } catch (const std::exception& e) {
        LogDbError(kIconSource, e.what());
    }
    return true;
}

void SaveEMapGroupWithin() {
    std::vector<ColumnValues> rows(g_EMapGroup.size());
    // Element 0 is written like the others, so a main map that the loader put in front becomes a
    // real row with the first save.
    for (size_t i = 0; i < rows.size(); ++i) WriteFields(rows[i], g_EMapGroup[i], kGroupColumns);
    ReplaceRowsWithin("EMapGroup", {}, rows);
}

bool SaveEMapGroup() {
    return WriteInTransaction("Module_DB_Access - SaveEMapGroup", [] { SaveEMapGroupWithin(); });
}

// g_ZelmInfo must be loaded before this runs: with no addresses in it no rows are built, and the
// table ends up empty.
void SaveEMapIconWithin() {
    std::vector<ColumnValues> rows;
    for (size_t r = 0; r < g_ZelmInfo.size(); ++r) {
        const ZelmInfo& z = g_ZelmInfo[r];
        if (z.sZelm_IP.empty()) continue;
        for (size_t c = 0; c < z.sSub_CH_IP.size(); ++c) {
            if (z.sSub_CH_IP[c].empty()) continue;
            // Slot r = 0, c = 63 is written as recorder 1, channel 64, the numbering LoadIcons
            // expects.
            ColumnValues& row = rows.emplace_back(ColumnValues{{"iZelm", static_cast<int16_t>(r + 1)},
                                                               {"iChannel", static_cast<int16_t>(c + 1)}});
            WriteElements(row, g_EMapIcon[r], c, kIconColumns);
        }
    }
    ReplaceRowsWithin("EMapIcon", {}, std::move(rows));
}

bool SaveEMapIcon() {
    return WriteInTransaction("Module_DB_Access - SaveEMapIcon", [] { SaveEMapIconWithin(); });
}

TableLayout EMapGroupLayout() {
    TableLayout layout{"EMapGroup", {}};
    AddColumnNames(layout.columns, kGroupColumns);
    return layout;
}

TableLayout EMapIconLayout() {
    // The two keys are named by hand because kIconColumns leaves them out.
    TableLayout layout{"EMapIcon", {"iZelm", "iChannel"}};
    AddColumnNames(layout.columns, kIconColumns);
    return layout;
}

}  // namespace Module_DB_Access
