// The information poll, the replies and notifications the control consumes
// itself, and the detection parsers, against a port that records what the
// control would post and send; hostile replies change nothing they should not.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/XMLU.h"
#include "session/control/Detection.h"
#include "session/control/Incoming.h"
#include "session/control/LocalService.h"

namespace {

struct FakePort : IncomingPort {
    struct Sent {
        int service;
        std::string text;
        uint32_t tag;
    };
    std::vector<std::vector<int32_t>> posts;  // type, then the words
    std::vector<Sent> sent;
    int sendResult = 1;
    void Post(uint16_t type, const void* data, uint32_t length) override {
        std::vector<int32_t> r{type};
        const auto* w = static_cast<const int32_t*>(data);
        for (uint32_t i = 0; i < length / 4; ++i) r.push_back(w[i]);
        posts.push_back(r);
    }
    int Send(int service, const std::string& text, uint32_t tag) override {
        sent.push_back({service, text, tag});
        return sendResult;
    }
};

struct Drawn : ControlSeams {
    std::vector<std::vector<int>> items;  // service, channel, kind, simulation
    int faces = -1;
    void ShowEventItem(int service, int channel, int kind, int simulation, const DetectionRecord&) override {
        items.push_back({service, channel, kind, simulation});
    }
    void SetFaceList(int, int, int, const FaceItem* items, int count) override {
        faces = count;
        if (count > 0) firstFace = items[0];
    }
    FaceItem firstFace;
};

class IncomingTest : public ::testing::Test {
protected:
    void SetUp() override { XMLU_Init(); }
    void TearDown() override { XMLU_Release(); }
    bool Reply(uint32_t tag, const std::string& text, bool shutdown = false) {
        return handler.OnReply(3, info, shutdown, tag, text.c_str(), text.size(), 1000);
    }
    void Notify(int code, const std::string& text) {
        handler.OnDetection(3, info, code == 4100, text.c_str(), text.size(), 1000);
    }
    FakePort port;
    Drawn drawn;
    ControlSeams* seams = &drawn;
    InfoHandler handler{port, seams};
    ServiceInfo info;
};

TEST_F(IncomingTest, PollAsksOnItsScheduleAndResendsUnansweredCommands) {
    handler.Poll(3, 16, info, 100);  // not logged in: nothing
    EXPECT_TRUE(port.sent.empty());
    EXPECT_FALSE(handler.Poll(3, 9, info, 100));  // all sent: nothing to retry soon
    ASSERT_EQ(port.sent.size(), 8u);              // slot 8 waits for the object regions
    EXPECT_EQ(port.sent[0].text, "<CMD ID=\"24578\"/>");
    EXPECT_EQ(port.sent[0].tag, 256u);
    EXPECT_EQ(port.sent[7].text, "<CMD ID=\"32783\"/>");
    EXPECT_EQ(port.sent[7].tag, 263u);

    // Status list answered: asked again 4 s later; the others 30 s after sending.
    EXPECT_TRUE(Reply(256, "<RESPONSE RET=\"0\"><CHList></CHList></RESPONSE>"));
    EXPECT_TRUE(Reply(260, "<RESPONSE RET=\"0\"/>"));
    port.sent.clear();
    handler.Poll(3, 9, info, 104);
    EXPECT_EQ(port.sent.size(), 1u);  // slot 8 (regions answered); slot 0 not yet
    EXPECT_EQ(port.sent[0].tag, 264u);
    port.sent.clear();
    handler.Poll(3, 9, info, 105);
    ASSERT_EQ(port.sent.size(), 1u);
    EXPECT_EQ(port.sent[0].tag, 256u);
    port.sent.clear();
    handler.Poll(3, 9, info, 131);
    std::vector<uint32_t> tags;
    for (auto& s : port.sent) tags.push_back(s.tag);
    EXPECT_EQ(tags, (std::vector<uint32_t>{257, 258, 259, 261, 262, 263}));

    // A failed send leaves the slot to be asked on the next pass, and says
    // so: that pass comes after 10 ms, not at the next second.
    ServiceInfo fresh;
    port.sendResult = 0;
    EXPECT_TRUE(handler.Poll(3, 9, fresh, 200));
    EXPECT_EQ(fresh.poll[0].state, kPollNever);

    // Link lost: once the status list is stale, the channels are reset and
    // reported, and the lists asked again.
    port.posts.clear();
    info.channels[5].status = 8;
    info.poll[3].state = kPollAnswered;
    handler.Poll(3, 1, info, 200);
    ASSERT_EQ(port.posts.size(), 64u);
    EXPECT_EQ(port.posts[4], (std::vector<int32_t>{13066, 3, 5, 8}));
    EXPECT_EQ(info.poll[0].state, kPollNever);
    EXPECT_EQ(info.poll[3].state, kPollNever);
}

TEST_F(IncomingTest, ChannelStatusTypeListAndInformationReplies) {
    info.channels[2].status = 1 | 2048;  // detection bit set
    Reply(256,
          "<RESPONSE><CHList>"
          "<CH No=\"1\"><Connected>1</Connected><RecordMode>-1</RecordMode><FPS>25</FPS></CH>"
          "<CH No=\"2\"><Connected>1</Connected><RecordMode>-1</RecordMode></CH>"
          "<CH No=\"3\"><Connected>1</Connected><RecordMode>0</RecordMode></CH>"
          "<CH No=\"4\"><Connected>0</Connected></CH>"
          "</CHList></RESPONSE>");
    EXPECT_EQ(port.posts,
              (std::vector<std::vector<int32_t>>{{13066, 3, 1, 1}, {13066, 3, 2, 1}, {13066, 3, 3, 8}}));
    EXPECT_EQ(info.channels[1].fps, 25);
    EXPECT_EQ(info.poll[0].state, kPollAgain);

    // Ignored after the recorder announced its shutdown.
    port.posts.clear();
    Reply(256, "<RESPONSE><CHList><CH No=\"1\"><Connected>0</Connected></CH></CHList></RESPONSE>", true);
    EXPECT_TRUE(port.posts.empty());

    // Type list: the first value is stored, a different one reported once.
    Reply(320, "<RESPONSE><TypeList><Type ID=\"1\"><Value>7</Value></Type></TypeList></RESPONSE>");
    Reply(320, "<RESPONSE><TypeList><Type ID=\"1\"><Value>7</Value></Type></TypeList></RESPONSE>");
    EXPECT_TRUE(port.posts.empty());
    Reply(320, "<RESPONSE><TypeList><Type ID=\"1\"><Value>9</Value></Type></TypeList></RESPONSE>");
    EXPECT_EQ(port.posts, (std::vector<std::vector<int32_t>>{{13086, 3, 9}}));

    Reply(257,
          "<RESPONSE><CHList><CH No=\"2\"><Name>Gate &amp; yard</Name><AudioOutFMT>G711</AudioOutFMT>"
          "<AudioOutSampleRate>8000</AudioOutSampleRate></CH></CHList></RESPONSE>");
    EXPECT_EQ(info.channels[2].name, "Gate & yard");
    EXPECT_EQ(info.channels[2].audioOutSampleRate, 8000);
    Reply(258, "<RESPONSE><TimeZone>-5</TimeZone></RESPONSE>");
    EXPECT_EQ(info.timeZone, -5);
    Reply(
        263,
        "<RESPONSE RET=\"0\"><Param><CH ID=\"2\"><Manual><PostAlarmLength>45</PostAlarmLength></Manual></CH>"
        "<CH ID=\"3\"><Manual><PostAlarmLength>10</PostAlarmLength></Manual></CH></Param></RESPONSE>");
    EXPECT_EQ(info.channels[2].postAlarm, 45);
    EXPECT_EQ(info.channels[3].postAlarm, 10);
    Reply(263, "<RESPONSE RET=\"4\"/>");
    EXPECT_EQ(info.channels[2].postAlarm, 30);

    // Other tags are not this handler's.
    EXPECT_FALSE(Reply(512, "<RESPONSE/>"));
    EXPECT_FALSE(Reply(770, "<RESPONSE/>"));
}

TEST_F(IncomingTest, RegionListsAreScaledAndBounded) {
    Reply(260,
          "<RESPONSE><ROIList>"
          "<ROI CH=\"1\" ID=\"1\" Width=\"704\" Height=\"576\" LeftTopX=\"352\" LeftTopY=\"288\" "
          "RightBottomX=\"704\" RightBottomY=\"576\"/>"
          "<ROI CH=\"1\" ID=\"2\" LeftTopX=\"10\" LeftTopY=\"20\" RightBottomX=\"30\" RightBottomY=\"40\"/>"
          "<ROI CH=\"1\" ID=\"0\" LeftTopX=\"1\"/>"
          "<ROI CH=\"1\" ID=\"3\"/><ROI CH=\"1\" ID=\"4\"/>"
          "</ROIList></RESPONSE>");
    const DetectionRecord& d = info.channels[1].detection;
    EXPECT_EQ(d.objects[0].left, 5000);
    EXPECT_EQ(d.objects[0].top, 5000);
    EXPECT_EQ(d.objects[0].right, 10000);
    EXPECT_EQ(d.objects[0].bottom, 10000);
    EXPECT_EQ(d.objects[1].left, 10);  // no picture size: unscaled
    EXPECT_EQ(d.objects[2].id, 3);     // ID 0 skipped; the fourth region dropped
    EXPECT_EQ(info.poll[4].state, kPollAnswered);

    // Direction list: a polygon (ten points at most) when the item has no rectangle.
    std::string points;
    for (int i = 0; i < 12; ++i) points += "<Point X=\"" + std::to_string(i) + "\" Y=\"1\"/>";
    Reply(261, "<RESPONSE><ROIList><ROI CH=\"2\" ID=\"5\" Direction=\"1\"><PointList>" + points +
                   "</PointList></ROI></ROIList></RESPONSE>");
    EXPECT_EQ(info.channels[2].detection.polygonPoints, 10);
    EXPECT_EQ(info.channels[2].detection.directions[0].id, 5);

    // A reset empties the lists; the next one fills them from the first entry.
    handler.pcc_ResetChannels(3, info);
    EXPECT_EQ(info.channels[1].detection.objects[0].id, 0);
    Reply(260, "<RESPONSE><ROIList><ROI CH=\"1\" ID=\"9\"/></ROIList></RESPONSE>");
    EXPECT_EQ(info.channels[1].detection.objects[0].id, 9);
}

TEST_F(IncomingTest, DetectionEventsSetAndClearStatusBits) {
    info.channels[4].status = 1;
    // Direction crossing before the direction list was answered: the bit
    // and the expiry, nothing drawn.
    Notify(4099, "<EVENT CH=\"4\" Type=\"2004\" Index=\"1\"/>");
    EXPECT_EQ(port.posts.back(), (std::vector<int32_t>{13066, 3, 4, 1 | 2048}));
    EXPECT_EQ(info.channels[4].detection.expiry[1], 1000 + 8000);
    EXPECT_TRUE(drawn.items.empty());

    // A type the table does not list reports nothing.
    port.posts.clear();
    Notify(4099, "<EVENT CH=\"4\" Type=\"2005\"/>");
    EXPECT_TRUE(port.posts.empty());

    // Object loss with the object list answered: the region of that id is drawn.
    Reply(260, "<RESPONSE><ROIList><ROI CH=\"4\" ID=\"6\" LeftTopX=\"1\"/></ROIList></RESPONSE>");
    Notify(4099, "<EVENT CH=\"4\" Type=\"2003\" Index=\"6\"/>");
    EXPECT_EQ(info.channels[4].detection.objectEvents[0].id, 6);
    EXPECT_EQ(drawn.items.back(), (std::vector<int>{3, 4, 5, 0}));
    EXPECT_EQ(port.posts.back()[3], 1 | 2048 | 1024);

    // Its end clears the entry and the bit; an end whose bit is clear reports nothing.
    port.posts.clear();
    Notify(4100, "<EVENT CH=\"4\" Type=\"2003\" Index=\"6\"/>");
    EXPECT_EQ(info.channels[4].detection.objectEvents[0].id, 0);
    EXPECT_EQ(port.posts, (std::vector<std::vector<int32_t>>{{13066, 3, 4, 1 | 2048}}));
    Notify(4100, "<EVENT CH=\"4\" Type=\"2003\" Index=\"99\"/>");
    EXPECT_EQ(port.posts.size(), 1u);

    // A simulator's event leaves the channel's word as it is.
    info.simulatorIds[1] = 77;
    Notify(4099, "<EVENT CH=\"4\" Type=\"2002\" SimulatorID=\"77\"/>");
    EXPECT_EQ(info.channels[4].status, 1u | 2048);
    EXPECT_EQ(info.simulations[1].singleFlag, 1);
    EXPECT_EQ(drawn.items.back(), (std::vector<int>{3, 4, 3, 2}));

    // Motion blocks, face items (64 at most).
    Notify(4099, "<EVENT CH=\"4\" Type=\"2001\"><EventBlock>ff00</EventBlock><Row>9</Row></EVENT>");
    EXPECT_EQ(info.channels[4].detection.eventBlock, "ff00");
    EXPECT_EQ(info.channels[4].detection.blockRow, 9);
    std::string faces;
    for (int i = 0; i < 70; ++i)
        faces += "<EventROI><I1>1700000000</I1><I2>250</I2><I4>-70000</I4><I7>-3</I7></EventROI>";
    Notify(4099, "<EVENT CH=\"4\" Type=\"2103\"><EventROIList>" + faces + "</EventROIList></EVENT>");
    EXPECT_EQ(drawn.faces, 64);
    // A face's time and positions are taken whole.
    EXPECT_EQ(drawn.firstFace.v[0], 1700000000);
    EXPECT_EQ(drawn.firstFace.v[1], 250);
    EXPECT_EQ(drawn.firstFace.v[3], -70000);
    EXPECT_EQ(drawn.firstFace.v[6], -3);
}

TEST_F(IncomingTest, DetectionEventsExpireOnTheirTimers) {
    info.channels[6].status = 8;
    Notify(4099, "<EVENT CH=\"6\" Type=\"2004\" Index=\"1\"/>");         // 8 s
    Notify(4099, "<EVENT CH=\"6\" Type=\"2001\"><Row>3</Row></EVENT>");  // 333 ms
    Notify(4099, "<EVENT CH=\"6\" Type=\"2002\"/>");                     // no timer
    ASSERT_EQ(info.channels[6].status, 8u | 2048 | 256 | 512);
    port.posts.clear();
    drawn.items.clear();
    // Each pass names the earliest expiry still set, which the main thread
    // sleeps until.
    EXPECT_EQ(handler.ExpireDetectionItems(3, info, 1333), 1333);  // not yet past
    EXPECT_TRUE(port.posts.empty());
    EXPECT_EQ(handler.ExpireDetectionItems(3, info, 1334), 9000);
    EXPECT_EQ(port.posts, (std::vector<std::vector<int32_t>>{{13066, 3, 6, 8 | 2048 | 512}}));
    EXPECT_EQ(info.channels[6].detection.blockRow, 0);
    EXPECT_EQ(drawn.items, (std::vector<std::vector<int>>{{3, 6, 0, 0}}));
    EXPECT_EQ(handler.ExpireDetectionItems(3, info, 9001), 0);
    EXPECT_EQ(port.posts.back(), (std::vector<int32_t>{13066, 3, 6, 8 | 512}));
    EXPECT_EQ(drawn.items.back(), (std::vector<int>{3, 6, 1, 0}));
    port.posts.clear();
    EXPECT_EQ(handler.ExpireDetectionItems(3, info, 99999), 0);  // each timer ends once
    EXPECT_TRUE(port.posts.empty());
}

// Hostile or broken replies and notifications: each leaves the service's
// record as it was (AddressSanitizer catches a write outside it).
TEST_F(IncomingTest, MalformedAndHostileMessagesChangeNothing) {
    std::string many;
    for (int i = 0; i < 5000; ++i) many += "<CH No=\"65\"><Connected>1</Connected></CH>";
    std::string regions;
    for (int i = 0; i < 500; ++i) regions += "<ROI CH=\"1\" ID=\"" + std::to_string(i + 1) + "\"/>";
    const struct {
        uint32_t tag;  // 4099/4100: notification
        std::string text;
    } kCases[] = {
        {256, "<RESPONSE><CHList><CH No=\"1\"><Connected>1</Connected></CH>"},  // unterminated
        {256, "<RESPONSE><CHList>" + many + "</CHList></RESPONSE>"},
        {256,
         "<RESPONSE><CHList><CH No=\"-1\"><Connected>1</Connected></CH><CH No=\"0\"/>"
         "<CH No=\"99999999999999\"><Connected>1</Connected></CH></CHList></RESPONSE>"},
        {257, "<RESPONSE><CHList><CH No=\"65\"><Name>x</Name></CH></CHList></RESPONSE>"},
        {260, "<RESPONSE><ROIList><ROI CH=\"65\" ID=\"1\"/><ROI CH=\"0\" ID=\"1\"/></ROIList></RESPONSE>"},
        {261, "<RESPONSE><ROIList><ROI CH=\"2\" ID=\"-4\"/></ROIList></RESPONSE>"},
        {262, "<RESPONSE><ROIList><ROI CH=\"70\" ID=\"2\"/></ROIList></RESPONSE>"},
        {263,
         "<RESPONSE RET=\"0\"><CH ID=\"65\"><Manual><PostAlarmLength>1</PostAlarmLength></Manual></CH>"
         "</RESPONSE>"},
        {264, "<RESPONSE RET=\"0\"><EventList><Event CH=\"65\" Type=\"2002\"/></EventList></RESPONSE>"},
        {4099, "<EVENT CH=\"65\" Type=\"2001\"/>"},
        {4099, "<EVENT CH=\"0\" Type=\"2002\"/>"},
        {4099, "<EVENT CH=\"1\" Type=\"2008\""},
        {4099, std::string("\0\0\0", 3)},
        {4100, "<EVENT CH=\"-3\" Type=\"2002\"/>"},
        {4100, "not xml at all"},
    };
    for (const auto& c : kCases) {
        port.posts.clear();
        const ServiceInfo before = info;
        if (c.tag == 4099 || c.tag == 4100)
            handler.OnDetection(3, info, c.tag == 4100, c.text.data(), c.text.size(), 1000);
        else
            Reply(c.tag, c.text);
        EXPECT_TRUE(port.posts.empty()) << c.text.substr(0, 80);
        for (int ch = 1; ch <= kInfoChannels; ++ch) {
            EXPECT_EQ(info.channels[ch].status, before.channels[ch].status) << c.text.substr(0, 80);
            EXPECT_EQ(info.channels[ch].name, before.channels[ch].name);
            EXPECT_EQ(info.channels[ch].detection.objects[0].id, before.channels[ch].detection.objects[0].id);
            EXPECT_EQ(info.channels[ch].detection.singleFlag, 0);
            EXPECT_EQ(info.channels[ch].postAlarm, 30);
        }
    }
    // Far more regions than a channel holds: only its three entries fill.
    Reply(260, "<RESPONSE><ROIList>" + regions + "</ROIList></RESPONSE>");
    EXPECT_EQ(info.channels[1].detection.objects[2].id, 3);
}

TEST(LocalServiceCommand, ComposesTheMediaLinkCommands) {
    EXPECT_EQ(
        LocalServiceCommand(kCmdLocalTunnelOpen, 3, 65528, 2),
        "<CMD "
        "ID=\"22541\"><UserData>3</UserData><Param><LocalService>1</LocalService><GroupID>65528</GroupID>"
        "<CH>2</CH></Param></CMD>");
    EXPECT_EQ(LocalServiceCommand(kCmdLocalAudioStop, 3, 0, 5),
              "<CMD ID=\"22544\"><UserData>3</UserData><Param><GroupID>0</GroupID><CH>5</CH></Param></CMD>");
}

TEST_F(IncomingTest, CameraBackupAnswersAreReadForTheirCommandOnly) {
    CameraBackupAnswer a;
    const std::string ok =
        "<RESPONSE TYPE=\"CMD\" ID=\"28677\" RET=\"0\"><UserData>1</UserData><CHList>"
        "<CH ID=\"2\" AVI=\"1\"><EndTime>500</EndTime></CH><CH ID=\"3\"></CH></CHList></RESPONSE>";
    ASSERT_TRUE(ParseCameraBackupAnswer(ok.data(), ok.size(), &a));
    EXPECT_EQ(a.ret, 0);
    EXPECT_EQ(a.userData, 1);
    EXPECT_TRUE(a.avi);
    EXPECT_EQ(a.endTimes, (std::vector<std::pair<int, int>>{{2, 500}, {3, -1}}));
    const std::string other = "<RESPONSE ID=\"28678\" RET=\"0\"/>";
    EXPECT_FALSE(ParseCameraBackupAnswer(other.data(), other.size(), &a));
    EXPECT_FALSE(ParseCameraBackupAnswer("<RESPONSE ID=\"28677\"", 20, &a));
    std::string many = "<RESPONSE ID=\"28677\"><CHList>";
    for (int i = 0; i < 100; ++i) many += "<CH ID=\"1\"/>";
    many += "</CHList></RESPONSE>";
    ASSERT_TRUE(ParseCameraBackupAnswer(many.data(), many.size(), &a));
    EXPECT_EQ(a.endTimes.size(), 64u);
    EXPECT_EQ(a.ret, -1);
    EXPECT_FALSE(a.avi);
}

}  // namespace
