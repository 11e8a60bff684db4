/*
 * Changes accounts in memory alone; nothing here writes to the database. An edit is a sequence
 * held together by two globals: the caller sets g_EditUserIndex and iTmpchk, asks
 * SetUser_CheckName, then calls SetUser_Modify, which uses the index once and resets it.
 * SetUser_Delete takes its index as an argument and leaves that state alone. Because a removed
 * entry is blanked rather than erased, the size of the list is not the number of accounts.
 */
#include "setup/users/UserTables.h"

#include "common/runtime/Module_Log.h"
#include "common/runtime/StateReset.h"

#include <algorithm>

namespace Module_GridProcess {

int16_t g_EditUserIndex = kNewUser;
int16_t iTmpchk = 0;

namespace {

const StateReset::Group kUserTablesReset([] {
    g_EditUserIndex = kNewUser;
    iTmpchk = 0;
});

constexpr int16_t kMarked = -1;

// An empty table, or one whose only account was removed: one blank entry.
bool OnlyPlaceholder() {
    return g_UserDataEdit.size() == 1 && g_UserDataEdit[0].sUser.empty();
}

// kNewUser (-3) and other negative values are refused before the cast, which would turn them into
// huge sizes.
bool InList(int32_t index) {
    return index >= 0 && static_cast<size_t>(index) < g_UserDataEdit.size();
}

}  // namespace

int16_t SetUser_TotalNum() {
    if (OnlyPlaceholder()) return 0;
    return static_cast<int16_t>(std::count_if(g_UserDataEdit.begin(), g_UserDataEdit.end(),
                                              [](const UserDataItem& u) { return !u.sUser.empty(); }));
}

bool SetUser_CheckName(const std::string& name) {
    const auto taken = [&](const UserDataItem& u) { return u.sUser == name; };
    if (iTmpchk == 1) {
        if (g_EditUserIndex < 0) return true;
        // An index past the end lets the name pass too; SetUser_Modify is what refuses such an
        // index.
        if (!InList(g_EditUserIndex)) return true;
        const std::string& own = g_UserDataEdit[static_cast<size_t>(g_EditUserIndex)].sUser;
        return own == name || std::none_of(g_UserDataEdit.begin(), g_UserDataEdit.end(), taken);
    }
    if (name == kReservedUserName) return false;
    return std::none_of(g_UserDataEdit.begin(), g_UserDataEdit.end(), taken);
}

int16_t SetUser_Modify(const UserFields& fields) {
    if (g_EditUserIndex == kNewUser) {
        // A list with just the placeholder is filled at index 0; a list of three entries grows,
        // and the new account gets index 3.
        if (!OnlyPlaceholder()) {
            g_UserDataEdit.emplace_back();
            if (g_UserData.size() < g_UserDataEdit.size()) g_UserData.resize(g_UserDataEdit.size());
        }
        g_EditUserIndex = static_cast<int16_t>(g_UserDataEdit.size() - 1);
    }
    if (!InList(g_EditUserIndex)) {
        Module_Log::LogError("Module_GridProcess - SetUser_Modify",
                             "no account at index " + std::to_string(g_EditUserIndex));
        g_EditUserIndex = kNewUser;
        return 0;
    }
    // Taken after the append above, which may move the entries and leave an earlier reference
    // dangling.
    UserDataItem& u = g_UserDataEdit[static_cast<size_t>(g_EditUserIndex)];
    u.sUser = fields.sUser;
    u.sPSWD = fields.sPSWD;
    u.sCorp = fields.sCorp;
    u.sPhone = fields.sPhone;
    u.sEmail[0] = fields.sMainEmail;
    u.sEmail[1] = fields.sSubEmail;
    u.sMobile = fields.sMobile;
    u.iGroup = fields.iGroup;
    u.sPhoto = fields.sPhoto;
    u.bChanged = kMarked;
    g_EditUserIndex = kNewUser;
    return 0;
}

int16_t SetUser_Delete(int16_t index) {
    if (!InList(index)) return 0;
    UserDataItem& u = g_UserDataEdit[static_cast<size_t>(index)];
    // The fresh item assigned below overwrites this switch as well, so it is carried over by hand.
    const int16_t enable = u.bEnable;
    u = UserDataItem{};
    u.bEnable = enable;
    u.bChanged = kMarked;
    return 0;
}

bool MyGroup_GetList(std::vector<std::string>& names) {
    constexpr size_t kGroups = Module_DB_Access::kGroupCount;
    if (names.size() != kGroups) return false;
    if (g_UserGroup.size() < kGroups) {
        Module_Log::LogError("Module_GridProcess - MyGroup_GetList",
                             "the group list holds " + std::to_string(g_UserGroup.size()) + " groups");
        return false;
    }
    for (size_t p = 0; p < kGroups; ++p) names[p] = g_UserGroup[p].sName;
    return true;
}

}  // namespace Module_GridProcess
