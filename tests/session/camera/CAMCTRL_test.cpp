// Camera control against a stand-in engine: what each builder asks the
// engine for (type, group, mode, video id, slots, result buffer), the
// arguments it refuses, the readers' checks, and the life of camera records
// and requests through both sends.
#include "session/camera/CAMCTRL.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <tuple>
#include <vector>

#include "tests/session/camera/FakeCgiEngine.h"

namespace camctrltest {
namespace {

struct Answered {
    int status, type, extra, brand;
    bool get;  // through the get callback
};

class CamCtrlTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(CAMCTRL_Init({}), 0); }
    void TearDown() override {
        while (CAMCTRL_UserCount() > 0) CAMCTRL_Shutdown();
    }
    CamCallback Recorder(bool get) {
        return [this, get](int status, CamRequest*, CameraRecord* c, int type, int extra) {
            std::lock_guard lk(m_lock);
            m_answers.push_back({status, type, extra, c->brand, get});
        };
    }
    std::vector<Answered> Answers() {
        std::lock_guard lk(m_lock);
        return m_answers;
    }
    bool WaitAnswers(std::size_t n) {
        return WaitFor([&] { return Answers().size() >= n; });
    }
    CameraRecord* Add(int brand = 1) {
        return CAMCTRL_AddCamera("127.0.0.3", 80, "admin", "pw", brand, Recorder(true), Recorder(false), 5);
    }

    FakeCgiEngine m_engine;  // installed before the first start
    std::mutex m_lock;
    std::vector<Answered> m_answers;
};

using Slots = std::map<int, std::string>;
struct BuilderRow {
    const char* name;
    std::function<int(CameraRecord*, char*, int)> call;
    int type, group, mode, video;
    Slots slots;
    bool buffer;
};

TEST_F(CamCtrlTest, EachBuilderAsksForItsGroupWithItsSlots) {
    const int three[] = {3, 1, 2};
    const BuilderRow rows[] = {
        {"system", [](auto c, auto, int) { return CAMCTRL_GetSystemInfo(c); }, 7, 5, 0, 0, {}, false},
        {"presets", [](auto c, auto, int) { return CAMCTRL_GetPresetList(c, 2); }, 10, 8, 0, 2, {}, false},
        {"move, no width",
         [](auto c, auto, int) { return CAMCTRL_PtzMove(c, 3, 8, 10, "1,2", -1, 480); },
         21,
         6,
         1,
         3,
         {{8, "10"}, {9, "8"}, {21, "1,2"}, {23, "480"}},
         false},
        {"zoom",
         [](auto c, auto, int) { return CAMCTRL_PtzZoom(c, 1, 1, 7, nullptr, 640, -1); },
         22,
         6,
         1,
         1,
         {{10, "1"}, {8, "7"}, {22, "640"}},
         false},
        {"focus",
         [](auto c, auto, int) { return CAMCTRL_PtzFocus(c, 1, 0, 1); },
         23,
         6,
         1,
         1,
         {{11, "0"}, {8, "1"}},
         false},
        {"focus auto",
         [](auto c, auto, int) { return CAMCTRL_PtzFocusAuto(c, 1); },
         23,
         6,
         1,
         1,
         {{7, "1"}},
         false},
        {"iris, any speed",
         [](auto c, auto, int) { return CAMCTRL_PtzIris(c, 1, 1, 0); },
         24,
         6,
         1,
         1,
         {{12, "1"}, {8, "0"}},
         false},
        {"iris auto",
         [](auto c, auto, int) { return CAMCTRL_PtzIrisAuto(c, 1); },
         24,
         6,
         1,
         1,
         {{14, "1"}},
         false},
        {"auto-pan 1",
         [](auto c, auto, int) { return CAMCTRL_PtzAutoPan(c, 1, 1, 3); },
         21,
         6,
         1,
         1,
         {{17, "3"}},
         false},
        {"auto-pan 2, any speed",
         [](auto c, auto, int) { return CAMCTRL_PtzAutoPan(c, 1, 2, 0); },
         21,
         6,
         1,
         1,
         {{18, "OK"}},
         false},
        {"go to preset",
         [](auto c, auto, int) { return CAMCTRL_GotoPreset(c, 4, 6, 1); },
         46,
         8,
         1,
         1,
         {{3, "4,6,"}},
         false},
        {"sequence",
         [](auto c, auto, int) { return CAMCTRL_PresetSequence(c, 1, 5); },
         38,
         8,
         1,
         0,
         {{10, "1"}, {11, "5"}},
         false},
        {"status",
         [](auto c, auto b, int n) { return CAMCTRL_GetCameraStatus(c, b, n); },
         36,
         18,
         1,
         0,
         {{0, "0"}},
         true},
        {"events",
         [&](auto c, auto b, int n) { return CAMCTRL_SearchEvent(c, three, 3, 77, b, n); },
         37,
         17,
         1,
         0,
         {{0, "3,1,2"}, {1, "77"}},
         true},
        {"by time",
         [&](auto c, auto b, int n) { return CAMCTRL_SearchByTime(c, "b", "e", false, three, 3, 4, b, n); },
         33,
         12,
         1,
         0,
         {{0, "3,1,2"}, {1, "b"}, {2, "e"}, {3, "4"}, {4, "0"}},
         true},
        {"playback control",
         [](auto c, auto b, int n) { return CAMCTRL_SetPlaybackCtrl(c, 9, 2, 100, b, n); },
         31,
         14,
         1,
         0,
         {{0, "9"}, {1, "2"}, {2, "100"}},
         true},
        {"picture",
         [](auto c, auto, int) { return CAMCTRL_GetDBImage(c, "f.jpg", 2, 300, 0); },
         40,
         3,
         1,
         0,
         {{0, "f.jpg"}, {3, "2"}, {4, "300"}},
         false},
        {"playback user",
         [](auto c, auto, int) { return CAMCTRL_GetPlaybackUserID(c); },
         30,
         11,
         0,
         0,
         {},
         false},
        {"backup control",
         [](auto c, auto, int) { return CAMCTRL_BackupControl(c, 7, 1000, 2000); },
         39,
         29,
         1,
         0,
         {{0, "7"}, {1, "1000"}, {2, "2000"}, {3, "1073741824"}},
         false},
    };
    CameraRecord* camera = Add();
    ASSERT_NE(camera, nullptr);
    static char buffer[13312];
    for (const BuilderRow& row : rows) {
        SCOPED_TRACE(row.name);
        m_engine.Clear();
        ASSERT_EQ(row.call(camera, buffer, sizeof buffer), 0);
        ASSERT_TRUE(m_engine.WaitSent(1));
        const SentRequest s = m_engine.Sent()[0];
        EXPECT_EQ(s.type, row.type);
        EXPECT_EQ(s.group, row.group);
        EXPECT_EQ(s.mode, row.mode);
        EXPECT_EQ(s.video, row.video);
        for (int i = 0; i < tamblet::kGroupItemCount; ++i) {
            auto it = row.slots.find(i);
            EXPECT_EQ(s.slots[i], it == row.slots.end() ? "" : it->second) << "slot " << i;
        }
        EXPECT_EQ(s.buffer, row.buffer);
        if (row.buffer) {
            EXPECT_EQ(s.size, static_cast<int>(sizeof buffer));
        }
    }
    // Every answer came back through the camera's callbacks and gave its
    // request and reference back.
    ASSERT_TRUE(WaitAnswers(std::size(rows)));
    EXPECT_EQ(CAMCTRL_RequestsInUse(), 0);
    CAMCTRL_ReleaseCamera(camera);
    EXPECT_EQ(CAMCTRL_CamerasInUse(), 0);
}

TEST_F(CamCtrlTest, RefusedArgumentsSendNothing) {
    CameraRecord* camera = Add();
    ASSERT_NE(camera, nullptr);
    char buffer[16];
    const int none[] = {1};
    const std::pair<const char*, std::function<int()>> refused[] = {
        {"move speed 0", [&] { return CAMCTRL_PtzMove(camera, 1, 1, 0, nullptr, -1, -1); }},
        {"move speed 11", [&] { return CAMCTRL_PtzMove(camera, 1, 1, 11, nullptr, -1, -1); }},
        {"move direction 9", [&] { return CAMCTRL_PtzMove(camera, 1, 9, 5, nullptr, -1, -1); }},
        {"zoom direction 2", [&] { return CAMCTRL_PtzZoom(camera, 1, 2, 5, nullptr, -1, -1); }},
        {"focus direction 2", [&] { return CAMCTRL_PtzFocus(camera, 1, 2, 5); }},
        {"iris direction -1", [&] { return CAMCTRL_PtzIris(camera, 1, -1, 5); }},
        {"auto-pan action 4", [&] { return CAMCTRL_PtzAutoPan(camera, 1, 4, 5); }},
        {"auto-pan speed 0", [&] { return CAMCTRL_PtzAutoPan(camera, 1, 0, 0); }},
        {"preset speed 11", [&] { return CAMCTRL_GotoPreset(camera, 1, 11, 1); }},
        {"status without buffer", [&] { return CAMCTRL_GetCameraStatus(camera, nullptr, 10); }},
        {"events without channels", [&] { return CAMCTRL_SearchEvent(camera, none, 0, 1, buffer, 16); }},
        {"by time without end",
         [&] { return CAMCTRL_SearchByTime(camera, "0", nullptr, false, none, 1, 1, buffer, 16); }},
        {"blocking user id without holder", [&] { return CAMCTRL_GetPlaybackUserID(camera, 0, nullptr); }},
        {"no camera", [&] { return CAMCTRL_BackupControl(nullptr, 1, 2, 3); }},
        {"brand without holder", [&] { return CAMCTRL_GetBrand(camera, nullptr); }},
    };
    for (const auto& [name, call] : refused) EXPECT_EQ(call(), -1) << name;
    camera->brand = 20;  // a brand that cannot pan
    EXPECT_EQ(CAMCTRL_PtzMove(camera, 1, 1, 5, nullptr, -1, -1), -10);
    std::this_thread::sleep_for(20ms);
    EXPECT_TRUE(m_engine.Sent().empty());
    EXPECT_EQ(CAMCTRL_RequestsInUse(), 0);
    CAMCTRL_ReleaseCamera(camera);
}

TEST_F(CamCtrlTest, ReadersTakeOnlyTheirOwnGroupsReadAnswers) {
    CamRequest* r = nullptr;
    ASSERT_EQ(CAMCTRL_NewRequest(&r), 0);
    auto fill = [&](int group, int mode, std::initializer_list<std::pair<int, const char*>> slots) {
        std::memset(r->group.items, 0, sizeof r->group.items);
        r->group.groupId = group;
        r->group.setFlag = mode;
        for (auto [i, text] : slots) std::strcpy(r->group.items[i], text);
    };
    fill(kGroupPreset, 0, {{1, "3"}, {2, "1:Gate,2:Yard,3:Door"}});
    std::string text;
    int count = 0;
    ASSERT_EQ(CAMCTRL_ParsePresetInfo(r, &text, &count), 0);
    EXPECT_EQ(text, "1:Gate,2:Yard,3:Door");
    EXPECT_EQ(count, 3);
    fill(kGroupStreamingPort, 0, {{0, "8000x"}});
    int port = 0;
    ASSERT_EQ(CAMCTRL_ParseStreamingPort(r, &port), 0);
    EXPECT_EQ(port, 8000);
    fill(kGroupBrand, 0, {});  // an empty slot reads as 0
    int brand = 9;
    ASSERT_EQ(CAMCTRL_ParseBrand(r, &brand), 0);
    EXPECT_EQ(brand, 0);

    // Another group, or a write: -1 and nothing written.
    fill(kGroupSystem, 0, {{0, "7"}, {1, "7"}, {2, "7"}});
    text = "kept", count = 5, port = 5, brand = 5;
    int id = 5;
    CamChannelInfo channel;
    channel.name = "kept";
    CamCapability cap;
    cap.brand = "kept";
    EXPECT_EQ(CAMCTRL_ParsePresetInfo(r, &text, &count), -1);
    EXPECT_EQ(CAMCTRL_ParseStreamingPort(r, &port), -1);
    EXPECT_EQ(CAMCTRL_ParseBrand(r, &brand), -1);
    EXPECT_EQ(CAMCTRL_ParsePlaybackUserID(r, &id), -1);
    EXPECT_EQ(CAMCTRL_ParseChannelInfo(r, &channel), -1);
    EXPECT_EQ(CAMCTRL_ParseCapability(r, &cap), -1);
    EXPECT_EQ(std::tie(text, count, port, brand, id, channel.name, cap.brand),
              std::make_tuple(std::string("kept"), 5, 5, 5, 5, std::string("kept"), std::string("kept")));
    fill(kGroupSystem, 1, {{0, "B"}});
    CamSystemInfo info;
    EXPECT_EQ(CAMCTRL_ParseSystemInfo(r, &info), -1);
    EXPECT_EQ(info.brand, "");
    CAMCTRL_FreeRequest(r);
}

TEST_F(CamCtrlTest, CamerasAreAddedOnlyWithTheirAddressAndPort) {
    EXPECT_EQ(CAMCTRL_AddCamera("", 80, "u", "p", 1, {}, {}, 5), nullptr);
    EXPECT_EQ(CAMCTRL_AddCamera("127.0.0.3", 0, "u", "p", 1, {}, {}, 5), nullptr);
    EXPECT_EQ(CAMCTRL_CamerasInUse(), 0);

    // A known brand asks nothing.
    CameraRecord* seven = Add(7);
    ASSERT_NE(seven, nullptr);
    EXPECT_EQ(seven->brand, 7);
    std::this_thread::sleep_for(20ms);
    EXPECT_TRUE(m_engine.Sent().empty());

    // Brand 0: the brand answer is written before the get callback hears it.
    m_engine.SetAnswer([](tamblet::GroupRequest& g) {
        if (g.groupId == kGroupBrand) std::strcpy(g.items[1], "12");
        return 0;
    });
    CameraRecord* unknown = Add(0);
    ASSERT_NE(unknown, nullptr);
    ASSERT_TRUE(WaitAnswers(1));
    const Answered a = Answers()[0];
    EXPECT_EQ(std::tie(a.status, a.type, a.brand, a.get), std::make_tuple(0, 2, 12, true));
    ASSERT_EQ(m_engine.Sent().size(), 1u);
    EXPECT_EQ(m_engine.Sent()[0].group, kGroupBrand);
    EXPECT_EQ(m_engine.Sent()[0].mode, 0);
    // Asked as the brand camera control was started with, not as any brand
    // the engine may hold.
    EXPECT_EQ(m_engine.Sent()[0].brand, 1);
    CAMCTRL_ReleaseCamera(seven);
    CAMCTRL_ReleaseCamera(unknown);
    EXPECT_EQ(CAMCTRL_CamerasInUse(), 0);
}

TEST_F(CamCtrlTest, AReleasedCameraWaitsForItsAnswerInFlight) {
    CameraRecord* camera = Add();
    ASSERT_NE(camera, nullptr);
    m_engine.Hold(true);
    ASSERT_EQ(CAMCTRL_GetSystemInfo(camera, 41), 0);
    ASSERT_TRUE(m_engine.WaitSent(1));
    CAMCTRL_ReleaseCamera(camera);
    EXPECT_EQ(CAMCTRL_CamerasInUse(), 1);
    m_engine.LetGo();
    ASSERT_TRUE(WaitAnswers(1));
    EXPECT_EQ(Answers()[0].extra, 41);
    EXPECT_TRUE(WaitFor([] { return CAMCTRL_CamerasInUse() == 0; }));
    EXPECT_EQ(CAMCTRL_RequestsInUse(), 0);
}

TEST_F(CamCtrlTest, SendModesAndReadersDecideTheResult) {
    CameraRecord* camera = Add();
    ASSERT_NE(camera, nullptr);
    // An unknown send mode: refused, and the request is given back.
    EXPECT_EQ(CAMCTRL_SendRequest(camera, 2, nullptr, nullptr, CAMCTRL_NewTypedRequest(kCamTypeSystem),
                                  kGroupSystem, 0),
              -2);
    EXPECT_EQ(CAMCTRL_RequestsInUse(), 0);
    EXPECT_TRUE(m_engine.Sent().empty());

    // Blocking: the reader's verdict wins over a good send.
    auto refuse = [](const CamRequest*, void*) { return -1; };
    EXPECT_EQ(CAMCTRL_SendRequest(camera, 0, refuse, nullptr, CAMCTRL_NewTypedRequest(kCamTypeSystem),
                                  kGroupSystem, 0),
              -1);
    EXPECT_EQ(CAMCTRL_RequestsInUse(), 0);
    // The streaming port: a number is read, an empty slot leaves it unknown.
    m_engine.SetAnswer([](tamblet::GroupRequest& g) {
        std::strcpy(g.items[0], "8000");
        return 0;
    });
    int port = 0;
    EXPECT_EQ(CAMCTRL_GetStreamingPort(camera, &port), 0);
    EXPECT_EQ(port, 8000);
    m_engine.SetAnswer({});
    port = 0;
    EXPECT_EQ(CAMCTRL_GetStreamingPort(camera, &port), -1);
    EXPECT_EQ(port, 0);
    // The blocking playback user id, and an engine failure as the worker's.
    m_engine.SetAnswer([](tamblet::GroupRequest& g) {
        std::strcpy(g.items[0], "6");
        return 0;
    });
    int id = 0;
    EXPECT_EQ(CAMCTRL_GetPlaybackUserID(camera, 0, &id), 0);
    EXPECT_EQ(id, 6);
    m_engine.SetAnswer([](tamblet::GroupRequest&) { return -7; });
    EXPECT_EQ(CAMCTRL_GetPlaybackUserID(camera, 0, &id), -11);
    EXPECT_TRUE(Answers().empty());  // blocking answers reach no callback
    EXPECT_EQ(CAMCTRL_RequestsInUse(), 0);

    // Camera initialisation (mode 3) answers through the get callback.
    m_engine.SetAnswer({});
    ASSERT_EQ(CAMCTRL_SendRequest(camera, 1, nullptr, nullptr, CAMCTRL_NewTypedRequest(kCamTypeSystem), 0, 3),
              0);
    ASSERT_TRUE(WaitAnswers(1));
    EXPECT_EQ(Answers()[0].type, kCamTypeSystem);
    EXPECT_TRUE(Answers()[0].get);
    CAMCTRL_ReleaseCamera(camera);
}

}  // namespace
}  // namespace camctrltest
