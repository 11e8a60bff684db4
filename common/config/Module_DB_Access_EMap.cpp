#include "common/config/Module_DB_Access_EMap.h"

#include "common/config/Module_DB_Access.h"
#include "common/runtime/StateReset.h"

#include <cstdlib>

std::vector<EMapGroupInfo> g_EMapGroup;
std::vector<EMapGroupInfo> g_EMapGroupWork;
std::array<EMapIconInfo, Module_DB_Access::kMaxZelm> g_EMapIcon;

namespace {
const StateReset::Group kStateReset([] {
    StateReset::Renew(g_EMapGroup);
    StateReset::Renew(g_EMapGroupWork);
    StateReset::Renew(g_EMapIcon);
});
}  // namespace

namespace Module_DB_Access {

namespace {

// A Double column: NULL and text that is not a number are logged and leave
// the field as it was.
bool ReadDouble(const ColumnReader& read, const char* column, double& field) {
    const db::Value* value = read.Raw(column);
    if (value == nullptr) return false;
    if (value->IsInteger()) {
        field = static_cast<double>(value->Integer());
    } else if (value->IsReal()) {
        field = value->Real();
    } else if (value->IsNull()) {
        read.Log("Invalid use of Null");
        return false;
    } else {
        const std::string& text = value->Text();
        char* end = nullptr;
        const double parsed = std::strtod(text.c_str(), &end);
        if (text.empty() || end != text.c_str() + text.size()) {
            read.Log("Type mismatch");
            return false;
        }
        field = parsed;
    }
    return true;
}

constexpr const char* kGroupSource = "Module_DB_Access - GetEMapGroup";
constexpr const char* kIconSource = "Module_DB_Access - GetEMapIconEx";

void LoadGroups() {
    OpenQuery("Select * From EMapGroup  ORDER BY iMap_Type,iMap_ID ASC");
    auto& rs = SharedRecordset();
    const ColumnReader read(rs, kGroupSource);
    const auto count = static_cast<size_t>(rs.RecordCount());
    if (count == 0) {
        EMapGroupInfo main;
        main.sName = "MainMap";
        g_EMapGroup.assign(1, main);
        g_EMapGroupWork.assign(1, main);
        rs.Close();
        return;
    }
    g_EMapGroup.assign(count, EMapGroupInfo{});
    g_EMapGroupWork.assign(count, EMapGroupInfo{});
    for (size_t i = 0; i < count; ++i) {
        auto& item = g_EMapGroup[i];
        rs.MoveTo(static_cast<int32_t>(i));
        read.Int16("iMap_Type", item.iMap_Type);
        read.Int16("iMap_ID", item.iMap_ID);
        read.Text("sName", item.sName);
        read.Text("sParent", item.sParent);
        ReadDouble(read, "dMapX", item.dMapX);
        ReadDouble(read, "dMapY", item.dMapY);
        ReadDouble(read, "dSMapX", item.dSMapX);
        ReadDouble(read, "dSMapY", item.dSMapY);
        read.Int16("iInfo_Position", item.iInfo_Position);
        read.TextNotNull("sMap_Path", item.sMap_Path);
    }
    rs.Close();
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
        if (!read.Int16("iZelm", zelm) || !read.Int16("iChannel", channel)) continue;
        if (zelm < 1 || zelm > kMaxZelm || channel < 1 || channel > kMaxChannel) {
            read.Log("No icon for recorder " + std::to_string(zelm) + " channel " + std::to_string(channel) +
                     ": out of range");
            continue;
        }
        auto& icons = g_EMapIcon[static_cast<size_t>(zelm - 1)];
        const auto c = static_cast<size_t>(channel - 1);
        read.Text("sParent", icons.sParent[c]);
        ReadDouble(read, "dMapX", icons.dMapX[c]);
        ReadDouble(read, "dMapY", icons.dMapY[c]);
        read.Int16("iInfo_Position", icons.iInfo_Position[c]);
    }
    rs.Close();
}

}  // namespace

bool GetEMapGroup() {
    if (OpenRecset("EMapGroup") == 0) return false;
    try {
        LoadGroups();
    } catch (const std::exception& e) {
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

}  // namespace Module_DB_Access
