// The camera settings window's rules on stand-ins: opening a slot into the
// working copies, the free-slot list, the enable table by family and state,
// and what a channel click shows in the camera frame and the stream lists
// (the stored values engine, and a recording one for the order of fills).
#include "setup/cameras/CameraSettingLogic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/command/SessionTable.h"
#include "setup/cameras/CameraRemoteConfig.h"
#include "tests/support/TempAppPath.h"

namespace {

using CameraSetting::CameraEnables;
using CameraSetting::StreamContext;

// Drives CameraSettingLogic without widgets or a network: a test fills the global slots, opens
// one, clicks channels and reads the resulting view. The seams record what leaves the logic: the
// alive check's arguments, the stream engine's calls in order, and the device requests with their
// callbacks, which wait until the test answers them. Slots have to be filled before opening, since
// ModifyZelm copies the slot into the window's working copies. Where a test passes no stream
// engine, the lists fill from the stored channel values.
struct AliveCall {
    int16_t index;
    std::string address;
    int32_t port;
    std::string user;
    std::string password;
    bool operator==(const AliveCall&) const = default;
};

// Records every fill; the rate-control fill shows `rateControl`, and the
// quality fill places its row as a capability list would.
struct RecordingStreams final : CameraSetting::StreamEngine {
    // One text for each engine call, in call order, so a test can compare a whole sequence at
    // once.
    std::vector<std::string> calls;
    // Has to be set before the click that fills the rate control list, because the logic places
    // the quality or the bit rate by this text.
    std::string rateControl = "VBR";

    void CameraDetailVauleAssign(StreamContext& w, int16_t iItem, bool bOnvif) override {
        calls.push_back("fill " + std::to_string(iItem) + (bOnvif ? " onvif" : ""));
        CameraSetting::Combo* list = CameraSetting::StreamList(w.view, iItem);
        // The stored format becomes the single choice, so CamSetting must already hold an item
        // when item 0 is filled.
        if (iItem == 0) list->Single(w.CamSetting[0].sVideoFormat);
        if (iItem == 3) list->Single(rateControl);
        // The item number less 2 indexes the detail arrays: item 2 is detail 0, the frame rate,
        // and item 4 is detail 2, the quality. Each takes the current detail row and moves it on
        // by one, so starting from row 0 they land on rows 0 and 1 and the next free row is 2.
        if (iItem == 2 || iItem == 4) {
            list->Single("x");
            const auto n = static_cast<std::size_t>(iItem - 2);
            list->topTwips = CameraSetting::DetailRowTop(w.vDetailRow);
            list->visible = true;
            w.view.lbCamDetail[n].topTwips = CameraSetting::DetailLabelTop(w.vDetailRow);
            w.view.lbCamDetail[n].visible = true;
            ++w.vDetailRow;
        }
    }
    // Answers false both for 0 and for 1; the refill then runs on to its end, as the expected
    // sequences show.
    bool CheckRelativeformat(StreamContext&, int16_t iWhich) override {
        calls.push_back("relative " + std::to_string(iWhich));
        return false;
    }
    void ShowDetectCamInfoToField(StreamContext&, int16_t iChannel) override {
        calls.push_back("vorn " + std::to_string(iChannel));
        // Runs after the call is recorded and before the fill returns, so a choice that wrongly
        // caused a refill would add its text behind the "vorn" entry.
        if (duringFill) duringFill();
    }
    void ChangeResolutionToUpdateFPSBPS(StreamContext&) override { calls.push_back("resolution"); }
    void UpdateQualityCombo(StreamContext&) override { calls.push_back("quality"); }
    // Recorded as "bitrate", since choosing CBR brings the bit rate list into view.
    void UpdateRateCtrlCombo(StreamContext&) override { calls.push_back("bitrate"); }

    // Runs inside a Vorn fill, as a widget's signal would.
    std::function<void()> duringFill;
};

// The window's requests as sent; the test answers them.
struct VideoIdRequests final : DeviceRequests {
    // One request with its callback. As long as the callback is not called, the logic counts the
    // query as pending.
    struct Sent {
        ModuleCGI::Target to;
        DeviceRequest request;
        Then then;
    };
    std::vector<Sent> sent;
    // The id is the list's new size, so ids start at 1, and start there again once a test empties
    // the list.
    Id Send(const ModuleCGI::Target& to, const DeviceRequest& request, Then then) override {
        sent.push_back({to, request, std::move(then)});
        return static_cast<Id>(sent.size());
    }
    // Cancels nothing and keeps the entry; a test plays a cancelled request by calling its
    // callback with DeviceOutcome::Cancelled.
    bool Cancel(Id) override { return false; }
};

// The children go in as raw XML without escaping, so a caller passes complete elements or an empty
// text.
std::string DetectReply(const std::string& ret, const std::string& children) {
    return "<RESPONSE TYPE=\"CMD\" ID=\"8193\" RET=\"" + ret + "\">" + children + "</RESPONSE>";
}

class CameraSettingLogicTest : public testsupport::AppPathTest {
protected:
    CameraSettingLogic::Seams Seams(CameraSetting::StreamEngine* streams = nullptr) {
        CameraSettingLogic::Seams seams;
        // Null is allowed: the lists are then filled from the stored channel values.
        seams.streams = streams;
        seams.requests = &requests;
        seams.changed = [this] { ++changed; };
        seams.aliveCheck = [this](int16_t i, const std::string& a, int32_t p, const std::string& u,
                                  const std::string& pw) {
            alive.push_back({i, a, p, u, pw});
        };
        // Text width is a fixed 7 for each byte, so the grid's measures do not depend on the fonts
        // of the machine.
        seams.gridWindow = GridWindow::InTwips([](const std::string& t) { return int32_t(7 * t.size()); },
                                               [](const std::string& t) { return int32_t(7 * t.size()); });
        return seams;
    }
    // Slot `slot` (1..16) as a recorder of `type` with `channels` channels,
    // each with a camera unless `cameras` names the ones that have one.
    static ZelmInfo& Slot(int slot, const std::string& type, int16_t channels = 4,
                          std::vector<int> cameras = {}) {
        // Slots count from 1 and the array from 0, so slot 3 is entry 2. The entry is written
        // over, not reset: fields not set here, and channels without a camera, keep what they
        // held.
        ZelmInfo& z = g_ZelmInfoEdit[static_cast<std::size_t>(slot - 1)];
        z.sZelm_Name = "rec" + std::to_string(slot);
        z.sZelm_IP = "10.0.0." + std::to_string(slot);
        z.iZelm_HttpPort = 8000 + slot;
        z.iZelm_VideoPort = 554;
        z.sZelm_UserName = "admin";
        z.sZelm_Password = "rec-secret";
        z.sZelm_DeviceType = type;
        z.iZelm_Maxchannel = channels;
        for (int c = 0; c < channels; ++c) {
            const auto i = static_cast<std::size_t>(c);
            // An empty list gives each channel a camera. With {1} and two channels, only index 0
            // is filled and index 1 is skipped.
            const bool camera =
                cameras.empty() || std::find(cameras.begin(), cameras.end(), c + 1) != cameras.end();
            if (!camera) continue;
            z.sSub_CH_IP[i] = "192.168.1." + std::to_string(c + 1);
            z.sSub_CH_Name[i] = "cam" + std::to_string(c + 1);
            z.iSub_CH_HttpPort[i] = 80;
            z.sSub_CH_UserName[i] = "root";
            z.sSub_CH_Password[i] = "cam-secret";
            z.iSub_CH_Brand[i] = 7;
            z.iPower[i] = 5;
            z.sSub_CH_VideoFormat[i] = "H.264";
            z.sSub_CH_Resolution[i] = "1280x720";
            // These are codes, not the texts on screen: frame rate code 3 is shown as "10", rate
            // control 0 as "VBR" and bit rate code 4 as "512K".
            z.iCH_FPS[i] = 3;
            z.iCH_Quality[i] = 50;
            z.iCH_RateCtrl[i] = 0;
            z.iCH_BitRate[i] = 4;
        }
        return z;
    }
    // A logic loaded and opened on `slot`.
    CameraSettingLogic& Open(int16_t slot, CameraSetting::StreamEngine* streams = nullptr) {
        // Destroys the logic of an earlier Open, so each case of a loop starts fresh and
        // references returned before are no longer valid.
        logic.emplace(Seams(streams));
        // Loading comes first: with true it leaves the slot list empty, and ModifyZelm then puts
        // its one slot there.
        logic->Form_Load(true);
        EXPECT_TRUE(logic->ModifyZelm(slot));
        return *logic;
    }
    // Folds the view into the same six flags that EnableRules returns, so the two can be compared
    // directly. The streams and the texts flags each stand for several boxes: true means all the
    // boxes read here are enabled, false that at least one is not.
    static CameraEnables Shown(const CameraSetting::CameraSettingView& v) {
        bool texts = true;
        for (const auto& box : v.txtCam) texts = texts && box.enabled;
        // The detect and the search button follow one rule, so a single flag stands for both and
        // they must agree first.
        EXPECT_EQ(v.cmdDetectCamEnabled, v.Cmd_SearchCamEnabled);
        return {v.CmbPower.enabled,
                v.cmdDetectCamEnabled,
                v.cmbeditCamEnabled[0],
                v.cmbeditCamEnabled[1],
                v.cmbFormat.enabled && v.cmbResolution.enabled && v.cmbCameraDetail[3].enabled,
                texts};
    }

    // Slot 1, channel 1 with a camera of two video ids (the first stored)
    // whose H.264 stream offers two sizes, 1280x720 stored; opened and the
    // channel clicked, the engine's record emptied.
    CameraSettingLogic& OpenStreams(const std::string& type, RecordingStreams& streams) {
        ZelmInfo& z = Slot(1, type, 2, {1});
        // With two ids and the first one stored, choosing index 1 in the id list is a change and
        // choosing index 0 is not.
        z.iSub_CH_VideoIDCount[0] = 2;
        z.iSub_CH_VideoID[0] = 1;
        // Entry 2 is the list a Zelm740 offers for h264. The stored 1280x720 stands second in it,
        // so a test can tell the stored size from a default to the first.
        g_VornInfoEdit[0].Stream[0].sResolutionList[2] = "1920x1080,1280x720";
        g_ZelmAlive[0] = -1;
        CameraSettingLogic& l = Open(1, &streams);
        // ModifyZelm has just put the flag back to 0. It has to be -1 again, the mark of an
        // answered check, before the click, or a Zelm740 would keep its stream lists locked.
        g_ZelmAlive[0] = -1;
        l.Grid_Zelm_SubCh_MouseDown(1);
        // Drops the fills of the opening click, so the record holds just what the case's own
        // choice causes.
        streams.calls.clear();
        return l;
    }

    std::vector<AliveCall> alive;
    VideoIdRequests requests;
    int changed = 0;
    // Declared after the members its seams refer to, so it is destroyed before them.
    std::optional<CameraSettingLogic> logic;
};

TEST_F(CameraSettingLogicTest, ModifyZelmOpensOneSlotIntoTheWorkingCopiesAndStartsItsAliveCheck) {
    Slot(3, "Zelm");
    g_VornInfoEdit[2].sCH_Vorn_Mac[0] = "00:11:22:33:44:55";
    // Set as if an earlier check had been answered, so the 0 expected below shows that opening the
    // slot resets the flag.
    g_ZelmAlive[2] = -1;
    CameraSettingLogic& l = Open(3);
    const auto& v = l.View();

    EXPECT_EQ(g_ZelmInfoTmp.sZelm_Name, "rec3");
    EXPECT_EQ(g_VornInfoTmp.sCH_Vorn_Mac[0], "00:11:22:33:44:55");
    EXPECT_EQ(l.GetZelmID(), 3);
    EXPECT_EQ(v.Cmd_ZelmID.items, std::vector<std::string>{"3"});
    EXPECT_EQ(v.Cmd_ZelmID.Text(), "3");
    EXPECT_FALSE(v.Cmd_ZelmID.enabled);
    EXPECT_EQ(v.TextZelm[0].text, "rec3");
    EXPECT_EQ(v.TextZelm[1].text, "10.0.0.3");
    EXPECT_EQ(v.TextZelm[2].text, "8003");
    EXPECT_EQ(v.TextZelm[3].text, "admin");
    EXPECT_EQ(v.TextZelm[4].text, "rec-secret");
    // The flag waits for the check's answer.
    EXPECT_EQ(g_ZelmAlive[2], 0);
    // The check gets the slot's index from 0, so slot 3 arrives as 2, together with the account it
    // needs to log in.
    EXPECT_EQ(alive, (std::vector<AliveCall>{{2, "10.0.0.3", 8003, "admin", "rec-secret"}}));
    // One entry for each channel and none for the header, although a click counts the header as
    // row 0.
    EXPECT_EQ(v.grid.rows.size(), 4u);
    EXPECT_TRUE(v.Frame1_1Enabled);
    EXPECT_EQ(v.Cmd_SaveEnabled, (std::array<bool, 2>{true, true}));
    // The camera frame stays locked until a channel is clicked.
    EXPECT_FALSE(v.frmCameraEnabled);
    EXPECT_FALSE(v.CmbPower.enabled);
    EXPECT_FALSE(v.cmbeditCamEnabled[0]);

    // The working copy is the window's own: the working list is untouched.
    g_ZelmInfoTmp.sZelm_Name = "changed";
    EXPECT_EQ(g_ZelmInfoEdit[2].sZelm_Name, "rec3");
}

TEST_F(CameraSettingLogicTest, ASlotOutsideOneToSixteenOpensNothing) {
    Slot(1, "Zelm");
    // 0 and 17 lie just outside the range, and an index made from 0 or -1 would fall before the
    // array.
    for (int16_t slot : {0, 17, -1}) {
        CameraSettingLogic l(Seams());
        l.Form_Load(true);
        EXPECT_FALSE(l.ModifyZelm(slot)) << slot;
        EXPECT_EQ(l.GetZelmID(), 0);
        EXPECT_TRUE(l.View().grid.rows.empty());
        EXPECT_FALSE(l.View().Frame1_1Enabled);
        EXPECT_FALSE(l.View().Cmd_SaveEnabled[0]);
    }
    EXPECT_TRUE(alive.empty());
    // Slot 1 is filled, so an empty address here shows that a refused slot copies nothing. The
    // refusal is still written to the log.
    EXPECT_TRUE(g_ZelmInfoTmp.sZelm_IP.empty());
    EXPECT_NE(appPath_.LogText().find("Form_CameraSetting - ModifyZelm"), std::string::npos);
}

TEST_F(CameraSettingLogicTest, LoadedWithoutModifyTheSlotListOffersTheFreeSlotsAndTheDefaultAccount) {
    Slot(1, "Zelm");
    Slot(4, "Zelm740");
    CameraSettingLogic l(Seams());
    l.Form_Load(false);
    // Slots 1 and 4 are taken, which leaves 2, 3 and 5 to 16: fourteen entries, with the first one
    // preselected.
    std::vector<std::string> free = {"2", "3"};
    for (int s = 5; s <= 16; ++s) free.push_back(std::to_string(s));
    EXPECT_EQ(l.View().Cmd_ZelmID.items, free);
    EXPECT_EQ(l.View().Cmd_ZelmID.Text(), "2");
    EXPECT_EQ(l.View().TextZelm[3].text, "vorpa");
    EXPECT_EQ(l.View().TextZelm[4].text, "vorpa");
    EXPECT_EQ(l.View().CmbPower.items.size(), 15u);
    EXPECT_FALSE(l.View().Frame1_1Enabled);

    // Loaded for modifying, the list stays empty until ModifyZelm names the slot.
    CameraSettingLogic modify(Seams());
    modify.Form_Load(true);
    EXPECT_TRUE(modify.View().Cmd_ZelmID.items.empty());
}

TEST(CameraSettingEnableRules, ByFamilyChannelAndAnswer) {
    // An empty `on` means the rules have no answer for that type, which is not the same as six
    // flags that are off.
    struct Row {
        const char* type;
        bool configured;
        bool alive;
        std::optional<CameraEnables> on;  // power, detect, apply, remove, streams, texts
    };
    // Alive does not hold back a Zelm: both its rows have it false and still unlock detection and
    // the streams. A Zelm740 that is not alive gets the flags of a CaddowVorn, which stay that
    // narrow even when alive is true. For a Zelm or a live Zelm740, configured decides Apply and
    // Remove.
    const Row rows[] = {
        {"Zelm", true, false, CameraEnables{true, true, true, true, true, true}},
        {"Zelm", false, false, CameraEnables{true, true, false, false, true, true}},
        {"Zelm740", true, true, CameraEnables{true, true, true, true, true, true}},
        {"Zelm740", false, true, CameraEnables{true, true, false, false, true, true}},
        {"Zelm740", true, false, CameraEnables{true, false, true, false, false, false}},
        {"Zelm740", false, false, CameraEnables{false, false, false, false, false, false}},
        {"CaddowVorn", true, true, CameraEnables{true, false, true, false, false, false}},
        {"CaddowVorn", false, true, CameraEnables{false, false, false, false, false, false}},
        {"Zelm300", true, true, std::nullopt},
    };
    for (const Row& r : rows)
        EXPECT_EQ(CameraSetting::EnableRules(r.type, r.configured, r.alive), r.on)
            << r.type << " " << r.configured << " " << r.alive;
    EXPECT_EQ(CameraSetting::EnableRules("zelm", true, true), std::nullopt) << "the type is exact";
}

TEST_F(CameraSettingLogicTest, AZelm740NotYetAliveUnlocksOnlyThePowerAndApplyOfACamera) {
    Slot(2, "Zelm740", 4, {1});
    CameraSettingLogic& l = Open(2);
    // Opening left the alive flag at 0, so this click and the next both run as not yet answered.
    l.Grid_Zelm_SubCh_MouseDown(1);
    EXPECT_EQ(Shown(l.View()), (CameraEnables{true, false, true, false, false, false}));
    EXPECT_TRUE(l.View().frmCameraEnabled);
    EXPECT_FALSE(l.View().Cmb_VideoID.enabled);
    EXPECT_EQ(l.View().txtCam[0].text, "cam1");
    l.Grid_Zelm_SubCh_MouseDown(2);
    EXPECT_EQ(Shown(l.View()), (CameraEnables{false, false, false, false, false, false}));
    EXPECT_EQ(l.View().txtCam[0].text, "");

    // The answer counts from the next click on.
    g_ZelmAlive[1] = -1;
    // Setting the flag alone leaves the view as it was, since the enables are worked out during a
    // click.
    EXPECT_FALSE(l.View().cmdDetectCamEnabled);
    l.Grid_Zelm_SubCh_MouseDown(1);
    EXPECT_EQ(Shown(l.View()), (CameraEnables{true, true, true, true, true, true}));
}

TEST_F(CameraSettingLogicTest, AChannelClickFillsTheCameraFrameFromTheStoredChannel) {
    ZelmInfo& z = Slot(1, "Zelm", 4, {2});
    z.iPower[1] = 9;
    z.iSub_CH_Brand[1] = 12;
    CameraSettingLogic& l = Open(1);
    l.Grid_Zelm_SubCh_MouseDown(2);
    // A reference to the live view, so the later clicks and the clearing show through it without
    // fetching it again.
    const auto& v = l.View();
    EXPECT_EQ(v.lbCamNo, "2");
    // Grid rows count channels from 1, so row 2 shows what is stored at index 1.
    EXPECT_EQ(v.selectedRow, 2);
    EXPECT_EQ(v.txtCam[0].text, "cam2");
    EXPECT_EQ(v.txtCam[1].text, "192.168.1.2");
    EXPECT_EQ(v.txtCam[2].text, "80");
    EXPECT_EQ(v.txtCam[3].text, "root");
    EXPECT_EQ(v.txtCam[4].text, "cam-secret");
    EXPECT_EQ(v.CamBrandID, "12");
    EXPECT_EQ(v.CmbPower.Text(), "9");
    // A click on a plain recorder's channel builds exactly one stream item, which carries the
    // camera's address and brand for the fills.
    ASSERT_EQ(l.CamSetting().size(), 1u);
    EXPECT_EQ(l.CamSetting()[0].sIP, "192.168.1.2");
    EXPECT_EQ(l.CamSetting()[0].lBrand, 12);
    EXPECT_TRUE(l.CamSetting()[0].sOnvifResolution[0].empty());

    // An empty channel: the frame's boxes empty, the first level shown.
    l.Grid_Zelm_SubCh_MouseDown(1);
    EXPECT_EQ(v.txtCam[1].text, "");
    EXPECT_EQ(v.CamBrandID, "");
    EXPECT_EQ(v.CmbPower.Text(), "1");

    // Takes the frame back to the state before the first click: no channel number, the controls
    // locked, the lists empty and the detail rows hidden.
    l.ClearCameraFields();
    EXPECT_EQ(v.lbCamNo, "");
    EXPECT_FALSE(v.frmCameraEnabled);
    EXPECT_FALSE(v.CmbPower.enabled);
    EXPECT_FALSE(v.cmdDetectCamEnabled);
    EXPECT_FALSE(v.cmbeditCamEnabled[1]);
    EXPECT_FALSE(v.cmbCameraDetail[0].visible);
    EXPECT_TRUE(v.cmbFormat.items.empty());
}

TEST_F(CameraSettingLogicTest, TheHeaderAndRowsPastTheChannelCountChangeNothing) {
    Slot(1, "Zelm", 2);
    CameraSettingLogic& l = Open(1);
    l.Grid_Zelm_SubCh_MouseDown(1);
    const std::string shown = l.View().txtCam[0].text;
    // With two channels, rows 1 and 2 count. A refused row must leave the selection as well as the
    // boxes alone, so that the selected row and the shown camera stay the same channel.
    for (int row : {0, 3, 65, -1}) {
        l.Grid_Zelm_SubCh_MouseDown(row);
        EXPECT_EQ(l.View().selectedRow, 1) << row;
        EXPECT_EQ(l.View().lbCamNo, "1") << row;
        EXPECT_EQ(l.View().txtCam[0].text, shown) << row;
    }
}

TEST_F(CameraSettingLogicTest, APlainEmptyChannelLeavesEveryStreamListEmptyAndTheRowsHidden) {
    Slot(1, "Zelm", 4, {1});
    CameraSettingLogic& l = Open(1);
    l.Grid_Zelm_SubCh_MouseDown(1);
    // The first click has to fill the lists, otherwise the empty ones after the second click would
    // not show that the old channel's entries were cleared.
    ASSERT_FALSE(l.View().cmbFormat.items.empty());
    l.Grid_Zelm_SubCh_MouseDown(3);
    const auto& v = l.View();
    for (const CameraSetting::Combo* list : {&v.Cmb_VideoID, &v.cmbFormat, &v.cmbResolution})
        EXPECT_TRUE(list->items.empty());
    for (std::size_t n = 0; n < 4; ++n) {
        EXPECT_TRUE(v.cmbCameraDetail[n].items.empty()) << n;
        EXPECT_FALSE(v.cmbCameraDetail[n].visible) << n;
        EXPECT_FALSE(v.lbCamDetail[n].visible) << n;
    }
    // The flag has to drop even when there was nothing to fill, because list choices are ignored
    // while it is set.
    EXPECT_FALSE(l.ComboFilling());
}

TEST_F(CameraSettingLogicTest, APlainChannelOffersItsCapabilitiesWithTheVideoIdCountedFromOne) {
    ZelmInfo& z = Slot(1, "Zelm", 2);
    for (std::size_t c : {0u, 1u}) {
        z.sCH_FMTList[c] = "256,1024";
        // Two semicolons part the values by format, here MJPEG's before H.264's. With H.264 stored
        // the second part counts: sizes 1280x720 and 640x480, and for the quality 10,100,10 gives
        // ten steps from 10 to 100.
        z.sCH_ResolutionList[c] = "640x480;;1280x720,640x480";
        z.sCH_FPS_Range[c] = "0,5,1;;1,5,1";
        z.sCH_RateCtrl_Range[c] = ";;0,1,1";
        z.sCH_Quality_Range[c] = "1,5;;10,100,10";
        z.sCH_BitRate_Range[c] = ";;1,8,1";
    }
    // A stored 0 is shown as "1", while the stored 2 of the other channel stays "2".
    z.iSub_CH_VideoID[0] = 0;
    z.iSub_CH_VideoID[1] = 2;
    // Code 1 is CBR. Channel 1 keeps the fixture's 0, VBR, so the two clicks cover both
    // placements.
    z.iCH_RateCtrl[1] = 1;
    CameraSettingLogic& l = Open(1);
    l.Grid_Zelm_SubCh_MouseDown(1);
    const auto& v = l.View();
    using Items = std::vector<std::string>;
    EXPECT_EQ(v.Cmb_VideoID.items, Items{"1"});
    EXPECT_EQ(v.Cmb_VideoID.Text(), "1");
    EXPECT_EQ(v.cmbFormat.items, (Items{"MJPEG", "H.264"}));
    EXPECT_EQ(v.cmbFormat.Text(), "H.264");
    EXPECT_EQ(v.cmbResolution.items, (Items{"1280x720", "640x480"}));
    EXPECT_EQ(v.cmbResolution.Text(), "1280x720");
    EXPECT_EQ(v.cmbCameraDetail[0].items, (Items{"Full", "1", "5", "10", "15", "20"}));
    EXPECT_EQ(v.cmbCameraDetail[0].Text(), "10");  // code 3
    EXPECT_EQ(v.cmbCameraDetail[1].items, (Items{"VBR", "CBR"}));
    EXPECT_EQ(v.cmbCameraDetail[1].Text(), "VBR");
    EXPECT_EQ(v.cmbCameraDetail[2].items.size(), 10u);
    EXPECT_EQ(v.cmbCameraDetail[2].Text(), "50");
    EXPECT_EQ(v.cmbCameraDetail[3].items.size(), 9u);
    EXPECT_EQ(v.cmbCameraDetail[3].Text(), "512K");  // code 4
    EXPECT_EQ(l.CamSetting()[0].sFPS, "3") << "offered, so kept";
    // VBR: the quality row on row 2, the bit rate hidden.
    EXPECT_EQ(v.cmbCameraDetail[0].topTwips, 360);
    // The rows start at 360 twips and lie 380 apart: row 1 is at 360 + 380 = 740, row 2 at 360 + 2
    // x 380 = 1120.
    EXPECT_EQ(v.cmbCameraDetail[1].topTwips, 740);
    EXPECT_TRUE(v.cmbCameraDetail[2].visible);
    EXPECT_EQ(v.cmbCameraDetail[2].topTwips, 1120);
    EXPECT_FALSE(v.cmbCameraDetail[3].visible);

    l.Grid_Zelm_SubCh_MouseDown(2);
    EXPECT_EQ(v.Cmb_VideoID.items, Items{"2"});
    EXPECT_EQ(v.cmbCameraDetail[1].Text(), "CBR");
    EXPECT_TRUE(v.cmbCameraDetail[3].visible);
    // The bit rate takes the very row the quality had a moment ago, so one of the two must be
    // hidden whenever the other is shown there.
    EXPECT_EQ(v.cmbCameraDetail[3].topTwips, 1120);
    EXPECT_FALSE(v.cmbCameraDetail[2].visible);
}

TEST_F(CameraSettingLogicTest, AnOnvifCameraFillsOnlyTheFrameRateAndTheQuality) {
    ZelmInfo& z = Slot(1, "Zelm", 2);
    z.iSub_CH_Brand[0] = 55;
    z.sCH_Onvif_H264_Resolution[0] = "1280x720";
    RecordingStreams streams;
    CameraSettingLogic& l = Open(1, &streams);
    l.Grid_Zelm_SubCh_MouseDown(1);
    // The format is filled without the ONVIF flag and the next three items with it. Items 3 and 5,
    // the rate control and the bit rate, and both relative checks are left out.
    EXPECT_EQ(streams.calls,
              (std::vector<std::string>{"fill 0", "fill 1 onvif", "fill 2 onvif", "fill 4 onvif"}));
    EXPECT_EQ(l.CamSetting()[0].sOnvifResolution[2], "1280x720");

    streams.calls.clear();
    l.Grid_Zelm_SubCh_MouseDown(2);
    // Channel 2 keeps the fixture's brand 7 and gets the full sequence: the first check stands
    // between the resolution and the frame rate, the second between the quality and the bit rate.
    EXPECT_EQ(streams.calls, (std::vector<std::string>{"fill 0", "fill 1", "relative 0", "fill 2", "fill 3",
                                                       "fill 4", "relative 1", "fill 5"}));
    EXPECT_TRUE(l.CamSetting()[0].sOnvifResolution[2].empty()) << "only brand 55 loads the ONVIF lists";

    // The levels: a new format keeps the format list, a new resolution both.
    streams.calls.clear();
    // The level sets where the same sequence is entered: 2 skips "fill 0" and "fill 1", 1 skips
    // just "fill 0".
    l.DisplayCameraSetting(2);
    EXPECT_EQ(streams.calls.front(), "relative 0");
    streams.calls.clear();
    l.DisplayCameraSetting(1);
    EXPECT_EQ(streams.calls.front(), "fill 1");
}

TEST_F(CameraSettingLogicTest, TheRateControlPutsTheQualityOrTheBitRateOnRowTwo) {
    struct Case {
        const char* rateControl;
        bool quality;  // shown
        bool bitrate;
        int32_t top;       // of the one shown
        int32_t labelTop;  // of its label
    };
    // The engine put the frame rate on row 0 and the quality on row 1.
    const Case cases[] = {
        {"CBR", false, true, 1120, 1173},
        {"VBR", true, false, 1120, 1173},
        {"N/A", true, false, 740, 793},
    };
    // VBR moves the quality from row 1 down to row 2, CBR hides it and puts the bit rate there,
    // and N/A leaves it where the engine put it, at 740. A label lies 53 twips below the top of
    // its list: 1120 + 53 = 1173 and 740 + 53 = 793.
    for (const Case& c : cases) {
        Slot(1, "Zelm", 1);
        RecordingStreams streams;
        streams.rateControl = c.rateControl;
        CameraSettingLogic& l = Open(1, &streams);
        l.Grid_Zelm_SubCh_MouseDown(1);
        const auto& v = l.View();
        EXPECT_EQ(v.cmbCameraDetail[2].visible, c.quality) << c.rateControl;
        EXPECT_EQ(v.cmbCameraDetail[3].visible, c.bitrate) << c.rateControl;
        // Detail 3 is the bit rate and detail 2 the quality; each case shows exactly one of them.
        const std::size_t shown = c.bitrate ? 3 : 2;
        EXPECT_EQ(v.cmbCameraDetail[shown].topTwips, c.top) << c.rateControl;
        EXPECT_EQ(v.lbCamDetail[shown].topTwips, c.labelTop) << c.rateControl;
        EXPECT_EQ(v.lbCamDetail[shown].visible, true) << c.rateControl;
        EXPECT_EQ(v.cmbCameraDetail[0].topTwips, 360) << c.rateControl;
    }
}

TEST_F(CameraSettingLogicTest, AVornChannelShowsThroughTheEngineAndAnEmptyOneHidesTheRows) {
    Slot(1, "CaddowVorn", 3, {3});
    RecordingStreams streams;
    CameraSettingLogic& l = Open(1, &streams);
    l.Grid_Zelm_SubCh_MouseDown(3);
    // The engine gets the channel's index from 0, so grid row 3 is recorded as "vorn 2".
    EXPECT_EQ(streams.calls, std::vector<std::string>{"vorn 2"});
    EXPECT_TRUE(l.CamSetting().empty()) << "the plain family's stream item only";
    streams.calls.clear();
    l.Grid_Zelm_SubCh_MouseDown(1);
    // Channel 1 has no camera, so the engine is not asked at all and the logic hides the rows by
    // itself.
    EXPECT_TRUE(streams.calls.empty());
    EXPECT_FALSE(l.View().cmbCameraDetail[0].visible);
}

TEST_F(CameraSettingLogicTest, EachStreamChoiceRecomputesWhatDependsOnItInOneCall) {
    using Calls = std::vector<std::string>;
    using View = CameraSetting::CameraSettingView;
    // The full order for a plain camera. A format choice starts one step in and a resolution
    // choice two, so neither refills the list it was made in.
    const Calls plainAll = {"fill 0", "fill 1", "relative 0", "fill 2",
                            "fill 3", "fill 4", "relative 1", "fill 5"};
    struct Case {
        const char* name;
        const char* type;
        std::function<void(CameraSettingLogic&)> choose;
        Calls calls;
        // Gets the view and the next free detail row once the calls have been compared; null where
        // the calls alone tell the result.
        std::function<void(const View&, int16_t detailRow)> check = nullptr;
    };
    // Sets a list's entries and selection without running its click handler, so the case calls the
    // handler itself. The returned lambda holds copies, because it outlives the arguments given
    // here.
    const auto pick = [](CameraSetting::Combo View::*list, std::vector<std::string> items, int selected) {
        return [list, items, selected](CameraSettingLogic& l) {
            (l.View().*list).items = items;
            (l.View().*list).selected = selected;
        };
    };
    // Detail list 1 is the rate control. Unlike `pick`, this runs the click as well.
    const auto rate = [](const char* text) {
        return [text](CameraSettingLogic& l) {
            l.View().cmbCameraDetail[1].Single(text);
            l.cmbCameraDetail_Click(1);
        };
    };
    // Rows 0 to 2 are in use, so the next free one is 3. The index 5 - shown is the other of the
    // pair: 2 for 3 and 3 for 2.
    const auto rowTwo = [](std::size_t shown) {
        return [shown](const View& v, int16_t detailRow) {
            EXPECT_EQ(detailRow, 3);
            EXPECT_TRUE(v.cmbCameraDetail[shown].visible);
            EXPECT_EQ(v.cmbCameraDetail[shown].topTwips, 1120);
            EXPECT_EQ(v.lbCamDetail[shown].topTwips, 1173);
            EXPECT_FALSE(v.cmbCameraDetail[5 - shown].visible);
        };
    };
    const Case cases[] = {
        {"plain video id", "Zelm", [](CameraSettingLogic& l) { l.Cmb_VideoID_Click(); }, plainAll},
        {"plain format", "Zelm", [](CameraSettingLogic& l) { l.cmbFormat_Click(); },
         Calls(plainAll.begin() + 1, plainAll.end())},
        {"plain resolution", "Zelm", [](CameraSettingLogic& l) { l.cmbResolution_Click(); },
         Calls(plainAll.begin() + 2, plainAll.end())},
        {"Vorn video id: the stream again, of nothing stored here",
         "CaddowVorn",
         [&](CameraSettingLogic& l) {
             // An entry put in by hand, which the refill has to clear.
             pick(&View::cmbFormat, {"h264"}, 0)(l);
             l.Cmb_VideoID_Click();
         },
         {},
         [](const View& v, int16_t) {
             EXPECT_TRUE(v.cmbFormat.items.empty());
             EXPECT_TRUE(v.Cmb_VideoID.items.empty());
         }},
        {"Zelm740 video id as stored",
         "Zelm740",
         [&](CameraSettingLogic& l) {
             // Index 0 is id 1, the one already stored, so nothing is asked and nothing refilled.
             pick(&View::Cmb_VideoID, {"1", "2"}, 0)(l);
             l.Cmb_VideoID_Click();
         },
         {}},
        {"Zelm740 format",
         "Zelm740",
         [&](CameraSettingLogic& l) {
             pick(&View::cmbFormat, {"jpeg", "h264"}, 1)(l);
             l.cmbFormat_Click();
         },
         // The stored size is chosen on the way, which refills its rates.
         {"resolution", "vorn 0"},
         [](const View& v, int16_t) {
             EXPECT_EQ(v.cmbResolution.items, (std::vector<std::string>{"1920x1080", "1280x720"}));
             EXPECT_EQ(v.cmbResolution.Text(), "1280x720");
         }},
        {"Zelm740 other format",
         "Zelm740",
         [&](CameraSettingLogic& l) {
             // No size list is stored for this format, so the sizes end up empty and no
             // "resolution" comes before the Vorn fill.
             pick(&View::cmbFormat, {"jpeg", "avi"}, 1)(l);
             l.cmbFormat_Click();
         },
         {"vorn 0"},
         [](const View& v, int16_t) { EXPECT_TRUE(v.cmbResolution.items.empty()); }},
        {"Zelm740 resolution",
         "Zelm740",
         [](CameraSettingLogic& l) { l.cmbResolution_Click(); },
         {"resolution"}},
        {"Zelm740 CBR", "Zelm740", rate("CBR"), {"bitrate"}, rowTwo(3)},
        {"Zelm740 VBR", "Zelm740", rate("VBR"), {"quality"}, rowTwo(2)},
        {"plain CBR: shown, not refilled", "Zelm", rate("CBR"), {}, rowTwo(3)},
        {"no rate control",
         "Zelm740",
         rate("N/A"),
         {},
         [](const View& v, int16_t detailRow) {
             // Neither list takes row 2, so it stays the next free row.
             EXPECT_EQ(detailRow, 2);
             EXPECT_FALSE(v.cmbCameraDetail[2].visible);
             EXPECT_FALSE(v.cmbCameraDetail[3].visible);
         }},
        {"another detail list", "Zelm740", [](CameraSettingLogic& l) { l.cmbCameraDetail_Click(0); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingStreams streams;
        requests.sent.clear();
        // Opens anew for each case, since a choice changes the lists and the detail row that the
        // next one would start from.
        CameraSettingLogic& l = OpenStreams(c.type, streams);
        c.choose(l);
        EXPECT_EQ(streams.calls, c.calls);
        // None of these choices may reach the recorder, not even choosing the video id that is
        // already stored.
        EXPECT_TRUE(requests.sent.empty());
        EXPECT_FALSE(l.ComboFilling());
        if (c.check) c.check(l.View(), l.DetailRow());
    }

    // While the lists are filled no choice has an effect.
    RecordingStreams streams;
    CameraSettingLogic& l = OpenStreams("Zelm740", streams);
    streams.duringFill = [&] {
        // Id 2 differs from the stored 1, so outside a fill this choice would send a request.
        l.View().Cmb_VideoID = {};
        l.View().Cmb_VideoID.items = {"1", "2"};
        l.View().Cmb_VideoID.selected = 1;
        l.Cmb_VideoID_Click();
        l.cmbFormat_Click();
        l.cmbResolution_Click();
        l.cmbCameraDetail_Click(1);
    };
    l.Grid_Zelm_SubCh_MouseDown(1);
    // The one entry is the outer fill; the four choices made inside it left neither a call nor a
    // request.
    EXPECT_EQ(streams.calls, std::vector<std::string>{"vorn 0"});
    EXPECT_TRUE(requests.sent.empty());
}

TEST_F(CameraSettingLogicTest, AZelm740VideoIdAsksTheRecorderAndAFailedAnswerLeavesTheButtons) {
    struct Case {
        const char* name;
        DeviceReply answer;
        std::array<bool, 2> before;  // Apply, Remove
        std::array<bool, 2> after;
        bool detected;
    };
    const std::string found = DetectReply("0",
                                          "<System><NumberVideo>2</NumberVideo><VideoNumber>2</VideoNumber>"
                                          "<BrandCode>9</BrandCode></System>");
    // A detected camera turns Apply on even where it was off. Each other outcome puts back the
    // state from before the click: with "no answer" Apply goes from true to false during the wait
    // and then to true again.
    const Case cases[] = {
        {"detected", {DeviceOutcome::Reply, found}, {false, true}, {true, true}, true},
        {"refused", {DeviceOutcome::Reply, DetectReply("-4", "")}, {false, false}, {false, false}, false},
        {"no answer", {DeviceOutcome::TimedOut, ""}, {true, true}, {true, true}, false},
        {"given up", {DeviceOutcome::Cancelled, ""}, {true, false}, {true, false}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingStreams streams;
        requests.sent.clear();
        changed = 0;
        CameraSettingLogic& l = OpenStreams("Zelm740", streams);
        CameraSetting::CameraSettingView& v = l.View();
        // Set after OpenStreams, because its channel click works out the buttons anew and would
        // overwrite these values.
        v.cmbeditCamEnabled = c.before;
        v.Cmb_VideoID.items = {"1", "2"};
        v.Cmb_VideoID.selected = 1;
        l.Cmb_VideoID_Click();

        ASSERT_EQ(requests.sent.size(), 1u);
        // A reference into the list of sent requests. It holds because the second id choice below
        // is refused; another entry could move the list's storage.
        const VideoIdRequests::Sent& sent = requests.sent[0];
        EXPECT_EQ(sent.to.ip, "10.0.0.1");
        EXPECT_EQ(sent.to.httpPort, 8001);
        EXPECT_EQ(sent.to.password, "rec-secret");
        EXPECT_NE(sent.request.text.find("<CMD ID=\"8193\">"), std::string::npos);
        EXPECT_NE(sent.request.text.find("192.168.1.1"), std::string::npos) << "the camera typed in";
        EXPECT_NE(sent.request.text.find("<VideoNumber>2</VideoNumber>"), std::string::npos);
        EXPECT_EQ(sent.request.timeoutSec, CameraSetting::kRemoteConfigTimeoutSec);
        EXPECT_EQ(sent.request.access, DeviceRequest::Access::Read) << "the operator may give it up";
        // Meanwhile Apply waits and the lists take no choice.
        EXPECT_TRUE(l.QueryPending());
        EXPECT_FALSE(v.cmbeditCamEnabled[0]);
        l.cmbFormat_Click();
        l.Cmb_VideoID_Click();
        EXPECT_TRUE(streams.calls.empty());
        EXPECT_EQ(requests.sent.size(), 1u);

        sent.then(c.answer);
        EXPECT_FALSE(l.QueryPending());
        EXPECT_EQ(v.cmbeditCamEnabled, c.after);
        EXPECT_EQ(l.CamDetected(), c.detected);
        EXPECT_EQ(streams.calls,
                  c.detected ? std::vector<std::string>{"vorn 0"} : std::vector<std::string>{});
        // The new id is stored with a successful answer, not with the choice, so a failed query
        // leaves the stored 1.
        EXPECT_EQ(g_ZelmInfoTmp.iSub_CH_VideoID[0], c.detected ? 2 : 1);
        // One report for the whole case, and it comes even when the answer left the channel as it
        // was.
        EXPECT_EQ(changed, 1);
    }
}

TEST(CameraRemoteConfig, TheAnswerGivesTheResultAndADetectedCameraFillsTheChannel) {
    struct Case {
        DeviceReply reply;
        int32_t result;
    };
    // A failed request and an empty reply both give -101. A negative RET is lowered by 100, so -4
    // becomes -104 and -3 becomes -103. With RET 1 the Error element's own number is passed on
    // unchanged, here -6.
    const Case cases[] = {
        {{DeviceOutcome::Failed, ""}, -101},
        {{DeviceOutcome::Reply, ""}, -101},
        {{DeviceOutcome::Reply, DetectReply("-4", "")}, -104},
        {{DeviceOutcome::Reply, DetectReply("-3", "")}, -103},
        {{DeviceOutcome::Reply, DetectReply("1", "<Error>-6</Error>")}, -6},
        {{DeviceOutcome::Reply, DetectReply("0", "<System><VideoNumber>3</VideoNumber></System>")}, 0},
    };
    for (const Case& c : cases) {
        // New records for each case, so an id left by an earlier answer cannot count as this
        // one's.
        auto z = std::make_unique<ZelmInfo>();
        auto vorn = std::make_unique<VornInfo>();
        EXPECT_EQ(CameraSetting::RemoteConfigResult(c.reply, *z, *vorn, 6), c.result) << c.reply.text;
        // The id is written into the named channel with result 0 and otherwise keeps its starting
        // 0.
        EXPECT_EQ(z->iSub_CH_VideoID[6], c.result == 0 ? 3 : 0) << c.reply.text;
    }

    // One video id: number 0; a port that is no number asks nothing.
    CameraSetting::CameraSettingView view;
    auto z = std::make_unique<ZelmInfo>();
    // The frame's number counts from 1, so "7" asks for channel index 6.
    view.lbCamNo = "7";
    view.TextZelm[2].text = "80";
    view.txtCam[2].text = "81";
    view.Cmb_VideoID.Single("4");
    // The list shows 4, yet with a count of 1 the request carries 0. With a count of 2, as in the
    // recorder test above, it carries the chosen id.
    z->iSub_CH_VideoIDCount[6] = 1;
    const auto query = CameraSetting::RemoteConfigQueryOf(view, *z);
    ASSERT_TRUE(query);
    EXPECT_EQ(query->channel, 6);
    EXPECT_NE(query->request.text.find("<VideoNumber>0</VideoNumber>"), std::string::npos);
    // The whole text has to be a number: the leading 8 is not taken as the port, and no query is
    // built.
    view.txtCam[2].text = "8x";
    EXPECT_FALSE(CameraSetting::RemoteConfigQueryOf(view, *z));
}

}  // namespace
