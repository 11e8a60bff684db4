// Apply and Remove on a recording recorder and a stepped clock: which
// commands go out, in which order and with which items, to which recorder;
// what the read-back stores; and that every failure leaves the channel as
// it was.
#include "setup/cameras/CameraApplier.h"

#include <gtest/gtest.h>

#include <memory>

#include "common/runtime/Module_PublicFunction_Lang.h"
#include "tests/setup/recorders/ScriptedRequests.h"

namespace {

using namespace std::chrono_literals;
using ApplyOutcome = CameraApplier::Outcome;
using Module_PublicFunction::GetLangText;
using SetItemList = std::vector<std::pair<int32_t, std::string>>;
constexpr int16_t kKept = INT16_MIN;

class CameraApplierTest : public ::testing::Test {
protected:
    CameraApplierTest() {
        // Channel 3 of a plain recorder last detected at 10.0.0.9, its camera
        // shown with a new frame rate.
        ZelmInfo& z = *zelm;
        z.sZelm_DeviceType = "Zelm";
        z.sZelm_IP = "10.0.0.9";
        z.iZelm_HttpPort = 8080;
        z.sZelm_UserName = "admin";
        z.sZelm_Password = "pw";
        const std::size_t c = 2;
        z.sSub_CH_Name[c] = "Front door";
        z.sSub_CH_IP[c] = "192.168.1.30";
        z.iSub_CH_HttpPort[c] = 80;
        z.sSub_CH_UserName[c] = "root";
        z.sSub_CH_Password[c] = "cam";
        z.sSub_CH_VideoFormat[c] = "H.264";
        z.sSub_CH_Resolution[c] = "640x480";
        z.iCH_FPS[c] = 2;
        z.iCH_RateCtrl[c] = 1;
        z.iCH_BitRate[c] = 4;
        z.iCH_Quality[c] = 3;
        z.iCH_GOP[c] = 30;
        z.iSub_ChannelID[c] = 3;
        z.iPower[c] = 1;

        view.lbCamNo = "3";
        view.txtCam[0].text = "Front door";
        view.txtCam[1].text = "192.168.1.30";
        view.txtCam[2].text = "80";
        view.txtCam[3].text = "root";
        view.txtCam[4].text = "cam";
        view.CamBrandID = "1";
        view.CmbPower.items = {"1", "2", "3"};
        view.CmbPower.selected = 0;
        view.Cmb_VideoID.Single("1");
        view.Cmb_VideoID.enabled = false;
        view.cmbFormat.Single("H.264");
        view.cmbResolution.Single("640x480");
        view.cmbCameraDetail[0].Single("15");
        view.cmbCameraDetail[1].Single("CBR");
        view.cmbCameraDetail[2].Single("3");
        view.cmbCameraDetail[2].visible = false;
        view.cmbCameraDetail[3].Single("512K");
        streams.resize(1);
        streams[0].sResolutionList = "a;640x480;c";
        streams[0].sFPSRange = "1;1;1";
        streams[0].lBrand = 1;

        CameraApplier::Seams seams;
        seams.requests = &requests;
        seams.notify = [this](const std::string& t) { notices.push_back(t); };
        seams.confirm = [this](std::function<void(bool)> then) {
            ++questions;
            then(answerYes);
        };
        seams.clock = &clock;
        applier = std::make_unique<CameraApplier>(std::move(seams));
    }
    CameraApplier::Window Window() { return {&view, &streams, zelm.get(), vorn.get(), storedType}; }
    std::optional<ApplyOutcome> Run(bool remove = false) {
        std::optional<ApplyOutcome> out;
        const auto done = [&out](ApplyOutcome o) { out = o; };
        remove ? applier->Remove(Window(), done) : applier->Apply(Window(), done);
        for (int guard = 0; guard < 20 && !out; ++guard) {
            requests.AnswerAll([this](const DeviceRequest& q) { return Answer(q); });
            clock.Advance(1s);
            applier->Tick();
        }
        return out;
    }
    DeviceReply Answer(const DeviceRequest& q) {
        if (q.carrier == DeviceRequest::Carrier::Group && q.access == DeviceRequest::Access::Write)
            return setFails ? DeviceReply{DeviceOutcome::Failed, {}, {}, -1}
                            : DeviceReply{DeviceOutcome::Reply, {}};
        if (q.carrier == DeviceRequest::Carrier::Group) {
            DeviceReply r{DeviceOutcome::Reply, {}};
            r.items = readBack;
            return r;
        }
        if (q.text.find("24582") != std::string::npos) return {DeviceOutcome::Reply, detail};
        if (q.text.find("24581") != std::string::npos) return {DeviceOutcome::Reply, addReply};
        return {DeviceOutcome::Reply, "<RESPONSE ID=\"40963\" RET=\"0\"/>"};
    }
    std::vector<std::string> Sent() const {
        std::vector<std::string> out;
        for (const auto& s : requests.sent)
            out.push_back(
                s.request.carrier == DeviceRequest::Carrier::Group
                    ? std::string(s.request.access == DeviceRequest::Access::Write ? "set " : "get ") +
                          std::to_string(s.request.group)
                    : s.request.text.substr(0, s.request.text.find('>') + 1));
        return out;
    }
    std::string ChannelText() const {
        const ZelmInfo& z = *zelm;
        const std::size_t c = 2;
        return z.sSub_CH_Name[c] + "|" + z.sSub_CH_IP[c] + "|" + std::to_string(z.iSub_CH_HttpPort[c]) + "|" +
               z.sSub_CH_VideoFormat[c] + "|" + z.sSub_CH_Resolution[c] + "|" + std::to_string(z.iCH_FPS[c]) +
               "|" + std::to_string(z.iCH_BitRate[c]) + "|" + std::to_string(z.iPower[c]) + "|" +
               z.sCH_ResolutionList[c];
    }

    std::unique_ptr<ZelmInfo> zelm = std::make_unique<ZelmInfo>();
    std::unique_ptr<VornInfo> vorn = std::make_unique<VornInfo>();
    CameraSetting::CameraSettingView view;
    std::vector<CameraSetting::CamSettingItem> streams;
    std::string storedType = "Zelm";
    recorderstest::ScriptedRequests requests;
    rt::ManualClock clock;
    std::vector<std::string> notices;
    int questions = 0;
    bool answerYes = true;
    bool setFails = false;
    std::vector<std::string> readBack = {"192.168.1.30",
                                         "80",
                                         "root",
                                         "cam",
                                         "1024",
                                         "640x480",
                                         "Front%20door",
                                         "1",
                                         "0",
                                         "",
                                         "",
                                         "",
                                         "",
                                         "",
                                         "",
                                         "1",
                                         "",
                                         "1",
                                         "",
                                         "",
                                         "4",
                                         "3",
                                         "1",
                                         "4"};
    std::string addReply = "<RESPONSE ID=\"24581\" RET=\"0\"/>";
    std::string detail;
    std::unique_ptr<CameraApplier> applier;
};

TEST_F(CameraApplierTest, ThePowerLevelAloneSendsNothing) {
    view.cmbCameraDetail[0].Single("5");  // code 2, as stored
    view.CmbPower.selected = 2;
    EXPECT_EQ(Run(), ApplyOutcome::PowerOnly);
    EXPECT_TRUE(requests.sent.empty());
    EXPECT_EQ(questions, 0);
    EXPECT_EQ(zelm->iPower[2], 3);
}

TEST_F(CameraApplierTest, APlainApplySetsItsItemsInOrderPausesAndReadsTheChannelBack) {
    view.CmbPower.selected = 1;
    std::optional<ApplyOutcome> out;
    applier->Apply(Window(), [&out](ApplyOutcome o) { out = o; });
    ASSERT_EQ(requests.sent.size(), 1u);
    const DeviceRequest& set = requests.sent[0].request;
    EXPECT_EQ(set.group, 15);
    EXPECT_EQ(set.videoId, 3);
    EXPECT_EQ(set.timeoutSec, 360);
    EXPECT_EQ(set.setItems, (SetItemList{{0, "192.168.1.30"},
                                         {1, "80"},
                                         {2, "root"},
                                         {3, "cam"},
                                         {4, "1024"},
                                         {5, "640x480"},
                                         {6, "Front%20door"},
                                         {7, "1"},
                                         {20, "4"},
                                         {22, "1"},
                                         {23, "4"},
                                         {11, "0"}}))
        << "the hidden quality and the closed video id are not sent";
    EXPECT_EQ(requests.sent[0].to.ip, "10.0.0.9") << "the recorder of the last detection";
    EXPECT_EQ(requests.sent[0].to.httpPort, 8080);

    requests.AnswerAll([this](const DeviceRequest& q) { return Answer(q); });
    clock.Advance(4900ms);
    applier->Tick();
    EXPECT_EQ(requests.sent.size(), 1u) << "nothing is read during the pause";
    EXPECT_TRUE(applier->Running());
    clock.Advance(100ms);
    applier->Tick();
    ASSERT_EQ(requests.sent.size(), 2u);
    EXPECT_EQ(requests.sent[1].request.access, DeviceRequest::Access::Read);
    EXPECT_EQ(requests.sent[1].request.group, 15);
    requests.AnswerAll([this](const DeviceRequest& q) { return Answer(q); });
    ASSERT_EQ(out, ApplyOutcome::Done);
    EXPECT_EQ(ChannelText(), "Front door|192.168.1.30|80|H.264|640x480|4|4|2|a;640x480;c");
    EXPECT_EQ(zelm->iCH_RateCtrl[2], 1);
    EXPECT_EQ(zelm->bSub_CH_PTZ[2], -1);
    EXPECT_EQ(zelm->iSub_Channel[2], 3);
    EXPECT_TRUE(notices.empty());
}

TEST_F(CameraApplierTest, ABrand20CameraGetsItsDisplayModeBetweenSetAndReadBack) {
    streams[0].lBrand = 20;
    ASSERT_EQ(Run(), ApplyOutcome::Done);
    EXPECT_EQ(Sent(), (std::vector<std::string>{"set 15", "set 10", "get 15"}));
    EXPECT_EQ(requests.sent[1].request.setItems, (SetItemList{{1, "both"}, {3, "simple"}, {5, "simple"}}));
}

TEST_F(CameraApplierTest, TheVideoIdIsSentOnlyWhenTheListIsOpen) {
    view.Cmb_VideoID.items = {"1", "2"};
    view.Cmb_VideoID.selected = 1;
    view.Cmb_VideoID.enabled = true;
    ASSERT_EQ(Run(), ApplyOutcome::Done);
    EXPECT_EQ(requests.sent[0].request.setItems.back(), (std::pair<int32_t, std::string>{17, "2"}));

    Module_XML::ChannelConfigItem item;
    view.Cmb_VideoID.Single("1");
    view.Cmb_VideoID.enabled = false;
    ASSERT_TRUE(CameraApplier::FillItem(Window(), item));
    EXPECT_EQ(item.iVideoNumber, 0);
    view.Cmb_VideoID.Single("2");
    ASSERT_TRUE(CameraApplier::FillItem(Window(), item));
    EXPECT_EQ(item.iVideoNumber, 2);
    view.txtCam[2].text = "";
    EXPECT_FALSE(CameraApplier::FillItem(Window(), item)) << "no port is no port 0";
}

// The port, format and brand the set always sends: a read-back where one of
// them does not read is not the camera as set.
TEST_F(CameraApplierTest, AReadBackWithoutTheCameraAsSetLeavesTheChannel) {
    for (const auto& [item, value] : std::vector<std::pair<std::size_t, std::string>>{
             {4, "999"}, {4, ""}, {1, "port"}, {1, ""}, {7, "x"}}) {
        SCOPED_TRACE(std::to_string(item) + "=" + value);
        requests.Reset();
        notices.clear();
        const std::string before = ChannelText();
        std::vector<std::string> saved = readBack;
        readBack[item] = value;
        EXPECT_EQ(Run(), ApplyOutcome::Kept);
        EXPECT_EQ(ChannelText(), before);
        EXPECT_EQ(notices, std::vector<std::string>{GetLangText(7)});
        readBack = saved;
    }
}

// What the set may leave out (the stream values of hidden lists, the video
// id) and what the recorder alone reports (audio, PTZ): an item that does not
// read keeps its field, the rest of the channel is the recorder's and the
// Apply stands.
TEST_F(CameraApplierTest, AnItemThatDoesNotReadBackKeepsItsFieldAndTheApplyStands) {
    ZelmInfo& z = *zelm;
    const auto field = [&z](std::size_t item) -> int16_t& {
        return item == 20   ? z.iCH_FPS[2]
               : item == 21 ? z.iCH_Quality[2]
               : item == 22 ? z.iCH_RateCtrl[2]
               : item == 23 ? z.iCH_BitRate[2]
               : item == 8  ? z.iSub_CH_Audio[2]
               : item == 15 ? z.bSub_CH_PTZ[2]
                            : z.iSub_CH_VideoID[2];
    };
    const std::vector<std::string> answered = readBack;
    const struct {
        std::size_t item;
        std::string value;  // read back
        int16_t field;      // afterwards; kKept: as before
    } cases[] = {
        // Items 20, 22 and 23 as sent, item 21 the recorder's own (its list is hidden).
        {20, "", kKept},   {20, "4", 4},   {20, "-1", -1},  {20, "abc", kKept}, {20, "9", kKept},
        {21, "", kKept},   {21, "3", 3},   {21, "-1", -1},  {21, "101", kKept}, {22, "", kKept},
        {22, "1", 1},      {22, "-1", -1}, {23, "", kKept}, {23, "4", 4},       {23, "-1", -1},
        {23, "12", kKept}, {8, "", kKept}, {15, "", kKept}, {15, "x", kKept},   {17, "", kKept},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.item) + "=\"" + c.value + "\"");
        requests.Reset();
        notices.clear();
        z.sSub_CH_Name[2] = "Old";
        z.sCH_ResolutionList[2].clear();
        z.iCH_FPS[2] = z.iCH_Quality[2] = z.iCH_RateCtrl[2] = z.iCH_BitRate[2] = 0;
        z.iSub_CH_Audio[2] = 2;
        z.bSub_CH_PTZ[2] = 0;
        z.iSub_CH_VideoID[2] = 9;
        const int16_t before = field(c.item);
        readBack = answered;
        readBack[c.item] = c.value;
        EXPECT_EQ(Run(), ApplyOutcome::Done);
        EXPECT_TRUE(notices.empty());
        EXPECT_EQ(field(c.item), c.field == kKept ? before : c.field);
        EXPECT_EQ(z.sSub_CH_Name[2], "Front door") << "the rest is the recorder's";
        EXPECT_EQ(z.iCH_FPS[2], c.item == 20 ? field(20) : 4);
        EXPECT_EQ(z.iCH_BitRate[2], c.item == 23 ? field(23) : 4);
        EXPECT_EQ(z.sCH_ResolutionList[2], "a;640x480;c");
    }
}

TEST_F(CameraApplierTest, FailuresTellAndLeaveTheRecord) {
    const std::string before = ChannelText();
    answerYes = false;
    EXPECT_EQ(Run(), ApplyOutcome::Declined);
    EXPECT_EQ(notices, std::vector<std::string>{GetLangText(617)});
    EXPECT_TRUE(requests.sent.empty());

    answerYes = true;
    notices.clear();
    setFails = true;
    EXPECT_EQ(Run(), ApplyOutcome::Failed);
    EXPECT_EQ(notices.size(), 1u);
    EXPECT_EQ(Sent(), std::vector<std::string>{"set 15"});

    setFails = false;
    requests.Reset();
    notices.clear();
    view.cmbFormat.Single("h264");
    EXPECT_EQ(Run(), ApplyOutcome::Kept);
    EXPECT_EQ(notices, std::vector<std::string>{GetLangText(615)});
    EXPECT_TRUE(requests.sent.empty());
    EXPECT_EQ(ChannelText(), before);

    // A plain removal the recorder refuses keeps the channel.
    notices.clear();
    setFails = true;
    EXPECT_EQ(Run(true), ApplyOutcome::Failed);
    EXPECT_EQ(notices.size(), 1u);
    EXPECT_EQ(ChannelText(), before);
}

TEST_F(CameraApplierTest, RemoveClearsTheListedFieldsOnly) {
    ASSERT_EQ(Run(true), ApplyOutcome::Done);
    ASSERT_EQ(requests.sent.size(), 1u);
    EXPECT_EQ(requests.sent[0].request.setItems, (SetItemList{{0, ""}, {11, "1"}}));
    const ZelmInfo& z = *zelm;
    EXPECT_EQ(z.sSub_CH_IP[2], "");
    EXPECT_EQ(z.iSub_CH_HttpPort[2], 80);
    EXPECT_EQ(z.iCH_FPS[2], -1);
    EXPECT_EQ(z.iPower[2], 1);
    EXPECT_EQ(z.iCH_GOP[2], 30) << "the fields not listed keep their values";
    EXPECT_EQ(z.iSub_ChannelID[2], 3);
}

TEST_F(CameraApplierTest, AVornRecorderIsWrittenByXmlAndReloadedOnlyWhenStoredAsSuch) {
    zelm->sZelm_DeviceType = "Zelm740";
    view.cmbFormat.Single("h264");
    struct Case {
        std::string stored;
        bool remove;
        std::vector<std::string> sent;
    };
    for (const Case& c : std::vector<Case>{
             {"Zelm740", true, {"<CMD ID=\"24581\">", "<CMD ID=\"40963\">"}},
             {"Zelm", true, {"<CMD ID=\"24581\">"}},
         }) {
        SCOPED_TRACE(c.stored);
        requests.Reset();
        storedType = c.stored;
        zelm->sSub_CH_IP[2] = "192.168.1.30";
        ASSERT_EQ(Run(c.remove), ApplyOutcome::Done);
        EXPECT_EQ(Sent(), c.sent);
        EXPECT_EQ(zelm->sSub_CH_IP[2], "");
    }

    // Apply: CONFIG_AP with the video number 0 of a closed list of "1", and
    // a channel detail that is empty or refused keeps the channel.
    zelm->sSub_CH_IP[2] = "192.168.1.30";
    for (const std::string& reply : {std::string(), std::string("<RESPONSE ID=\"24582\" RET=\"-1\"/>")}) {
        requests.Reset();
        notices.clear();
        detail = reply;
        const std::string before = ChannelText();
        EXPECT_EQ(Run(), ApplyOutcome::Kept);
        EXPECT_EQ(notices, std::vector<std::string>{GetLangText(7)});
        EXPECT_EQ(ChannelText(), before);
        ASSERT_FALSE(requests.sent.empty());
        const std::string& add = requests.sent[0].request.text;
        EXPECT_NE(add.find("<VideoNumber>0</VideoNumber>"), std::string::npos) << add;
        EXPECT_NE(add.find("<Name>Front%20door</Name>"), std::string::npos) << add;
    }

    requests.Reset();
    notices.clear();
    addReply = "<RESPONSE ID=\"24581\" RET=\"-4\"/>";
    EXPECT_EQ(Run(), ApplyOutcome::Failed);
    EXPECT_EQ(notices.size(), 1u) << "a refused CONFIG_AP is told";
    EXPECT_EQ(Sent(), std::vector<std::string>{"<CMD ID=\"24581\">"});
}

}  // namespace
