// A small e-map station written straight into the globals, for the alarm
// and drag tests.
//
// Items: 1 group "Yard" (G1) on the main map; 2 recorder 3's map "Hall NVR"
// in the yard; 3 its sub-map "Hall west" (T7); 4 recorder 4's map "Dock NVR"
// on the main map; 5 recorder 5's map "Gate NVR" in the yard. Recorder 3's
// channels 1, 2 lie on its map, 3 on the sub-map, 4 nowhere; recorder 4's
// and 5's channel 1 on their maps. Alice's group has level 3.
#pragma once

#include "common/config/Module_DB_Access_Users.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "tests/client/emap/EMapFakes.h"

#include <string>

namespace emaptest {

// Recorder n with `channels` channels "Cam 1", ... at 10.0.0.n, level 3,
// channel ids 100 n + c.
inline void HallRecorder(int n, int channels) {
    ZelmInfo& z = g_ZelmInfo[size_t(n - 1)];
    z.iZelm_Num = int16_t(n);
    z.sZelm_IP = "10.0.0." + std::to_string(n);
    z.iZelm_HttpPort = 80;
    z.iZelm_VideoPort = 9000 + n;
    z.sZelm_UserName = "op";
    z.sZelm_Password = "pw";
    z.iZelm_Maxchannel = int16_t(channels);
    for (size_t c = 0; c < size_t(channels); ++c) {
        z.iSub_Channel[c] = int16_t(c + 1);
        z.iSub_ChannelID[c] = int16_t(100 * n + int(c));
        z.sSub_CH_Name[c] = "Cam " + std::to_string(c + 1);
        z.sSub_CH_IP[c] = z.sZelm_IP;
        z.iPower[c] = 3;
    }
}

// After EMapRig::SetUpRig (the main map item alone).
inline void SetUpHallStation() {
    g_ZelmInfo = {};
    g_EMapIcon = {};
    g_UserGroup.assign(1, UserGroupItem{});
    g_UserGroup[0].iPower = 3;
    g_LoginUserGroup = 0;
    g_EMapGroup.push_back(Item(1, 1, "Yard", 0.25, 0.5));
    g_EMapGroup.push_back(Item(2, 3, "Hall NVR", 0.5, 0.5, "Yard"));
    g_EMapGroup.push_back(Item(3, 7, "Hall west", 0.2, 0.4, "S3"));
    g_EMapGroup.push_back(Item(2, 4, "Dock NVR", 0.7, 0.5));
    g_EMapGroup.push_back(Item(2, 5, "Gate NVR", 0.3, 0.3, "Yard"));
    HallRecorder(3, 4);
    HallRecorder(4, 1);
    HallRecorder(5, 1);
    g_EMapIcon[2].sParent[0] = g_EMapIcon[2].sParent[1] = "Hall NVR";
    g_EMapIcon[2].sParent[2] = "Hall west";
    g_EMapIcon[3].sParent[0] = "Dock NVR";
    g_EMapIcon[4].sParent[0] = "Gate NVR";
}

}  // namespace emaptest
