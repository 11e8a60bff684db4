// Save of the camera settings window on working lists of its own: which
// boxes it refuses, and what a store changes in the slot, its e-map icons
// and groups, its regions and detection settings, and what it leaves.
#include "setup/cameras/SlotSaver.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using SaveOutcome = SlotSaver::Outcome;

class SlotSaverTest : public ::testing::Test {
public:
    SlotSaverTest() {
        // Slot 3 (index 2): a recorder of four channels, cameras on 1 and 2,
        // their icons on the map of the recorder's group, regions on channel 1
        // of this recorder and of recorder 5.
        ZelmInfo& z = (*edited)[2];
        z.sZelm_Name = "Hall";
        z.sZelm_IP = "10.0.0.5";
        z.iZelm_HttpPort = 80;
        z.sZelm_UserName = "admin";
        z.sZelm_Password = "pw";
        z.iZelm_Maxchannel = 4;
        for (std::size_t c = 0; c < 2; ++c) {
            z.sSub_CH_IP[c] = "192.168.0.1" + std::to_string(c);
            z.sSub_CH_Name[c] = "cam " + std::to_string(c + 1);
            (*icons)[2].sParent[c] = "Hall";
            (*icons)[2].dMapX[c] = 100;
            (*icons)[2].iInfo_Position[c] = 1;
            z.bEventSet[c] = -1;
            z.bSub_CH_MD_Enable[c] = -1;
            z.lSub_CH_IntelligentID[c] = 7;
            (*detect)[2].iTripwireSensitivity[c] = 30;
        }
        z.sSub_CH_Name[2] = "left over";
        z.iCH_FPS[2] = 4;
        *zelm = z;
        groups = {EMapGroupInfo{}, EMapGroupInfo{}, EMapGroupInfo{}};
        groups[0].sName = "MainMap";
        groups[0].iMap_ID = 3;
        groups[0].iMap_Type = 2;
        groups[1].iMap_Type = 2;
        groups[1].iMap_ID = 3;
        groups[1].sName = "Hall";
        groups[2].iMap_Type = 1;
        groups[2].iMap_ID = 3;
        groups[2].sName = "Floor";
        md = {MDROIInfo{0, 3, 1, 0, 0, 0, ""}, MDROIInfo{0, 5, 1, 0, 0, 0, ""}};
        loss = {ObjectLossROIInfo{}};
        loss[0].iZelm = 3;
        loss[0].iCH = 1;
        wire = {TripwireLineInfo{}};
        wire[0].iZelm = -1;
        wire[0].iCH = -1;
        boxes = {"Hall", "10.0.0.5", "80", "admin", "pw"};
    }
    SlotSaver Saver() {
        return SlotSaver({zelm.get(), vorn.get(), edited.get(), editedVorn.get(), icons.get(), &groups, &md,
                          &loss, &wire, detect.get()});
    }
    SlotSaver::Verdict Check(const std::string& slotText = "3") { return Saver().Check(boxes, slotText, 3); }
    void Save() {
        const SlotSaver::Verdict v = Check();
        ASSERT_EQ(v.outcome, SaveOutcome::Store);
        Saver().Store(v.slot, boxes);
    }
    bool Reset(std::size_t c) const {
        return (*icons)[2].bChanged[c] == -1 && (*icons)[2].dMapX[c] == 0 &&
               (*icons)[2].iInfo_Position[c] == 4 && (*detect)[2].bChanged[c] == -1 &&
               (*detect)[2].iTripwireSensitivity[c] == 80;
    }

    std::unique_ptr<ZelmInfo> zelm = std::make_unique<ZelmInfo>();
    std::unique_ptr<VornInfo> vorn = std::make_unique<VornInfo>();
    std::unique_ptr<ZelmInfoArray> edited = std::make_unique<ZelmInfoArray>();
    std::unique_ptr<VornInfoArray> editedVorn = std::make_unique<VornInfoArray>();
    std::unique_ptr<std::array<EMapIconInfo, 16>> icons = std::make_unique<std::array<EMapIconInfo, 16>>();
    std::vector<EMapGroupInfo> groups;
    std::vector<MDROIInfo> md;
    std::vector<ObjectLossROIInfo> loss;
    std::vector<TripwireLineInfo> wire;
    std::unique_ptr<std::array<DetectSettingInfo, 16>> detect =
        std::make_unique<std::array<DetectSettingInfo, 16>>();
    SlotSaver::Boxes boxes;
};

TEST_F(SlotSaverTest, BoxesThatDoNotMatchTheLastDetectionAreRefused) {
    struct Case {
        SlotSaver::Boxes boxes;
        std::string slotText;
        SaveOutcome outcome;
        int32_t text;
        int16_t focus;
    };
    const std::vector<Case> cases = {
        {{"", "10.0.0.5", "80", "admin", "pw"}, "3", SaveOutcome::Refused, 553, 0},
        {{"Hall", " ", "80", "admin", "pw"}, "3", SaveOutcome::Refused, 593, 1},
        {{"Hall", "10.0.0.5", "", "admin", "pw"}, "3", SaveOutcome::Refused, 594, 2},
        {{"Hall", "10.0.0.6", "80", "admin", "pw"}, "3", SaveOutcome::Refused, 703, 1},
        {{"Hall", "10.0.0.5", "81", "admin", "pw"}, "3", SaveOutcome::Refused, 703, 1},
        {{"Hall", "10.0.0.5", "8O", "admin", "pw"}, "3", SaveOutcome::Refused, 703, 1},
        {{"Hall", "10.0.0.5", "80", "Admin", "pw"}, "3", SaveOutcome::Refused, 703, 1},
        {{"Hall", "10.0.0.5", "80", "admin", "PW"}, "3", SaveOutcome::Refused, 703, 1},
        {{"Hall", "10.0.0.5", "080", "admin", "pw"}, "3", SaveOutcome::Store, 0, -1},
        {{"Hall", " 10.0.0.5 ", "80 ", "admin", "pw"}, "3", SaveOutcome::Store, 0, -1},
        {{"Hall", "10.0.0.5", "80", "admin", "pw"}, "", SaveOutcome::Refused, 0, -1},
        {{"Hall", "10.0.0.5", "80", "admin", "pw"}, "0", SaveOutcome::Refused, 0, -1},
        {{"Hall", "10.0.0.5", "80", "admin", "pw"}, "4", SaveOutcome::Refused, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.boxes[0] + "|" + c.boxes[1] + "|" + c.boxes[2] + "|" + c.boxes[3] + "|" + c.slotText);
        boxes = c.boxes;
        const SlotSaver::Verdict v = Check(c.slotText);
        EXPECT_EQ(v.outcome, c.outcome);
        EXPECT_EQ(v.text, c.text);
        EXPECT_EQ(v.focusBox, c.focus);
    }
}

TEST_F(SlotSaverTest, ASlotWithoutACameraBelowItsCountAsksForItsRemoval) {
    zelm->iZelm_Maxchannel = 0;
    EXPECT_EQ(Check().outcome, SaveOutcome::AskRemove);
    zelm->iZelm_Maxchannel = 4;
    zelm->sSub_CH_IP[0].clear();
    zelm->sSub_CH_IP[1].clear();
    zelm->sSub_CH_IP[5] = "192.168.0.20";  // past the count: not a channel of the recorder
    const SlotSaver::Verdict v = Check();
    EXPECT_EQ(v.outcome, SaveOutcome::AskRemove);
    EXPECT_EQ(v.text, 721);
    EXPECT_EQ(v.slot, 2);
}

TEST_F(SlotSaverTest, ARenameMovesTheIconsAndGroupsAndResetsNothingElse) {
    boxes[0] = " Lobby ";
    Save();
    const ZelmInfo& z = (*edited)[2];
    EXPECT_EQ(z.sZelm_Name, "Lobby");
    EXPECT_EQ(z.bChanged, -1);
    for (std::size_t c = 0; c < 2; ++c) {
        EXPECT_EQ((*icons)[2].sParent[c], "Lobby");
        EXPECT_EQ((*icons)[2].bChanged[c], -1) << "the new parent reaches the database";
        EXPECT_EQ((*icons)[2].dMapX[c], 100) << "the icon stays where it was";
        EXPECT_EQ((*detect)[2].iTripwireSensitivity[c], 30);
        EXPECT_EQ(z.bEventSet[c], -1);
        EXPECT_EQ(z.lSub_CH_IntelligentID[c], 7);
    }
    EXPECT_EQ(md[0].iZelm, 3) << "regions of kept cameras stay";
    EXPECT_EQ(loss[0].iZelm, 3);
    EXPECT_EQ(groups[1].sName, "Lobby");
    EXPECT_EQ(groups[1].bChanged, -1);
    EXPECT_EQ(groups[0].sName, "MainMap") << "the main map is never renamed";
    EXPECT_EQ(groups[2].sName, "Floor") << "nor a map that is not the recorder's group";
}

TEST_F(SlotSaverTest, ANewAddressResetsEveryCameraChannel) {
    zelm->sZelm_IP = "10.0.0.6";
    boxes[1] = "10.0.0.6";
    Save();
    const ZelmInfo& z = (*edited)[2];
    EXPECT_EQ(z.sZelm_IP, "10.0.0.6");
    for (std::size_t c = 0; c < 2; ++c) {
        EXPECT_TRUE(Reset(c)) << c;
        EXPECT_EQ((*icons)[2].sParent[c], "Hall") << "the icon back on the recorder's map";
        EXPECT_EQ(z.bEventSet[c], 0);
        EXPECT_EQ(z.bSub_CH_MD_Enable[c], 0);
        EXPECT_EQ(z.lSub_CH_IntelligentID[c], -1);
        EXPECT_EQ(z.sSub_CH_IP[c], "192.168.0.1" + std::to_string(c)) << "the camera itself stays";
    }
    // This recorder's regions dropped, recorder 5's kept; a list left without
    // regions keeps one blank entry.
    ASSERT_EQ(md.size(), 1u);
    EXPECT_EQ(md[0].iZelm, 5);
    EXPECT_EQ(md[0].bChanged, -1);
    ASSERT_EQ(loss.size(), 1u);
    EXPECT_EQ(loss[0].iZelm, -1);
    EXPECT_EQ(loss[0].iCH, -1);
    EXPECT_EQ(loss[0].bChanged, -1);
    ASSERT_EQ(wire.size(), 1u);
    EXPECT_EQ(wire[0].bChanged, 0) << "a list without an entry of the channel is not touched";
}

TEST_F(SlotSaverTest, OneCameraMovedResetsOnlyItsChannelAndChannelsWithoutCamerasAreEmptied) {
    zelm->sSub_CH_IP[1] = "192.168.0.99";
    zelm->iZelm_Maxchannel = 3;
    zelm->sSub_CH_IP[3] = "192.168.0.30";  // past the new count
    (*icons)[2].sParent[3] = "Hall";
    Save();
    const ZelmInfo& z = (*edited)[2];
    EXPECT_EQ((*icons)[2].bChanged[0], 0) << "channel 1 keeps its icon";
    EXPECT_EQ((*icons)[2].dMapX[0], 100);
    EXPECT_EQ(md.size(), 2u) << "and its regions";
    EXPECT_TRUE(Reset(1));
    EXPECT_EQ((*icons)[2].sParent[1], "Hall");

    // Channel 3: no camera, emptied; its icon off every map.
    EXPECT_TRUE(Reset(2));
    EXPECT_EQ((*icons)[2].sParent[2], "");
    EXPECT_EQ(z.sSub_CH_Name[2], "");
    EXPECT_EQ(z.iCH_FPS[2], -1);
    EXPECT_EQ(z.iSub_ChannelID[2], -1);
    EXPECT_EQ(z.iSub_CH_HttpPort[2], 80);
    EXPECT_EQ(z.iSub_Channel[2], 3);
    EXPECT_EQ(z.iPower[2], 1);

    // Channel 4, past the count: reset, its fields kept.
    EXPECT_TRUE(Reset(3));
    EXPECT_EQ((*icons)[2].sParent[3], "");
    EXPECT_EQ(z.sSub_CH_IP[3], "192.168.0.30");
    EXPECT_TRUE(Reset(63));
}

TEST_F(SlotSaverTest, TheCheckAloneChangesNothing) {
    const ZelmInfo editedBefore = (*edited)[2];
    const auto groupsBefore = groups.size();
    boxes[0] = "Lobby";
    ASSERT_EQ(Check().outcome, SaveOutcome::Store);
    EXPECT_EQ((*edited)[2].sZelm_Name, editedBefore.sZelm_Name);
    EXPECT_EQ((*icons)[2].bChanged[0], 0);
    EXPECT_EQ(groups.size(), groupsBefore);
    EXPECT_EQ(groups[1].bChanged, 0);
    EXPECT_EQ(md.size(), 2u);
}

}  // namespace
