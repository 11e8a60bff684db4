// Display objects on the session control against the system's own
// listening side on 127.0.0.2, extended to answer the login and the
// playback commands: a live view gets the channel's 24-bit pictures, a
// playback group opens, follows the actions and closes, manual recording
// starts and stops.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "platform/rt/Clock.h"
#include "session/VornControlCOM.h"
#include "session/media/BFC.h"
#include "session/media/MEDR.h"
#include "session/media/MPR.h"
#include "tests/session/control/RecorderPeer.h"

using namespace peertest;
using namespace std::chrono_literals;

namespace {

struct RecordingView : DrawCOM {
    std::mutex lock;
    std::vector<uint8_t> buffer;
    std::vector<long> sizes;  // width, height, shown width, shown height of each picture
    std::string status;
    uint8_t* PictureBuffer(long* size) override {
        *size = static_cast<long>(buffer.size());
        return buffer.data();
    }
    void EnlargeBuffer(long size) override { buffer.resize(static_cast<std::size_t>(size)); }
    long FrameWritten(const uint8_t*, long bytes, long w, long h, long tw, long th) override {
        std::lock_guard lk(lock);
        if (bytes) sizes.insert(sizes.end(), {w, h, tw, th});
        return 0;
    }
    void StatusText(const std::string& t) override { status = t; }
    long AddRectangle(long x, long y, long w, long h, long, long, long, long) override {
        std::lock_guard lk(lock);
        rects.push_back(std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(w) + "," +
                        std::to_string(h));
        return static_cast<long>(rects.size());
    }
    std::vector<std::string> Rects() {
        std::lock_guard lk(lock);
        return rects;
    }
    std::vector<std::string> rects;  // rectangles drawn on the picture
    std::size_t Pictures() {
        std::lock_guard lk(lock);
        return sizes.size() / 4;
    }
};

// Commands the recorder saw, by id.
std::mutex g_lock;
std::vector<std::string> g_commands;
std::atomic<uint16_t> g_conn{0};  // the control's connection, for notifications

std::string Element(const std::string& text, const std::string& name) {
    const auto a = text.find("<" + name + ">");
    if (a == std::string::npos) return "";
    const auto b = text.find("</" + name + ">", a);
    return text.substr(a + name.size() + 2, b - a - name.size() - 2);
}

void AnswerViewCommands(RecorderPeer& peer, uint16_t conn, uint32_t kind, uint32_t tag,
                        const std::string& text) {
    if (kind != 1) return;
    g_conn = conn;
    const std::string id = text.substr(9, text.find('"', 9) - 9);
    std::string reply = "<RESPONSE ID=\"" + id + "\" RET=\"0\">";
    if (id == "4107") {
        peer.WriteTo(conn, 2, tag, reply + "</RESPONSE>");
        return;
    }
    {
        std::lock_guard lk(g_lock);
        g_commands.push_back(text);
    }
    if (id == "20481") reply += "<UserData>" + Element(text, "UserData") + "</UserData><GroupID>5</GroupID>";
    if (id == "20486")
        reply += "<UserData>" + Element(text, "UserData") + "</UserData><GroupID>" +
                 Element(text, "GroupID") + "</GroupID><CH>" + Element(text, "CH") + "</CH>";
    peer.WriteTo(conn, 2, tag, reply + "</RESPONSE>");
}

std::vector<std::string> Commands(const std::string& id) {
    std::lock_guard lk(g_lock);
    std::vector<std::string> v;
    for (const std::string& c : g_commands)
        if (c.rfind("<CMD ID=\"" + id + "\"", 0) == 0) v.push_back(c);
    return v;
}

// The service's status events as the host sees them.
struct StatusEvents : DVornControlCOMEvents {
    std::vector<long> statuses;
    void OnNotifyServiceStatus(long, long status) override { statuses.push_back(status); }
};

class ViewsTest : public ::testing::Test {
protected:
    void SetUp() override {
        rt::SetClock(&clock);
        {
            std::lock_guard lk(g_lock);
            g_commands.clear();
        }
        peer.SetDataHook(AnswerViewCommands);
        control = CreateVornControl();
        control->Advise(&sink);
    }
    void TearDown() override {
        if (writer.cache) BFC_CloseSession(&writer);
        if (feed) MPR_UnlinkBuffer(feed);
        control.reset();
        rt::SetClock(nullptr);
    }
    template <class Pred>
    bool TickUntil(Pred done, int seconds = 40) {
        for (int i = 0; i < seconds * 10; ++i) {
            control->Tick();
            if (done()) return true;
            std::this_thread::sleep_for(10ms);
            if (i % 10 == 9) clock.Advance(1s);
        }
        return done();
    }
    rt::ManualClock clock;
    ListeningSide side;
    RecorderPeer peer;
    std::unique_ptr<DVornControlCOM> control;
    StatusEvents sink;
    BfcCache* feed = nullptr;
    BfcSession writer;
};

TEST_F(ViewsTest, ALiveViewShowsPicturesAndAPlaybackGroupFollowsTheActions) {
    const long id = control->ConnectService(kHost, side.port, "admin", "pw", "Caddow Feltmark");
    ASSERT_EQ(id, 0);
    // Hosts bind views once they have heard of the login (the same tick
    // hands the recorder to the media player).
    ASSERT_TRUE(TickUntil([&] { return !sink.statuses.empty() && sink.statuses.back() == 9; }));

    auto live = std::make_shared<RecordingView>(), second = std::make_shared<RecordingView>();
    ASSERT_EQ(control->RegisterDrawCOM(live.get(), 0, 1, id), 1);
    ASSERT_EQ(control->RegisterDrawCOMChildView(second.get(), 0, 1, id), 1);
    EXPECT_EQ(control->ShowStatusBar(live.get(), 1, 3), 1);
    EXPECT_EQ(live->status, "CH 1 -  - [0 fps]");

    // The channel's decoded pictures: written where the media player keeps
    // them, delivered to both views at their own size.
    int server = -1;
    ASSERT_TRUE(WaitFor([&] { return (server = MEDR_FindServer(kHost, side.port)) >= 0; }));
    feed = MPR_LinkBuffer(static_cast<uint32_t>(server), 1, 1, 0);
    ASSERT_NE(feed, nullptr);
    ASSERT_EQ(BFC_OpenSession(&writer, feed, BFC_WRITER, 1), 0);
    const uint32_t w = 64, h = 48;
    // A live view may miss a picture (the newest wins): each is written
    // again until one arrives.
    for (int k = 0; k < 3; ++k) {
        ASSERT_TRUE(WaitFor(
            [&] {
                uint8_t* data = nullptr;
                uint32_t got = 0;
                if (BFC_GetBuffer(&writer, w * h * 3, 0, &data, &got) != 0) return false;
                for (uint32_t i = 0; i < w * h * 3; ++i) data[i] = static_cast<uint8_t>(i * 7 + k);
                *writer.userData = BfcUserData{1000, 40, w, h, 1, 0};
                BFC_ReleaseBuffer(&writer, 0);
                return WaitFor([&] { return live->Pictures() > static_cast<std::size_t>(k); }, 100ms);
            },
            10000ms))
            << k;
    }
    ASSERT_TRUE(WaitFor([&] { return second->Pictures() >= 1; }));

    EXPECT_EQ(std::vector<long>(live->sizes.begin(), live->sizes.begin() + 4),
              (std::vector<long>{64, 48, 64, 48}));
    ASSERT_EQ(live->buffer.size(), w * h * 3);
    EXPECT_EQ(live->buffer[5], static_cast<uint8_t>(5 * 7 + 2));
    EXPECT_EQ(control->GetVideoResolution(live.get()), "64,48");

    // Faces the recorder reports are boxed, moved on to each picture's time,
    // on a view whose mode shows them.
    EXPECT_EQ(control->SetEventDisplayMode(live.get(), 0x20, 1), 1);
    ASSERT_TRUE(peer.WriteTo(g_conn, 3, 4099,
                             "<EVENT CH=\"1\" Type=\"2103\"><EventROIList><EventROI><I1>1000</I1><I2>0</I2>"
                             "<I3>4</I3><I4>20480</I4><I5>10240</I5><I6>100</I6><I7>0</I7></EventROI>"
                             "</EventROIList></EVENT>"));
    ASSERT_TRUE(WaitFor(
        [&] {
            uint8_t* data = nullptr;
            uint32_t got = 0;
            if (BFC_GetBuffer(&writer, w * h * 3, 0, &data, &got) != 0) return false;
            std::fill(data, data + w * h * 3, uint8_t(0));
            *writer.userData = BfcUserData{1000, 40, w, h, 1, 0};
            BFC_ReleaseBuffer(&writer, 0);
            return WaitFor([&] { return !live->Rects().empty(); }, 100ms);
        },
        10000ms));
    // Centre (20, 10) px moving 100/1024 px a millisecond, 40 ms on: x 24.
    EXPECT_EQ(live->Rects().front(), "20,6,8,8");
    EXPECT_TRUE(second->Rects().empty());

    // No joystick attached: the joystick starts for the channel all the same,
    // so one plugged in later steers it.
    EXPECT_EQ(control->JoystickCtrl(live.get(), true), 1);
    EXPECT_EQ(control->JoystickCtrl(live.get(), false), 1);
    RecordingView stranger;
    EXPECT_EQ(control->JoystickCtrl(&stranger, true), -1);

    // Manual recording of the shown channel.
    EXPECT_EQ(control->ControlManualRecord(live.get(), 1), 1);
    EXPECT_EQ(control->ManualRecord(live.get()), 1);
    EXPECT_EQ(control->ControlManualRecord(live.get(), 0), 1);
    ASSERT_TRUE(WaitFor([&] { return Commands("24579").size() == 1 && Commands("24580").size() == 1; }));

    // A playback group: opened by the first view, the channel added when it answers.
    auto pb = std::make_shared<RecordingView>();
    EXPECT_EQ(control->Playback(2, 1, 0), -40);
    ASSERT_EQ(control->RegisterDrawCOM(pb.get(), 1, 2, id), 1);
    ASSERT_TRUE(WaitFor([&] { return control->LinkType(pb.get()) == 1; }));
    ASSERT_TRUE(WaitFor([&] { return Commands("20486").size() == 1; }));
    EXPECT_EQ(Element(Commands("20486")[0], "GroupID"), "5");
    for (auto [action, direction] : {std::pair{2L, 1L}, {1L, 0L}, {4L, 1L}, {4L, 1L}, {4L, -1L}, {0L, 0L}})
        EXPECT_EQ(control->Playback(action, direction, 1700000000), 1);
    ASSERT_TRUE(WaitFor([&] { return Commands("20491").size() == 6; }));
    const std::vector<std::string> sent = Commands("20491");
    const char* speeds[] = {"0", "0", "2", "4", "2", "0"};
    const char* directions[] = {"1", "0", "1", "1", "-1", "0"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(Element(sent[i], "GroupID"), "5");
        EXPECT_EQ(Element(sent[i], "Speed"), speeds[i]) << i;
        EXPECT_EQ(Element(sent[i], "Direction"), directions[i]) << i;
    }
    EXPECT_EQ(control->PlaybackAction(), 0);
    EXPECT_EQ(control->UnregisterDrawCOM(pb.get()), 1);
    ASSERT_TRUE(WaitFor([&] { return Commands("20487").size() == 1 && Commands("20482").size() == 1; }));
    EXPECT_EQ(control->LinkType(pb.get()), -1);

    EXPECT_EQ(control->UnregisterDrawCOM(live.get()), 1);
    EXPECT_EQ(control->UnregisterDrawCOMChildView(second.get()), 1);
}

}  // namespace
