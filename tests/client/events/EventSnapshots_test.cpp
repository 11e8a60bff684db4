// Event pictures on the real event log with stand-in controls: each family's
// path from the pick to the JPEG path in the row, results of other requests
// ignored, every failure freeing the item within its bound and deferring
// the row (60 s, doubling, five tries), and the next event still served.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>

#include "client/events/EventIntake.h"
#include "client/events/EventSnapshots.h"
#include "common/command/AliveCheck.h"
#include "common/config/EventSnapshotItem.h"
#include "common/runtime/SnapshotStorage.h"
#include "tests/client/events/EventsTestSupport.h"

namespace {

namespace fs = std::filesystem;

void WriteSnapFile(const std::string& path, const std::string& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadSnapFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct NoIntakeCalls : IntakeCalls {
    void DravikResetEvent(int32_t, int32_t, int32_t) override {}
    void RefreshResetLists() override {}
    void RequestEventPicture(int32_t, int32_t, const std::string&, const std::string&) override {}
    void RunEventAction(const std::string&, int32_t, const std::string&) override {}
    void PopuOpen(int32_t, int32_t) override {}
    bool EventNotifyChecked() override { return false; }
    std::string StoragePath() override { return {}; }
};

// The controls: requests recorded, bitmaps as "BM" files, a conversion that
// turns a "BM" file into a "JPEG" file and refuses anything else.
struct FakeSnapshotCalls : EventSnapshotCalls {
    std::string storage;
    std::vector<std::string> asked;
    int32_t sessionStatus = 9;
    int32_t requestResult = 1;
    std::string bitmap;     // the bitmap path of the last request
    int32_t askedTime = 0;  // the event time of the last request
    int32_t askedGc = 0;    // the global channel of the last plain request

    std::string StoragePath() override { return storage; }
    void GetEventSnapshot(int32_t gc, const ZelmInfo& z, int32_t chId, int32_t time,
                          const std::string& folder, const std::string& file) override {
        asked.push_back("plain " + std::to_string(gc) + " " + z.sZelm_IP + " " + std::to_string(chId) + " " +
                        std::to_string(time) + " " + file);
        bitmap = (fs::path(folder) / (file + ".bmp")).string();
        askedTime = time;
        askedGc = gc;
    }
    int32_t VornSessionStatus(int16_t) override { return sessionStatus; }
    int32_t RequestSnapshot(int16_t rec, int32_t ch, int32_t time, int32_t id,
                            const std::string& path) override {
        asked.push_back("vorn " + std::to_string(rec) + " " + std::to_string(ch) + " " +
                        std::to_string(time) + " " + std::to_string(id));
        bitmap = path;
        askedTime = time;
        return requestResult;
    }
    bool ConvertBMPToJPG(const std::string& bmp, const std::string& jpg) override {
        if (ReadSnapFile(bmp).rfind("BM", 0) != 0) return false;
        WriteSnapFile(jpg, "JPEG");
        return true;
    }
    std::vector<std::string> Take() {
        std::vector<std::string> out;
        out.swap(asked);
        return out;
    }
};

class EventSnapshotsTest : public eventstest::EventsTest {
protected:
    void SetUp() override {
        EventsTest::SetUp();
        calls.storage = (appPath_.path() / "pictures").string();
        g_SnapshotStorage = {{"/", calls.storage, 100, 0}};
        g_bSnapshotStorageFull = 0;
        Recorder(0, "Zelm").iSub_ChannelID[1] = 12;
        Recorder(1, "CaddowVorn");
        Recorder(2, "Zelm740");
        Recorder(3, "Zelm300");
        Recorder(4, "Other");
        intake.Form_Load();
        pictures.Form_Load();
    }
    void TearDown() override {
        g_SnapshotStorage.clear();
        EventsTest::TearDown();
    }
    void Tick(int n = 1) {
        for (int i = 0; i < n; ++i) {
            ASSERT_TRUE(pictures.timer_NVRSync1());
            Step(1);
        }
    }
    std::string Picture(int zelm, int ch, int32_t time) {
        const auto v = Column("sPicPath", Where(zelm, ch, time));
        return v.empty() ? "?" : v[0];
    }
    int64_t SendTime(int zelm, int ch, int32_t time) {
        const auto v = Column("lSendTime", Where(zelm, ch, time));
        return v.empty() ? -1 : std::stoll(v[0]);
    }
    static std::string Where(int zelm, int ch, int32_t time) {
        return "Zelm = " + std::to_string(zelm) + " AND CH = " + std::to_string(ch) +
               " AND TimeStamp = " + std::to_string(time);
    }
    std::string Jpeg(int zelm, int ch, int32_t time) {
        char sub[16];
        std::snprintf(sub, sizeof sub, "Zelm%03d", zelm);
        return (fs::path(calls.storage) / "GetImage" / sub /
                (std::to_string(zelm) + "_" + std::to_string(ch) + "_" + std::to_string(time) + ".jpg"))
            .string();
    }
    // The streaming control's answer to the plain request in hand.
    void PlainResult(int32_t gc, int32_t time, bool written = true, const std::string& bytes = "BM..") {
        if (written) WriteSnapFile(calls.bitmap, bytes);
        intake.Dravik_OnGetEventPictureResult(gc, written ? calls.bitmap : "", written ? 1 : 0, time);
    }
    bool Free() const { return g_EventSnapshotItem[0].iZelm < 0; }
    // Runs `body` for each case of a table, each on a fresh fixture.
    template <class Case, class Body>
    void ForEachCase(const std::vector<Case>& cases, Body body) {
        bool first = true;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            if (!first) {
                TearDown();
                SetUp();
            }
            first = false;
            body(c);
        }
    }

    const int32_t t1 = 1'699'990'000, t2 = 1'699'990'100;
    NoIntakeCalls intakeCalls;
    std::deque<std::string> listEvent;
    int16_t systemMode = 0;
    int32_t picStep = -1;
    EventIntake intake{intakeCalls, listEvent, systemMode, picStep};
    FakeSnapshotCalls calls;
    EventSnapshots pictures{calls, intake, picStep, log.Fn()};
};

TEST_F(EventSnapshotsTest, PlainFamilyPictureOfTheNewestEventLandsAsJpegInItsRow) {
    Add({.zelm = 1, .ch = 2, .time = t1});
    Add({.zelm = 1, .ch = 2, .time = t2});
    Tick(2);  // pick, request
    ASSERT_EQ(calls.Take(), std::vector<std::string>{"plain 1 10.0.0.1 12 " + std::to_string(t2) + " 1_2_" +
                                                     std::to_string(t2)});
    // Another event's result, and a detection picture (GlobalChannel + 1024), change nothing.
    PlainResult(1, t1);
    Tick();
    PlainResult(1 + 1024, t2);
    Tick();
    EXPECT_EQ(Picture(1, 2, t2), "");
    EXPECT_FALSE(Free());
    PlainResult(1, t2);
    Tick();
    EXPECT_EQ(Picture(1, 2, t2), Jpeg(1, 2, t2));
    EXPECT_EQ(ReadSnapFile(Jpeg(1, 2, t2)), "JPEG");
    EXPECT_FALSE(fs::exists(calls.bitmap));
    EXPECT_TRUE(Free());
    // The older event follows once the pacing allows.
    Tick(6);
    EXPECT_EQ(calls.Take().size(), 1u);
    PlainResult(1, t1);
    Tick();
    EXPECT_EQ(Picture(1, 2, t1), Jpeg(1, 2, t1));
}

TEST_F(EventSnapshotsTest, VornFamilyPictureCountsOnlyItsOwnRequestNumber) {
    for (const auto& [zelm, type] :
         std::vector<std::pair<int, std::string>>{{2, "CaddowVorn"}, {3, "Zelm740"}}) {
        SCOPED_TRACE(type);
        Add({.zelm = static_cast<int16_t>(zelm), .ch = 3, .time = t1});
        Tick(2);
        const auto asked = calls.Take();
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].rfind("vorn " + std::to_string(zelm - 1) + " 3 " + std::to_string(t1) + " ", 0),
                  0u);
        EXPECT_EQ(fs::path(calls.bitmap).filename(), "CaptureBMP.bmp");
        WriteSnapFile(calls.bitmap, "BM..");
        pictures.OnRequestSnapshot(pictures.lSnapRequestID + 7, 0);  // another request's answer
        Tick();
        EXPECT_EQ(g_EventSnapshotItem[0].iStatus, 1);
        pictures.OnRequestSnapshot(pictures.lSnapRequestID, 0);
        Tick(3);  // bitmap → JPEG, the row's path, free
        EXPECT_EQ(Picture(zelm, 3, t1), Jpeg(zelm, 3, t1));
        EXPECT_FALSE(fs::exists(calls.bitmap));
        EXPECT_TRUE(Free());
        Tick(6);  // the pacing of the next request
    }
}

// Each failure frees the item within its bound and defers the row by 60 s;
// the next event of another recorder is served afterwards.
TEST_F(EventSnapshotsTest, EveryFailureFreesTheItemInBoundAndDefersTheRow) {
    struct Case {
        const char* name;
        int zelm;
        std::function<void()> fault;  // after the request
        int bound;                    // ticks from the pick until the item is free
        std::function<void()> before = {};
    };
    const std::vector<Case> cases = {
        {"plain: no result", 1, [] {}, EventSnapshots::kPlainBoundSec + 2},
        {"plain: refused", 1, [this] { PlainResult(0, t1, false); }, 3},
        {"plain: not a bitmap", 1, [this] { PlainResult(0, t1, true, "GIF89a"); }, 3},
        {"Zelm300 takes the plain path: no result", 4, [] {}, EventSnapshots::kPlainBoundSec + 2},
        {"Vorn: session not ready", 2, [] {}, 3, [this] { calls.sessionStatus = 3; }},
        {"Vorn: session logging in, never ready", 2, [] {}, EventSnapshots::kSessionBoundSec + 1,
         [this] { calls.sessionStatus = EventSnapshots::kSessionLoggingIn; }},
        {"Vorn: request refused", 3, [] {}, 3, [this] { calls.requestResult = -40; }},
        {"Vorn: answered with a failure", 2,
         [this] { pictures.OnRequestSnapshot(pictures.lSnapRequestID, -3); }, 3},
        {"Vorn: no answer", 3, [] {}, EventSnapshots::kVornBoundSec + 2},
        {"other device type", 5, [] {}, 1},
        {"storage full while waiting", 1, [] { g_bSnapshotStorageFull = -1; }, 3},
    };
    ForEachCase(cases, [&](const Case& c) {
        if (c.before) c.before();
        Add({.zelm = static_cast<int16_t>(c.zelm), .ch = 1, .time = t1});
        const int64_t pickedAt = now_;
        Tick(2);
        c.fault();
        int ticks = 2;
        while (!Free() && ticks < c.bound) {
            Tick();
            ++ticks;
        }
        EXPECT_TRUE(Free()) << ticks;
        EXPECT_GE(SendTime(c.zelm, 1, t1), pickedAt + 60);
        EXPECT_EQ(Picture(c.zelm, 1, t1), "");
        // A late answer to the failed request changes nothing.
        pictures.OnRequestSnapshot(pictures.lSnapRequestID, 0);
        PlainResult((c.zelm - 1) * 64, t1);
        EXPECT_TRUE(Free());
        calls.sessionStatus = 9;
        calls.requestResult = 1;
        g_bSnapshotStorageFull = 0;
        calls.bitmap.clear();
        Add({.zelm = 1, .ch = 2, .time = t2});
        Tick(12);
        ASSERT_FALSE(calls.bitmap.empty());
        PlainResult(1, t2);
        Tick();
        EXPECT_EQ(Picture(1, 2, t2), Jpeg(1, 2, t2));
        calls.Take();
    });
}

TEST_F(EventSnapshotsTest, ARowThatKeepsFailingIsDeferredDoublingThenLeft) {
    calls.sessionStatus = 0;
    Add({.zelm = 2, .ch = 1, .time = t1});
    std::vector<int64_t> deferred;
    for (int attempt = 0; attempt < EventSnapshots::kMaxTries; ++attempt) {
        Tick();  // pick
        ASSERT_FALSE(Free()) << attempt;
        while (!Free()) Tick();
        deferred.push_back(SendTime(2, 1, t1) - now_ + 1);
        now_ = SendTime(2, 1, t1) + 1;
    }
    deferred.pop_back();
    EXPECT_EQ(deferred, (std::vector<int64_t>{60, 120, 240, 480}));
    EXPECT_EQ(SendTime(2, 1, t1), INT32_MAX);
    Tick();
    EXPECT_TRUE(Free());
}

TEST_F(EventSnapshotsTest, NothingHappensWithoutStorageOrWhileClosing) {
    Add({.zelm = 1, .ch = 2, .time = t1});
    g_bSnapshotStorageFull = -1;
    Tick(3);
    g_bSnapshotStorageFull = 0;
    calls.storage.clear();
    Tick(3);
    EXPECT_TRUE(Free());
    EXPECT_TRUE(calls.asked.empty());
    g_bClosing = -1;
    EXPECT_FALSE(pictures.timer_NVRSync1());
    g_bClosing = 0;
}

TEST_F(EventSnapshotsTest, RequestNumbersWrapFrom101To1) {
    pictures.lSnapRequestID = 100;
    Add({.zelm = 2, .ch = 1, .time = t1});
    Tick(2);
    EXPECT_EQ(pictures.lSnapRequestID, 101);
    pictures.OnRequestSnapshot(101, -1);
    Tick(1);
    Add({.zelm = 2, .ch = 2, .time = t2});
    Tick(8);
    EXPECT_EQ(pictures.lSnapRequestID, 1);
}

// A recorder that gives no pictures holds back no other recorder's: once
// its newest event has failed, its other events wait as long (uncounted),
// and the older event of a recorder that answers is asked next.
TEST_F(EventSnapshotsTest, AFailingRecorderHoldsBackNoOtherRecordersPictures) {
    struct Case {
        const char* name;
        int zelm;
        std::function<void()> fault;
        int bound;  // ticks the failing recorder's first event may take
    };
    const std::vector<Case> cases = {
        {"Vorn: session not ready", 2, [this] { calls.sessionStatus = 0; }, 3},
        {"Vorn: the session refuses the request", 2, [this] { calls.requestResult = -40; }, 4},
        {"plain: silent recorder", 4, [] {}, EventSnapshots::kPlainBoundSec + 3},
    };
    ForEachCase(cases, [&](const Case& c) {
        c.fault();
        Add({.zelm = 1, .ch = 2, .time = t1});  // older: picked after the failing ones
        for (int k = 0; k < 8; ++k) Add({.zelm = static_cast<int16_t>(c.zelm), .ch = 1, .time = t2 + k});
        int ticks = 0;
        const auto askedPlain1 = [&] {
            for (const std::string& a : calls.asked)
                if (a.rfind("plain 1 ", 0) == 0) return true;
            return false;
        };
        while (!askedPlain1() && ticks < 200) {
            Tick();
            ++ticks;
        }
        EXPECT_LE(ticks, c.bound + 2 * EventSnapshots::kMaxWaitSec + 3);
        // The failing recorder's events all wait for its hold, none counted
        // as a try but its newest.
        for (int k = 0; k < 8; ++k) EXPECT_GE(SendTime(c.zelm, 1, t2 + k), now_ - ticks + 60) << k;
        calls.Take();
    });
}

}  // namespace

namespace {

// A recorder that has recorded up to the start: the picture of a logged
// event comes a second after its request; one of a live event, which lies
// after what was recorded, fails the way the family answers it (the plain
// family's "no picture" at once, the Vorn session's time-out after 11 s).
// Live events keep coming meanwhile. Every logged event gets its picture,
// and no live event is asked more than the tries allow.
TEST_F(EventSnapshotsTest, LiveEventsThatKeepFailingHoldBackNoLoggedEventOfTheirRecorder) {
    struct Case {
        const char* name;
        int zelm;
        int liveEverySec;
        int failAfterSec;
    };
    const std::vector<Case> cases = {
        {"Vorn: the session's time-out", 2, 30, 11},
        {"plain: no picture", 1, 10, 1},
    };
    ForEachCase(cases, [&](const Case& c) {
        const bool vorn = c.zelm == 2;
        const auto zelm = static_cast<int16_t>(c.zelm);
        calls.Take();
        const int32_t recordedUntil = static_cast<int32_t>(now_);
        constexpr int kLogged = 30;
        for (int k = 0; k < kLogged; ++k) Add({.zelm = zelm, .ch = 1, .time = t1 - 600 * k, .source = 0});
        std::map<int32_t, int> liveAsked;
        int32_t answerAt = -1;
        bool answerWritten = false;
        std::size_t asked = 0;
        for (int second = 0; second < 20 * 60; ++second) {
            if (second % c.liveEverySec == 0)
                Add({.zelm = zelm, .ch = 2, .time = static_cast<int32_t>(now_)});
            if (calls.asked.size() > asked) {
                asked = calls.asked.size();
                answerWritten = calls.askedTime <= recordedUntil;
                answerAt = static_cast<int32_t>(now_) + (answerWritten ? 1 : c.failAfterSec);
                if (!answerWritten) ++liveAsked[calls.askedTime];
            }
            if (answerAt == now_) {
                answerAt = -1;
                if (vorn) {
                    if (answerWritten) WriteSnapFile(calls.bitmap, "BM..");
                    pictures.OnRequestSnapshot(pictures.lSnapRequestID, answerWritten ? 0 : -3);
                } else {
                    PlainResult(calls.askedGc, calls.askedTime, answerWritten);
                }
            }
            Tick();
        }
        int without = 0;
        for (int k = 0; k < kLogged; ++k)
            without += Picture(c.zelm, 1, t1 - 600 * k) != Jpeg(c.zelm, 1, t1 - 600 * k);
        EXPECT_EQ(without, 0) << "logged events without a picture";
        ASSERT_FALSE(liveAsked.empty());
        for (const auto& [time, n] : liveAsked) EXPECT_LE(n, EventSnapshots::kMaxTries) << time;
    });
}

}  // namespace
