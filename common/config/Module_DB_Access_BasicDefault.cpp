#include "common/config/Module_DB_Access_BasicDefault.h"

#include "common/config/Module_DB_Access.h"
#include "common/runtime/Module_Log.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "common/runtime/StateReset.h"

#include <sstream>
#include <vector>

BasicDefaultInfo g_BasicDefault;

namespace {
const StateReset::Group kStateReset([] { StateReset::Renew(g_BasicDefault); });
}  // namespace

namespace Module_DB_Access {

namespace {

constexpr const char* kSource = "Module_DB_Access - GetBasicDefault";

}  // namespace

bool HasVideoWallStyle(const std::string& sDBVer) {
    std::vector<std::string> parts;
    std::stringstream in(sDBVer);
    for (std::string part; std::getline(in, part, '.');) parts.push_back(part);
    if (parts.size() < 4) return true;
    try {
        return db::TextToInt16(parts[3].substr(0, 2)) >= 22;
    } catch (const std::exception&) {
        return true;
    }
}

int16_t GetBasicDefault() {
    if (OpenRecset("BasicDefault") == 0) {
        try {
            SharedRecordset().Close();
        } catch (const std::exception& e) {
            LogDbError(kSource, e.what());
        }
        return 0;
    }
    auto& rs = SharedRecordset();
    const ColumnReader read(rs, kSource);
    auto& d = g_BasicDefault;
    read.Try([&] { rs.MoveFirst(); });
    read.Int32("iAlertPort", d.iAlertPort);
    read.Text("sBrand", d.sBrand);
    read.Int16("iDBCount", d.iDBCount);
    read.TextNotNull("sDBVer", d.sDBVer);
    read.Int32("iHttpPort", d.iHttpPort);
    read.Int16("iLangCount", d.iLangCount);
    if (read.Int16("iLanguage", d.iLanguage)) g_Language = d.iLanguage;
    read.Int16("iPollingTime", d.iPollingTime);
    read.Flag("bRecycle", d.bRecycle);
    read.Int32("iRTSPPort", d.iRTSPPort);
    read.Flag("bStartup", d.bStartup);
    read.Flag("bStartupToHide", d.bStartupToHide);
    read.Text("sSystemIP", d.sSystemIP);
    read.Text("sSystemName", d.sSystemName);
    read.Int32("lReserveSpace", d.lReserveSpace);
    read.Int16("iResolutionSum", d.iResolutionSum);
    read.Int16("iPreAlarmTime", d.iPreAlarmTime);
    read.Int16("iPostAlarmTime", d.iPostAlarmTime);
    read.Text("sCpu", d.sCpu);
    read.Int16("iSyncTime", d.iSyncTime);
    if (d.sSystemName.empty()) d.sSystemName = Module_Log::kAppTitle;
    if (HasVideoWallStyle(d.sDBVer)) read.Int16("iVideoWallStyle", d.iVideoWallStyle);
    read.Int16("iSnapCount", d.iSnapCount);
    d.bChanged = 0;
    try {
        rs.Close();
    } catch (const std::exception& e) {
        LogDbError(kSource, e.what());
        return 0;
    }
    return 1;
}

}  // namespace Module_DB_Access
