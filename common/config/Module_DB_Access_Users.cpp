/*
 * Moves accounts and groups between their tables and the global lists, and checks typed passwords
 * against the loaded accounts. The column lists below drive loading, saving and the table layouts
 * alike. Accounts are saved by rewriting the whole table, groups by updating rows in place,
 * matched by position. The functions ending in Within throw and rely on the caller's transaction;
 * their plain counterparts wrap them in one, log a failure and return false. g_UserData must hold
 * the new accounts before DELUserWithin runs, and SaveUserWithin comes after it, since the reverse
 * order would delete the accounts just saved.
 */
#include "common/config/Module_DB_Access_Users.h"

#include "common/config/InstallSecrets.h"
#include "common/config/Module_DB_Access.h"
#include "common/config/Module_DB_Access_Columns.h"
#include "common/config/Module_DB_Access_DefaultStart.h"
#include "common/config/Module_DB_Access_UserRows.h"
#include "common/runtime/StateReset.h"

#include <iterator>
#include <set>

std::vector<UserDataItem> g_UserData;
std::vector<UserDataItem> g_UserDataEdit;
int32_t g_Group0UserCount = 0;
std::vector<UserGroupItem> g_UserGroup;
std::vector<UserGroupItem> g_UserGroupEdit;

namespace {
const StateReset::Group kUsersReset([] {
    StateReset::Renew(g_UserData);
    StateReset::Renew(g_UserDataEdit);
    g_Group0UserCount = 0;
    StateReset::Renew(g_UserGroup);
    StateReset::Renew(g_UserGroupEdit);
});
}  // namespace

namespace Module_DB_Access {

namespace {

using K = ColumnKind;
using U = UserDataItem;
using G = UserGroupItem;

// The columns of UserData but the two e-mail texts (kept in one array, read
// and written by hand between these two groups, in table order). sPSWD is
// the stored credential already (a hash), written as it is.
const FieldColumn<U> kUserHead[] = {
    Column("sUser", K::Text, &U::sUser),     Column("sPSWD", K::Text, &U::sPSWD),
    Column("bEnable", K::Flag, &U::bEnable), Column("sCorp", K::Text, &U::sCorp),
    Column("sPhone", K::Text, &U::sPhone),
};
// Name k belongs to sEmail[k] in both reading and writing, so the order here must match the
// array's.
constexpr const char* kEmailColumns[2] = {"sMainEmail", "sSubEmail"};
const FieldColumn<U> kUserTail[] = {
    Column("sMobile", K::Text, &U::sMobile),
    Column("sPhoto", K::Text, &U::sPhoto),
    Column("iGroup", K::Int16, &U::iGroup),
};

// bChanged has no column: it is a mark in memory only. iID is listed so that it gets loaded, but
// SaveGroupWithin filters it out when writing.
const FieldColumn<G> kGroupColumns[] = {
    Column("iID", K::Int16, &G::iID),
    Column("sName", K::TextNotNull, &G::sName),
    Column("iPower", K::Int16, &G::iPower),
    Column("bSetupConfigEn", K::Flag, &G::bSetupConfigEn),
    Column("bRecordEn", K::Flag, &G::bRecordEn),
    Column("bPlaybackEn", K::Flag, &G::bPlaybackEn),
    Column("bPTZEn", K::Flag, &G::bPTZEn),
    Column("bAudiokEn", K::Flag, &G::bAudiokEn),
};

ColumnValues UserRow(const UserDataItem& u) {
    ColumnValues row;
    WriteFields(row, u, kUserHead);
    for (size_t k = 0; k < 2; ++k) row.emplace_back(kEmailColumns[k], u.sEmail[k]);
    WriteFields(row, u, kUserTail);
    return row;
}

}  // namespace

int32_t GetUser() {
    if (OpenRecset("UserData") == 0) return 0;
    auto& rs = SharedRecordset();
    ColumnReader read(rs, "Module_DB_Access - GetUser");
    int32_t count = 0;
    // When the count cannot be read it stays 0, and loading goes on as for an empty table.
    read.Try([&] { count = rs.RecordCount(); });
    if (count == 0) {
        g_UserData.assign(1, UserDataItem{});
        g_UserDataEdit.assign(1, UserDataItem{});
        return 0;
    }
    g_UserData.assign(static_cast<size_t>(count), UserDataItem{});
    g_UserDataEdit.assign(static_cast<size_t>(count), UserDataItem{});
    // Restarted here because the loop only adds to it; a second load would otherwise count on top
    // of the first.
    g_Group0UserCount = 0;
    for (int32_t i = 0; i < count; ++i) {
        auto& u = g_UserData[static_cast<size_t>(i)];
        // A failure noted for one row must not carry over into the next. A row that cannot be
        // reached still keeps its entry, so later entries stay at their table positions.
        read.ClearFailure();
        if (!read.Try([&] { rs.MoveTo(i); })) read.FailEveryRead("No current row");
        ReadFields(read, u, kUserHead);
        for (size_t k = 0; k < 2; ++k) read.Text(kEmailColumns[k], u.sEmail[k]);
        ReadFields(read, u, kUserTail);
        if (u.iGroup == 0) ++g_Group0UserCount;
    }
    return count;
}

int32_t LoadGroup() {
    if (OpenRecset("UserGroup") == 0) return 0;
    auto& rs = SharedRecordset();
    const ColumnReader read(rs, "Module_DB_Access - LoadGroup");
    int32_t count = 0;
    read.Try([&] { count = rs.RecordCount(); });
    // An empty table leaves both lists empty, with no blank entry as GetUser makes, and the result
    // is still 1. Code that indexes g_UserGroup by iGroup has to check the size.
    g_UserGroup.assign(static_cast<size_t>(count), UserGroupItem{});
    g_UserGroupEdit.assign(static_cast<size_t>(count), UserGroupItem{});
    if (count == 0) read.Log("The table UserGroup has no group rows");
    read.Try([&] { rs.MoveFirst(); });
    for (int32_t i = 0; i < count; ++i) {
        auto& g = g_UserGroup[static_cast<size_t>(i)];
        ReadFields(read, g, kGroupColumns);
        g.bChanged = 0;
        if (!rs.AtEnd()) read.Try([&] { rs.MoveNext(); });
    }
    return 1;
}

namespace {

// Deletes the rows of `table` whose sOwner is not in `keep` (a NULL owner
// included), compared byte for byte whatever the column's collation.
void DeleteOrphanRows(const char* table, const std::set<std::string>& keep) {
    // Row ids are collected first and deleted after the reader has gone, because SQLite does not
    // define what a running SELECT sees of rows deleted under it. The comparison is made on the
    // texts here: with "Op1" in `keep`, a row owned by "op1" goes.
    std::vector<db::Value> orphans;
    {
        db::RowReader rows(OpenConnection(), std::string("SELECT rowid, sOwner FROM ") + table);
        while (rows.Step()) {
            const db::Value owner = rows.Column(1);
            if (owner.IsNull() || keep.count(owner.ToText()) == 0) orphans.push_back(rows.Column(0));
        }
    }
    const std::string remove = std::string("DELETE FROM ") + table + " WHERE rowid = ?";
    for (const auto& rowId : orphans) SharedConnection().Execute(remove, {rowId});
}

}  // namespace

void DELUserWithin() {
    SharedRecordset().Close();
    int64_t accounts = 0;
    {
        db::RowReader count(OpenConnection(), "SELECT COUNT(*) FROM UserData");
        if (count.Step()) count.Integer(0, accounts);
    }
    if (accounts == 0) return;
    SharedConnection().Execute("DELETE FROM UserData");
    // The names come from the list in memory, not from the table. If the table held op1 and op2
    // and the list now holds op1 and op3, the rows of op2 go; op3 gets its DefaultStart row later,
    // in SaveUserWithin.
    std::set<std::string> keep{kAnonymousUser};
    for (const auto& u : g_UserData) {
        if (!u.sUser.empty()) keep.insert(u.sUser);
    }
    DeleteOrphanRows("DefaultStart", keep);
    DeleteOrphanRows("Pattern", keep);
}

bool DELUser() {
    return WriteInTransaction("Module_DB_Access - DELUser", [] { DELUserWithin(); });
}

void SaveUserWithin() {
    std::vector<ColumnValues> rows;
    for (const auto& u : g_UserData) {
        if (!u.sUser.empty()) rows.push_back(UserRow(u));
    }
    // The empty key clears the whole table. A list holding just the blank entry that GetUser makes
    // for an empty table therefore writes no account.
    ReplaceRowsWithin("UserData", {}, rows);
    for (const auto& u : g_UserData) {
        if (u.sUser.empty()) continue;
        bool found = false;
        {
            // Asked anew for each entry, so a name listed twice finds the row added for its first
            // entry and gets no second one. The inner block ends the reader before InsertRow
            // writes to the same table.
            db::RowReader start(SharedConnection(), "SELECT 1 FROM DefaultStart WHERE sOwner = ? LIMIT 1",
                                {u.sUser});
            found = start.Step();
        }
        if (!found) InsertRow("DefaultStart", DefaultStartRow(u.sUser, NewDefaultStart()));
    }
}

bool SaveUser() {
    return WriteInTransaction("Module_DB_Access - SaveUser", [] { SaveUserWithin(); });
}

namespace {

// The entries of g_UserGroup that SaveGroupWithin writes.
std::vector<size_t> MarkedGroups() {
    // Entries beyond the first kGroupCount are passed over even when marked.
    std::vector<size_t> marked;
    for (size_t i = 0; i < g_UserGroup.size() && i < kGroupCount; ++i) {
        if (g_UserGroup[i].bChanged != 0) marked.push_back(i);
    }
    return marked;
}

}  // namespace

void SaveGroupWithin() {
    const std::vector<size_t> marked = MarkedGroups();
    if (marked.empty()) return;
    // Maps a group number to its row id, as the ids need not be consecutive: with row ids 1, 2 and
    // 5, entry 2 is written to row id 5.
    std::vector<db::Value> rowIds;
    {
        db::RowReader rows(OpenConnection(), "SELECT rowid FROM UserGroup ORDER BY rowid");
        while (rows.Step()) rowIds.push_back(rows.Column(0));
    }
    for (const size_t i : marked) {
        // Throws instead of skipping the entry, so that the transaction undoes the groups already
        // written and the save is all or nothing.
        if (i >= rowIds.size()) throw db::Error("No row for group " + std::to_string(i));
        ColumnValues row;
        WriteFields(row, g_UserGroup[i], kGroupColumns, [](std::string_view name) { return name != "iID"; });
        UpdateRow("UserGroup", rowIds[i], row);
    }
}

bool SaveGroup() {
    // Taken before the write, so that the marks cleared below are those of the entries written.
    // They are cleared only after the commit; a failed save can simply be repeated. With nothing
    // marked the result is true.
    const std::vector<size_t> marked = MarkedGroups();
    if (!WriteInTransaction("Module_DB_Access - SaveGroup", [] { SaveGroupWithin(); })) return false;
    for (const size_t i : marked) g_UserGroup[i].bChanged = 0;
    return true;
}

TableLayout UserDataLayout() {
    TableLayout layout{"UserData", {}};
    AddColumnNames(layout.columns, kUserHead);
    // The e-mail names go between the two groups, giving the same column order as UserRow.
    layout.columns.insert(layout.columns.end(), std::begin(kEmailColumns), std::end(kEmailColumns));
    AddColumnNames(layout.columns, kUserTail);
    return layout;
}

TableLayout UserGroupLayout() {
    TableLayout layout{"UserGroup", {}};
    AddColumnNames(layout.columns, kGroupColumns);
    return layout;
}

bool VerifyUserPassword(const std::string& storedPSWD, const std::string& typed) {
    return InstallSecrets::VerifyUserPassword(storedPSWD, typed);
}

std::string MakeUserPassword(const std::string& plain) {
    return InstallSecrets::HashUserPassword(plain);
}

int32_t FindLoginUser(const std::string& user, const std::string& password) {
    for (size_t i = 0; i < g_UserData.size(); ++i) {
        if (g_UserData[i].sUser != user) continue;
        // The first entry with the name ends the search, whatever its password gives. If entries 2
        // and 5 share a name, only the password of entry 2 is accepted. An unknown name and a
        // wrong password both give -1, and the index holds only as long as the list is not
        // reloaded or reordered.
        return VerifyUserPassword(g_UserData[i].sPSWD, password) ? static_cast<int32_t>(i) : -1;
    }
    return -1;
}

bool CheckUnlockPassword(const std::string& user, const std::string& password) {
    for (const auto& u : g_UserData) {
        // Unlike FindLoginUser, a wrong password does not end the search: later entries of the
        // same name are tried too.
        if (u.sUser == user && VerifyUserPassword(u.sPSWD, password)) return true;
    }
    return false;
}

}  // namespace Module_DB_Access
