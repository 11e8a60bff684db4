#include "devicecmd/GroupProcessing.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "devicecmd/BrandConversions.h"
#include "devicecmd/BrandHelpers.h"
#include "devicecmd/TemplateRules.h"
#include "devicecmd/TemplateTextHelpers.h"

namespace tamblet {

namespace {

std::mutex g_groupConversionsLock;
std::vector<GroupConversionRow> g_groupConversions;

using Conversion = void (*)(GroupContext&);

// The conversion of (brand, group) in one direction: rows installed first,
// then the per-brand conversions, then the fixed helpers.
Conversion ConversionOf(int32_t brand, int32_t group, bool write) {
    auto pick = [&](const GroupConversionRow* rows, int count) -> Conversion {
        for (int i = 0; i < count; ++i) {
            const GroupConversionRow& r = rows[i];
            if (r.brandId == brand && r.groupCode == group && (write ? r.write : r.read))
                return write ? r.write : r.read;
        }
        return nullptr;
    };
    {
        std::lock_guard lk(g_groupConversionsLock);
        if (Conversion f = pick(g_groupConversions.data(), static_cast<int>(g_groupConversions.size())))
            return f;
    }
    if (Conversion f = pick(kVideoConversionRows, kVideoConversionRowCount)) return f;
    if (Conversion f = pick(kPtzPresetUserConversionRows, kPtzPresetUserConversionRowCount)) return f;
    return pick(kBrandHelperRows, kBrandHelperRowCount);
}

void RunConversion(GroupContext& c, int32_t group, bool write) {
    if (Conversion f = ConversionOf(c.request->brand, group, write)) f(c);
}

char* CheckedItem(GroupContext& c, int n) {
    return n >= 0 && n < kGroupItemCount ? c.request->items[n] : nullptr;
}

void SetCheckedItem(GroupContext& c, int n, std::string_view text) {
    if (char* item = CheckedItem(c, n)) CopyField(item, kItemValueSize, std::string(text).c_str());
}

bool Between(int n, int lo, int hi) {
    return n >= lo && n <= hi;
}

// → false when the write must fail.
bool CheckRange(GroupContext& c, const ParamRange& r) {
    char* item = CheckedItem(c, r.itemIndex);
    if (!item || !item[0]) return true;
    const int g = c.request->groupId;
    const int e = r.itemIndex;
    const bool stream = Between(g, 112, 114);
    const bool clampVideo = g == 2 && (Between(e, 10, 17) || Between(e, 22, 25));
    const auto start = static_cast<uint32_t>(r.start), end = static_cast<uint32_t>(r.end);
    auto v = static_cast<uint32_t>(std::strtoll(item, nullptr, 10));
    bool set = false;
    if (v < start) {
        if (stream) {
            if (Between(e, 1, 4)) v = start, set = true;
        } else if (clampVideo) {
            if (v == 0 && (Between(e, 10, 13) || Between(e, 22, 25))) return true;  // 0 is accepted as it is
            v = start, set = true;
        } else if (g == 6 && e == 8) {
            v = start, set = true;
        } else {
            return false;
        }
    }
    if (v > end) {
        if (stream) {
            if (Between(e, 1, 4)) v = end, set = true;
        } else if (clampVideo || (g == 6 && e == 8)) {
            v = end, set = true;
        } else if (g == 6 && e == 9) {
            return true;  // sent as it is
        } else {
            return false;
        }
    }
    if (set) SetCheckedItem(c, e, std::to_string(v));
    return r.step <= 0 || (v - start) % static_cast<uint32_t>(r.step) == 0;
}

void RunList(const GroupScript& script, GroupContext& c, const std::vector<int32_t>& list, bool get) {
    TextArray over = get ? TextArray::Params(c.params) : TextArray::Items(*c.request);
    for (int32_t id : list) {
        if (Between(id, 100, 199)) {
            get ? CGI_RunGetAction(c, script, id) : CGI_RunSetAction(c, script, id);
        } else if (id >= 200) {
            const GroupCondition* cond = CGI_FindCondition(script, id);
            if (!cond || !CGI_EvalConditions(cond->text, over)) continue;
            get ? CGI_RunGetAction(c, script, cond->actionId) : CGI_RunSetAction(c, script, cond->actionId);
        }
    }
}

}  // namespace

void CGI_SetGroupConversions(const GroupConversionRow* rows, int count) {
    std::lock_guard lk(g_groupConversionsLock);
    g_groupConversions.assign(rows, rows + (rows ? count : 0));
}

void CGI_VideoReadConversion(GroupContext& c) {
    RunConversion(c, 2, false);
}
void CGI_VideoWriteConversion(GroupContext& c) {
    RunConversion(c, 2, true);
}
void CGI_PtzWriteConversion(GroupContext& c) {
    RunConversion(c, 6, true);
}
void CGI_PresetReadConversion(GroupContext& c) {
    RunConversion(c, 8, false);
}
void CGI_PresetWriteConversion(GroupContext& c) {
    RunConversion(c, 8, true);
}
void CGI_UserReadConversion(GroupContext& c) {
    RunConversion(c, 9, false);
}
void CGI_UserWriteConversion(GroupContext& c) {
    RunConversion(c, 9, true);
}

namespace {

// The user group's items 0 and 3 are a name, a comma and a password: every
// parameter value the set list made of a password is a secret, whatever
// the brand's template called it.
void MarkUserPasswords(GroupContext& c) {
    if (c.request->groupId != 9) return;
    for (int item : {0, 3}) {
        const std::string_view text = c.request->items[item];
        const std::size_t comma = text.find(',');
        if (comma == std::string_view::npos || comma + 1 == text.size()) continue;
        const std::string_view password = text.substr(comma + 1);
        for (ParamValue& p : c.params)
            if (std::string_view(p.value).find(password) != std::string_view::npos) p.secret = true;
    }
}

}  // namespace

int CGI_PrepareGroupWrite(const GroupScript* script, GroupContext& c) {
    if (script) {
        for (const ParamRange& r : script->ranges)
            if (!CheckRange(c, r)) return kCgiNothingToSend;
        for (int i = 0; i < kGroupItemCount; ++i) {
            char* item = c.request->items[i];
            if (!item[0]) continue;
            std::string escaped = ReplaceAll(item, " ", "%20");
            if (escaped.size() < kItemValueSize) SetCheckedItem(c, i, escaped);
        }
        RunList(*script, c, script->setList, false);
        MarkUserPasswords(c);
    }
    RunConversion(c, c.request->groupId, true);
    return 0;
}

int CGI_FinishGroupRead(const GroupScript* script, GroupContext& c) {
    for (ParamValue& p : c.params)
        if (std::strcmp(p.value, "null") == 0 || std::strcmp(p.value, "None") == 0) p.value[0] = '\0';
    if (script) RunList(*script, c, script->getList, true);
    RunConversion(c, c.request->groupId, false);
    return 0;
}

int CGI_FinishGroupWrite(GroupContext& c, std::string_view lastReply) {
    const int brand = c.request->brand, group = c.request->groupId;
    if (brand == 1 && group == 21 && std::strcmp(c.request->items[1], "0") == 0 &&
        std::strcmp(c.params[1].value, "0") != 0)
        SetCheckedItem(c, 1, c.params[1].value);
    if (brand == 12 && group == 8) {
        char text[kItemValueSize + 16];
        std::snprintf(text, sizeof text, "%s,%d", c.request->items[0], CGI_PatrolNumber(lastReply));
        SetCheckedItem(c, 0, text);
    }
    return 0;
}

int CGI_ApplyModelTransfers(const ModelTransferGroup& group, GroupContext& c, int kind, uint8_t* caps,
                            uint8_t (*ranges)[3]) {
    const char* model = CheckedItem(c, group.modelIndex);
    if (!model || !model[0]) return 1;
    const std::string_view name(model);
    TextArray items = TextArray::Items(*c.request);
    for (const ModelEntry& m : group.models) {
        if (name.rfind(m.name, 0) != 0) continue;
        for (const ModelTransfer& t : m.transfers) {
            if (t.type != kind && !(kind == MODEL_TRANSFER_GET_CAP && t.type == MODEL_TRANSFER_GET_RANGE))
                continue;
            if (!CGI_EvalConditions(t.condition, items)) continue;
            const bool inRange = Between(t.paramIndex, 0, kGroupItemCount - 1);
            if (t.type == MODEL_TRANSFER_GET_VALUE) {
                SetCheckedItem(c, t.paramIndex, t.value);
            } else if (t.type == MODEL_TRANSFER_GET_CAP) {
                if (t.value.size() != 1 || t.value[0] < '0' || t.value[0] > '3') return -1;
                if (caps && inRange) caps[t.paramIndex] = static_cast<uint8_t>(t.value[0] - '0');
            } else if (t.type == MODEL_TRANSFER_GET_RANGE) {
                int a = 0, b = 0, s = 0;
                if (std::sscanf(t.value.c_str(), "%d,%d,%d", &a, &b, &s) != 3) return -1;
                if (ranges && inRange) {
                    ranges[t.paramIndex][0] = static_cast<uint8_t>(a);
                    ranges[t.paramIndex][1] = static_cast<uint8_t>(b);
                    ranges[t.paramIndex][2] = static_cast<uint8_t>(s);
                }
            } else {
                return -1;
            }
        }
    }
    return 0;
}

const std::string& CGI_FindCapabilityModel(const GroupContext& c, const BrandCgiProfile& profile) {
    const std::string_view model(c.request->items[27]);
    for (const CapabilityModel& m : profile.capabilityModels)
        if (model.rfind(m.name, 0) == 0) return m.capability;
    return profile.defaultCapability;
}

int32_t CGI_AdjustGroupResult(GroupContext& c, int32_t status) {
    GroupRequest& r = *c.request;
    if (r.groupId == 0 && !r.items[10][0]) SetCheckedItem(c, 10, r.ipAddress);
    if (r.setFlag == 0 && status != 0 && status != kCgiTimedOut && status != kCgiUnauthorised) {
        if (r.groupId == 1 || r.groupId == 7) {
            status = 0;
            SetCheckedItem(c, 0, "0");
        } else if (r.groupId == 6) {
            status = 0;
            SetCheckedItem(c, 0, "0");
            SetCheckedItem(c, 1, "0");
        }
    }
    if (r.setFlag == 0 && r.groupId == 6) {
        bool any = false;
        for (int i = 2; i <= 6; ++i) any = any || r.items[i][0];
        SetCheckedItem(c, 1, any ? "1" : "0");
    }
    return status;
}

int32_t CGI_AdjustBrandStatus(const GroupContext& c, int32_t status) {
    const GroupRequest& r = *c.request;
    const bool write = r.setFlag != 0;
    const int b = r.brand, g = r.groupId;
    if (b == 1 && write && g == 21 && std::strcmp(r.items[1], "0") == 0) return kCgiBadReply;
    if (b == 11 && write && g == 6 && (status == kCgiNotSupported || status == kCgiBadReply)) return 0;
    if (b == 11 && write && g == 9 && status == kCgiTimedOut) return 0;
    if (b == 23 && write && status == kCgiNotSupported) return 0;
    if ((b == 26 || b == 45) && !write && g == 2 && status == kCgiBadReply) return 0;
    if (b == 43 && write && g == 5 && status == kCgiBadReply) return 0;
    if ((b == 6 || b == 7 || b == 8 || b == 12 || b == 27) && write && status == kCgiBadReply) return 0;
    return status;
}

int CGI_PatrolNumber(std::string_view text) {
    std::size_t at = text.find("ptz_patrol");
    if (at == std::string_view::npos) return -1;
    std::string rest(text.substr(at + 10));
    int first = 0, second = 0;
    return std::sscanf(rest.c_str(), "%d %d", &first, &second) == 2 ? second : -1;
}

}  // namespace tamblet
