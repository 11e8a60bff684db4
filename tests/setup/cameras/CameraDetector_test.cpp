// Detecting one camera: the plain reply's streams read from its lines, the
// video ids it offers, the notices of a CAMERA_DETECT result, and the
// window's flow on a scripted recorder (the order of the checks, which
// request goes out, what a reply without a usable stream leaves).
#include "setup/cameras/CameraDetector.h"

#include <gtest/gtest.h>

#include "common/runtime/Module_PublicFunction_Lang.h"
#include "setup/cameras/CameraSettingLogic.h"
#include "setup/shell/WorkingCopies.h"
#include "tests/setup/recorders/ScriptedRequests.h"

namespace {

using CameraSetting::CamSettingItem;
using Module_PublicFunction::GetLangText;

// Runs the plain parser on a reply, with one blank item for each expected stream. The caller sets
// the number of streams, as the parser fills the items it is given. The items come back even when
// the parser reports failure, so tests can see what was written up to then; usable receives the
// verdict if a caller wants it.
std::vector<CamSettingItem> ParsedStreams(const std::string& reply, std::size_t streams,
                                          const std::string& storedFormat = {}, bool* usable = nullptr) {
    std::vector<CamSettingItem> items(streams);
    const bool ok = CameraDetect::ParsePlainDetectReply(CameraDetect::DetectLines(reply), "10.1.1.1",
                                                        storedFormat, items);
    if (usable) *usable = ok;
    return items;
}

TEST(CameraDetectReply, TheFormatStatePicksAmongSeveralCodesByTheStoredFormat) {
    const std::string reply = "OK\nv1.videoformatstate=256,1024\nv1.resolutionstate=a;b;c\n";
    // The reply names two formats, 256 and 1024, and the stored format decides. H.264 matches
    // 1024, whose resolution is the third part, "c". MPEG4 matches neither, so the format stays
    // empty and the resolution comes from the first part. Without a stored format the first code
    // wins: MJPEG and "a".
    for (const auto& [stored, format, resolution] :
         std::vector<std::tuple<std::string, std::string, std::string>>{
             {"H.264", "H.264", "c"}, {"MPEG4", "", "a"}, {"", "MJPEG", "a"}}) {
        SCOPED_TRACE(stored);
        const CamSettingItem item = ParsedStreams(reply, 1, stored)[0];
        EXPECT_EQ(item.sVideoFormat, format);
        EXPECT_EQ(item.sResolution, resolution) << "no match keeps the format index of the stream before";
        EXPECT_EQ(item.sIP, "10.1.1.1");
    }
}

TEST(CameraDetectReply, EachStreamTakesItsOwnLinesWithKeysFoundAnywhere) {
    // The format of a stream selects the part of its resolution state. Stream 1 has 768, MPEG4,
    // the second part, so "r2". Stream 2 has 1024, the third part, which "only;two" lacks, so its
    // resolution stays empty.
    const std::string reply =
        "OK\n"
        "maxvideochan=2\n"
        "cam.v1.videoformatstate=768\n"
        "v1.videoformatlist=256;;768;\n"
        "v1.resolutionlist=640x480;320x240;1280x720\r\n"
        "v1.resolutionstate=r1;r2;r3\n"
        "v1.fpsrange=1,2;3,4;5,6\n"
        "v2.videoformatstate=1024\n"
        "v2.resolutionstate=only;two\n"
        "v2.fpsrange=9,9;9,9;9,9\n"
        "v2.zoomcontcap=1\n"
        "v2.movecontcap=x\n";
    bool usable = false;
    const std::vector<CamSettingItem> items = ParsedStreams(reply, 2, {}, &usable);
    EXPECT_TRUE(usable);
    EXPECT_EQ(items[0].sVideoFormat, "MPEG4") << "the prefix may stand anywhere in the line";
    // The empty entries of "256;;768;" are dropped and the rest is joined with commas.
    EXPECT_EQ(items[0].sVideoFormatList, "256,768");
    // The reply is split at the newline alone.
    EXPECT_EQ(items[0].sResolutionList, "640x480;320x240;1280x720\r") << "a carriage return stays";
    EXPECT_EQ(items[0].sResolution, "r2");
    EXPECT_EQ(items[0].sFPSRange, "1,2;3,4;5,6");
    EXPECT_EQ(items[1].sVideoFormat, "H.264");
    EXPECT_EQ(items[1].sResolution, "") << "a state without the format's part leaves the field";
    EXPECT_EQ(items[1].sFPSRange, "9,9;9,9;9,9");
    EXPECT_EQ(items[1].iZoomContCap, 1);
    EXPECT_EQ(items[1].iMoveContCap, 0) << "no number leaves the field";
    EXPECT_EQ(items[1].sVideoFormatList, "") << "stream 2 has no list of its own";
}

TEST(CameraDetectReply, OnvifKeysCountOnAnyLineOnceTheBrandIs55) {
    // The order of these lines matters. Stream 1 passes over "early", learns brand 55, then takes
    // "1,10" and also the "x" from the line of stream 2. Stream 2 has brand 3 and so reads no
    // ONVIF keys, yet finds "fpsrange=" at the end of "onvifjpegfpsrange=" and takes the "x" as
    // its ordinary range.
    const std::string reply =
        "onvifqualityrange=early\n"
        "v1.brand=55\n"
        "onvifqualityrange=1,10\n"
        "v2.onvifjpegfpsrange=x\n"
        "v2.brand=3\n";
    const std::vector<CamSettingItem> items = ParsedStreams(reply, 2);
    EXPECT_EQ(items[0].lBrand, 55);
    EXPECT_EQ(items[0].sOnvifQualityRange, "1,10") << "lines before the brand do not count";
    EXPECT_EQ(items[0].sOnvifFPSRange[0], "x") << "another stream's ONVIF line counts too";
    EXPECT_EQ(items[1].lBrand, 3);
    EXPECT_EQ(items[1].sOnvifQualityRange, "");
    EXPECT_EQ(items[1].sFPSRange, "x") << "\"fpsrange=\" is found inside the ONVIF key";
}

TEST(CameraDetectReply, AStreamWithoutResolutionsOrFrameRatesIsNotSupported) {
    // Both values have the right number of parts but nothing usable in them: three empty lists, or
    // three ranges of zeros. One such stream makes the whole reply unusable, even though stream 1
    // is good.
    for (const char* bad : {"v2.resolutionlist=;;", "v2.fpsrange=0,0,0;0,0,0;0,0,0"}) {
        SCOPED_TRACE(bad);
        // Starts as true, so the false expected below must come from the parser.
        bool usable = true;
        const std::vector<CamSettingItem> items =
            ParsedStreams(std::string("v1.resolutionlist=a;b;c\n") + bad + "\n", 2, {}, &usable);
        EXPECT_FALSE(usable);
        // Stream 1 has been filled in although the result is false, so a caller has to check the
        // result before it takes over the items.
        EXPECT_EQ(items[0].sResolutionList, "a;b;c");
    }
}

TEST(CameraDetectReply, TheVideoIdsFollowTheStreamCount) {
    struct Case {
        std::string reply;
        int16_t stored;
        std::vector<std::string> entries;
        int selected;
        bool enabled, usable;
    };
    // Ids count from 1 and the selected index from 0, so a stored 3 of 4 gives index 2. A stored 0
    // or 7 lies outside 1 to 4 and falls back to index 0. A reply without a count means one
    // stream, with the list disabled, whereas a count that is no number gives no entries and an
    // unusable result.
    const std::vector<Case> cases = {
        {"OK\n", 3, {"1"}, 0, false, true},
        {"maxvideochan=1\n", 3, {"1"}, 0, false, true},
        {"maxvideochan=4\n", 3, {"1", "2", "3", "4"}, 2, true, true},
        {"maxvideochan=4\n", 0, {"1", "2", "3", "4"}, 0, true, true},
        {"maxvideochan=4\n", 7, {"1", "2", "3", "4"}, 0, true, true},
        {"maxvideochan=many\n", 3, {}, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply + std::to_string(c.stored));
        const CameraDetect::VideoIds ids =
            CameraDetect::GetVideoID(CameraDetect::DetectLines(c.reply), c.stored);
        EXPECT_EQ(ids.entries, c.entries);
        EXPECT_EQ(ids.selected, c.selected);
        EXPECT_EQ(ids.enabled, c.enabled);
        EXPECT_EQ(ids.usable, c.usable);
    }
}

TEST(CameraDetectReply, RemoteResultsTellTheirNotice) {
    // Two groups of codes, -101 to -106 and -6 to -1, lead to the same few language texts. Text 71
    // comes from -6 alone; 73, 74 and 75 are reached from both groups.
    for (const auto& [result, text] : std::vector<std::pair<int32_t, int32_t>>{{-101, 74},
                                                                               {-104, 73},
                                                                               {-103, 75},
                                                                               {-106, 74},
                                                                               {-6, 71},
                                                                               {-5, 75},
                                                                               {-3, 73},
                                                                               {-2, 74},
                                                                               {-1, 74}})
        EXPECT_EQ(CameraDetect::RemoteConfigNotice(result), text) << result;
}

// The window's flow on slot 2, a plain recorder whose channel 5 holds a camera.
class CameraDetectFlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The records are global, so they are emptied first to keep one test's changes out of the
        // next.
        g_ZelmInfoEdit = {};
        g_VornInfoEdit = {};
        // Slots and channels are counted from 1 in the calls below and from 0 in the arrays: index
        // 1 is the recorder ModifyZelm(2) opens, index 4 the channel picked with 5.
        ZelmInfo& z = g_ZelmInfoEdit[1];
        z.sZelm_Name = "Gate";
        z.sZelm_IP = "10.0.0.7";
        z.iZelm_HttpPort = 80;
        z.sZelm_UserName = "admin";
        z.sZelm_Password = "pw";
        z.sZelm_DeviceType = "Zelm";
        z.iZelm_Maxchannel = 8;
        z.sSub_CH_Name[4] = "door";
        z.sSub_CH_IP[4] = "192.168.3.15";
        z.iSub_CH_HttpPort[4] = 80;
        z.sSub_CH_UserName[4] = "root";
        z.sSub_CH_Password[4] = "cam";
        z.iSub_CH_Brand[4] = 0;
        z.iPower[4] = 1;

        CameraSettingLogic::Seams seams;
        seams.requests = &requests;
        // Notices are recorded with their caption and the answer callback is left uncalled, so no
        // flow goes on from a box.
        seams.ask = [this](const std::string& text, const MsgBoxStyle&, CameraSettingLogic::Answer,
                           const std::string& caption) { notices.emplace_back(text, caption); };
        // Answers at once instead of through a name lookup, and knows a single host name, so the
        // tests need no network.
        seams.resolve = [](const std::string& host, std::function<void(bool)> then) {
            then(host == "cam.local");
        };
        seams.focusCameraBox = [this](int16_t box) { focused.push_back(box); };
        logic = std::make_unique<CameraSettingLogic>(std::move(seams));
        logic->Form_Load(true);
        // The recorder has to be open before a channel can be picked; the pick then fills the
        // camera boxes from the stored record, which is what the later tests change or leave
        // alone.
        ASSERT_TRUE(logic->ModifyZelm(2));
        logic->Grid_Zelm_SubCh_MouseDown(5);
        // Cleared after the pick, so each test starts without a brand in the box.
        logic->View().CamBrandID.clear();
    }
    std::vector<std::string> Paths() const {
        std::vector<std::string> out;
        for (const auto& s : requests.sent) out.push_back(s.request.text);
        return out;
    }
    // Tells the recorder check from the detection by its path. One call serves the whole exchange:
    // the detection request, sent on the reply to the check, is answered in the same call. A
    // recorder that does not answer is played by an empty text, with the outcome still Reply.
    void Answer(const std::string& gid, const std::string& detect) {
        requests.AnswerAll([&](const DeviceRequest& q) {
            return DeviceReply{DeviceOutcome::Reply, q.text == "/getgid.cgi" ? gid : detect};
        });
    }

    recorderstest::ScriptedRequests requests;
    std::vector<std::pair<std::string, std::string>> notices;
    std::vector<int16_t> focused;
    // Declared last and so destroyed first, while the requests and lists that its callbacks use
    // still exist.
    std::unique_ptr<CameraSettingLogic> logic;
};

TEST_F(CameraDetectFlowTest, TheBoxesAreCheckedInOrderWithTheRecorderBeforeTheCameraAccount) {
    // The boxes are name, address, port, user and password, and focus is the index of the box that
    // gets the cursor. The last field counts the requests sent: 0 while name or address fails, 1
    // once the recorder has been asked.
    struct Case {
        std::array<std::string, 5> boxes;
        bool recorderAnswers;
        int32_t text;
        int16_t focus;
        std::size_t requests;
    };
    // Each case passes the checks of those before it and fails at the next. The recorder is asked
    // as soon as the address is good, so its notice 609 comes before 605 for the port, although
    // the port is empty in that case too. A port of "0" counts as missing.
    const std::vector<Case> cases = {
        {{"", "", "", "", ""}, true, 603, 0, 0},
        {{"n", "", "", "", ""}, true, 604, 1, 0},
        {{"n", "300.1.1.1", "", "", ""}, true, 554, 1, 0},
        {{"n", "192.168.3.15", "", "", ""}, false, 609, 1, 1},
        {{"n", "cam.local", "", "", ""}, true, 605, 2, 1},
        {{"n", "192.168.3.15", "0", "u", "p"}, true, 605, 2, 1},
        {{"n", "192.168.3.15", "80", "", ""}, true, 606, 3, 1},
        {{"n", "192.168.3.15", "80", "u", ""}, true, 607, 4, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.text));
        requests.Reset();
        notices.clear();
        focused.clear();
        for (std::size_t i = 0; i < 5; ++i) logic->View().txtCam[i].text = c.boxes[i];
        logic->cmdDetectCam_Click();
        // The first three cases have sent nothing, so there is nothing to answer; the others get
        // the reply to the recorder check.
        Answer(c.recorderAnswers ? "OK" : "", "");
        EXPECT_EQ(requests.sent.size(), c.requests);
        if (!requests.sent.empty()) {
            EXPECT_EQ(requests.sent[0].request.text, "/getgid.cgi");
            EXPECT_EQ(requests.sent[0].request.timeoutSec, 2);
            EXPECT_EQ(requests.sent[0].to.ip, "10.0.0.7");
        }
        // Checking stops at the first failure: one notice and one focus change, even where several
        // boxes are empty.
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_EQ(notices[0], std::make_pair(GetLangText(c.text), std::string("Notice")));
        EXPECT_EQ(focused, std::vector<int16_t>{c.focus});
        // Every refusal must lower the flag again.
        EXPECT_FALSE(logic->CameraDetecting());
    }
}

TEST_F(CameraDetectFlowTest, TheStoredCameraIsAskedByItsChannelAnyOtherInFull) {
    // The boxes still match the stored record, so the request carries the channel as camera=5 and
    // has 60 seconds.
    logic->cmdDetectCam_Click();
    Answer("OK", "OK\nv1.resolutionlist=a;b;c\nv1.fpsrange=1;1;1\n");
    ASSERT_EQ(requests.sent.size(), 2u);
    EXPECT_EQ(
        requests.sent[1].request.text,
        "/system/detectcam.cgi?ipaddr=192.168.3.15&httpport=80&username=root&password=cam&camera=5&brand=0");
    EXPECT_EQ(requests.sent[1].request.timeoutSec, 60);
    EXPECT_TRUE(notices.empty());
    EXPECT_TRUE(logic->CamDetected());
    EXPECT_TRUE(logic->View().cmbeditCamEnabled[0]);

    // Reset empties the list of sent requests, so index 1 is again the detection of this second
    // click.
    requests.Reset();
    // With password and brand changed the camera is no longer the stored one: the channel is left
    // out and the limit rises to 180 seconds. The "&" and the blanks must be escaped as %26 and
    // %20, or the password would break up the query.
    logic->View().txtCam[4].text = "n&w pw";
    logic->View().CamBrandID = "3";
    logic->cmdDetectCam_Click();
    Answer("OK", "OK\nv1.resolutionlist=a;b;c\n");
    ASSERT_EQ(requests.sent.size(), 2u);
    EXPECT_EQ(
        requests.sent[1].request.text,
        "/system/detectcam.cgi?ipaddr=192.168.3.15&httpport=80&username=root&password=n%26w%20pw&brand=3");
    EXPECT_EQ(requests.sent[1].request.timeoutSec, 180);
}

TEST_F(CameraDetectFlowTest, AReplyWithoutOkOrAUsableStreamKeepsTheStreamsShown) {
    // A good detection comes first, so that the failing replies below have two streams to leave in
    // place.
    logic->cmdDetectCam_Click();
    Answer("OK", "OK\nmaxvideochan=2\nv1.resolutionlist=a;b;c\nv1.brand=7\nv2.resolutionlist=x;y;z\n");
    ASSERT_EQ(logic->CamSetting().size(), 2u);
    // Stream 2 names no brand and counts as 0, which replaces the 7 of stream 1.
    EXPECT_EQ(logic->View().CamBrandID, "0") << "the last stream's brand";

    // A reply that does not begin with OK is shown to the operator after text 608. The other two
    // begin with OK but hold no usable stream or no readable count, and both give text 73.
    for (const auto& [reply, text] :
         std::vector<std::pair<std::string, std::string>>{{"ERR busy", GetLangText(608) + " : ERR busy"},
                                                          {"OK\nv1.resolutionlist=;;\n", GetLangText(73)},
                                                          {"OK\nmaxvideochan=x\n", GetLangText(73)}}) {
        SCOPED_TRACE(reply);
        requests.Reset();
        notices.clear();
        logic->cmdDetectCam_Click();
        Answer("OK", reply);
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_EQ(notices[0].first, text);
        // The size is asserted because the next line reads index 1.
        ASSERT_EQ(logic->CamSetting().size(), 2u);
        EXPECT_EQ(logic->CamSetting()[1].sResolutionList, "x;y;z");
        EXPECT_EQ(logic->View().Cmb_VideoID.items.size(), 2u);
    }
}

TEST_F(CameraDetectFlowTest, ATypeWithoutADetectionOnlyOpensApply) {
    // The type is changed in the working copy of the open recorder, after SetUp has loaded it.
    g_ZelmInfoTmp.sZelm_DeviceType = "CaddowVorn";
    // Switched off first, so that finding it on afterwards shows the click did it.
    logic->View().cmbeditCamEnabled[0] = false;
    logic->cmdDetectCam_Click();
    Answer("OK", "");
    EXPECT_EQ(requests.sent.size(), 1u) << "the recorder check alone";
    EXPECT_TRUE(logic->View().cmbeditCamEnabled[0]);
    EXPECT_FALSE(logic->CamDetected());
}

}  // namespace
