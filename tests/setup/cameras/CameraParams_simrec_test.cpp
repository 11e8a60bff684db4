// The PTZ reader on the reply of a running simulated recorder, fetched
// through the real device command control as the channel import asks for
// it: the recorder's "camera_c<n>.ptz.…" lines land in the channel the
// caller names, and a recorder that answers with an error changes nothing.
#include <gtest/gtest.h>

#include <memory>

#include "common/command/ModuleCGI.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "devicecmd/CTamblet2Ctrl.h"
#include "setup/cameras/Module_PublicFunction_CameraParams.h"
#include "tests/support/TempAppPath.h"
#include "tools/simrec/SimPtz.h"
#include "tools/simrec/SimRecorder.h"

namespace {

// Runs a simulated recorder, asks it for one camera's PTZ group through the device command
// control, and feeds the reply to CHPTZInfoPaser to see which ZelmInfo fields change. SetUp starts
// the recorder before it builds the target, because the address and port are read from the running
// recorder. The reply stays plain text between fetch and parse, so a refused request goes through
// the same parser as a good one.
class CameraParamsRecorderTest : public testsupport::AppPathTest {
protected:
    void SetUp() override {
        simrec::RecorderSetup setup;
        setup.accounts = {{"admin", "test-pass"}};
        recorder_ = std::make_unique<simrec::SimRecorder>(setup);
        std::string error;
        ASSERT_EQ(recorder_->Start(&error), rt::kSuccess) << error;
        ASSERT_EQ(ctrl_.InitCGI(), tamblet::kTbSuccess);
        to_ = {recorder_->Address(), recorder_->HttpPort(), "admin", "test-pass"};
    }
    void TearDown() override {
        ctrl_.DestroyCGI();
        if (recorder_) recorder_->Stop();
    }
    // The camera number is the recorder's own, counted from 1: 3 asks for the group camera_c3.ptz.
    std::string PtzReply(int camera) {
        return ModuleCGI::Blocking(
            ctrl_, to_, "/param.cgi?action=get&group=camera_c" + std::to_string(camera) + ".ptz", 5);
    }

    std::unique_ptr<simrec::SimRecorder> recorder_;
    tamblet::CTamblet2Ctrl ctrl_;
    ModuleCGI::Target to_;
    std::unique_ptr<ZelmInfo> zelm_ = std::make_unique<ZelmInfo>();
};

}  // namespace

TEST_F(CameraParamsRecorderTest, TheRecordersPtzRangesAndCapabilitiesReachTheChannel) {
    simrec::PtzChannelSetup camera;
    camera.presets = {{1, "Door"}};
    camera.speedRange = "1,10";
    camera.moveRange = "0,360,-45,90";
    camera.moveContCap = 1;
    camera.zoomContCap = 0;
    camera.focusContCap = 1;
    camera.irisContCap = 1;
    recorder_->Ptz().SetChannel(3, camera);

    const std::string reply = PtzReply(3);
    ASSERT_NE(reply.find("camera_c3.ptz.speedrange=1,10"), std::string::npos) << reply;
    // The 9 differs from the 0 the recorder reports for zoom, so the later check passes only if
    // the parser wrote the field.
    zelm_->iCH_PTZ_ZoomContCap[2] = 9;
    // The caller names the channel by its index from 0, so the lines of camera 3 go to index 2.
    Module_PublicFunction::CHPTZInfoPaser(*zelm_, reply, 2);
    EXPECT_EQ(zelm_->sCH_PTZ_Speed_Range[2], "1,10");
    EXPECT_EQ(zelm_->sCH_PTZ_PanTilt_Range[2], "0,360,-45,90");
    EXPECT_EQ(zelm_->iCH_PTZ_MoveContCap[2], 1);
    EXPECT_EQ(zelm_->iCH_PTZ_ZoomContCap[2], 0);
    EXPECT_EQ(zelm_->iCH_PTZ_FocusContCap[2], 1);
    EXPECT_EQ(zelm_->iCH_PTZ_IrisContCap[2], 1);
    EXPECT_EQ(appPath_.LogText(), "") << "the preset list and fisheye lines are no PTZ keys";

    // The same ZelmInfo goes in again, so the values of the first reply have to survive the
    // refused one.
    recorder_->Ptz().SetFailing(true);
    const std::string refused = PtzReply(3);
    Module_PublicFunction::CHPTZInfoPaser(*zelm_, refused, 2);
    EXPECT_EQ(zelm_->sCH_PTZ_Speed_Range[2], "1,10") << "reply: " << refused;
    EXPECT_EQ(zelm_->iCH_PTZ_MoveContCap[2], 1);
    EXPECT_EQ(appPath_.LogText(), "");
}
