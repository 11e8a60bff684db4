// The probe and registration of a recorder on a scripted device: what each
// answer leads to, what the slot, its detection settings, its e-map group and
// icons hold after an add, and that every stop leaves the working copies as
// they were.
#include "setup/recorders/AddZelmProbe.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "tests/setup/recorders/AddZelmTestCopies.h"
#include "tests/setup/recorders/ScriptedRequests.h"
#include "tests/support/TempAppPath.h"

namespace {

using Module_PublicFunction::GetLangText;
using Outcome = AddZelmProbe::Outcome;

// What the scripted recorder answers, request by request.
struct AddZelmDevice {
    // Level 7 lets the login pass; the stop cases show level 3 and an unreadable level being
    // refused with different messages.
    DeviceReply login{DeviceOutcome::Reply, "securitylevel=7\n"};
    // The tests overwrite these items by index: 3 is the channel count, 4 the model code, 9 the
    // management support, 10 the device type and 11 the custom events. Inserting an item would
    // shift them all.
    std::vector<std::string> capability = {"Caddow", "SIM", "",  "16", "1",    "4",
                                           "1",      "1",   "0", "1",  "Zelm", "1"};
    DeviceReply capabilityEnd{DeviceOutcome::Reply, {}};  // not Reply: the group fails so
    std::string firmware = "OK\nname=1.0.0.30026804\n";
    std::string streamingPort = "9877";
    // Item 3 is the summer time and item 4 the zone, so a plain recorder ends up with zone 33 and
    // summer time 1.
    std::vector<std::string> timeSync = {"", "", "", "1", "33"};
    // Its zone 20 differs from the 33 of the time group and the 41 of the time reply, so the zone
    // stored in the slot tells which answer it came from.
    std::string service =
        "<RESPONSE TYPE=\"CMD\" ID=\"4100\" "
        "RET=\"0\"><UserData>u</UserData><Name>v</Name><HTTPPort>80</HTTPPort>"
        "<Port>9877</Port><DSTEnable>1</DSTEnable><TimeZone>20</TimeZone></RESPONSE>";
    std::string device =
        "<RESPONSE TYPE=\"CMD\" ID=\"40965\" "
        "RET=\"0\"><CMDVersion>1.4</CMDVersion><MaxChSupport>16</MaxChSupport>"
        "</RESPONSE>";
    // Zone and summer time both differ from the service reply's 20 and 1, so it shows whether this
    // later reply replaced them.
    std::string time =
        "<RESPONSE TYPE=\"CMD\" ID=\"35844\" "
        "RET=\"0\"><TimeZone>41</TimeZone><SummerTime>0</SummerTime></RESPONSE>";
};

// The device's answer to one request; a text that names no request the
// probe makes fails the test.
DeviceReply AddZelmAnswer(const AddZelmDevice& d, const DeviceRequest& q) {
    const auto items = [](std::vector<std::string> v) {
        DeviceReply r{DeviceOutcome::Reply, {}};
        r.items = std::move(v);
        return r;
    };
    // An empty text still arrives with the outcome Reply. The "no service reply" kind of case
    // therefore tests an empty answer, not a failed request.
    const auto text = [](const std::string& t) { return DeviceReply{DeviceOutcome::Reply, t}; };
    if (q.carrier == DeviceRequest::Carrier::Cgi && q.text == "/login.cgi") return d.login;
    if (q.carrier == DeviceRequest::Carrier::Cgi && q.text == "/getfwver.cgi") return text(d.firmware);
    if (q.carrier == DeviceRequest::Carrier::Group && q.group == 28)
        return d.capabilityEnd.Ok() ? items(d.capability) : d.capabilityEnd;
    if (q.carrier == DeviceRequest::Carrier::Group && q.group == 26) return items({d.streamingPort});
    if (q.carrier == DeviceRequest::Carrier::Group && q.group == 25) return items(d.timeSync);
    // The quotes belong to the searched text, so the number matches only as a whole attribute
    // value and not as part of a longer one.
    if (q.carrier == DeviceRequest::Carrier::Xml && q.text.find("\"4100\"") != std::string::npos)
        return text(d.service);
    if (q.carrier == DeviceRequest::Carrier::Xml && q.text.find("\"40965\"") != std::string::npos)
        return text(d.device);
    if (q.carrier == DeviceRequest::Carrier::Xml && q.text.find("\"35844\"") != std::string::npos)
        return text(d.time);
    // The failure is recorded without throwing, and the Failed reply still gives the probe an
    // answer to end on.
    ADD_FAILURE() << "unexpected request " << q.text << " group " << q.group;
    return {DeviceOutcome::Failed, {}};
}

// What the probe asked, in order.
std::vector<std::string> AddZelmAsked(const recorderstest::ScriptedRequests& requests) {
    // Turns the sent requests into short texts that can be compared as a list. An XML request is
    // cut after its first '>', so only the opening tag counts, such as <CMD ID="4100">. Without
    // any '>' the cut length wraps to 0 and just "XML " remains.
    std::vector<std::string> out;
    for (const recorderstest::ScriptedRequests::Sent& s : requests.sent)
        out.push_back(s.request.carrier == DeviceRequest::Carrier::Group
                          ? "group " + std::to_string(s.request.group)
                      : s.request.carrier == DeviceRequest::Carrier::Xml
                          ? "XML " + s.request.text.substr(0, s.request.text.find('>') + 1)
                          : s.request.text);
    return out;
}

// A text of what a stop must not touch: every slot's recorder and channel
// addresses and marks, the detection and icon marks, the e-map groups.
std::string AddZelmCopiesText(const AddZelmProbe::Copies& c) {
    // The stop cases compare this text from before and after an add. It sees only the fields
    // printed here, so a further field that a stop must not touch has to be added to be covered.
    std::ostringstream out;
    for (std::size_t r = 0; r < c.zelm->size(); ++r) {
        const ZelmInfo& z = (*c.zelm)[r];
        out << r << ':' << z.sZelm_IP << ',' << z.bChanged << ',' << z.sZelm_Name << ','
            << z.iZelm_Maxchannel;
        for (std::size_t ch = 0; ch < 64; ++ch)
            out << ',' << z.sSub_CH_IP[ch] << (*c.detect)[r].bChanged[ch] << (*c.emapIcons)[r].bChanged[ch]
                << (*c.emapIcons)[r].sParent[ch] << (*c.vorn)[r].sCH_Vorn_Model[ch];
        out << '\n';
    }
    for (const EMapGroupInfo& g : *c.emapGroups)
        out << g.iMap_Type << '/' << g.iMap_ID << '/' << g.sName << ';';
    return out.str();
}

// Public: the cases of a table set the fixture up through it.
class AddZelmProbeTest : public testsupport::AppPathTest, public AddZelmTestCopies {
public:
    // The list starts with one group, so a recorder's group is expected from index 1 on.
    AddZelmProbeTest() { groups.assign(1, {}); }
    // Builds a new probe on the fixture's copies and replaces the previous one. The seams refer to
    // the fixture, so what a test sets on it before the dialog or the default account is asked for
    // takes effect.
    AddZelmProbe& Make() {
        AddZelmProbe::Seams seams;
        seams.requests = &requests;
        seams.inform = [this](const std::string& t) { informed.push_back(t); };
        seams.selectChannels = [this](const SelectCHLogic::Request& r,
                                      std::function<void(const SelectCHLogic::Result&)> closed) {
            // The request is kept before anything is written, so a test can check what the dialog
            // was opened with.
            dialogs.push_back(r);
            // The dialog writes the ticked channels into the scratch slot.
            if (channelResult.iSelectCHResult == SelectCHLogic::kChannelsWritten)
                for (int c = 0; c < ticked; ++c) {
                    r.zelm->sSub_CH_IP[static_cast<std::size_t>(c)] = "192.168.0." + std::to_string(c + 10);
                    r.vorn->sCH_Vorn_Model[static_cast<std::size_t>(c)] = "CAM";
                }
            // The dialog closes within the opening call, so the probe must cope with its
            // continuation running before selectChannels has returned.
            closed(channelResult);
        };
        seams.defaultAccount = [this] {
            // Stands for an account that cannot be read. The probe has to turn the exception into
            // a refused login; it must not reach the caller of Start.
            if (defaultsBroken) throw std::runtime_error("no account");
            return DeviceCredentialsSetting::Credentials{"vorpa", "vorpa-pw"};
        };
        probe = std::make_unique<AddZelmProbe>(std::move(seams), Copies());
        return *probe;
    }
    // Runs an add to its end with the device's answers.
    std::optional<Outcome> Add(AddZelmProbe::Input in = Input()) {
        // Stays empty if the probe never reports an end. Comparing it with an outcome then fails,
        // so a stuck add is not mistaken for a stop.
        std::optional<Outcome> out;
        Make().Start(in, [&](Outcome o) { out = o; });
        requests.AnswerAll([this](const DeviceRequest& q) { return AddZelmAnswer(device, q); });
        return out;
    }
    // Slot index 2 is used throughout: the tests look at element 2 of the copies, while the stored
    // recorder number is 3.
    static AddZelmProbe::Input Input() { return {2, "Hall NVR", "10.0.0.5", 8080, "admin", "pw"}; }
    // Slots from 8 up in use, with `total` configured channels among them.
    void FillChannels(int total) {
        // Fills 64 channels per slot, counting `total` down across both loops: 256 fills slots 8
        // to 11 completely. A total larger than the remaining slots can hold is cut off.
        for (std::size_t r = 8; total > 0 && r < zelm->size(); ++r) {
            ZelmInfo& z = (*zelm)[r];
            // The addresses differ from the one in Input, so these slots do not trigger the stop
            // for a recorder that is already present.
            z.sZelm_IP = "10.1.0." + std::to_string(r);
            z.iZelm_HttpPort = 80;
            for (std::size_t c = 0; c < 64 && total > 0; ++c, --total) z.sSub_CH_IP[c] = "192.168.2.1";
        }
    }
    // Slot 0 in use with `channels` configured channels.
    void UseSlotZero(int channels, const std::string& ip = "10.0.0.9", int32_t port = 80) {
        ZelmInfo& z = (*zelm)[0];
        z.sZelm_IP = ip;
        z.iZelm_HttpPort = port;
        z.sZelm_Name = "First";
        for (int c = 0; c < channels; ++c) z.sSub_CH_IP[static_cast<std::size_t>(c)] = "192.168.1.1";
    }

    recorderstest::ScriptedRequests requests;
    AddZelmDevice device;
    std::vector<std::string> informed;
    std::vector<SelectCHLogic::Request> dialogs;
    SelectCHLogic::Result channelResult{-1, SelectCHLogic::kChannelsWritten};
    int ticked = 2;
    bool defaultsBroken = false;
    // The table of stops changes this copy and passes it to Add. Calling Add without an argument
    // takes a fresh Input() and ignores it.
    AddZelmProbe::Input input = Input();
    // Declared last and so destroyed first, while the requests and lists its seams refer to still
    // exist.
    std::unique_ptr<AddZelmProbe> probe;
};

TEST_F(AddZelmProbeTest, APlainRecorderIsAskedInOrderAndLandsWholeInItsSlot) {
    (*zelm)[2].Preset[5].sPresetName[0] = "old";
    (*detect)[2].iTripwireSensitivity[7] = 30;
    // Slot 2 starts with an old preset name and a sensitivity of 30, so the checks below also show
    // that an add overwrites leftovers and does not merely fill empty fields.
    ASSERT_EQ(Add(), Outcome::Added);
    EXPECT_TRUE(informed.empty());
    // A plain recorder gets no XML request: its time comes from group 25, and its newer events are
    // judged by the firmware reply.
    EXPECT_EQ(AddZelmAsked(requests),
              (std::vector<std::string>{"/login.cgi", "group 28", "/getfwver.cgi", "group 26", "group 25"}));
    for (const auto& s : requests.sent) {
        EXPECT_EQ(s.to.ip, "10.0.0.5");
        EXPECT_EQ(s.to.httpPort, 8080);
        EXPECT_EQ(s.to.user, "admin");
    }
    ASSERT_EQ(dialogs.size(), 1u);
    const SelectCHLogic::Request& d = dialogs[0];
    EXPECT_EQ(d.iZelm, 2);
    EXPECT_EQ(d.iMaxCH, 16);
    // The dialog is handed the streaming port, so group 26 has to be answered before the dialog
    // can open.
    EXPECT_EQ(d.streamingPort, 9877);
    EXPECT_EQ(d.sDeviceType, "Zelm");
    EXPECT_FALSE(d.bMode);
    // `held` points at the real slot, whereas the channels are written through the request's other
    // pointers.
    EXPECT_EQ(d.held, &(*zelm)[2]);

    const ZelmInfo& z = (*zelm)[2];
    // -1 is the "yes" value of these marks; an untouched slot keeps 0, as the last check of this
    // test shows.
    EXPECT_EQ(z.bChanged, -1);
    // Recorder numbers start at 1, so slot index 2 becomes number 3.
    EXPECT_EQ(z.iZelm_Num, 3);
    EXPECT_EQ(z.sZelm_Name, "Hall NVR");
    EXPECT_EQ(z.sZelm_IP, "10.0.0.5");
    EXPECT_EQ(z.iZelm_HttpPort, 8080);
    EXPECT_EQ(z.iZelm_VideoPort, 9877);
    EXPECT_EQ(z.sZelm_UserName, "admin");
    EXPECT_EQ(z.sZelm_Password, "pw");
    EXPECT_EQ(z.iZelm_Maxchannel, 16);
    EXPECT_EQ(z.iZelm_TimeZoneNum, 33);
    EXPECT_EQ(z.iZelm_SummerTime, 1);
    EXPECT_EQ(z.sZelm_DeviceType, "Zelm");
    // Comes from the firmware reply, whose last part 30026804 just reaches the limit. The custom
    // events on the next line come from item 11 of the capability.
    EXPECT_EQ(z.bZelm_N_EventSupport, -1);
    EXPECT_EQ(z.bZelm_CEventSupport, -1);
    EXPECT_EQ(z.sSub_CH_IP[1], "192.168.0.11");
    EXPECT_EQ((*vorn)[2].sCH_Vorn_Model[1], "CAM");
    // A channel without a camera has its presets back to numbers alone.
    EXPECT_EQ(z.Preset[5].sPresetName[0], "");
    // Preset numbers start at 1, so index 7 holds 8. Channel 5 was not ticked and is still reset.
    EXPECT_EQ(z.Preset[5].iPresetNo[7], 8);

    const DetectSettingInfo& s = (*detect)[2];
    // The three sensitivities are sampled at different channels, up to the last one, 63: the
    // defaults reach beyond the two channels that were ticked.
    EXPECT_EQ(s.iTripwireSensitivity[7], 80);
    EXPECT_EQ(s.iMaliciousAttackSensitivity[63], 50);
    EXPECT_EQ(s.iObjectLossSensitivity[0], 50);
    EXPECT_EQ(s.bChanged[63], -1);
    const EMapIconInfo& i = (*icons)[2];
    // Only the ticked channels 0 and 1 get the recorder as parent. Channel 2 has none, yet its
    // position is set, and channel 40 is marked as changed as well.
    EXPECT_EQ(i.sParent[0], "Hall NVR");
    EXPECT_EQ(i.sParent[2], "");
    EXPECT_EQ(i.iInfo_Position[2], 4);
    EXPECT_EQ(i.bChanged[40], -1);
    ASSERT_EQ(groups.size(), 2u);
    const EMapGroupInfo& g = groups[1];
    // A recorder's group has type 2 and the recorder number as its ID, here 3 for slot index 2.
    EXPECT_EQ(g.iMap_Type, 2);
    EXPECT_EQ(g.iMap_ID, 3);
    EXPECT_EQ(g.sName, "Hall NVR");
    EXPECT_EQ(g.sParent, "MainMap");
    EXPECT_EQ(g.iInfo_Position, 4);
    EXPECT_EQ(g.sMap_Path, (std::filesystem::path(g_AppPath) / "MAP" / "map1.jpg").string());
    EXPECT_EQ(g.bChanged, -1);
    EXPECT_EQ((*zelm)[1].bChanged, 0) << "no other slot";
}

// Both names empty: the default account logs in, carries every later
// request and is kept in the slot.
TEST_F(AddZelmProbeTest, TheDefaultAccountIsUsedThenKept) {
    AddZelmProbe::Input in = Input();
    in.user.clear();
    in.password.clear();
    ASSERT_EQ(Add(in), Outcome::Added);
    // The loop includes the login itself, so the default account must be chosen before the first
    // request is sent.
    for (const auto& s : requests.sent) {
        EXPECT_EQ(s.to.user, "vorpa") << s.request.text;
        EXPECT_EQ(s.to.password, "vorpa-pw");
    }
    EXPECT_EQ(dialogs.at(0).user, "vorpa");
    EXPECT_EQ((*zelm)[2].sZelm_UserName, "vorpa");
    EXPECT_EQ((*zelm)[2].sZelm_Password, "vorpa-pw");

    // Only the user given: no default.
    requests.sent.clear();
    (*zelm)[2] = {};
    // The password is still empty from the start of the test. The default account steps in only
    // when both are empty, so "guest" goes out with an empty password.
    in.user = "guest";
    ASSERT_EQ(Add(in), Outcome::Added);
    EXPECT_EQ(requests.sent.at(0).to.user, "guest");
    EXPECT_EQ(requests.sent.at(0).to.password, "");
}

// A Vorn recorder: service and device information, and for a "Zelm740" the
// time setting.
TEST_F(AddZelmProbeTest, VornRecordersReadTheirTimeAndEventsByXml) {
    struct Case {
        const char* name;
        std::string type;
        std::string code;
        std::string device;  // the CMDVersion element, or a whole reply
        std::string time;    // "" keeps the default reply
        const char* stored;
        std::vector<std::string> asked;
        // The expected values. Zone 20 with summer time 1 means that the service reply counted, 41
        // with 0 that the time reply did.
        int16_t zone, summer, newer;
    };
    const std::string v13 =
        "<RESPONSE TYPE=\"CMD\" ID=\"40965\" RET=\"0\"><CMDVersion>1.3</CMDVersion></RESPONSE>";
    const std::string v14 =
        "<RESPONSE TYPE=\"CMD\" ID=\"40965\" RET=\"0\"><CMDVersion>1.4</CMDVersion></RESPONSE>";
    // Carries version 1.4 but a RET other than 0, so the version must be ignored. The add still
    // succeeds, only without the newer events.
    const std::string refused =
        "<RESPONSE TYPE=\"CMD\" ID=\"40965\" RET=\"1\"><CMDVersion>1.4</CMDVersion></RESPONSE>";
    // The refused reply contains zone 41, yet the slot must keep the 20 read earlier from the
    // service reply.
    const std::string timeRefused = "<RESPONSE ID=\"35844\" RET=\"5\"><TimeZone>41</TimeZone></RESPONSE>";
    // A Vorn recorder is asked neither for its firmware version nor for group 25; two XML requests
    // supply the events and the time instead.
    const std::vector<std::string> vorn = {"/login.cgi", "group 28", "group 26", "XML <CMD ID=\"4100\">",
                                           "XML <CMD ID=\"40965\" />"};
    std::vector<std::string> z740 = vorn;
    z740.push_back("XML <CMD ID=\"35844\">");
    // Type "CaddowVorn" with model code 5 is stored as "Zelm740" and is therefore also asked for
    // its time, just as if it had reported that type itself.
    const Case cases[] = {
        {"CaddowVorn, CMDVersion 1.4", "CaddowVorn", "1", v14, "", "CaddowVorn", vorn, 20, 1, -1},
        {"CaddowVorn, CMDVersion 1.3", "CaddowVorn", "1", v13, "", "CaddowVorn", vorn, 20, 1, 0},
        {"device information refused", "CaddowVorn", "1", refused, "", "CaddowVorn", vorn, 20, 1, 0},
        {"CaddowVorn with code 5", "CaddowVorn", "5", v14, "", "Zelm740", z740, 41, 0, -1},
        {"Zelm740 whose time reply fails", "Zelm740", "1", v14, timeRefused, "Zelm740", z740, 20, 1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        requests.sent.clear();
        (*zelm)[2] = {};
        // Drops the group the previous case added, leaving only the first one.
        groups.resize(1);
        device.capability[10] = c.type;
        device.capability[4] = c.code;
        device.device = c.device;
        // An empty entry keeps whatever reply is already set, and the device is not reset between
        // cases. The refused time reply stands in the last row, so no other row inherits it.
        if (!c.time.empty()) device.time = c.time;
        ASSERT_EQ(Add(), Outcome::Added);
        EXPECT_EQ(AddZelmAsked(requests), c.asked);
        const ZelmInfo& z = (*zelm)[2];
        EXPECT_EQ(z.sZelm_DeviceType, c.stored);
        EXPECT_EQ(z.iZelm_TimeZoneNum, c.zone);
        EXPECT_EQ(z.iZelm_SummerTime, c.summer);
        EXPECT_EQ(z.bZelm_N_EventSupport, c.newer);
        EXPECT_EQ(z.iZelm_VideoPort, 9877) << "the streaming group's port";
    }
}

TEST_F(AddZelmProbeTest, NewerEventsFromTheFirmwareAndCommandVersions) {
    // The first line must be OK and the version needs four parts, the last of them at least
    // 30026804. So 1.0.30026804, with three parts, fails although it ends in the right number, and
    // so does "abc". Text after a second '=' does no harm.
    const std::pair<const char*, bool> firmware[] = {
        {"OK\nname=1.0.0.30026804\n", true},
        {"OK\r\nname=1.0.0.30026805\r\n", true},
        {"OK\nname=1.0.0.30026803\n", false},
        {"name=1.0.0.30026804\n", false},
        {"OK\nname=1.0.30026804\n", false},
        {"OK\n", false},
        {"OK\nname=1.0.0.30026804=x\n", true},
        {"OK\nname=1.0.0.abc\n", false},
        {"", false},
    };
    for (const auto& [reply, newer] : firmware)
        EXPECT_EQ(AddZelmProbe::FirmwareHasNewerEvents(reply), newer) << reply;
    // 1.4 is the lowest version that counts. "2" passes without a minor part, a leading blank and
    // a further ".2" are tolerated, and a text that does not begin with a number is refused.
    const std::pair<const char*, bool> versions[] = {
        {"1.4", true},    {"1.3", false}, {"1.40", true},  {"2", true},
        {" 1.4.2", true}, {"", false},    {"x1.4", false},
    };
    for (const auto& [text, newer] : versions)
        EXPECT_EQ(AddZelmProbe::CommandsHaveNewerEvents(text), newer) << text;
}

// Every way an add stops: its message (none for the silent ones), its
// outcome, and the working copies left exactly as they were.
TEST_F(AddZelmProbeTest, EveryStopTellsWhyAndLeavesTheWorkingCopies) {
    struct Case {
        const char* name;
        // Runs after everything has been reset and before the copies are recorded, so it may
        // change the device, the input or the slots.
        std::function<void(AddZelmProbeTest&)> set;
        Outcome outcome;
        std::string message;
    };
    // The expected messages are looked up by number, so the test does not depend on the wording of
    // the texts.
    const std::string t7 = GetLangText(7), t619 = GetLangText(619);
    const Case cases[] = {
        {"401 in the login reply",
         [](AddZelmProbeTest& t) {
             // The reply holds both a 401 and a sufficient level. The 401 must win.
             t.device.login.text = "[ERROR]HTTP/1.1 401 Unauthorized securitylevel=7";
         },
         Outcome::LoginRefused, GetLangText(44)},
        {"refused by the account",
         [](AddZelmProbeTest& t) {
             t.device.login = {DeviceOutcome::Unauthorised, {}};
         },
         Outcome::LoginRefused, GetLangText(44)},
        {"no login reply",
         [](AddZelmProbeTest& t) {
             // A login without an answer gets a message of its own, different from that of a
             // refused account, though the outcome is the same.
             t.device.login = {DeviceOutcome::TimedOut, {}};
         },
         Outcome::LoginRefused, GetLangText(221)},
        {"level 3", [](AddZelmProbeTest& t) { t.device.login.text = "securitylevel=3"; },
         Outcome::LoginRefused, GetLangText(139)},
        {"no level", [](AddZelmProbeTest& t) { t.device.login.text = "securitylevel=x"; },
         Outcome::LoginRefused, t7},
        {"the default account unreadable",
         [](AddZelmProbeTest& t) {
             // The broken default account matters only if user and password are both empty, since
             // the probe does not ask for it otherwise.
             t.defaultsBroken = true;
             t.input.user.clear();
             t.input.password.clear();
         },
         Outcome::LoginRefused, GetLangText(44)},
        {"capability refused",
         [](AddZelmProbeTest& t) {
             t.device.capabilityEnd = {DeviceOutcome::TimedOut, {}};
             // The message is derived from the reply's code, so the code has to travel with the
             // failed outcome.
             t.device.capabilityEnd.code = -163;
         },
         Outcome::Stopped, Module_PublicFunction::GetDeviceErrorText(-163)},
        {"channel count abc", [](AddZelmProbeTest& t) { t.device.capability[3] = "abc"; }, Outcome::Stopped,
         t619},
        {"channel count 65", [](AddZelmProbeTest& t) { t.device.capability[3] = "65"; }, Outcome::Stopped,
         t619},
        {"channel count 0", [](AddZelmProbeTest& t) { t.device.capability[3] = "0"; }, Outcome::Stopped,
         t619},
        {"model code x", [](AddZelmProbeTest& t) { t.device.capability[4] = "x"; }, Outcome::Stopped, t619},
        {"unknown type", [](AddZelmProbeTest& t) { t.device.capability[10] = "Other"; }, Outcome::Stopped,
         t619},
        {"Vorn without management",
         [](AddZelmProbeTest& t) {
             // The type is part of the case: a plain recorder without management support is
             // accepted, as the test of the channel limit shows.
             t.device.capability[10] = "CaddowVorn";
             t.device.capability[9] = "0";
         },
         Outcome::Stopped, t619},
        {"same address and port", [](AddZelmProbeTest& t) { t.UseSlotZero(2, "10.0.0.5", 8080); },
         Outcome::Stopped, GetLangText(78)},
        {"256 channels", [](AddZelmProbeTest& t) { t.FillChannels(256); }, Outcome::ChannelLimit,
         GetLangText(716) + "(256)"},
        {"streaming port 0", [](AddZelmProbeTest& t) { t.device.streamingPort = "0"; }, Outcome::Stopped,
         t619},
        {"dialog closed by its frame",
         [](AddZelmProbeTest& t) {
             // Closing the frame and cancelling both end silently, while submitting without a tick
             // gives a message. The probe has to tell the three results apart.
             t.channelResult = {0, SelectCHLogic::kNotWritten};
         },
         Outcome::Stopped, ""},
        {"dialog cancelled",
         [](AddZelmProbeTest& t) {
             t.channelResult = {-1, SelectCHLogic::kCancelled};
         },
         Outcome::Stopped, ""},
        {"nothing ticked",
         [](AddZelmProbeTest& t) {
             t.channelResult = {-1, SelectCHLogic::kNothingTaken};
         },
         Outcome::Stopped, GetLangText(719)},
        {"service reply without success",
         [](AddZelmProbeTest& t) {
             t.device.capability[10] = "CaddowVorn";
             // The zone is present, but the RET of 3 makes the reply count as failed, so the add
             // stops and does not take the 20.
             t.device.service = "<RESPONSE ID=\"4100\" RET=\"3\"><TimeZone>20</TimeZone></RESPONSE>";
         },
         Outcome::Stopped, t7},
        {"no service reply",
         [](AddZelmProbeTest& t) {
             t.device.capability[10] = "CaddowVorn";
             t.device.service.clear();
         },
         Outcome::Stopped, t7},
        {"no device reply",
         [](AddZelmProbeTest& t) {
             t.device.capability[10] = "CaddowVorn";
             // An empty device reply stops the add, unlike one with a RET other than 0, which only
             // costs the newer events.
             t.device.device.clear();
         },
         Outcome::Stopped, t7},
        {"no time reply",
         [](AddZelmProbeTest& t) {
             t.device.capability[10] = "Zelm740";
             // An empty time reply stops the add as well, whereas a refused one leaves the service
             // reply's time in place.
             t.device.time.clear();
         },
         Outcome::Stopped, t7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        *zelm = {};
        *vorn = {};
        *detect = {};
        *icons = {};
        // The copies, the device and the flags are all put back, so one case's change cannot
        // decide the outcome of the next.
        groups.assign(1, {});
        requests.sent.clear();
        informed.clear();
        device = {};
        channelResult = {-1, SelectCHLogic::kChannelsWritten};
        defaultsBroken = false;
        input = Input();
        // Gives the copies some content that a faulty stop could damage. In the case with 256
        // channels these four bring the total to 260, yet the message names the limit, 256.
        UseSlotZero(4);
        c.set(*this);
        // Taken after the case's own changes, because some cases fill slots themselves; taken
        // earlier, it would report those as damage.
        const std::string before = AddZelmCopiesText(Copies());
        EXPECT_EQ(Add(input), c.outcome);
        // Compares the whole list, so a second message fails the case just as a missing one does.
        EXPECT_EQ(informed,
                  c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message});
        EXPECT_EQ(AddZelmCopiesText(Copies()), before);
    }
}

TEST_F(AddZelmProbeTest, TheLimitCountsConfiguredChannelsOfRecordersWithAnAddress) {
    // 255 channels fill slots 8 to 10 with 64 each and put 63 into slot 11.
    FillChannels(255);
    (*zelm)[9].sSub_CH_IP[0] = "192.168.9.9";  // a free slot's leftover counts for nothing
    EXPECT_EQ(AddZelmProbe::ChannelTotal(*zelm), 255);
    // The total is held against the limit before the dialog opens, so 255 still lets the add go
    // on, even though two more channels are ticked.
    ASSERT_EQ(Add(), Outcome::Added);
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].iSumCh, 255);
    // The same address on another port, a plain recorder without management
    // support, are no obstacle either.
    *zelm = {};
    UseSlotZero(1, "10.0.0.5", 80);
    device.capability[9] = "0";
    requests.sent.clear();
    EXPECT_EQ(Add(), Outcome::Added);
}

// The capability's yes/no and the custom events as the recorders write them.
TEST_F(AddZelmProbeTest, ManagementAndCustomEventsReadAsTheRecordersWriteThem) {
    // "1", "true" and "-1" count as yes for the management support, "0" and an empty text as no. A
    // custom events item of " 1" is stored as -1 despite its blank, while "2" is stored as 0.
    const std::tuple<const char*, const char*, bool, int16_t> cases[] = {
        {"1", "1", true, -1}, {"true", " 1", true, -1}, {"-1", "2", true, 0},
        {"0", "", false, 0},  {"", "x", false, 0},
    };
    // A Vorn type is needed here, because a plain recorder is added whatever its management item
    // says.
    device.capability[10] = "CaddowVorn";
    for (const auto& [cms, custom, added, stored] : cases) {
        SCOPED_TRACE(std::string(cms) + "/" + custom);
        *zelm = {};
        requests.sent.clear();
        device.capability[9] = cms;
        device.capability[11] = custom;
        EXPECT_EQ(Add() == Outcome::Added, added);
        // After a stop the slot has not been written, so there is no stored value to compare.
        if (added) {
            EXPECT_EQ((*zelm)[2].bZelm_CEventSupport, stored);
        }
    }
}

// A second add of a lower number right behind the first: the one pass
// swaps them; a group further back moves one place only.
TEST_F(AddZelmProbeTest, TheRecorderGroupsGetOneReorderingPass) {
    // Slots 5 and 1 give the groups the IDs 6 and 2. The second add appends its group behind the
    // first, and the pass then swaps the two.
    ASSERT_EQ(Add({5, "Six", "10.0.0.6", 80, "a", "b"}), Outcome::Added);
    ASSERT_EQ(Add({1, "Two", "10.0.0.2", 80, "a", "b"}), Outcome::Added);
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[1].sName, "Two");
    EXPECT_EQ(groups[2].sName, "Six");

    std::vector<EMapGroupInfo> list(4);
    list[1].iMap_Type = list[2].iMap_Type = list[3].iMap_Type = 2;
    list[1].iMap_ID = 7;
    list[2].iMap_ID = 9;
    list[3].iMap_ID = 3;
    // One pass over the IDs 7, 9, 3 leaves 7 before 9, then swaps 9 and 3, giving 7, 3, 9. The 3
    // does not get past the 7, because that pair was already compared.
    AddZelmProbe::ReorderMapGroups(list);
    EXPECT_EQ(list[1].iMap_ID, 7);
    EXPECT_EQ(list[2].iMap_ID, 3);
    EXPECT_EQ(list[3].iMap_ID, 9);
}

// A read the operator cancels ends the add silently; an abandoned probe
// runs nothing more and writes nothing.
TEST_F(AddZelmProbeTest, CancelledAndAbandonedAddsEndQuietly) {
    std::optional<Outcome> out;
    Make().Start(Input(), [&](Outcome o) { out = o; });
    ASSERT_EQ(requests.sent.size(), 1u);
    // Only the login is outstanding at this point, so the cancel reaches the first read of the
    // add.
    requests.Cancel(requests.sent[0].id);
    EXPECT_EQ(out, Outcome::Stopped);
    EXPECT_TRUE(informed.empty());
    EXPECT_FALSE(probe->Running());

    out.reset();
    requests.sent.clear();
    // The same probe is started again, which shows that a cancelled add leaves it ready for
    // another.
    probe->Start(Input(), [&](Outcome o) { out = o; });
    probe->Abandon();
    // The login is still answered after Abandon. The probe must drop that answer: no callback, no
    // further request and nothing written to the slot.
    requests.AnswerAll([this](const DeviceRequest& q) { return AddZelmAnswer(device, q); });
    EXPECT_FALSE(out);
    EXPECT_EQ(requests.sent.size(), 1u) << "nothing asked after the login";
    EXPECT_TRUE((*zelm)[2].sZelm_IP.empty());
}

}  // namespace
