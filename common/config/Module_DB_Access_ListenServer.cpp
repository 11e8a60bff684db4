#include "common/config/Module_DB_Access_ListenServer.h"

#include "common/config/Module_DB_Access.h"
#include "common/config/Module_DB_Access_Columns.h"
#include "common/config/Module_DB_Access_UserRows.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/StateReset.h"

#include <filesystem>

ListenServerProfiles g_ListenServer;
ListenServerProfiles g_ListenServerEdit;

namespace {
const StateReset::Group kListenServerReset([] {
    StateReset::Renew(g_ListenServer);
    StateReset::Renew(g_ListenServerEdit);
});
}  // namespace

namespace Module_DB_Access {

namespace {

using K = ColumnKind;

// Every column but sWarningPath, in reading order.
const FieldColumn<ListenServerInfo> kListenServerColumns[] = {
    Column("sMailFrom", K::Text, &ListenServerInfo::sMailFrom),
    Column("sMailServer", K::Text, &ListenServerInfo::sMailServer),
    Column("lMailPort", K::Int32, &ListenServerInfo::lMailPort),
    Column("sMailUser", K::Text, &ListenServerInfo::sMailUser),
    Column("sMailPassword", K::Secret, &ListenServerInfo::sMailPassword),
    Column("sMailName", K::Text, &ListenServerInfo::sMailName),
    Column("sMailReceipt", K::Text, &ListenServerInfo::sMailReceipt),
    Column("sFTPserverIP", K::Text, &ListenServerInfo::sFTPserverIP),
    Column("iFTPPort", K::Int32, &ListenServerInfo::iFTPPort),
    Column("sFTPUser", K::Text, &ListenServerInfo::sFTPUser),
    Column("sFTPPassword", K::Secret, &ListenServerInfo::sFTPPassword),
    Column("sFTPPath", K::Text, &ListenServerInfo::sFTPPath),
    Column("sAlertIP", K::Text, &ListenServerInfo::sAlertIP),
    Column("iAlertPort", K::Int32, &ListenServerInfo::iAlertPort),
    Column("sAlertUser", K::Text, &ListenServerInfo::sAlertUser),
    Column("sAlertPassword", K::Secret, &ListenServerInfo::sAlertPassword),
    Column("sAlertText", K::Text, &ListenServerInfo::sAlertText),
    Column("sWaringName", K::Text, &ListenServerInfo::sWaringName),
};

// An empty column gives no sound; a file that is not there, or a path that
// cannot be tested, gives the default sound.
std::string WarningPath(const ColumnReader& read) {
    std::string path;
    if (!read.Text("sWarningPath", path)) return DefaultWarningSound();
    if (path.empty()) return {};
    std::error_code ec;
    const bool there = std::filesystem::is_regular_file(path, ec);
    return there && !ec ? path : DefaultWarningSound();
}

}  // namespace

std::string DefaultWarningSound() {
    return (std::filesystem::path(g_AppPath) / "wav" / "alert.wav").string();
}

void SaveListenServerWithin(int profile, const ListenServerInfo& info) {
    SaveFieldsWithin("ListenServer", {{"aID", static_cast<int16_t>(profile)}}, info, kListenServerColumns,
                     {{"sWarningPath", info.sWarningPath}});
}

bool SaveListenServer(int profile, const ListenServerInfo& info) {
    return WriteInTransaction("Module_DB_Access - SaveListenServer",
                              [&] { SaveListenServerWithin(profile, info); });
}

void SaveMyListenServerWithin() {
    for (int profile = 1; profile <= ListenServerProfiles::size(); ++profile) {
        if (g_ListenServer[profile].bChanged != 0) SaveListenServerWithin(profile, g_ListenServer[profile]);
    }
}

bool SaveMyListenServer() {
    return WriteInTransaction("Module_DB_Access - SaveMyListenServer", [] { SaveMyListenServerWithin(); });
}

TableLayout ListenServerLayout() {
    TableLayout layout{"ListenServer", {"aID"}};
    AddColumnNames(layout.columns, kListenServerColumns);
    layout.columns.emplace_back("sWarningPath");
    return layout;
}

void GetListenServer() {
    if (OpenRecset("ListenServer") == 0) return;
    auto& rs = SharedRecordset();
    ColumnReader read(rs, "Module_DB_Access - GetListenServer");
    for (int k = 0; k < ListenServerProfiles::size(); ++k) {
        auto& profile = g_ListenServer[k + 1];
        read.ClearFailure();
        if (!read.Try([&] { rs.MoveTo(k); })) read.FailEveryRead("No current row");
        ReadFields(read, profile, kListenServerColumns);
        profile.sWarningPath = WarningPath(read);
        profile.bChanged = 0;
    }
}

}  // namespace Module_DB_Access
