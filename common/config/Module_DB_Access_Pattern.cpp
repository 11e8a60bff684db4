#include "common/config/Module_DB_Access_Pattern.h"

#include "common/config/Module_DB_Access.h"
#include "common/config/Module_DB_Access_UserRows.h"

namespace Module_DB_Access {

void GetMyPattern(const std::string& owner) {
    if (OpenRecset("Pattern") == 0) return;
    try {
        OpenQuery("SELECT * FROM Pattern WHERE sOwner = ? ORDER BY rowid", {owner});
        auto& rs = SharedRecordset();
        const int32_t count = rs.RecordCount();
        if (count == 0) {
            g_PatternInfo.assign(1, PatternInfo{});
            g_PatternInfo[0].iID = -1;
        } else {
            g_PatternInfo.assign(static_cast<size_t>(count), PatternInfo{});
            for (int32_t i = 0; i < count; ++i) {
                rs.MoveTo(i);
                auto& p = g_PatternInfo[static_cast<size_t>(i)];
                p.iID = rs.Field("iID").ToInt16();
                p.sOwner = rs.Field("sOwner").ToText();
                p.iSplit = rs.Field("iSplit").ToInt16();
                p.sCHSequence = rs.Field("sCHSequence").ToText();
                p.sName = rs.Field("sName").ToText();
            }
        }
        rs.Close();
    } catch (const std::exception& e) {
        LogDbError("Module_DB_Access - GetMyPattern", e.what());
    }
}

void SaveMyPattern(const std::string& owner) {
    try {
        Transaction transaction;
        OpenConnection().Execute("DELETE FROM Pattern WHERE sOwner = ?", {owner});
        for (const PatternInfo& p : g_PatternInfo) {
            if (p.sName.empty()) continue;
            InsertRow("Pattern", {{"iID", p.iID},
                                  {"sOwner", p.sOwner},
                                  {"iSplit", p.iSplit},
                                  {"sCHSequence", p.sCHSequence},
                                  {"sName", p.sName}});
        }
        transaction.Commit();
    } catch (const std::exception& e) {
        LogDbError("Module_DB_Access - SaveMyPattern", e.what());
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
