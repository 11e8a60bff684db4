// The camera settings window's recorder detection on a scripted recorder:
// the order of its requests, what lands in the working record at the end,
// and that every stop tells what it should and leaves the record as it was.
#include "setup/cameras/RecorderDetector.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "common/runtime/Module_PublicFunction_Lang.h"
#include "tests/setup/recorders/ScriptedRequests.h"

namespace {

using Module_PublicFunction::GetLangText;
using DetectOutcome = RecorderDetector::Outcome;

// What the scripted recorder answers.
struct DetectDevice {
    DeviceReply login{DeviceOutcome::Reply, "securitylevel=7\n"};
    std::vector<std::string> capability = {"Caddow", "SIM", "",  "8", "1",    "4",
                                           "1",      "1",   "0", "1", "Zelm", "1"};
    bool capabilityFails = false;
    std::string firmware = "OK\nname=1.0.0.30026804\n";
    std::string streamingPort = "9877";
    std::vector<std::string> timeSync = {"", "", "", "1", "33"};
    std::string service =
        "<RESPONSE TYPE=\"CMD\" ID=\"4100\" RET=\"0\"><Port>9877</Port><DSTEnable>1</DSTEnable>"
        "<TimeZone>20</TimeZone></RESPONSE>";
    std::string device =
        "<RESPONSE TYPE=\"CMD\" ID=\"40965\" RET=\"0\"><CMDVersion>1.4</CMDVersion></RESPONSE>";
    std::string time =
        "<RESPONSE TYPE=\"CMD\" ID=\"35844\" RET=\"0\"><TimeZone>41</TimeZone><SummerTime>0</SummerTime>"
        "</RESPONSE>";
};

DeviceReply DetectAnswer(const DetectDevice& d, const DeviceRequest& q) {
    const auto items = [](std::vector<std::string> v) {
        DeviceReply r{DeviceOutcome::Reply, {}};
        r.items = std::move(v);
        return r;
    };
    const auto text = [](const std::string& t) { return DeviceReply{DeviceOutcome::Reply, t}; };
    if (q.text == "/login.cgi") return d.login;
    if (q.text == "/getfwver.cgi") return text(d.firmware);
    if (q.carrier == DeviceRequest::Carrier::Group && q.group == 28)
        return d.capabilityFails ? DeviceReply{DeviceOutcome::TimedOut, {}, {}, -163} : items(d.capability);
    if (q.carrier == DeviceRequest::Carrier::Group && q.group == 26) return items({d.streamingPort});
    if (q.carrier == DeviceRequest::Carrier::Group && q.group == 25) return items(d.timeSync);
    if (q.text.find("\"4100\"") != std::string::npos) return text(d.service);
    if (q.text.find("\"40965\"") != std::string::npos) return text(d.device);
    if (q.text.find("\"35844\"") != std::string::npos) return text(d.time);
    ADD_FAILURE() << "unexpected request " << q.text << " group " << q.group;
    return {DeviceOutcome::Failed, {}};
}

// What a stop must not touch: the working records' recorder fields and channels.
std::string DetectRecordText(const ZelmInfo& z, const VornInfo& v) {
    std::ostringstream out;
    out << z.sZelm_IP << ',' << z.iZelm_HttpPort << ',' << z.sZelm_UserName << ',' << z.sZelm_Password << ','
        << z.sZelm_DeviceType << ',' << z.iZelm_Maxchannel << ',' << z.iZelm_VideoPort << ','
        << z.iZelm_TimeZoneNum << ',' << z.iZelm_SummerTime << ',' << z.bZelm_N_EventSupport << ','
        << z.bZelm_CEventSupport << ',' << z.bChanged;
    for (std::size_t c = 0; c < 64; ++c) out << ',' << z.sSub_CH_IP[c] << v.sCH_Vorn_Model[c];
    return out.str();
}

class RecorderDetectorTest : public ::testing::Test {
public:
    RecorderDetectorTest() {
        // The slot opened (3) as stored: a plain recorder with two cameras.
        ZelmInfo& z = *zelm;
        z.sZelm_Name = "Hall";
        z.sZelm_IP = "10.0.0.5";
        z.iZelm_HttpPort = 80;
        z.sZelm_UserName = "admin";
        z.sZelm_Password = "pw";
        z.sZelm_DeviceType = "Zelm";
        z.iZelm_Maxchannel = 4;
        z.iZelm_VideoPort = 5000;
        z.iZelm_TimeZoneNum = 7;
        z.iZelm_SummerTime = 0;
        z.sSub_CH_IP[0] = "192.168.0.10";
        z.sSub_CH_IP[1] = "192.168.0.11";
        (*edited)[2] = z;
        boxes = {"Hall", "10.0.0.5", "80", "admin", "pw"};
    }
    RecorderDetector& Make() {
        RecorderDetector::Seams seams;
        seams.requests = &requests;
        seams.notify = [this](const std::string& t, const std::string& c) { notices.push_back({t, c}); };
        seams.resolve = [](const std::string& host, std::function<void(bool)> then) {
            then(host == "localhost");
        };
        seams.selectChannels = [this](const SelectCHLogic::Request& r,
                                      std::function<void(const SelectCHLogic::Result&)> closed) {
            dialogs.push_back(r);
            recordAtDialog = DetectRecordText(*zelm, *vorn);
            if (channelResult.iSelectCHResult == SelectCHLogic::kChannelsWritten) {
                for (std::size_t c = 0; c < 64; ++c) r.zelm->sSub_CH_IP[c].clear();
                r.zelm->sSub_CH_IP[2] = "192.168.0.12";
                r.vorn->sCH_Vorn_Model[2] = "CAM";
                r.zelm->bChanged = -1;
            }
            closed(channelResult);
        };
        seams.defaultAccount = [] { return DeviceCredentialsSetting::Credentials{"vorpa", "vorpa-pw"}; };
        detector = std::make_unique<RecorderDetector>(
            std::move(seams), RecorderDetector::Records{zelm.get(), vorn.get(), edited.get()});
        return *detector;
    }
    std::optional<RecorderDetector::Result> Detect() {
        std::optional<RecorderDetector::Result> out;
        Make().Start(3, boxes, [&](const RecorderDetector::Result& r) { out = r; });
        requests.AnswerAll([this](const DeviceRequest& q) { return DetectAnswer(device, q); });
        return out;
    }
    std::vector<std::string> Asked() const {
        std::vector<std::string> out;
        for (const auto& s : requests.sent)
            out.push_back(s.request.carrier == DeviceRequest::Carrier::Group
                              ? "group " + std::to_string(s.request.group)
                          : s.request.carrier == DeviceRequest::Carrier::Xml
                              ? s.request.text.substr(0, s.request.text.find('>') + 1)
                              : s.request.text);
        return out;
    }
    // A stop: the notice as told, the record as it was.
    void ExpectStop(const std::string& text, const std::string& caption, bool refresh = true) {
        const std::string before = DetectRecordText(*zelm, *vorn);
        const std::optional<RecorderDetector::Result> r = Detect();
        ASSERT_TRUE(r);
        EXPECT_EQ(r->outcome, DetectOutcome::Stopped);
        EXPECT_EQ(r->refresh, refresh);
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_EQ(notices[0].first, text);
        EXPECT_EQ(notices[0].second, caption);
        EXPECT_EQ(DetectRecordText(*zelm, *vorn), before);
    }

    std::unique_ptr<ZelmInfo> zelm = std::make_unique<ZelmInfo>();
    std::unique_ptr<VornInfo> vorn = std::make_unique<VornInfo>();
    std::unique_ptr<ZelmInfoArray> edited = std::make_unique<ZelmInfoArray>();
    RecorderDetector::Boxes boxes;
    recorderstest::ScriptedRequests requests;
    DetectDevice device;
    std::vector<std::pair<std::string, std::string>> notices;
    std::vector<SelectCHLogic::Request> dialogs;
    std::string recordAtDialog;
    SelectCHLogic::Result channelResult{-1, SelectCHLogic::kChannelsWritten};
    std::unique_ptr<RecorderDetector> detector;
};

TEST_F(RecorderDetectorTest, APlainRecorderMovedElsewhereLandsInTheRecordOnlyAtTheEnd) {
    boxes = {"Hall", " 10.0.0.6 ", "8080", " admin ", "pw"};
    device.capability[3] = "16";
    const std::string stored = DetectRecordText(*zelm, *vorn);
    const std::optional<RecorderDetector::Result> r = Detect();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->outcome, DetectOutcome::Detected);
    EXPECT_TRUE(r->refresh);
    EXPECT_TRUE(notices.empty());
    EXPECT_EQ(Asked(),
              (std::vector<std::string>{"/login.cgi", "group 28", "/getfwver.cgi", "group 26", "group 25"}));
    for (const auto& s : requests.sent) {
        EXPECT_EQ(s.to.ip, "10.0.0.6");
        EXPECT_EQ(s.to.httpPort, 8080);
        EXPECT_EQ(s.to.user, "admin");
        EXPECT_EQ(s.to.password, "pw");
    }
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_TRUE(dialogs[0].bMode);
    EXPECT_EQ(dialogs[0].iZelm, 2);
    EXPECT_EQ(dialogs[0].iMaxCH, 16);
    EXPECT_EQ(dialogs[0].streamingPort, 9877);
    EXPECT_EQ(dialogs[0].iSumCh, 0) << "the slot's own channels are not counted twice";
    EXPECT_EQ(dialogs[0].held, zelm.get());
    EXPECT_EQ(recordAtDialog, stored) << "nothing reaches the record before the end";

    const ZelmInfo& z = *zelm;
    EXPECT_EQ(z.sZelm_IP, "10.0.0.6");
    EXPECT_EQ(z.iZelm_HttpPort, 8080);
    EXPECT_EQ(z.sZelm_UserName, "admin");
    EXPECT_EQ(z.iZelm_Maxchannel, 16);
    EXPECT_EQ(z.iZelm_VideoPort, 9877);
    EXPECT_EQ(z.iZelm_TimeZoneNum, 33);
    EXPECT_EQ(z.iZelm_SummerTime, 1);
    EXPECT_EQ(z.bZelm_N_EventSupport, -1);
    EXPECT_EQ(z.bZelm_CEventSupport, -1);
    EXPECT_EQ(z.sZelm_Name, "Hall") << "the name box is Save's";
    EXPECT_EQ(z.sSub_CH_IP[0], "");
    EXPECT_EQ(z.sSub_CH_IP[2], "192.168.0.12");
    EXPECT_EQ(vorn->sCH_Vorn_Model[2], "CAM");
    EXPECT_EQ(z.bChanged, -1);
}

TEST_F(RecorderDetectorTest, VornRecordersTakeZoneAndSummerTimeFromTheirCommands) {
    struct Case {
        const char* type;
        const char* modelCode;
        std::vector<std::string> asked;
        int16_t zone, summer;
    };
    const std::vector<Case> cases = {
        {"CaddowVorn",
         "1",
         {"/login.cgi", "group 28", "group 26", "<CMD ID=\"4100\">", "<CMD ID=\"40965\" />"},
         20,
         1},
        {"CaddowVorn",
         "5",
         {"/login.cgi", "group 28", "group 26", "<CMD ID=\"4100\">", "<CMD ID=\"40965\" />",
          "<CMD ID=\"35844\">"},
         41,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.modelCode);
        requests.Reset();
        device.capability[10] = c.type;
        device.capability[4] = c.modelCode;
        ASSERT_EQ(Detect()->outcome, DetectOutcome::Detected);
        EXPECT_EQ(Asked(), c.asked);
        EXPECT_EQ(zelm->iZelm_TimeZoneNum, c.zone);
        EXPECT_EQ(zelm->iZelm_SummerTime, c.summer);
        EXPECT_EQ(zelm->iZelm_VideoPort, 9877);
        EXPECT_EQ(zelm->bZelm_N_EventSupport, -1);
    }
}

TEST_F(RecorderDetectorTest, ARefusedLoginTellsWhyAndSendsTheOperatorToTheAccount) {
    struct Case {
        DeviceReply reply;
        int32_t text;
    };
    const std::vector<Case> cases = {
        {{DeviceOutcome::Reply, "[ERROR]HTTP/1.0 401 Unauthorized"}, 44},
        {{DeviceOutcome::Unauthorised, {}}, 44},
        {{DeviceOutcome::TimedOut, {}}, 221},
        {{DeviceOutcome::Reply, "securitylevel=3"}, 139},
        {{DeviceOutcome::Reply, "nothing to read"}, 7},
    };
    const std::string before = DetectRecordText(*zelm, *vorn);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        requests.Reset();
        notices.clear();
        device.login = c.reply;
        const std::optional<RecorderDetector::Result> r = Detect();
        ASSERT_TRUE(r);
        EXPECT_EQ(r->outcome, DetectOutcome::LoginRefused);
        EXPECT_TRUE(r->refresh);
        EXPECT_EQ(r->focusBox, RecorderDetector::kUserBox);
        EXPECT_EQ(requests.sent.size(), 1u);
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_EQ(notices[0], std::make_pair(GetLangText(c.text), GetLangText(570)));
        EXPECT_EQ(DetectRecordText(*zelm, *vorn), before);
    }
}

TEST_F(RecorderDetectorTest, TheAccountSentIsTheDefaultOneOnlyWhenBothBoxesAreEmpty) {
    struct Case {
        const char* user;
        const char* password;
        const char* sentUser;
        const char* sentPassword;
    };
    for (const Case& c : {Case{"", " ", "vorpa", "vorpa-pw"}, Case{"admin", "", "admin", ""}}) {
        SCOPED_TRACE(c.user);
        requests.Reset();
        boxes[3] = c.user;
        boxes[4] = c.password;
        ASSERT_EQ(Detect()->outcome, DetectOutcome::Detected);
        for (const auto& s : requests.sent) {
            EXPECT_EQ(s.to.user, c.sentUser);
            EXPECT_EQ(s.to.password, c.sentPassword);
        }
        EXPECT_EQ(zelm->sZelm_UserName, c.sentUser) << "the account used is the account kept";
        EXPECT_EQ(zelm->sZelm_Password, c.sentPassword);
    }
}

TEST_F(RecorderDetectorTest, BoxesThatFailTheCheckAskNothing) {
    struct Case {
        RecorderDetector::Boxes boxes;
        int32_t text;
        bool information;  // caption 570 rather than "Notice"
        int16_t focus;
    };
    const std::vector<Case> cases = {
        {{" ", "10.0.0.5", "80", "", ""}, 553, false, 0},
        {{"Hall", "", "80", "", ""}, 593, false, 1},
        {{"Hall", "no.such.host", "80", "", ""}, 554, false, 1},
        {{"Hall", "127.0.0.1", "80", "", ""}, 554, true, 1},
        {{"Hall", "10.0.0.5", " ", "", ""}, 594, false, 2},
        {{"Hall", "10.0.0.5", "0", "", ""}, 556, false, 2},
        {{"Hall", "10.0.0.5", "65536", "", ""}, 556, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.boxes[1] + "/" + c.boxes[2]);
        notices.clear();
        boxes = c.boxes;
        const std::optional<RecorderDetector::Result> r = Detect();
        ASSERT_TRUE(r);
        EXPECT_EQ(r->outcome, DetectOutcome::InputRefused);
        EXPECT_FALSE(r->refresh) << "the grid keeps its header alone";
        EXPECT_EQ(r->focusBox, c.focus);
        EXPECT_TRUE(requests.sent.empty());
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_EQ(notices[0],
                  std::make_pair(GetLangText(c.text), c.information ? GetLangText(570) : "Notice"));
    }
    boxes = {"Hall", "localhost", "80", "admin", "pw"};
    EXPECT_EQ(Detect()->outcome, DetectOutcome::Detected) << "a name that resolves passes";
    EXPECT_EQ(zelm->sZelm_IP, "localhost");
}

TEST_F(RecorderDetectorTest, WhatTheCapabilityGroupReportsDecidesWhetherToGoOn) {
    struct Case {
        const char* type;
        const char* management;
        const char* channels;
        bool supported;
    };
    for (const Case& c :
         {Case{"NVR9", "1", "8", false}, Case{"CaddowVorn", "0", "8", false},
          Case{"Zelm740", "0", "8", false}, Case{"Zelm", "0", "8", true}, Case{"Zelm", "1", "0", false},
          Case{"Zelm", "1", "65", false}, Case{"Zelm", "1", "many", false}}) {
        SCOPED_TRACE(std::string(c.type) + " " + c.management + " " + c.channels);
        requests.Reset();
        notices.clear();
        device.capability[10] = c.type;
        device.capability[9] = c.management;
        device.capability[3] = c.channels;
        if (c.supported) {
            EXPECT_EQ(Detect()->outcome, DetectOutcome::Detected);
        } else {
            ExpectStop(GetLangText(619), GetLangText(570));
        }
    }
}

TEST_F(RecorderDetectorTest, OnlyACustomEventItemOfOneMeansCustomEvents) {
    for (const auto& [item, expected] :
         std::vector<std::pair<std::string, int16_t>>{{"1", -1}, {"0", 0}, {"2", 0}, {"yes", 0}, {"", 0}}) {
        SCOPED_TRACE(item);
        requests.Reset();
        device.capability[11] = item;
        ASSERT_EQ(Detect()->outcome, DetectOutcome::Detected);
        EXPECT_EQ(zelm->bZelm_CEventSupport, expected);
    }
}

TEST_F(RecorderDetectorTest, AnotherSlotWithTheSameAddressAndPortIsADuplicate) {
    (*edited)[7].sZelm_IP = "10.0.0.5";
    (*edited)[7].iZelm_HttpPort = 81;
    EXPECT_EQ(Detect()->outcome, DetectOutcome::Detected)
        << "another port is another device; the own slot never counts";
    requests.Reset();
    (*edited)[7].iZelm_HttpPort = 80;
    ExpectStop(GetLangText(78), GetLangText(570));
}

TEST_F(RecorderDetectorTest, NewerEventsFollowTheFirmwareAndTheCommandVersion) {
    for (const auto& [reply, expected] :
         std::vector<std::pair<std::string, int16_t>>{{"OK\nname=1.0.0.30026804\n", -1},
                                                      {"OK\nname=1.0.0.30026805\n", -1},
                                                      {"OK\nname=1.0.0.30026803\n", 0},
                                                      {"name=1.0.0.30026804\n", 0},
                                                      {"OK\nname=1.0.30026804\n", 0}}) {
        SCOPED_TRACE(reply);
        requests.Reset();
        device.firmware = reply;
        ASSERT_EQ(Detect()->outcome, DetectOutcome::Detected);
        EXPECT_EQ(zelm->bZelm_N_EventSupport, expected);
    }
    device.capability[10] = "CaddowVorn";
    for (const auto& [version, expected] :
         std::vector<std::pair<std::string, int16_t>>{{"1.4", -1}, {"1.3", 0}, {"", 0}}) {
        SCOPED_TRACE(version);
        requests.Reset();
        device.device = "<RESPONSE TYPE=\"CMD\" ID=\"40965\" RET=\"0\"><CMDVersion>" + version +
                        "</CMDVersion></RESPONSE>";
        ASSERT_EQ(Detect()->outcome, DetectOutcome::Detected);
        EXPECT_EQ(zelm->bZelm_N_EventSupport, expected);
    }
}

TEST_F(RecorderDetectorTest, AFullSystemStillTakesTheStoredRecorderButNoOther) {
    for (std::size_t r = 8; r < 12; ++r) {
        (*edited)[r].sZelm_IP = "10.1.0." + std::to_string(r);
        for (std::size_t c = 0; c < 64; ++c) (*edited)[r].sSub_CH_IP[c] = "192.168.9.1";
    }
    ASSERT_EQ(Detect()->outcome, DetectOutcome::Detected);
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].iSumCh, 256);
    requests.Reset();
    boxes[1] = "10.0.0.6";
    ExpectStop(GetLangText(716) + "(256)", "Notice");
}

TEST_F(RecorderDetectorTest, CancelInTheChannelDialogKeepsTheChannelsAndItsFrameStopsTheDetection) {
    channelResult = {-1, SelectCHLogic::kCancelled};
    ASSERT_EQ(Detect()->outcome, DetectOutcome::Detected);
    EXPECT_EQ(zelm->sSub_CH_IP[0], "192.168.0.10");
    EXPECT_EQ(zelm->sSub_CH_IP[1], "192.168.0.11");

    requests.Reset();
    channelResult = {0, SelectCHLogic::kNotWritten};
    boxes[1] = "10.0.0.6";
    const std::string before = DetectRecordText(*zelm, *vorn);
    const std::optional<RecorderDetector::Result> r = Detect();
    EXPECT_EQ(r->outcome, DetectOutcome::Stopped);
    EXPECT_TRUE(r->refresh);
    EXPECT_TRUE(notices.empty());
    EXPECT_EQ(DetectRecordText(*zelm, *vorn), before);
}

TEST_F(RecorderDetectorTest, DeviceFailuresStopWithTheirTextAndLeaveTheRecord) {
    device.capabilityFails = true;
    ExpectStop(GetLangText(33), GetLangText(570));

    requests.Reset();
    notices.clear();
    device.capabilityFails = false;
    device.capability[10] = "CaddowVorn";
    device.service = "<RESPONSE TYPE=\"CMD\" ID=\"4100\" RET=\"-3\"><Port>1</Port></RESPONSE>";
    ExpectStop(GetLangText(7), "Notice", false);

    requests.Reset();
    notices.clear();
    device.service = "";
    ExpectStop(GetLangText(7), "Notice", false);
}

TEST_F(RecorderDetectorTest, AReadTheOperatorCancelsStopsSilently) {
    std::optional<RecorderDetector::Result> out;
    Make().Start(3, boxes, [&](const RecorderDetector::Result& r) { out = r; });
    ASSERT_EQ(requests.sent.size(), 1u);
    const std::string before = DetectRecordText(*zelm, *vorn);
    EXPECT_TRUE(requests.Cancel(requests.sent[0].id));
    ASSERT_TRUE(out);
    EXPECT_EQ(out->outcome, DetectOutcome::Stopped);
    EXPECT_TRUE(notices.empty());
    EXPECT_EQ(DetectRecordText(*zelm, *vorn), before);
    EXPECT_FALSE(detector->Running());
}

}  // namespace
