#include "common/config/Module_DB_Access_Users.h"

#include "common/config/InstallSecrets.h"
#include "common/config/Module_DB_Access.h"
#include "common/runtime/StateReset.h"

std::vector<UserDataItem> g_UserData;
std::vector<UserDataItem> g_UserDataEdit;
int32_t g_Group0UserCount = 0;
std::vector<UserGroupItem> g_UserGroup;
std::vector<UserGroupItem> g_UserGroupEdit;

namespace {
const StateReset::Group kStateReset([] {
    StateReset::Renew(g_UserData);
    StateReset::Renew(g_UserDataEdit);
    g_Group0UserCount = 0;
    StateReset::Renew(g_UserGroup);
    StateReset::Renew(g_UserGroupEdit);
});
}  // namespace

namespace Module_DB_Access {

int32_t GetUser() {
    if (OpenRecset("UserData") == 0) return 0;
    auto& rs = SharedRecordset();
    ColumnReader read(rs, "Module_DB_Access - GetUser");
    int32_t count = 0;
    read.Try([&] { count = rs.RecordCount(); });
    if (count == 0) {
        g_UserData.assign(1, UserDataItem{});
        g_UserDataEdit.assign(1, UserDataItem{});
        return 0;
    }
    g_UserData.assign(static_cast<size_t>(count), UserDataItem{});
    g_UserDataEdit.assign(static_cast<size_t>(count), UserDataItem{});
    g_Group0UserCount = 0;
    for (int32_t i = 0; i < count; ++i) {
        auto& u = g_UserData[static_cast<size_t>(i)];
        read.ClearFailure();
        if (!read.Try([&] { rs.MoveTo(i); })) read.FailEveryRead("No current row");
        read.Text("sUser", u.sUser);
        read.Text("sPSWD", u.sPSWD);
        read.Flag("bEnable", u.bEnable);
        read.Text("sCorp", u.sCorp);
        read.Text("sPhone", u.sPhone);
        read.Text("sMainEmail", u.sEmail[0]);
        read.Text("sSubEmail", u.sEmail[1]);
        read.Text("sMobile", u.sMobile);
        read.Text("sPhoto", u.sPhoto);
        read.Int16("iGroup", u.iGroup);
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
    g_UserGroup.assign(static_cast<size_t>(count), UserGroupItem{});
    g_UserGroupEdit.assign(static_cast<size_t>(count), UserGroupItem{});
    if (count == 0) read.Log("The table UserGroup has no group rows");
    read.Try([&] { rs.MoveFirst(); });
    for (int32_t i = 0; i < count; ++i) {
        auto& g = g_UserGroup[static_cast<size_t>(i)];
        read.Int16("iID", g.iID);
        read.TextNotNull("sName", g.sName);
        read.Int16("iPower", g.iPower);
        read.Flag("bSetupConfigEn", g.bSetupConfigEn);
        read.Flag("bRecordEn", g.bRecordEn);
        read.Flag("bPlaybackEn", g.bPlaybackEn);
        read.Flag("bPTZEn", g.bPTZEn);
        read.Flag("bAudiokEn", g.bAudiokEn);
        g.bChanged = 0;
        if (!rs.AtEnd()) read.Try([&] { rs.MoveNext(); });
    }
    return 1;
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
        return VerifyUserPassword(g_UserData[i].sPSWD, password) ? static_cast<int32_t>(i) : -1;
    }
    return -1;
}

bool CheckUnlockPassword(const std::string& user, const std::string& password) {
    for (const auto& u : g_UserData) {
        if (u.sUser == user && VerifyUserPassword(u.sPSWD, password)) return true;
    }
    return false;
}

}  // namespace Module_DB_Access
