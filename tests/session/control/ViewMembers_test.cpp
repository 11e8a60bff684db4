// Detection simulations shown on views, previews and snapshots of views,
// against the real display registry and a stand-in for the control.
#include "session/control/ViewMembers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "core/XMLU.h"
#include "platform/rt/Clock.h"
#include "session/control/VideoDisp.h"
#include "tests/session/control/FakeMemberPort.h"

using namespace std::chrono_literals;

namespace {

struct OverlayView : DrawCOM {
    std::atomic<int> filled{0};
    std::vector<std::string> texts;
    long AddFilledRectangle(long, long, long, long, long, long, long, long) override { return ++filled; }
    void OverlayText(const std::string& text) override { texts.push_back(text); }
};

class ViewMembersTest : public ::testing::Test {
protected:
    void SetUp() override {
        XMLU_Init();
        rt::SetClock(&clock);
        port.AddRecorder(2);
        port.AddRecorder(3, 9, 1);  // a camera
        port.AddRecorder(4, 16);    // not logged in
        for (int i = 0; i < 6; ++i) {
            views.push_back(std::make_shared<OverlayView>());
            ASSERT_GE(registry.SetDrawCOM(views.back().get(), 2, i + 1, 0, 0, kVdLive), 1);
        }
    }
    void TearDown() override {
        registry.Clear();
        rt::SetClock(nullptr);
        XMLU_Release();
    }
    ViewMemberLinks Links() {
        ViewMemberLinks l;
        l.registry = &registry;
        l.link = [this](int id, uint32_t ch, int32_t) {
            links.push_back("link " + std::to_string(id) + "/" + std::to_string(ch));
            return 0;
        };
        l.unlink = [this](int id, uint32_t ch, int32_t) {
            links.push_back("unlink " + std::to_string(id) + "/" + std::to_string(ch));
            return 0;
        };
        l.localTunnel = [](int, int) { return 1; };
        l.releaseLocalTunnel = [](int, int) { return 1; };
        l.pcc_RequestSnapshotFrame = [this](int, int, int) { return snapshotAccepted ? 0 : -1; };
        l.editInfo = [this](int id, const std::function<void(ServiceInfo&)>& f) {
            if (id < 0 || id >= 8) return false;
            f(info[id]);
            return true;
        };
        return l;
    }
    std::vector<std::vector<int32_t>> Statuses(uint16_t type) {
        std::vector<std::vector<int32_t>> v;
        for (auto& r : port.Posts())
            if (r.type == type) v.push_back(r.words);
        return v;
    }
    int Owner(int channel) {
        int owner = -1;
        registry.GetViewOwner(2, channel, views[channel - 1].get(), &owner);
        return owner;
    }
    void Reply(int service, uint32_t tag, const std::string& text) {
        members.OnReply(service, tag, text.data(), text.size());
    }
    static std::string Start(int type, const std::string& extra = {}) {
        return "<CMD ID=\"32822\"><Param><Type>" + std::to_string(type) + "</Type>" + extra +
               "</Param></CMD>";
    }
    static std::string Started(int ret, int slot, int simulator) {
        return "<RESPONSE ID=\"32822\" RET=\"" + std::to_string(ret) + "\"><SimulatorID>" +
               std::to_string(simulator) + "</SimulatorID><UserData>" + std::to_string(slot) +
               "</UserData></RESPONSE>";
    }

    rt::ManualClock clock;
    FakeMemberPort port;
    CVideoDisp registry;
    std::vector<std::shared_ptr<OverlayView>> views;
    std::vector<std::string> links;
    std::array<ServiceInfo, 8> info{};
    bool snapshotAccepted = true;
    ViewMembers members{port, Links()};
};

TEST_F(ViewMembersTest, SimulationsRunOnTheirViewsAndReportTheirStates) {
    OverlayView stranger;
    EXPECT_EQ(members.StartITLSimulation(Start(8), &stranger), -1);
    EXPECT_EQ(members.StartITLSimulation(Start(0), views[0].get()), -31);
    EXPECT_EQ(members.StartITLSimulation("<CMD", views[0].get()), -31);
    EXPECT_EQ(Owner(1), 0);
    EXPECT_TRUE(port.Sends().empty());

    // The start draws the simulation's regions on its view and names its slot.
    const std::string regions =
        "<ROIList><ROI ID=\"1\" LeftTopX=\"10\" LeftTopY=\"20\" RightBottomX=\"30\" "
        "RightBottomY=\"40\"/></ROIList>";
    ASSERT_EQ(members.StartITLSimulation(Start(8, regions), views[0].get()), 0);
    auto sent = port.Sends();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].tag, kTagSimulation);
    EXPECT_NE(sent[0].text.find("</Param><UserData>0</UserData></CMD>\n"), std::string::npos) << sent[0].text;
    EXPECT_EQ(views[0]->filled, 1);
    EXPECT_EQ(Owner(1), 1);
    EXPECT_EQ(info[2].simulations[0].objects[0].id, 1);

    // Answered: the recorder's simulator id names the simulation from now on.
    Reply(5, kTagSimulation, Started(0, 0, 3));  // another service: ignored
    Reply(2, kTagSimulation, Started(0, 0, 3));
    Reply(2, kTagSimulation, Started(0, 0, 4));  // answered already: ignored
    EXPECT_EQ(Owner(1), 3);
    EXPECT_EQ(info[2].simulatorIds[2], 3);
    EXPECT_EQ(info[2].simulations[2].objects[0].id, 1);
    const std::string status = "<NOTIFY SimulatorID=\"3\"/>";
    members.OnSimulationNotification(2, status.data(), status.size());
    EXPECT_EQ(Statuses(kRecSimulationStatus), (std::vector<std::vector<int32_t>>{{0, 0, 2}, {0, 0, 3}}));

    // The recorder's events of simulator 3 are drawn on its view, others nowhere.
    DetectionRecord events;
    events.objectEvents[0] = DetectionRegion{1, 1, 9, 9, 4, 0};
    const int before = views[0]->filled;
    members.ShowSimulationEvent(2, 5, 3, events);
    EXPECT_EQ(views[0]->filled, before + 1);
    members.ShowSimulationEvent(2, 5, 2, events);
    members.ShowSimulationEvent(6, 5, 3, events);
    EXPECT_EQ(views[0]->filled, before + 1);

    // Four at a time; a refused start frees its slot and its view.
    members.SetFaceCountPrefix("In:", "Avg:");
    for (int slot = 1; slot < 4; ++slot)
        ASSERT_EQ(members.StartITLSimulation(Start(slot == 3 ? 128 : 16), views[slot].get()), slot);
    EXPECT_EQ(members.StartITLSimulation(Start(8), views[4].get()), -2);
    ASSERT_FALSE(views[3]->texts.empty());
    EXPECT_EQ(views[3]->texts.back(), "In:0\nAvg:0");
    Reply(2, kTagSimulation, Started(5, 1, 0));
    EXPECT_EQ(Statuses(kRecSimulationStatus).back(), (std::vector<int32_t>{0, 1, -1}));
    EXPECT_EQ(Owner(2), 0);
    EXPECT_EQ(members.StartITLSimulation(Start(8), views[4].get()), 1);

    // Stops: ids outside the slots refused, a free slot sends nothing.
    port.Clear();
    EXPECT_EQ(members.StopITLSimulation(4), -1);
    EXPECT_EQ(members.StopITLSimulation(-1), -1);
    EXPECT_EQ(members.StopITLSimulation(0), 1);
    EXPECT_EQ(members.StopITLSimulation(0), 1);
    sent = port.Sends();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].text, "<CMD ID=\"32823\"><Param><SimulatorID>3</SimulatorID></Param></CMD>");
    EXPECT_EQ(Owner(1), 0);
    EXPECT_EQ(info[2].simulations[2].objects[0].id, 0);

    // The link goes: every remaining simulation ends with status 0.
    port.Clear();
    members.OnLinkLoss(2);
    EXPECT_EQ(Statuses(kRecSimulationStatus),
              (std::vector<std::vector<int32_t>>{{0, 1, 0}, {0, 2, 0}, {0, 3, 0}}));

    // A start that cannot be sent frees everything again.
    port.sendResult = 0;
    EXPECT_EQ(members.StartITLSimulation(Start(8), views[5].get()), -5);
    EXPECT_EQ(Owner(6), 0);
    port.sendResult = 1;
    EXPECT_EQ(members.StartITLSimulation(Start(8), views[5].get()), 0);
}

TEST_F(ViewMembersTest, APreviewNeedsItsServiceAndAnId) {
    OverlayView stranger;
    EXPECT_EQ(members.StartPreview(200, "<CMD/>", &stranger), -1);
    EXPECT_EQ(members.StartPreview(7, "<CMD/>", &stranger), -1);
    EXPECT_EQ(members.StartPreview(4, "<CMD/>", &stranger), -23);
    EXPECT_EQ(members.StartPreview(3, "<CMD/>", &stranger), -4);

    // The recorder names the preview; the view shows it as a live channel.
    auto start = [&](DrawCOM* view, const std::string& reply) {
        port.Clear();
        std::atomic<long> result{0};
        std::thread host([&] { result = members.StartPreview(2, "<CMD ID=\"22546\"/>", view); });
        EXPECT_TRUE(Eventually([&] { return !port.Sends().empty(); }));
        if (reply.empty()) {
            for (int i = 0; i < 200 && result == 0; ++i) {
                std::this_thread::sleep_for(30ms);
                clock.Advance(1s);
            }
        } else {
            Reply(5, kTagPreview, "<RESPONSE><ID>9</ID></RESPONSE>");  // not awaited from there
            Reply(2, kTagPreview, reply);
        }
        host.join();
        return result.load();
    };
    auto a = std::make_shared<OverlayView>(), b = std::make_shared<OverlayView>(),
         c = std::make_shared<OverlayView>();
    ASSERT_EQ(start(a.get(), "<RESPONSE><ID>5</ID></RESPONSE>"), 1);
    EXPECT_EQ(port.Sends()[0].tag, kTagPreview);
    int service = -1, channel = -1;
    EXPECT_EQ(registry.LocateDrawCOM(a.get(), &service, &channel, nullptr, nullptr), 1);
    EXPECT_EQ(std::make_pair(service, channel), std::make_pair(2, 5));
    EXPECT_EQ(links, std::vector<std::string>{"link 2/5"});
    EXPECT_EQ(start(c.get(), ""), -3);  // no reply within 3 s on the clock
    EXPECT_EQ(start(c.get(), "<RESPONSE><ID>0</ID></RESPONSE>"), -6);
    // An id the registry cannot hold is stopped again.
    EXPECT_EQ(start(c.get(), "<RESPONSE><ID>70</ID></RESPONSE>"), -6);
    EXPECT_EQ(port.Sends().back().text, "<CMD ID=\"22547\"><Param><ID>70</ID></Param></CMD>");
    EXPECT_EQ(links.back(), "unlink 2/70");
    ASSERT_EQ(start(b.get(), "<RESPONSE><ID>6</ID></RESPONSE>"), 1);
    EXPECT_EQ(members.StartPreview(2, "<CMD/>", c.get()), -2);

    EXPECT_EQ(members.StopPreview(c.get()), -1);
    port.Clear();
    EXPECT_EQ(members.StopPreview(a.get()), 1);
    ASSERT_EQ(port.Sends().size(), 1u);
    EXPECT_EQ(port.Sends()[0].text, "<CMD ID=\"22547\"><Param><ID>5</ID></Param></CMD>");
    EXPECT_EQ(port.Sends()[0].tag, kTagPreviewStop);
    EXPECT_EQ(registry.LocateDrawCOM(a.get(), nullptr, nullptr, nullptr, nullptr), 0);
    members.OnServiceClosed(2);
    EXPECT_EQ(links.back(), "unlink 2/6");
    EXPECT_EQ(members.StopPreview(b.get()), -1);
}

TEST_F(ViewMembersTest, SnapshotsBecomeBitmapFiles) {
    const auto dir = std::filesystem::temp_directory_path() / ("vmsnap" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "a.bmp").string();
    OverlayView stranger;
    EXPECT_EQ(members.GetSnapshot(path, &stranger), -1);
    EXPECT_EQ(members.GetSnapshot("", views[0].get()), -1);
    snapshotAccepted = false;
    EXPECT_EQ(members.GetSnapshot(path, views[0].get()), -1);
    const uint8_t rgb[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    members.OnSnapshotFrame(2, 1, 0, rgb, 2, 2);  // the refused request left no path
    EXPECT_TRUE(port.Posts().empty());

    snapshotAccepted = true;
    ASSERT_EQ(members.GetSnapshot(path, views[0].get()), 1);
    members.OnSnapshotFrame(2, 1, 0, rgb, 2, 2);
    members.OnSnapshotFrame(2, 1, 0, rgb, 2, 2);  // taken once
    auto posts = port.Posts();
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].type, kRecSnapshotFile);
    EXPECT_EQ(posts[0].words[0], 1);
    EXPECT_EQ(std::string(posts[0].text.c_str()), path);
    std::ifstream f(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), 54u + 12u);
    EXPECT_EQ(bytes.substr(0, 2), "BM");
    int32_t height = 0;
    std::memcpy(&height, bytes.data() + 22, 4);
    EXPECT_EQ(height, -2);  // top-down
    EXPECT_EQ(bytes.substr(54), std::string(reinterpret_cast<const char*>(rgb), 12));

    // A file that cannot be written is reported as a failure.
    port.Clear();
    const std::string missing = (dir / "no" / "b.bmp").string();
    ASSERT_EQ(members.GetSnapshot(missing, views[1].get()), 1);
    members.OnSnapshotFrame(2, 2, 0, rgb, 2, 2);
    ASSERT_EQ(port.Posts().size(), 1u);
    EXPECT_EQ(port.Posts()[0].words[0], -1);
    EXPECT_EQ(std::string(port.Posts()[0].text.c_str()), missing);
    std::filesystem::remove_all(dir);
}

}  // namespace
