// The per-brand conversions of the Video (2), PTZ (6), Preset (8) and Admin
// (9) groups: rows of the group conversion table, each working only on the
// group context's items and parameter values. A brand without a row passes
// unchanged.
#pragma once

#include "devicecmd/GroupContext.h"
#include "devicecmd/GroupProcessing.h"

namespace tamblet {

extern const GroupConversionRow kVideoConversionRows[];
extern const int kVideoConversionRowCount;
extern const GroupConversionRow kPtzPresetUserConversionRows[];
extern const int kPtzPresetUserConversionRowCount;

// The hooks by group: each runs the context's brand's row, if any.
void CGI_VideoReadConversion(GroupContext& context);
void CGI_VideoWriteConversion(GroupContext& context);
void CGI_PtzWriteConversion(GroupContext& context);
void CGI_PresetReadConversion(GroupContext& context);
void CGI_PresetWriteConversion(GroupContext& context);
void CGI_UserReadConversion(GroupContext& context);
void CGI_UserWriteConversion(GroupContext& context);

}  // namespace tamblet
