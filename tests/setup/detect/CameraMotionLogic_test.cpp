// The camera motion list on stand-ins: the drop checks, the plain request's
// items and reply judgement, and Submit as a job over both recorder
// families, with its retries on a test clock and the sessions it closes.
#include "setup/detect/CameraMotionLogic.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>

#include "common/runtime/AppGlobals.h"
#include "tests/setup/detect/FakeDetectionSessions.h"
#include "tests/setup/recorders/ScriptedRequests.h"
#include "tests/support/TestClock.h"

// Named: the page's own logic tests share the unity batch.
namespace cameramotiontest {
namespace {

using recorderstest::ScriptedRequests;

struct PageView final : DetectionPageView {
    void ShowLists() override {}
    void ShowCameraList() override {}
    void Inform(const std::string&) override {}
    void SetWaiting(bool) override {}
    void ShowPage() override {}
};

struct View final : CameraMotionView {
    void ShowCameraList() override { ++lists; }
    void Inform(const std::string& text, const std::string& caption, std::function<void()> closed) override {
        messages.push_back(text);
        captions.push_back(caption);
        open.push_back(std::move(closed));
    }
    void SetWaiting(bool w) override { waiting = w; }
    void SetSubmitEnabled(bool e) override { submit = e; }
    void SetSending(bool s) override { sending = s; }
    void SetProgress(int value, int maximum) override { progress.emplace_back(value, maximum); }
    int lists = 0;
    bool waiting = false, submit = false, sending = false;
    std::vector<std::string> messages, captions;
    std::deque<std::function<void()>> open;  // boxes not yet closed
    std::vector<std::pair<int, int>> progress;
};

using Sessions = detecttest::FakeSessions;

struct Commands final : SessionCommands {
    struct Sent {
        int16_t rec;
        std::string xml;
        Then then;
    };
    void Send(int16_t rec, const std::string& xml, Then then) override {
        waiting.push_back({rec, xml, std::move(then)});
        ids.push_back(Id(xml));
        xmls.push_back(xml);
    }
    static std::string Id(const std::string& xml) {
        const size_t at = xml.find("ID=\"");
        return at == std::string::npos ? "" : xml.substr(at + 4, xml.find('"', at + 4) - at - 4);
    }
    std::deque<Sent> waiting;
    std::vector<std::string> ids, xmls;
};

DeviceReply Answer(std::string text) {
    return {DeviceOutcome::Reply, std::move(text)};
}

std::string Response(const std::string& id, int ret = 0, const std::string& body = {}) {
    return "<RESPONSE TYPE=\"CMD\" ID=\"" + id + "\" RET=\"" + std::to_string(ret) + "\">" + body +
           "</RESPONSE>";
}

bool IsGid(const DeviceRequest& r) {
    return r.text == "/getgid.cgi";
}
bool IsSet(const DeviceRequest& r) {
    return r.text.rfind("/event/basicevent.cgi?action=set", 0) == 0;
}

class CameraMotionList : public ::testing::Test {
protected:
    void SetUp() override {
        view = View{};
        sessions = Sessions{};
        commands.waiting.clear();
        commands.ids.clear();
        commands.xmls.clear();
        requests.Reset();
        g_ZelmInfoEdit = {};
        g_ZelmInfo = {};
        for (auto& list : g_ChannelEventActions) list.clear();
        page = std::make_unique<DetectionPageLogic>(pageView, requests, sessions);
        logic = std::make_unique<CameraMotionLogic>(view, *page, requests, sessions, commands);
    }
    static void Recorder(int slot, const char* type, int channels) {
        for (ZelmInfoArray* a : {&g_ZelmInfoEdit, &g_ZelmInfo}) {
            ZelmInfo& z = (*a)[static_cast<size_t>(slot)];
            z.iZelm_Num = static_cast<int16_t>(slot + 1);
            z.sZelm_Name = "Lobby";
            z.sZelm_IP = "127.0.0." + std::to_string(slot + 2);
            z.sZelm_DeviceType = type;
            z.iZelm_Maxchannel = static_cast<int16_t>(channels);
            for (int c = 0; c < channels; ++c) {
                z.iSub_Channel[static_cast<size_t>(c)] = static_cast<int16_t>(c + 1);
                z.sSub_CH_IP[static_cast<size_t>(c)] = "10.0.0.1";
            }
        }
    }
    // Answers whatever waits (requests, session commands, boxes) until
    // nothing does; the plain replies by `plain`, the session ones by
    // `session` (by command id).
    void Drive(const std::function<DeviceReply(const DeviceRequest&)>& plain,
               const std::function<std::string(const std::string& id)>& session = {}) {
        for (int guard = 0; guard < 1000; ++guard) {
            ScriptedRequests::Sent* open = nullptr;
            for (auto& s : requests.sent)
                if (!s.ended && !open) open = &s;
            if (open) {
                requests.End(*open, plain(open->request));
            } else if (!commands.waiting.empty()) {
                Commands::Sent s = commands.waiting.front();
                commands.waiting.pop_front();
                s.then(session ? session(Commands::Id(s.xml)) : Response(Commands::Id(s.xml)));
            } else if (!view.open.empty()) {
                auto closed = view.open.front();
                view.open.pop_front();
                closed();
            } else {
                return;
            }
        }
        FAIL() << "the job does not end";
    }
    std::vector<std::string> Sets() const {
        std::vector<std::string> out;
        for (const auto& s : requests.sent)
            if (IsSet(s.request)) out.push_back(s.request.text);
        return out;
    }
    static DeviceReply PlainOk(const DeviceRequest& r) {
        if (IsGid(r)) return Answer("OK\n");
        if (IsSet(r)) return Answer("OK\n");
        return Answer("OK\nzelm=5;camera_c1=1;camera_c2=0;camera_c3=1,2");
    }

    PageView pageView;
    View view;
    Sessions sessions;
    Commands commands;
    ScriptedRequests requests;
    std::unique_ptr<DetectionPageLogic> page;
    std::unique_ptr<CameraMotionLogic> logic;
};

// ---------------------------------------------------------------- the drop

TEST_F(CameraMotionList, DropChecksTheListAndTheRecorder) {
    struct Case {
        const char* name;
        const char* type;
        int listedBefore;
        int16_t session;  // the session's status before the drop (kNone: none)
        long openResult;
        bool answers;       // a plain recorder answers /getgid.cgi
        const char* limit;  // its reply to the event-limit question
        bool listed;
        std::string message;
        int opened;
    };
    const int16_t none = DetectionSessions::kNone;
    const Case cases[] = {
        {"recorder node", "Zelm", 0, none, 1, true, "=1", false, "", 0},
        {"own vorn", "CaddowVorn", 0, none, 1, true, "=1", false, "", 0},
        {"31 listed", "Zelm", 31, none, 1, true, "OK\nx=1", true, "", 0},
        {"32 listed", "Zelm", 32, none, 1, true, "OK\nx=1", false,
         "Motion Detection Cameras can't be more than 32!", 0},
        {"plain unreachable", "Zelm", 0, none, 1, false, "", false, "Service has not connect yet!", 0},
        {"no camera events", "Zelm", 0, none, 1, true, "OK\nx=0", false,
         "The Channel does not support motion detection or is no connection !", 0},
        {"session ready", "Zelm740", 0, DetectionSessions::kReady, 1, true, "", true, "", 0},
        {"session connecting", "Zelm740", 0, 3, 1, true, "", false, "Service has not connect yet!", 0},
        {"session failed, reopened", "Zelm740", 0, -1, 1, true, "", true, "", 1},
        {"no session, address taken", "Zelm740", 0, none, -1, true, "", false,
         "This series of device does not allow repeat add!", 1},
        {"no session, refused", "Zelm740", 0, none, -2, true, "", false, "NVR don't exist!", 1},
    };
    for (const Case& c : cases) {
        SetUp();
        Recorder(0, c.type, 4);
        Recorder(1, "Zelm", 40);
        for (int i = 0; i < c.listedBefore; ++i)
            g_ZelmInfoEdit[1].bCamMDListed[static_cast<size_t>(i)] = kFlagTrue;
        if (c.session != none) sessions.status[0] = c.session;
        sessions.openResult = c.openResult;
        logic->DropOnList(std::string(c.name) == "recorder node" ? "S1" : "C1-3");
        Drive([&](const DeviceRequest& r) { return Answer(IsGid(r) ? (c.answers ? "OK" : "") : c.limit); });
        if (sessions.status.count(0) && sessions.status[0] == 0) {
            sessions.status[0] = DetectionSessions::kReady;  // the reopened session comes up
            logic->Tick();
        }
        EXPECT_EQ(g_ZelmInfoEdit[0].bCamMDListed[2] != 0, c.listed) << c.name;
        EXPECT_EQ(view.messages.empty() ? "" : view.messages[0], c.message) << c.name;
        EXPECT_EQ(static_cast<int>(sessions.opened.size()), c.opened) << c.name;
        EXPECT_EQ(view.submit, c.listed) << c.name;
        EXPECT_FALSE(logic->Waiting()) << c.name;
    }
}

TEST_F(CameraMotionList, AQueuedSessionDropGivesUpAfterItsBound) {
    int64_t now = 1000;
    testsupport::TestClock clock([&] { return now; });
    Recorder(0, "Zelm740", 2);
    logic->DropOnList("C1-1");
    ASSERT_TRUE(logic->Waiting());
    for (int tick = 0; tick < 400 && logic->Waiting(); ++tick) {
        if (tick % 10 == 0) ++now;
        logic->Tick();
    }
    EXPECT_FALSE(logic->Waiting());
    EXPECT_EQ(now - 1000, 21);
    EXPECT_EQ(view.messages, std::vector<std::string>{"Unable to connect to the server!"});
    EXPECT_FALSE(g_ZelmInfoEdit[0].bCamMDListed[0]);
}

// ---------------------------------------------------------------- the plain request

TEST(CameraMotionItems, EachChannelWithACameraGetsItsCode) {
    ZelmInfo z;
    z.iZelm_Maxchannel = 5;
    PerChannel<int16_t> codes{};
    const int16_t set[] = {0, 1, 2, 3, 7};
    for (size_t c = 0; c < 5; ++c) {
        codes[c] = set[c];
        z.sSub_CH_IP[c] = "10.0.0.9";
    }
    z.sSub_CH_IP[2] = "";  // no camera: no item
    codes[5] = 2;          // past the channel count
    EXPECT_EQ(CameraMotion::Items(z, codes), "&camera_c1=&camera_c2=1&camera_c4=1%2C2");
    z.iZelm_Maxchannel = 0;
    EXPECT_EQ(CameraMotion::Items(z, codes), "");
}

TEST(CameraMotionItems, RepliesAreJudgedInOrder) {
    using V = CameraMotion::Verdict;
    struct Case {
        std::string reply;
        V::Kind kind;
        std::string message;
    };
    const Case cases[] = {
        {"OK", V::Accepted, ""},
        {"OK\ncamera_c1=\n", V::Accepted, ""},
        {"OK\ncamera_c1=4\n", V::Accepted, "Setting fail! Zelm:3.Gate CH: 4"},
        {"OK\nk=4=9", V::Accepted, "Setting fail! Zelm:3.Gate CH: 4"},
        {"-5341", V::Accepted, "Zelm:3.Gate Please enable Zelm upnp port forwarding!"},
        {"", V::Retry, ""},
        {"Error 17", V::Retry, ""},
        {"ERROR", V::Failed, "Zelm:3.Gate The channel of Zelm has been removed. Please re-detect the Zelm!"},
    };
    for (const Case& c : cases) {
        const V v = CameraMotion::Judge(c.reply, "Zelm:3.Gate");
        EXPECT_EQ(v.kind, c.kind) << c.reply;
        EXPECT_EQ(v.message, c.message) << c.reply;
    }
}

// ---------------------------------------------------------------- Submit, plain recorders

TEST_F(CameraMotionList, SubmitSetsEachPlainRecorderFromTheListAndTheRemovals) {
    Recorder(0, "Zelm", 3);
    g_ZelmInfoEdit[0].bCamMDListed[0] = kFlagTrue;  // code 1 → both
    g_ZelmInfoEdit[0].bSub_CH_Cam_MD_Enabled[2] = kFlagTrue;
    page->Open();
    Drive(PlainOk);
    g_ZelmInfoEdit[0].bCamMDListed[0] = kFlagTrue;
    logic->DropRowOnTree("1-3");  // code 3 → event type 1 only
    EXPECT_TRUE(view.submit);
    requests.Reset();

    logic->Submit();
    EXPECT_TRUE(view.sending);
    Drive(PlainOk);
    EXPECT_EQ(Sets(),
              std::vector<std::string>{"/event/basicevent.cgi?action=set&zelm=5&camera_c1=1%2C2&camera_c2="
                                       "&camera_c3=1&httpenabled=1"});
    EXPECT_EQ(view.messages, std::vector<std::string>{"Save OK"});
    EXPECT_EQ(view.captions, std::vector<std::string>{" Information"});
    EXPECT_EQ(view.progress.front(), std::make_pair(0, 2));
    EXPECT_NE(std::find(view.progress.begin(), view.progress.end(), std::make_pair(1, 2)),
              view.progress.end());
    EXPECT_EQ(view.progress.back(), std::make_pair(0, 2));
    EXPECT_TRUE(g_ZelmInfoEdit[0].bSub_CH_Cam_MD_Enabled[0]);
    EXPECT_FALSE(g_ZelmInfoEdit[0].bSub_CH_Cam_MD_Enabled[2]);
    EXPECT_TRUE(g_ZelmInfoEdit[0].bChanged);
    EXPECT_TRUE(page->CameraRemovals().empty());
    EXPECT_FALSE(view.submit);
    EXPECT_FALSE(view.sending);
    EXPECT_FALSE(logic->Sending());
}

TEST_F(CameraMotionList, PlainRepliesDecideTheMessagesAndTheClosingOne) {
    struct Case {
        std::string reply;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {"OK\ncamera_c1=4", {"Setting fail! Zelm:1.Lobby CH: 4", "Save OK"}},
        {"-5341", {"Zelm:1.Lobby Please enable Zelm upnp port forwarding!", "Save OK"}},
        {"NO",
         {"Zelm:1.Lobby The channel of Zelm has been removed. Please re-detect the Zelm!",
          "Setting fail! Zelm:1.Lobby"}},
    };
    for (const Case& c : cases) {
        SetUp();
        Recorder(0, "Zelm", 1);
        g_ZelmInfoEdit[0].bCamMDListed[0] = kFlagTrue;
        logic->Submit();
        Drive([&](const DeviceRequest& r) { return IsSet(r) ? Answer(c.reply) : PlainOk(r); });
        EXPECT_EQ(view.messages, c.messages) << c.reply;
        EXPECT_EQ(Sets().size(), 1u) << c.reply;
    }
}

TEST_F(CameraMotionList, AnErrorIsTriedFourTimesFiveSecondsApartOnTheClock) {
    int64_t now = 1000;
    testsupport::TestClock clock([&] { return now; });
    Recorder(0, "Zelm", 1);
    g_ZelmInfoEdit[0].bCamMDListed[0] = kFlagTrue;
    logic->Submit();
    std::vector<int64_t> sentAt;
    const auto reply = [&](const DeviceRequest& r) {
        if (!IsSet(r)) return PlainOk(r);
        sentAt.push_back(now);
        return Answer("");  // "ERROR" arrives as no text
    };
    Drive(reply);
    for (int tick = 0; tick < 200 && logic->Sending(); ++tick) {
        ++now;
        logic->Tick();
        Drive(reply);
    }
    EXPECT_EQ(sentAt, (std::vector<int64_t>{1000, 1005, 1010, 1015}));
    EXPECT_EQ(view.messages,
              (std::vector<std::string>{"Zelm:1.Lobby Sending CGI failed !", "Setting fail! Zelm:1.Lobby"}));
    EXPECT_EQ(view.captions[0], "Infomation ");
}

TEST_F(CameraMotionList, ARecorderThatNeverAnswersIsNamedAndTheNextOneIsStillSet) {
    Recorder(0, "Zelm", 1);
    Recorder(1, "Zelm", 1);
    g_ZelmInfoEdit[0].bCamMDListed[0] = g_ZelmInfoEdit[1].bCamMDListed[0] = kFlagTrue;
    logic->Submit();
    EXPECT_TRUE(view.sending);
    // The first recorder's requests all run out their bound.
    Drive([&](const DeviceRequest& r) {
        const auto& last =
            std::find_if(requests.sent.begin(), requests.sent.end(), [](const auto& s) { return !s.ended; });
        if (last->to.ip == "127.0.0.2") return DeviceReply{DeviceOutcome::TimedOut, {}};
        return PlainOk(r);
    });
    ASSERT_EQ(Sets().size(), 1u);
    EXPECT_EQ(requests.sent.back().to.ip, "127.0.0.3");
    EXPECT_EQ(view.messages, std::vector<std::string>{"Setting fail! Zelm:1.Lobby"});
}

// ---------------------------------------------------------------- Submit, session recorders

TEST_F(CameraMotionList, ASessionRecorderGetsItsCommandsInOrder) {
    struct Case {
        const char* name;
        std::string failing;  // the command id refused, "4113" reporting channel 2, "ids" no number
        std::vector<std::string> ids;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {"all taken", "", {"32777", "32788", "32775", "4113", "40963", "32777"}, {"Save OK"}},
        {"a channel fails",
         "4113",
         {"32777", "32788", "32775", "4113", "40963", "32777"},
         {"Setting fail! Zelm:1.Lobby CH: 2", "Setting fail! Zelm:1.Lobby"}},
        {"channel ids no numbers", "ids", {"32777", "32788", "32775", "4113", "40963", "32777"}, {"Save OK"}},
        {"motion settings refused",
         "32788",
         {"32777", "32788"},
         {"Zelm:1.Lobby Device Connection Error !", "Setting fail! Zelm:1.Lobby"}},
    };
    for (const Case& c : cases) {
        SetUp();
        Recorder(0, "Zelm740", 2);
        sessions.status[0] = DetectionSessions::kReady;
        g_ZelmInfoEdit[0].bCamMDListed[1] = kFlagTrue;
        int reads = 0;
        logic->Submit();
        Drive(PlainOk, [&](const std::string& id) {
            // Read before, and read back after: the camera's action is off.
            if (id == "32777")
                return Response(
                    id, 0,
                    ++reads == 1 ? "<ActionList><Action CH=\"1\" Event=\"3002\" Enable=\"1\"/></ActionList>"
                                 : "<ActionList><Action CH=\"2\" Event=\"2001\" Enable=\"0\"/></ActionList>");
            if (id == "4113" && c.failing == "ids")
                return Response(id, 0, "<CHList><CH ID=\"x\" MDRet=\"1\"/></CHList>");
            if (id == "4113")
                return Response(id, 0,
                                "<CHList><CH ID=\"1\" MDRet=\"0\"/><CH ID=\"2\" MDRet=\"" +
                                    std::string(c.failing == "4113" ? "1" : "0") + "\"/></CHList>");
            return Response(id, id == c.failing ? -5 : 0);
        });
        EXPECT_EQ(commands.ids, c.ids) << c.name;
        EXPECT_EQ(view.messages, c.messages) << c.name;
        EXPECT_EQ(page->Status()[0][1], c.failing == "32788" ? 2 : 0) << c.name << ": read back";
        EXPECT_NE(commands.xmls[1].find("CH=\"2\" Enable=\"0\" CameraEnable =\"1\""), std::string::npos)
            << commands.xmls[1];
        if (commands.xmls.size() > 2) {
            EXPECT_NE(commands.xmls[2].find(
                          "CH=\"2\" Event=\"2001\" ActionGroup =\"1\" TriggerID =\"0\" Enable = \"1\""),
                      std::string::npos)
                << commands.xmls[2];
        }
        if (commands.xmls.size() > 3) {
            EXPECT_EQ(commands.xmls[3], "<CMD ID=\"4113\" />");
        }
    }
}

TEST_F(CameraMotionList, ATouchedSessionRecorderWithoutItsSessionIsReported) {
    Recorder(0, "Zelm740", 2);
    g_ZelmInfoEdit[0].bCamMDListed[0] = kFlagTrue;
    logic->Submit();
    Drive(PlainOk);
    EXPECT_TRUE(commands.ids.empty());
    EXPECT_EQ(view.messages, (std::vector<std::string>{"Zelm:1.Lobby Service has not connect yet!",
                                                       "Setting fail! Zelm:1.Lobby"}));
}

TEST_F(CameraMotionList, TheLastRemovalsOfARecorderCloseItsSessionOnce) {
    Recorder(0, "Zelm740", 3);
    sessions.status[0] = DetectionSessions::kReady;
    g_ZelmInfo[0].bCamMDSession = kFlagTrue;
    for (int c : {0, 1}) g_ZelmInfoEdit[0].bCamMDListed[static_cast<size_t>(c)] = kFlagTrue;
    logic->DropRowOnTree("1-1");
    logic->DropRowOnTree("1-2");
    logic->Submit();
    Drive(PlainOk);
    EXPECT_EQ(sessions.closed, std::vector<int16_t>{0});
    EXPECT_FALSE(g_ZelmInfo[0].bCamMDSession);
    EXPECT_TRUE(page->CameraRemovals().empty());
    EXPECT_EQ(view.messages, std::vector<std::string>{"Save OK"});

    // A recorder whose channel is still on the motion enable list keeps it.
    SetUp();
    Recorder(0, "Zelm740", 3);
    sessions.status[0] = DetectionSessions::kReady;
    g_ZelmInfoEdit[0].bCamMDListed[0] = kFlagTrue;
    g_ZelmInfoEdit[0].bEventSet[2] = kFlagTrue;
    logic->DropRowOnTree("1-1");
    logic->Submit();
    Drive(PlainOk);
    EXPECT_TRUE(sessions.closed.empty());
}

}  // namespace
}  // namespace cameramotiontest
