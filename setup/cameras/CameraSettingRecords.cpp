/*
 * Defines the two working copies and registers one reset group that renews both together.
 */
#include "setup/cameras/CameraSettingRecords.h"

#include "common/runtime/StateReset.h"

ZelmInfo g_ZelmInfoTmp;
VornInfo g_VornInfoTmp;

namespace {

const StateReset::Group kCameraSettingRecordsReset([] {
    StateReset::Renew(g_ZelmInfoTmp);
    StateReset::Renew(g_VornInfoTmp);
});

}  // namespace
