// Recorder 0 of the recorder table as the simulated recorder of a test, with
// `channels` cameras named "Cam" (ids and numbers 1 to `channels`), and one
// group that may view every channel.
#pragma once

#include "common/config/Module_DB_Access_Users.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "tools/simrec/SimRecorder.h"

#include <string>

namespace gridtest {

inline void ConfigureSimRecorder(const simrec::SimRecorder& recorder, int channels) {
    ZelmInfo& z = g_ZelmInfo[0];
    z.iZelm_Num = 1;
    z.sZelm_IP = recorder.Address();
    z.iZelm_HttpPort = recorder.HttpPort();
    z.iZelm_VideoPort = recorder.VtcPort();
    z.sZelm_UserName = "admin";
    z.sZelm_Password = "test-pass";
    z.iZelm_Maxchannel = int16_t(channels);
    for (int c = 0; c < channels; ++c) {
        z.sSub_CH_IP[size_t(c)] = "10.0.0." + std::to_string(c + 1);
        z.iSub_Channel[size_t(c)] = z.iSub_ChannelID[size_t(c)] = int16_t(c + 1);
        z.sSub_CH_Name[size_t(c)] = "Cam";
    }
    g_UserGroup.assign(1, UserGroupItem{});
}

}  // namespace gridtest
