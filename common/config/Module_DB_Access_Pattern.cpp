/*
 * Moves one user's patterns between the table and g_PatternInfo. A load replaces the list, a save
 * deletes the user's rows and inserts the list again, and a delete works on the table alone. Load
 * and save share a flag and an owner name: a load that fails part way sets them, and a save for
 * that owner is then refused until a later load clears the flag.
 */
#include "common/config/Module_DB_Access_Pattern.h"

#include "common/config/Module_DB_Access.h"
#include "common/config/Module_DB_Access_Columns.h"
#include "common/config/Module_DB_Access_UserRows.h"
#include "common/runtime/StateReset.h"

namespace Module_DB_Access {

namespace {
// The owner whose last load stopped at a bad row: its list lacks the rows
// after it, so a save of that list would delete them.
std::string s_incompleteOwner;
// Counts only together with s_incompleteOwner; a save for another owner goes ahead even while it
// is set.
bool s_patternIncomplete = false;
const StateReset::Group kPatternReset([] {
    s_incompleteOwner.clear();
    s_patternIncomplete = false;
});

using K = ColumnKind;
using P = PatternInfo;

const FieldColumn<P> kPatternColumns[] = {
    Column("iID", K::Int16, &P::iID),       Column("sOwner", K::Text, &P::sOwner),
    Column("iSplit", K::Int16, &P::iSplit), Column("sCHSequence", K::Text, &P::sCHSequence),
    Column("sName", K::Text, &P::sName),
};
}  // namespace

TableLayout PatternLayout() {
    TableLayout layout{"Pattern", {}};
    AddColumnNames(layout.columns, kPatternColumns);
    return layout;
}

void GetMyPattern(const std::string& owner) {
    if (OpenRecset("Pattern") == 0) return;
    // Cleared only once the table has opened: when it does not, the old list stays, and so must
    // the mark that the list is incomplete.
    s_patternIncomplete = false;
    try {
        OpenQuery("SELECT * FROM Pattern WHERE sOwner = ? ORDER BY rowid", {owner});
        auto& rs = SharedRecordset();
        const int32_t count = rs.RecordCount();
        if (count == 0) {
            g_PatternInfo.assign(1, PatternInfo{});
            g_PatternInfo[0].iID = -1;
        } else {
            // The list has its full length before reading starts, so after a stop at row 3 of 5
            // the last two elements are still blank.
            g_PatternInfo.assign(static_cast<size_t>(count), PatternInfo{});
            for (int32_t i = 0; i < count; ++i) {
                rs.MoveTo(i);
                ReadFieldsOrThrow(rs, g_PatternInfo[static_cast<size_t>(i)], kPatternColumns);
            }
        }
        rs.Close();
    } catch (const std::exception& e) {
        s_patternIncomplete = true;
        s_incompleteOwner = owner;
        LogDbError("Module_DB_Access - GetMyPattern", e.what());
    }
}

bool SaveMyPattern(const std::string& owner) {
    if (s_patternIncomplete && s_incompleteOwner == owner) {
        LogDbError("Module_DB_Access - SaveMyPattern",
                   "The patterns were not all read; they were left as they are");
        return false;
    }
    try {
        Transaction transaction;
        OpenConnection().Execute("DELETE FROM Pattern WHERE sOwner = ?", {owner});
        for (const PatternInfo& p : g_PatternInfo) {
            // The element with iID -1 that stands for "no patterns" has an empty name too, so it
            // is never written as a row.
            if (p.sName.empty()) continue;
            ColumnValues row;
            WriteFields(row, p, kPatternColumns);
            InsertRow("Pattern", row);
        }
        transaction.Commit();
        return true;
    } catch (const std::exception& e) {
        LogDbError("Module_DB_Access - SaveMyPattern", e.what());
        return false;
    }
}

void DelMyPattern(const std::string& owner, const std::string& patternName) {
    try {
        OpenConnection().Execute("DELETE FROM Pattern WHERE sOwner = ? AND sName = ?", {owner, patternName});
    } catch (const std::exception& e) {
        LogDbError("Module_DB_Access - DelMyPattern", e.what());
    }
}

}  // namespace Module_DB_Access
