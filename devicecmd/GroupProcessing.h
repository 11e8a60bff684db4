// What happens to the values around a group command's exchange: before a
// write the items are range-checked, escaped and turned into parameter
// values by the set list; after a read the parameter values are cleaned and
// turned into items by the get list and the model transfers; after every
// command fixed rules adjust items and the status.
#pragma once

#include <cstdint>
#include <string_view>

#include "devicecmd/BrandProfile.h"
#include "devicecmd/GroupContext.h"

namespace tamblet {

// The per-brand conversions of groups 2, 6, 8 and 9 (video settings, PTZ,
// presets, users), one row per brand; a brand without a row has none.
struct GroupConversionRow {
    int32_t brandId;
    int32_t groupCode;
    void (*write)(GroupContext& context);  // before a write, after the set list
    void (*read)(GroupContext& context);   // after a read, after the get list
};
void CGI_SetGroupConversions(const GroupConversionRow* rows, int count);

// → 0; -4 when a range check fails (nothing is filled then). Without a
// script only the per-group conversion runs.
int CGI_PrepareGroupWrite(const GroupScript* script, GroupContext& context);
int CGI_FinishGroupRead(const GroupScript* script, GroupContext& context);
int CGI_FinishGroupWrite(GroupContext& context, std::string_view lastReply);
// → 0; 1 when the model item is empty; -1 on a bad transfer. `caps` and
// `ranges` (38 bytes, 38 × 3 bytes) are for kind 3 only.
int CGI_ApplyModelTransfers(const ModelTransferGroup& group, GroupContext& context, int kind,
                            uint8_t* caps = nullptr, uint8_t (*ranges)[3] = nullptr);
// The capability text of the first model whose name starts item 27, else
// the brand's default.
const std::string& CGI_FindCapabilityModel(const GroupContext& context, const BrandCgiProfile& profile);
int32_t CGI_AdjustGroupResult(GroupContext& context, int32_t status);
int32_t CGI_AdjustBrandStatus(const GroupContext& context, int32_t status);
// The second number after "ptz_patrol" in a text, or -1.
int CGI_PatrolNumber(std::string_view text);

}  // namespace tamblet
