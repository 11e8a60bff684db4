// The recorder slot the camera settings window works on: its working copies
// of one slot of the setup program's working lists g_ZelmInfoEdit and
// g_VornInfoEdit (elsewhere named g_EditZelmInfo and g_EditVornInfo), made
// when the window opens a slot and copied back only by its Save. Elsewhere
// they are named g_TmpZelmInfo and g_TmpVornInfo; the slot's modified flag
// (bZelm_Modified) is ZelmInfo::bChanged. The windows the camera settings
// window opens (the channel selection, the camera search) read and write
// the slot here.
#pragma once

#include "common/config/Module_DB_Access_Vorn.h"
#include "common/config/Module_DB_Access_Zelm.h"

extern ZelmInfo g_ZelmInfoTmp;
extern VornInfo g_VornInfoTmp;
