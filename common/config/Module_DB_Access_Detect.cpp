#include "common/config/Module_DB_Access_Detect.h"

#include "common/config/Module_DB_Access.h"
#include "common/config/Module_DB_Access_MDROI.h"
#include "common/runtime/StateReset.h"

std::array<DetectSettingInfo, Module_DB_Access::kMaxZelm> g_DetectSetting;
std::array<DetectSettingInfo, Module_DB_Access::kMaxZelm> g_DetectSettingEdit;
std::vector<ObjectLossROIInfo> g_ObjectLossROI;
std::vector<ObjectLossROIInfo> g_ObjectLossROIEdit;
std::vector<TripwireLineInfo> g_TripwireLine;
std::vector<TripwireLineInfo> g_TripwireLineEdit;

namespace {
const StateReset::Group kStateReset([] {
    StateReset::Renew(g_DetectSetting);
    StateReset::Renew(g_DetectSettingEdit);
    StateReset::Renew(g_ObjectLossROI);
    StateReset::Renew(g_ObjectLossROIEdit);
    StateReset::Renew(g_TripwireLine);
    StateReset::Renew(g_TripwireLineEdit);
});
}  // namespace

namespace Module_DB_Access {

namespace {

struct DetectKind {
    const char* table;
    PerChannel<int16_t> DetectSettingInfo::*enable;
    PerChannel<int16_t> DetectSettingInfo::*sensitivity;
    int16_t resetSensitivity;
};

const DetectKind kKinds[] = {
    {"MaliciousAttackSettings", &DetectSettingInfo::bMaliciousAttackEnable,
     &DetectSettingInfo::iMaliciousAttackSensitivity, 50},
    {"ObjectLossSettings", &DetectSettingInfo::bObjectLossEnable, &DetectSettingInfo::iObjectLossSensitivity,
     50},
    {"TripwireSettings", &DetectSettingInfo::bTripwireEnable, &DetectSettingInfo::iTripwireSensitivity, 80},
};

// The row's Channel; NULL matches no channel (nothing to log).
bool RowChannel(const ColumnReader& read, int32_t& id) {
    const db::Value* value = read.Raw("Channel");
    if (value == nullptr || value->IsNull()) return false;
    return read.Try([&] { id = value->ToInt32(); });
}

// Loads one region table into `list` and its edit copy.
template <typename Info, typename ReadExtra>
bool LoadRegions(const char* table, const char* source, std::vector<Info>& list, std::vector<Info>& edit,
                 ReadExtra readExtra) {
    if (OpenRecset(table) == 0) return false;
    auto& rs = SharedRecordset();
    const ColumnReader read(rs, source);
    int32_t count = 0;
    read.Try([&] { count = rs.RecordCount(); });
    if (count == 0) {
        MakePlaceholderList(list, edit);
        return true;
    }
    list.assign(static_cast<size_t>(count), Info{});
    edit.assign(static_cast<size_t>(count), Info{});
    read.Try([&] { rs.MoveFirst(); });
    // An empty coordinate is 0 without a log line; anything else that does
    // not convert is logged.
    auto number = [&](const char* column, int32_t& field) {
        const db::Value* value = read.Raw(column);
        if (value != nullptr && !value->IsNull()) read.Try([&] { field = value->ToInt32(); });
    };
    for (int32_t i = 0; i < count; ++i) {
        Info& entry = list[static_cast<size_t>(i)];
        int32_t id = 0;
        if (RowChannel(read, id)) {
            for (int r = 0; r < kMaxZelm; ++r) {
                const auto& z = g_ZelmInfo[static_cast<size_t>(r)];
                if (z.sZelm_IP.empty()) continue;
                const int c = FindIntelligentChannel(z, id);
                if (c < 0) continue;
                entry.iZelm = static_cast<int16_t>(r + 1);  // a later recorder overwrites
                entry.iCH = static_cast<int16_t>(c + 1);
            }
        }
        read.Int16("ID", entry.ID);
        number("Height", entry.Height);
        number("Width", entry.Width);
        number("LeftTopX", entry.LeftTopX);
        number("LeftTopY", entry.LeftTopY);
        number("RightBottomX", entry.RightBottomX);
        number("RightBottomY", entry.RightBottomY);
        readExtra(number, entry);
        entry.bChanged = 0;
        if (!rs.AtEnd()) read.Try([&] { rs.MoveNext(); });
    }
    return true;
}

}  // namespace

int FindIntelligentChannel(const ZelmInfo& zelm, int32_t id) {
    if (id == -1) return -1;
    for (int c = 0; c < kMaxChannel; ++c) {
        if (zelm.lSub_CH_IntelligentID[static_cast<size_t>(c)] == id) return c;
    }
    return -1;
}

bool GetEventInfo() {
    for (auto& d : g_DetectSetting) {
        for (const auto& kind : kKinds) {
            (d.*kind.enable).fill(0);
            (d.*kind.sensitivity).fill(kind.resetSensitivity);
        }
    }
    bool allRead = true;
    for (const auto& kind : kKinds) {
        if (OpenRecset(kind.table) == 0) {
            allRead = false;
            continue;
        }
        db::Recordset* rs = nullptr;
        const ColumnReader read(SharedRecordset(), "Module_DB_Access - GetEventInfo");
        if (!read.Try([&] {
                OpenQuery(std::string("Select * From ") + kind.table + " ORDER BY Channel ASC");
                rs = &SharedRecordset();
            })) {
            allRead = false;
            continue;
        }
        for (int32_t i = 0; i < rs->RecordCount(); ++i) {
            read.Try([&] { rs->MoveTo(i); });
            int32_t id = 0;
            if (!RowChannel(read, id)) continue;
            for (int r = 0; r < kMaxZelm; ++r) {
                const auto& z = g_ZelmInfo[static_cast<size_t>(r)];
                if (z.sZelm_IP.empty()) continue;
                const int c = FindIntelligentChannel(z, id);
                if (c < 0) continue;
                auto& d = g_DetectSetting[static_cast<size_t>(r)];
                const auto slot = static_cast<size_t>(c);
                read.Flag("enable", (d.*kind.enable)[slot]);
                read.Int16("Sensitivity", (d.*kind.sensitivity)[slot]);
            }
        }
    }
    try {
        if (SharedRecordset().IsOpen()) SharedRecordset().Close();
    } catch (const std::exception& e) {
        LogDbError("Module_DB_Access - GetEventInfo", e.what());
        allRead = false;
    }
    return allRead;
}

bool GetOBLossROI() {
    return LoadRegions("ObjectLossROI", "Module_DB_Access - GetOBLossROI", g_ObjectLossROI,
                       g_ObjectLossROIEdit, [](auto&, ObjectLossROIInfo&) {});
}

bool GetTripWireROI() {
    return LoadRegions("TripwireLine", "Module_DB_Access - GetTripWireROI", g_TripwireLine,
                       g_TripwireLineEdit,
                       [](auto& number, TripwireLineInfo& line) { number("Direction", line.Direction); });
}

}  // namespace Module_DB_Access
