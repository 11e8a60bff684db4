// The event actions: each group's sound, system-log row and notification
// text, and the channel rules of the device groups.
#include <gtest/gtest.h>

#include "common/config/Module_DB_Access_EventTrigger.h"
#include "common/config/Module_DB_Access_ListenServer.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/notify/EventActions.h"
#include "common/notify/Module_PublicFunction_SendQueue.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/WarningSound.h"
#include "tests/common/config/ConfigDbTest.h"

#include <algorithm>
#include <tuple>

namespace {

struct FakeSound : SoundPlayer {
    std::vector<std::string> played;
    void Play(const std::string& path) override { played.push_back(path); }
};

class ActionsTest : public testsupport::ConfigDbTest {
protected:
    void SetUp() override {
        ConfigDbTest::SetUp();
        g_ZelmInfo = {};
        SetEventSound(&sound);
        g_SendQueues.Clear();
        g_LoginUser = "alice";
        g_EventTrigger = {};
        for (int k = 1; k <= 3; ++k) {
            ListenServerInfo& p = g_ListenServer[k];
            p = {};
            p.sMailFrom = "p" + std::to_string(k) + "@site.test";
            p.sFTPserverIP = p.sAlertIP = "Empty";
            p.sWarningPath = "/wav/" + std::to_string(k) + ".wav";
        }
        // Profile 1 mails every row.
        for (EventTriggerInfo& row : g_EventTrigger) row.Mail_1 = -1;
    }
    void TearDown() override {
        SetEventSound(nullptr);
        g_SendQueues.Clear();
        ConfigDbTest::TearDown();
    }
    // Recorder index r with an address and `channels` channels, each with a
    // camera and a name unless `cameras` names the ones that have them.
    static ZelmInfo& Recorder(int r, const std::string& type, int16_t channels = 4,
                              std::vector<int> cameras = {}) {
        ZelmInfo& z = g_ZelmInfo[static_cast<std::size_t>(r)];
        z.iZelm_Num = static_cast<int16_t>(r + 1);
        z.sZelm_IP = "10.0.0." + std::to_string(r + 1);
        z.iZelm_Maxchannel = channels;
        z.sZelm_DeviceType = type;
        for (int c = 0; c < channels; ++c) {
            const auto k = static_cast<std::size_t>(c);
            const bool camera = cameras.empty() || std::count(cameras.begin(), cameras.end(), c + 1);
            z.sSub_CH_IP[k] = camera ? "192.168.0." + std::to_string(c + 1) : "";
            z.sSub_CH_Name[k] = camera ? "cam" + std::to_string(c + 1) : "";
            z.iSub_Channel[k] = static_cast<int16_t>(c + 1);
        }
        return z;
    }
    std::vector<std::string> Mails() {
        std::vector<std::string> texts;
        for (const MailLine& m : g_SendQueues.mail) texts.push_back(m.text);
        g_SendQueues.Clear();
        return texts;
    }
    std::vector<std::string> SystemLogRows() {
        db::Recordset rs;
        rs.OpenQuery(Module_DB_Access::SharedConnection(), "SELECT * FROM SystemLog ORDER BY rowid");
        std::vector<std::string> rows;
        for (int32_t i = 0; i < rs.RecordCount(); ++i) {
            rs.MoveTo(i);
            rows.push_back(rs.Field("User").ToText() + "|" + rs.Field("Description").ToText());
        }
        return rows;
    }

    FakeSound sound;
};

TEST_F(ActionsTest, SystemGroups) {
    // (group, sound profile, system log row, notification)
    const std::vector<std::tuple<std::string, int16_t, const char*, const char*>> cases = {
        {"S1", 1, nullptr, "System Start/Stop"},
        {"S2", 0, "Modify Setting of System", "Modify Setting of System"},
        {"S3", 3, "Modify Setting of Zelm", "Modify Setting of Zelm"},
        {"S4", 2, "Modify Setting of Recording", "Modify Setting of Intelligent detection"},
        {"S5", 0, "Modify Setting of General", "Modify Setting of General"},
        {"S6", 0, "Modify Setting of Event", "Modify Setting of Event"},
    };
    for (const auto& [group, profile, logRow, text] : cases) {
        SCOPED_TRACE(group);
        const auto row = static_cast<std::size_t>(group[1] - '1');
        g_EventTrigger[row].warning = profile;
        const std::size_t before = SystemLogRows().size();
        Module_PublicFunction::RunEventAction(group, -1, "ignored");
        EXPECT_EQ(sound.played, profile == 0
                                    ? std::vector<std::string>{}
                                    : std::vector<std::string>{"/wav/" + std::to_string(profile) + ".wav"});
        sound.played.clear();
        const std::vector<std::string> rows = SystemLogRows();
        ASSERT_EQ(rows.size(), before + (logRow ? 1 : 0));
        if (logRow) {
            EXPECT_EQ(rows.back(), std::string("alice|") + logRow);
        }
        EXPECT_EQ(Mails(), std::vector<std::string>{text});
    }
}

TEST_F(ActionsTest, UnknownGroupsDoNothing) {
    g_EventTrigger[0].warning = 1;
    for (const char* group : {"s1", "S7", "E3", "", "S1 "})
        Module_PublicFunction::RunEventAction(group, -1, "");
    EXPECT_TRUE(sound.played.empty());
    EXPECT_TRUE(Mails().empty());
    EXPECT_TRUE(SystemLogRows().empty());
}

TEST_F(ActionsTest, DeviceGroupsOnTheirChannel) {
    ZelmInfo& z = Recorder(1, "Zelm", 4, {1, 2});
    z.iZelm_Num = 2;
    z.iSub_Channel[1] = 7;
    z.sSub_CH_Name[2] = "named, no address";  // channel 3 has a name but no camera address
    g_EventTrigger[6].warning = 2;
    g_EventTrigger[7].warning = 0;
    // (group, GlobalChannel, text, sound, notification)
    const std::vector<std::tuple<std::string, int32_t, std::string, bool, const char*>> cases = {
        {"E1", 65, "Motion Detection", true, "NVR -2 CH-7 Motion Detection"},
        {"E2", 65, "ignored", false, "NVR -2 CH-7 Sensor Detect"},
        {"E1", 64, "", true, "NVR -2 CH-1 "},
        {"E1", 66, "Motion Detection", false, nullptr},  // not configured
        {"E2", 67, "", false, nullptr},                  // no name
    };
    for (const auto& [group, gc, text, sounds, notification] : cases) {
        SCOPED_TRACE(group + " " + std::to_string(gc));
        Module_PublicFunction::RunEventAction(group, gc, text);
        EXPECT_EQ(sound.played, sounds ? std::vector<std::string>{"/wav/2.wav"} : std::vector<std::string>{});
        sound.played.clear();
        EXPECT_EQ(Mails(),
                  notification ? std::vector<std::string>{notification} : std::vector<std::string>{});
    }
    EXPECT_TRUE(SystemLogRows().empty());
}

TEST_F(ActionsTest, FailuresCostOnlyTheirStep) {
    Recorder(0, "Zelm");
    // A channel beyond the recorders: one error line, nothing else.
    for (int32_t gc : {1024, -1, -64}) Module_PublicFunction::RunEventAction("E1", gc, "Motion Detection");
    EXPECT_TRUE(sound.played.empty());
    EXPECT_TRUE(Mails().empty());
    const std::string text = appPath_.LogText();
    EXPECT_NE(text.find("RunEventAction"), std::string::npos);
    EXPECT_NE(text.find("1024"), std::string::npos);
    // A warning profile that does not exist costs the sound only.
    g_EventTrigger[1].warning = 4;
    Module_PublicFunction::RunEventAction("S2", -1, "");
    EXPECT_TRUE(sound.played.empty());
    EXPECT_EQ(SystemLogRows().size(), 1u);
    EXPECT_EQ(Mails(), std::vector<std::string>{"Modify Setting of System"});
}

}  // namespace
