// The channel selection dialog's rules on a scripted recorder: what a fill
// lists, greys and ticks, the 256-channel rule, and what Submit and Cancel
// leave in the caller's target records.
#include "setup/recorders/SelectCHLogic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <numeric>

#include "common/config/Module_DB_Access_Vorn.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "tests/setup/recorders/ScriptedRequests.h"
#include "tests/support/TempAppPath.h"

namespace {

using Module_PublicFunction::GetLangText;

// One channel's camera as group 15 reports it.
struct SelectChCamera {
    std::string ip = "192.168.0.10";
    std::string port = "80";
    std::string name = "Cam";
    std::string brand = "1";
    std::string format = "1024";
    std::string direction = "0";
    std::string videoId{};  // "" → the channel number
};

DeviceReply SelectChGroupReply(const SelectChCamera& c, int channel) {
    DeviceReply r{DeviceOutcome::Reply, {}};
    r.items.assign(SelectCHLogic::kChannelGroupItems, "");
    r.items[0] = c.ip;
    r.items[1] = c.port;
    r.items[2] = "user" + std::to_string(channel);
    r.items[3] = "pw" + std::to_string(channel);
    r.items[4] = c.format;
    r.items[5] = "640x480";
    r.items[6] = c.name;
    r.items[7] = c.brand;
    r.items[8] = "1";
    r.items[15] = c.direction;
    r.items[17] = c.videoId.empty() ? std::to_string(channel) : c.videoId;
    r.items[19] = "Quad:2,1,0";
    return r;
}

DeviceReply SelectChTextReply(std::string text) {
    return {DeviceOutcome::Reply, std::move(text)};
}

class SelectCHLogicTest : public testsupport::AppPathTest {
protected:
    void SetUp() override { g_ZelmInfoEdit = {}; }
    void TearDown() override { g_ZelmInfoEdit = {}; }

    SelectCHLogic& Make() {
        logic = std::make_unique<SelectCHLogic>(SelectCHLogic::Seams{
            &requests, [this](const std::string& t) { informed.push_back(t); }, [this] { ++changes; },
            [this](const SelectCHLogic::Result& r) { results.push_back(r); }});
        return *logic;
    }
    SelectCHLogic::Request PlainRequest(int16_t channels, int16_t sumCh = 0) {
        SelectCHLogic::Request r;
        r.address = "10.0.0.5";
        r.httpPort = 8080;
        r.user = "admin";
        r.password = "pw";
        r.iZelm = 2;
        r.iMaxCH = channels;
        r.iSumCh = sumCh;
        r.sDeviceType = "Zelm";
        r.zelm = target.get();
        r.vorn = targetVorn.get();
        return r;
    }
    // Fills a plain recorder whose channels answer from `cameras` (a channel
    // without an entry has no camera).
    void FillPlain(const SelectCHLogic::Request& r, const std::map<int, SelectChCamera>& cameras) {
        Make().FillChanneltoList(r);
        requests.AnswerAll([&](const DeviceRequest& q) {
            auto it = cameras.find(q.videoId);
            return it == cameras.end() ? SelectChGroupReply(SelectChCamera{""}, q.videoId)
                                       : SelectChGroupReply(it->second, q.videoId);
        });
    }
    static std::map<int, SelectChCamera> Cameras(int count) {
        std::map<int, SelectChCamera> m;
        for (int n = 1; n <= count; ++n) m[n].ip = "192.168.0." + std::to_string(n);
        return m;
    }
    std::vector<int> Listed() const {
        std::vector<int> out;
        for (const auto& r : logic->Rows()) out.push_back(r.channel);
        return out;
    }
    std::vector<int> Ticked() const {
        std::vector<int> out;
        for (const auto& r : logic->Rows())
            if (r.checked) out.push_back(r.channel);
        return out;
    }
    std::size_t LogLines(const std::string& word) const {
        const std::string log = appPath_.LogText();
        std::size_t n = 0;
        for (std::size_t at = log.find(word); at != std::string::npos; at = log.find(word, at + 1)) ++n;
        return n;
    }

    recorderstest::ScriptedRequests requests;
    std::unique_ptr<SelectCHLogic> logic;
    std::vector<std::string> informed;
    std::vector<SelectCHLogic::Result> results;
    int changes = 0;
    std::unique_ptr<ZelmInfo> target = std::make_unique<ZelmInfo>();
    std::unique_ptr<VornInfo> targetVorn = std::make_unique<VornInfo>();
};

TEST_F(SelectCHLogicTest, APlainFillAsksEachChannelAFewAtOnceAndListsThemInChannelOrder) {
    auto cameras = Cameras(6);
    cameras[3].ip = "";  // no camera on channel 3
    cameras[2].format = "999";
    cameras[4].format = "256";
    cameras[5].name = "Back%20door";
    Make().FillChanneltoList(PlainRequest(6));
    EXPECT_TRUE(logic->Busy());
    EXPECT_EQ(requests.Open(), static_cast<std::size_t>(SelectCHLogic::kFillAtOnce));
    const DeviceRequest& first = requests.sent[0].request;
    EXPECT_EQ(first.carrier, DeviceRequest::Carrier::Group);
    EXPECT_EQ(first.group, 15);
    EXPECT_EQ(first.videoId, 1);
    EXPECT_EQ(requests.sent[0].to.ip, "10.0.0.5");
    EXPECT_EQ(requests.sent[0].to.httpPort, 8080);
    // Replies in any order: the rows come in channel order all the same.
    requests.AnswerAll(
        [&](const DeviceRequest& q) { return SelectChGroupReply(cameras[q.videoId], q.videoId); }, true);
    EXPECT_FALSE(logic->Busy());
    EXPECT_EQ(requests.sent.size(), 6u);
    EXPECT_LE(requests.mostOpen, static_cast<std::size_t>(SelectCHLogic::kFillAtOnce));
    EXPECT_EQ(Listed(), (std::vector<int>{1, 2, 4, 5, 6}));
    const ZelmInfo& w = logic->Working();
    EXPECT_EQ(w.sSub_CH_IP[2], "");
    EXPECT_EQ(w.iSub_CH_HttpPort[2], 80) << "a channel without a camera is reset";
    EXPECT_EQ(w.sSub_CH_VideoFormat[0], "H.264");
    EXPECT_EQ(w.sSub_CH_VideoFormat[1], "") << "an unknown format code leaves the format as it was";
    EXPECT_EQ(w.sSub_CH_VideoFormat[3], "MJPEG");
    EXPECT_EQ(w.sSub_CH_Name[4], "Back door");
    EXPECT_EQ(logic->Rows()[3].name, "Back door");
    EXPECT_EQ(w.sSub_CH_UserName[4], "user5");
    EXPECT_EQ(w.sSub_CH_Password[4], "pw5");
    EXPECT_EQ(w.iSub_CH_VideoID[4], 5);
    EXPECT_EQ(w.iSub_CH_Audio[4], 1);
    EXPECT_EQ(w.sSub_CH_MD_FishEyeModeList[4], "Quad:2,1,0");
    EXPECT_EQ(w.iSub_ChannelID[5], 6);
    EXPECT_EQ(w.iPower[5], 1);
    EXPECT_EQ(Ticked(), Listed()) << "nothing held: ticked from the top";
    EXPECT_TRUE(informed.empty());
    EXPECT_GT(changes, 0);
}

TEST_F(SelectCHLogicTest, DirectionCapabilityMakesAPtzChannelOnlyWhenItBeginsWithOne) {
    const struct {
        const char* cap;
        int16_t ptz;
    } cases[] = {{"0,1,1", 0}, {"", 0}, {"1,0,0", -1}, {"10", -1}, {" 1", 0}};
    std::map<int, SelectChCamera> cameras;
    for (std::size_t i = 0; i < std::size(cases); ++i)
        cameras[static_cast<int>(i) + 1].direction = cases[i].cap;
    FillPlain(PlainRequest(static_cast<int16_t>(std::size(cases))), cameras);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(logic->Working().bSub_CH_PTZ[i], cases[i].ptz) << "\"" << cases[i].cap << "\"";
        EXPECT_EQ(logic->Working().sSub_CH_PTZCap[i], cases[i].cap);
    }
}

TEST_F(SelectCHLogicTest, AChannelWhoseReplyCannotBeImportedIsListedGreyedAndCannotBeTicked) {
    const struct {
        const char* what;
        SelectChCamera camera;
    } bad[] = {
        {"port 99999", {"192.168.0.2", "99999"}},
        {"port 0", {"192.168.0.3", "0"}},
        {"port empty", {"192.168.0.4", ""}},
        {"port 8,0", {"192.168.0.5", "8,0"}},
        {"brand x", {"192.168.0.6", "80", "Cam", "x"}},
        {"video id empty", {"192.168.0.7", "80", "Cam", "1", "1024", "0", " "}},
        {"bare percent", {"192.168.0.8", "80", "50%"}},
        {"bad escape", {"192.168.0.9", "80", "Cam%zz"}},
        {"escaped line feed", {"192.168.0.10", "80", "Cam%0A1"}},
        {"lone surrogate", {"192.168.0.11", "80", "Cam%uD83D"}},
    };
    std::map<int, SelectChCamera> cameras;
    cameras[1] = SelectChCamera{};
    cameras[1].name = "Smile%uD83D%uDE00";  // a character beyond 16 bits, as two halves: fine
    for (std::size_t i = 0; i < std::size(bad); ++i) cameras[static_cast<int>(i) + 2] = bad[i].camera;
    FillPlain(PlainRequest(static_cast<int16_t>(std::size(bad) + 1)), cameras);
    ASSERT_EQ(logic->Rows().size(), std::size(bad) + 1);
    EXPECT_FALSE(logic->Rows()[0].greyed);
    EXPECT_EQ(logic->Rows()[0].name, "Smile\xF0\x9F\x98\x80");
    EXPECT_EQ(Ticked(), std::vector<int>{1}) << "greyed rows are never ticked from the top";
    for (std::size_t i = 0; i < std::size(bad); ++i) {
        const SelectCHLogic::Row& row = logic->Rows()[i + 1];
        EXPECT_TRUE(row.greyed) << bad[i].what;
        EXPECT_EQ(row.ip, bad[i].camera.ip) << bad[i].what;
        EXPECT_FALSE(logic->ItemCheck(i + 1, true)) << bad[i].what;
        EXPECT_FALSE(row.checked) << bad[i].what;
        EXPECT_EQ(logic->Working().sSub_CH_IP[i + 1], "") << "nothing of it is taken: " << bad[i].what;
    }
    EXPECT_EQ(LogLines("Form_SelectCH - FillChanneltoList"), std::size(bad));
    EXPECT_EQ(appPath_.LogText().find("pw"), std::string::npos) << "no password in a log line";
    EXPECT_TRUE(informed.empty());
}

TEST_F(SelectCHLogicTest, AFailingChannelEndsTheReadingWithWhatCameBeforeIt) {
    const struct {
        const char* what;
        DeviceReply reply;
        const char* text;  // nullptr: no box
    } cases[] = {
        {"timed out", {DeviceOutcome::TimedOut, {}, {}, DeviceRequestRunner::kStatusTimedOut}, "33"},
        {"unauthorised", {DeviceOutcome::Unauthorised, {}, {}, -162}, "6"},
        {"no template", {DeviceOutcome::Failed, {}, {}, -103}, "8"},
        {"refused", {DeviceOutcome::Refused, {}, {}, -101}, "5"},
        {"cancelled", {DeviceOutcome::Cancelled, {}}, nullptr},
    };
    for (const auto& c : cases) {
        requests.Reset();
        informed.clear();
        Make().FillChanneltoList(PlainRequest(8));
        // Channels 6 and 7 answer before channel 5 fails: they are not listed.
        requests.AnswerAll(
            [&](const DeviceRequest& q) {
                if (q.videoId == 5) return c.reply;
                return SelectChGroupReply(SelectChCamera{}, q.videoId);
            },
            true);
        EXPECT_FALSE(logic->Busy()) << c.what;
        EXPECT_EQ(Listed(), (std::vector<int>{1, 2, 3, 4})) << c.what;
        EXPECT_TRUE(Ticked().empty()) << "no initial ticks after a failure: " << c.what;
        EXPECT_LE(requests.sent.size(), 8u);
        if (c.text) {
            EXPECT_EQ(informed, std::vector<std::string>{GetLangText(std::stoi(c.text))}) << c.what;
        } else {
            EXPECT_TRUE(informed.empty()) << c.what;
        }
    }
    EXPECT_EQ(LogLines(GetLangText(608) + "ERR : "), 4u);
    EXPECT_NE(appPath_.LogText().find("  IP:10.0.0.5Port:8080"), std::string::npos) << appPath_.LogText();
}

TEST_F(SelectCHLogicTest, NoChannelsOrAnUnknownTypeAskNothingAndListNothing) {
    const struct {
        const char* type;
        int16_t channels;
    } cases[] = {{"Zelm", 0}, {"Zelm740", 0}, {"CaddowVorn", 0}, {"zelm", 16}, {"", 16}, {"Zelm3", 16}};
    for (const auto& [type, channels] : cases) {
        requests.Reset();
        auto r = PlainRequest(channels);
        r.sDeviceType = type;
        Make().FillChanneltoList(r);
        EXPECT_TRUE(requests.sent.empty()) << type;
        EXPECT_TRUE(logic->Rows().empty()) << type;
        EXPECT_FALSE(logic->Busy()) << type;
        logic->Cmd_Submit_Click(0);
        ASSERT_FALSE(results.empty());
        EXPECT_EQ(results.back().iSelectCHResult, SelectCHLogic::kNothingTaken) << type;
    }
    for (int c = 0; c < Module_DB_Access::kMaxChannel; ++c) EXPECT_EQ(logic->Working().sSub_CH_IP[c], "");
}

TEST_F(SelectCHLogicTest, TicksStayWithinTheSystemsChannels) {
    const auto rows16 = Cameras(16);
    // iSumCh 250, nothing held: rows 1 to 6; row 7 is refused with the limit's text.
    FillPlain(PlainRequest(16, 250), rows16);
    EXPECT_EQ(Ticked(), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_FALSE(logic->ItemCheck(6, true));
    EXPECT_EQ(informed, std::vector<std::string>{GetLangText(716) + "(256)"});
    EXPECT_FALSE(logic->Rows()[6].checked);
    EXPECT_TRUE(logic->ItemCheck(0, false));
    EXPECT_TRUE(logic->ItemCheck(6, true)) << "room again after an untick";

    // iSumCh 256: nothing ticked, every tick refused.
    informed.clear();
    FillPlain(PlainRequest(16, 256), rows16);
    EXPECT_TRUE(Ticked().empty());
    EXPECT_FALSE(logic->ItemCheck(0, true));
    EXPECT_EQ(informed.size(), 1u);

    // The header of the check column: all off, then from the top to the limit.
    FillPlain(PlainRequest(16, 253), rows16);
    EXPECT_EQ(Ticked(), (std::vector<int>{1, 2, 3}));
    logic->ColumnClick(2);
    EXPECT_EQ(Ticked(), (std::vector<int>{1, 2, 3})) << "other headers do nothing";
    logic->ColumnClick(1);
    EXPECT_TRUE(Ticked().empty());
    logic->ColumnClick(1);
    EXPECT_EQ(Ticked(), (std::vector<int>{1, 2, 3}));
    logic->ItemCheck(1, false);
    logic->ColumnClick(1);
    EXPECT_TRUE(Ticked().empty()) << "one ticked row: all off";
}

TEST_F(SelectCHLogicTest, TheHeldSlotsChannelsAreTickedAloneWithinTheLimit) {
    // Slot 3 of the working copy holds channels 2 and 5 (by their ids).
    ZelmInfo& slot = g_ZelmInfoEdit[2];
    slot.sSub_CH_IP[0] = "192.168.0.2";
    slot.iSub_ChannelID[0] = 2;
    slot.sSub_CH_IP[7] = "192.168.0.5";
    slot.iSub_ChannelID[7] = 5;
    slot.iSub_ChannelID[3] = 7;  // no address: not held
    for (int16_t sum : {0, 200, 254}) {
        FillPlain(PlainRequest(8, sum), Cameras(8));
        EXPECT_EQ(Ticked(), (std::vector<int>{2, 5})) << sum;
    }
    // A slot of 20 channels held, 240 elsewhere: the first 16 of them.
    auto held = std::make_unique<ZelmInfo>();
    for (int c = 0; c < 20; ++c) {
        held->sSub_CH_IP[static_cast<std::size_t>(c)] = "10.1.0." + std::to_string(c + 1);
        held->iSub_ChannelID[static_cast<std::size_t>(c)] = static_cast<int16_t>(c + 1);
    }
    auto r = PlainRequest(24, 240);
    r.held = held.get();
    FillPlain(r, Cameras(24));
    std::vector<int> first16(16);
    std::iota(first16.begin(), first16.end(), 1);
    EXPECT_EQ(Ticked(), first16);
}

// A Vorn-family recorder: one channel-detail command for channels 1..iMaxCH.
TEST_F(SelectCHLogicTest, AVornFillTakesTheChannelDetailUpToTheRecordersChannels) {
    auto detail = [](int no, const std::string& ip) {
        return "<CH No=\"" + std::to_string(no) + "\"><Name>Cam%20" + std::to_string(no) + "</Name><IP>" +
               ip + "</IP><HTTPPort>81</HTTPPort><System><Model>M" + std::to_string(no) +
               "</Model><RtspPort>554</RtspPort><BrandCode>1</BrandCode></System><Video><FMTList>jpeg "
               "h264</FMTList>"
               "<SizeList FMT=\"h264\"><S>640x480</S></SizeList></Video></CH>";
    };
    const std::string ok = "<RESPONSE TYPE=\"CMD\" ID=\"24582\" RET=\"0\"><CHList>" + detail(1, "10.0.1.1") +
                           detail(2, "") + detail(3, "10.0.1.3") + detail(5, "10.0.1.5") +
                           "</CHList></RESPONSE>";
    auto r = PlainRequest(4);
    r.sDeviceType = "Zelm740";
    Make().FillChanneltoList(r);
    ASSERT_EQ(requests.sent.size(), 1u);
    EXPECT_EQ(requests.sent[0].request.carrier, DeviceRequest::Carrier::Xml);
    EXPECT_NE(requests.sent[0].request.text.find("<CHList><CH>1</CH><CH>2</CH><CH>3</CH><CH>4</CH></CHList>"),
              std::string::npos);
    requests.AnswerAll([&](const DeviceRequest&) { return SelectChTextReply(ok); });
    EXPECT_EQ(Listed(), (std::vector<int>{1, 3})) << "channel 5 lies past the recorder's 4";
    EXPECT_EQ(logic->Rows()[1].name, "Cam 3");
    EXPECT_EQ(logic->Working().sSub_CH_IP[4], "");
    EXPECT_EQ(logic->WorkingVorn().sCH_Vorn_Model[2], "M3");
    EXPECT_EQ(Ticked(), (std::vector<int>{1, 3}));

    const struct {
        const char* what;
        DeviceReply reply;
        bool box;
    } failures[] = {
        {"no reply", {DeviceOutcome::TimedOut, {}}, true},
        {"empty reply", SelectChTextReply(""), true},
        {"refused", SelectChTextReply("<RESPONSE TYPE=\"CMD\" ID=\"24582\" RET=\"5\"/>"), false},
        {"cancelled", {DeviceOutcome::Cancelled, {}}, false},
    };
    for (const auto& f : failures) {
        requests.Reset();
        informed.clear();
        Make().FillChanneltoList(r);
        requests.AnswerAll([&](const DeviceRequest&) { return f.reply; });
        EXPECT_TRUE(logic->Rows().empty()) << f.what;
        EXPECT_EQ(informed, f.box ? std::vector<std::string>{GetLangText(7)} : std::vector<std::string>{})
            << f.what;
    }
    EXPECT_EQ(LogLines(GetLangText(608) + "ERR :   IP:10.0.0.5Port:8080"), 2u) << appPath_.LogText();
}

// ---------------------------------------------------------------- import

// The image, PTZ and ONVIF replies of plain channel n.
DeviceReply SelectChParamReply(const DeviceRequest& q) {
    const std::string& path = q.text;
    const std::size_t at = path.find("camera_c") + 8;
    const std::string n = path.substr(at, path.find('.', at) - at);
    const std::string g = "camera_c" + n;
    if (path.find(".image") != std::string::npos)
        return SelectChTextReply(
            g + ".image.resolution=1280x720\n" + g + ".image.fps=25\n" + g + ".image.quality=4\n" + g +
            ".image.bitrate=2048\n" + g + ".image.formatlist=256,1024\n" + g +
            ".image.resolutionlist=1280x720,640x480;640x480\n" + g + ".image.goplength=30\n");
    if (path.find(".ptz") != std::string::npos)
        return SelectChTextReply(g + ".ptz.speedrange=1,8\n" + g + ".ptz.moverange=-180,180\n" + g +
                                 ".ptz.movecontcap=1\n" + g + ".ptz.zoomcontcap=0\n");
    return SelectChTextReply(g + ".onvif.qualityrange=1,100\n" + g + ".onvif.jpegfpsrange=1,30\n" + g +
                             ".onvif.mpegfpsrange=1,25\n" + g + ".onvif.h264fpsrange=1,15\n" + g +
                             ".onvif.jpegresolution=640x480\n" + g + ".onvif.mpegresolution=320x240\n" + g +
                             ".onvif.h264resolution=1920x1080\n");
}

TEST_F(SelectCHLogicTest, SubmitTakesTheTickedChannelsWithTheirParameterGroups) {
    target->sSub_CH_IP[1] = "old";  // the target held channel 2: reset
    target->iCH_Rotation[0] = 2;    // neither reset nor copied: kept unless parsed
    target->sZelm_Name = "kept";
    auto cameras = Cameras(4);
    cameras[3].brand = "55";
    FillPlain(PlainRequest(4), cameras);
    logic->ItemCheck(1, false);
    logic->ItemCheck(3, false);
    requests.sent.clear();
    logic->Cmd_Submit_Click(0);
    EXPECT_TRUE(logic->Busy());
    EXPECT_TRUE(results.empty());
    EXPECT_EQ(target->sSub_CH_IP[1], "old") << "the target waits for the whole import";
    EXPECT_LE(requests.Open(), static_cast<std::size_t>(SelectCHLogic::kImportAtOnce));
    requests.AnswerAll(SelectChParamReply);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].bDialogDone, -1);
    EXPECT_EQ(results[0].iSelectCHResult, SelectCHLogic::kChannelsWritten);
    std::vector<std::string> asked;
    for (const auto& s : requests.sent) asked.push_back(s.request.text);
    std::sort(asked.begin(), asked.end());
    EXPECT_EQ(asked, (std::vector<std::string>{"/param.cgi?action=get&group=camera_c1.image",
                                               "/param.cgi?action=get&group=camera_c1.ptz",
                                               "/param.cgi?action=get&group=camera_c3.image",
                                               "/param.cgi?action=get&group=camera_c3.onvif",
                                               "/param.cgi?action=get&group=camera_c3.ptz"}));
    const ZelmInfo& t = *target;
    EXPECT_EQ(t.bChanged, -1);
    EXPECT_EQ(t.sZelm_Name, "kept");
    for (std::size_t c : {1u, 3u}) {
        EXPECT_EQ(t.sSub_CH_IP[c], "") << c;
        EXPECT_EQ(t.iSub_CH_HttpPort[c], 80);
        EXPECT_EQ(t.iCH_FPS[c], -1);
        EXPECT_EQ(t.iSub_ChannelID[c], static_cast<int16_t>(c + 1));
    }
    for (std::size_t c : {0u, 2u}) {
        EXPECT_EQ(t.sSub_CH_IP[c], "192.168.0." + std::to_string(c + 1));
        EXPECT_EQ(t.sSub_CH_UserName[c], "user" + std::to_string(c + 1));
        EXPECT_EQ(t.sSub_CH_VideoFormat[c], "H.264");
        EXPECT_EQ(t.sSub_CH_Resolution[c], "1280x720") << "the image group overwrites the copied size";
        EXPECT_EQ(t.iCH_FPS[c], 25);
        EXPECT_EQ(t.iCH_BitRate[c], 2048);
        EXPECT_EQ(t.sCH_FMTList[c], "256,1024");
        EXPECT_EQ(t.sCH_ResolutionList[c], "1280x720,640x480;;640x480") << "three streams";
        EXPECT_EQ(t.sCH_PTZ_Speed_Range[c], "1,8");
        EXPECT_EQ(t.iCH_PTZ_ZoomContCap[c], 0);
        EXPECT_EQ(t.iCH_PTZ_FocusContCap[c], 0) << "missing from the reply: as copied";
    }
    EXPECT_EQ(t.iCH_Rotation[0], 2);
    EXPECT_EQ(t.sCH_Onvif_Quality[0], "") << "brand 1 keeps no ONVIF fields";
    const std::string onvif[] = {t.sCH_Onvif_Quality[2],         t.sCH_Onvif_JPEG_FPS[2],
                                 t.sCH_Onvif_MPEG_FPS[2],        t.sCH_Onvif_H264_FPS[2],
                                 t.sCH_Onvif_JPEG_Resolution[2], t.sCH_Onvif_MPEG_Resolution[2],
                                 t.sCH_Onvif_H264_Resolution[2]};
    EXPECT_EQ(std::vector<std::string>(std::begin(onvif), std::end(onvif)),
              (std::vector<std::string>{"1,100", "1,30", "1,25", "1,15", "640x480", "320x240", "1920x1080"}));
}

TEST_F(SelectCHLogicTest, AFailedOrCancelledParameterRequestLeavesWhatWasCopied) {
    FillPlain(PlainRequest(3), Cameras(3));
    requests.sent.clear();
    logic->Cmd_Submit_Click(0);
    // Channel 1's image group fails, the operator then gives up the rest.
    recorderstest::ScriptedRequests::Sent* image1 = &requests.sent[0];
    ASSERT_EQ(image1->request.text, "/param.cgi?action=get&group=camera_c1.image");
    requests.End(*image1, {DeviceOutcome::TimedOut, {}});
    requests.AnswerAll([](const DeviceRequest&) { return DeviceReply{DeviceOutcome::Cancelled, {}}; });
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].iSelectCHResult, SelectCHLogic::kChannelsWritten);
    EXPECT_LT(requests.sent.size(), 6u) << "nothing more is asked once cancelled";
    for (std::size_t c = 0; c < 3; ++c) {
        EXPECT_EQ(target->sSub_CH_IP[c], "192.168.0." + std::to_string(c + 1));
        EXPECT_EQ(target->sSub_CH_Resolution[c], "640x480") << "as copied";
        EXPECT_EQ(target->sCH_ResolutionList[c], ";;");
    }
}

TEST_F(SelectCHLogicTest, NothingTickedResetsTheTargetAndCancelOrTheFrameLeaveIt) {
    target->sSub_CH_IP[0] = "held";
    target->iCH_FPS[0] = 12;
    FillPlain(PlainRequest(2), Cameras(2));
    logic->Cmd_Submit_Click(1);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].bDialogDone, -1);
    EXPECT_EQ(results[0].iSelectCHResult, SelectCHLogic::kCancelled);
    EXPECT_EQ(target->sSub_CH_IP[0], "held");
    logic->Cmd_Submit_Click(0);
    EXPECT_EQ(results.size(), 1u) << "a closed dialog takes nothing more";

    // Closed by its frame in the middle of the import: the target stays.
    FillPlain(PlainRequest(2), Cameras(2));
    logic->Cmd_Submit_Click(0);
    ASSERT_TRUE(logic->Busy());
    logic->Abandon();
    requests.AnswerAll(SelectChParamReply);
    EXPECT_EQ(results.size(), 1u);
    EXPECT_EQ(target->sSub_CH_IP[0], "held");

    FillPlain(PlainRequest(2), Cameras(2));
    logic->ColumnClick(1);
    requests.sent.clear();
    logic->Cmd_Submit_Click(0);
    EXPECT_TRUE(requests.sent.empty());
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[1].iSelectCHResult, SelectCHLogic::kNothingTaken);
    EXPECT_EQ(target->bChanged, 0);
    for (int c = 0; c < Module_DB_Access::kMaxChannel; ++c) {
        EXPECT_EQ(target->sSub_CH_IP[static_cast<std::size_t>(c)], "");
        EXPECT_EQ(target->iCH_FPS[static_cast<std::size_t>(c)], -1);
        EXPECT_EQ(targetVorn->lCH_Vorn_RTPSPort[static_cast<std::size_t>(c)], -1);
    }
}

TEST_F(SelectCHLogicTest, AVornSubmitAsksNothingAndTakesTheVornFieldsInCameraSettingsMode) {
    const std::string ok =
        "<RESPONSE TYPE=\"CMD\" ID=\"24582\" RET=\"0\"><CHList><CH No=\"1\"><Name>A</Name><IP>10.0.1.1</IP>"
        "<System><MACAddress>00:aa</MACAddress><RtspPort>8554</RtspPort></System><Video><FMTList>jpeg</"
        "FMTList>"
        "<SizeList FMT=\"jpeg\" QualityUpper=\"7\"><S FPSUpper=\"30\">640x480</S></SizeList></Video>"
        "<PTZ><PTZABS>1</PTZABS><Mode4FishEye>Quad</Mode4FishEye></PTZ></CH></CHList></RESPONSE>";
    g_ZelmInfoEdit[2].sSub_CH_IP[5] = "slot";
    auto r = PlainRequest(2);
    r.sDeviceType = "CaddowVorn";
    r.bMode = true;
    Make().FillChanneltoList(r);
    requests.AnswerAll([&](const DeviceRequest&) { return SelectChTextReply(ok); });
    ASSERT_EQ(Ticked(), std::vector<int>{1});
    requests.sent.clear();
    logic->Cmd_Submit_Click(0);
    EXPECT_TRUE(requests.sent.empty());
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].iSelectCHResult, SelectCHLogic::kChannelsWritten);
    EXPECT_EQ(target->sSub_CH_IP[0], "10.0.1.1");
    EXPECT_EQ(target->sCH_ResolutionList[0], "640x480;;") << "as read: no rebuild for the Vorn family";
    EXPECT_EQ(target->sFishEyeMode[0], "Quad");
    EXPECT_EQ(targetVorn->sCH_Vorn_Mac[0], "00:aa");
    EXPECT_EQ(targetVorn->lCH_Vorn_RTPSPort[0], 8554);
    EXPECT_EQ(targetVorn->bCH_Vorn_ABS[0], -1);
    EXPECT_EQ(targetVorn->Stream[0].iQualityUpper[0], 7);
    EXPECT_EQ(targetVorn->Stream[0].FPS[0].Upper, std::vector<int16_t>{30});
    EXPECT_EQ(g_ZelmInfoEdit[2].sSub_CH_IP[5], "slot") << "only the scratch records change";
    EXPECT_EQ(g_ZelmInfoEdit[2].sSub_CH_IP[0], "");
}

TEST(SelectCHRebuildResolutionList, TheListTakesTheThreeStreamForm) {
    const struct {
        const char* formats;
        const char* list;
        const char* rebuilt;
    } cases[] = {
        {"256,1024", "A;B", "A;;B"},
        {"768", "A", ";;"},
        {"256,768,1024", "A;B;C", "A;B;C"},
        {"1024", "A;B;C;D", "A;B;C;D"},
        {"256", "A", "A;;"},
        {"256", "", ";;"},
        {"256,768", "A\n;B\n", "A;B;"},
        {"1024", "A;B", ";;A"},
        {"256,768,1024", "A;B", "A;B;"},
        {"", "A;B", ";;"},
    };
    auto z = std::make_unique<ZelmInfo>();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        z->sSub_CH_IP[i] = "10.0.0.1";
        z->sCH_FMTList[i] = cases[i].formats;
        z->sCH_ResolutionList[i] = cases[i].list;
    }
    z->sCH_ResolutionList[20] = "A";  // no address: left alone
    SelectCHLogic::RebuildResolutionList(*z);
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(z->sCH_ResolutionList[i], cases[i].rebuilt) << cases[i].formats << " / " << cases[i].list;
    EXPECT_EQ(z->sCH_ResolutionList[20], "A");
}

}  // namespace
