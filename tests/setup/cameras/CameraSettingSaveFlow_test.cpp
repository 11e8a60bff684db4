// The window's Detect and Save as the operator meets them, on a scripted
// recorder and the setup program's working lists: the default account shown
// after a detection and accepted by Save, the removal question of a slot
// left without a camera, and Cancel copying nothing back.
#include <gtest/gtest.h>

#include "common/config/Module_DB_Access_Detect.h"
#include "common/config/Module_DB_Access_EMap.h"
#include "common/config/Module_DB_Access_MDROI.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "setup/cameras/CameraSettingLogic.h"
#include "setup/shell/WorkingCopies.h"
#include "tests/setup/recorders/ScriptedRequests.h"

namespace {

using Module_PublicFunction::GetLangText;
using Module_PublicFunction::MsgBoxResult;

DeviceReply SaveFlowAnswer(const DeviceRequest& q) {
    DeviceReply r{DeviceOutcome::Reply, {}};
    if (q.text == "/login.cgi") r.text = "securitylevel=7";
    if (q.text == "/getfwver.cgi") r.text = "OK\nv=1.0.0.1";
    if (q.group == 28) r.items = {"", "", "", "4", "1", "", "", "", "", "1", "Zelm", "0"};
    if (q.group == 26) r.items = {"9000"};
    if (q.group == 25) r.items = {"", "", "", "0", "20"};
    return r;
}

class CameraSettingSaveFlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_ZelmInfoEdit = {};
        g_VornInfoEdit = {};
        g_EMapGroupEdit.assign(1, {});
        g_EMapIconEdit = {};
        g_MDROIEdit.assign(1, {});
        g_ObjectLossROIEdit.assign(1, {});
        g_TripwireLineEdit.assign(1, {});
        ZelmInfo& z = g_ZelmInfoEdit[1];
        z.sZelm_Name = "Gate";
        z.sZelm_IP = "10.0.0.7";
        z.iZelm_HttpPort = 80;
        z.sZelm_DeviceType = "Zelm";
        z.iZelm_Maxchannel = 4;
        z.sSub_CH_IP[0] = "192.168.3.10";

        CameraSettingLogic::Seams seams;
        seams.requests = &requests;
        seams.ask = [this](const std::string& text, const MsgBoxStyle& style, CameraSettingLogic::Answer then,
                           const std::string& caption) {
            asked.push_back({text, caption, style.yesNo, then});
        };
        seams.selectChannels = [](const SelectCHLogic::Request&,
                                  std::function<void(const SelectCHLogic::Result&)> closed) {
            closed({-1, SelectCHLogic::kCancelled});
        };
        seams.defaultAccount = [] { return DeviceCredentialsSetting::Credentials{"vorpa", "vorpa-pw"}; };
        seams.removeZelm = [this](int16_t slot) { removed.push_back(slot); };
        seams.close = [this](bool saved) { closed.push_back(saved); };
        logic = std::make_unique<CameraSettingLogic>(std::move(seams));
        logic->Form_Load(true);
        ASSERT_TRUE(logic->ModifyZelm(2));
    }
    struct Asked {
        std::string text;
        std::string caption;
        bool question;
        CameraSettingLogic::Answer then;
    };

    recorderstest::ScriptedRequests requests;
    std::vector<Asked> asked;
    std::vector<int16_t> removed;
    std::vector<bool> closed;
    std::unique_ptr<CameraSettingLogic> logic;
};

TEST_F(CameraSettingSaveFlowTest, TheDefaultAccountIsShownAfterDetectionAndSaveTakesIt) {
    EXPECT_EQ(logic->View().TextZelm[3].text, "");
    logic->Cmd_Detect_Click();
    EXPECT_TRUE(logic->Detecting());
    EXPECT_FALSE(logic->View().Cmd_DetectEnabled);
    requests.AnswerAll(SaveFlowAnswer);
    EXPECT_FALSE(logic->Detecting());
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(logic->View().TextZelm[3].text, "vorpa");
    EXPECT_EQ(logic->View().TextZelm[4].text, "vorpa-pw");
    EXPECT_EQ(logic->View().grid.rows.size(), 4u);

    logic->Cmd_Save_Click(0);
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(closed, std::vector<bool>{true});
    EXPECT_EQ(g_ZelmInfoEdit[1].sZelm_UserName, "vorpa");
    EXPECT_EQ(g_ZelmInfoEdit[1].iZelm_VideoPort, 9000);
    EXPECT_EQ(g_ZelmInfoEdit[1].bChanged, -1);
}

TEST_F(CameraSettingSaveFlowTest, ASlotWithoutACameraIsRemovedOnlyOnYes) {
    g_ZelmInfoTmp.sSub_CH_IP[0].clear();
    const std::string ipBefore = g_ZelmInfoEdit[1].sSub_CH_IP[0];
    logic->Cmd_Save_Click(0);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, GetLangText(721));
    EXPECT_EQ(asked[0].caption, "Delete");
    EXPECT_TRUE(asked[0].question);
    asked[0].then(MsgBoxResult::No);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].text, GetLangText(720));
    EXPECT_TRUE(removed.empty());
    EXPECT_TRUE(closed.empty()) << "the window stays open";
    EXPECT_EQ(g_ZelmInfoEdit[1].sSub_CH_IP[0], ipBefore);

    logic->Cmd_Save_Click(0);
    asked.back().then(MsgBoxResult::Yes);
    EXPECT_EQ(removed, std::vector<int16_t>{1});
    EXPECT_EQ(closed, std::vector<bool>{true});
}

TEST_F(CameraSettingSaveFlowTest, CancelCopiesNothingBack) {
    logic->View().TextZelm[1].text = "10.0.0.8";
    logic->Cmd_Detect_Click();
    requests.AnswerAll(SaveFlowAnswer);
    ASSERT_EQ(g_ZelmInfoTmp.sZelm_IP, "10.0.0.8");
    logic->Cmd_Save_Click(1);
    EXPECT_EQ(closed, std::vector<bool>{false});
    EXPECT_EQ(g_ZelmInfoEdit[1].sZelm_IP, "10.0.0.7");
    EXPECT_EQ(g_ZelmInfoEdit[1].bChanged, 0);
    EXPECT_EQ(g_EMapIconEdit[1].bChanged[0], 0);
}

}  // namespace
