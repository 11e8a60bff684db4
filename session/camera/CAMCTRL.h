// Camera control: serves IP cameras through the device command engine. Kept
// so far to its reference-counted start and stop and the camera records'
// reference counts; requests are not built yet.
#pragma once

#include <cstdint>

struct CamCtrlConfig {
    int value = 1;
};

// → 0 when camera control started (the first call) or was counted.
int CAMCTRL_Init(const CamCtrlConfig& config);
// One count down; the last stops camera control and empties its free list.
void CAMCTRL_Shutdown();
int CAMCTRL_UserCount();

// A camera record, reference counted; the last reference returns it to the
// free list.
struct CameraRecord {
    uint16_t refs = 0;
};
CameraRecord* CAMCTRL_NewRecord();
void CAMCTRL_ReleaseCamera(CameraRecord* record);
