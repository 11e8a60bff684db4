// Remote-host links against simulated recorders on 127.0.0.2 and
// 127.0.0.3: ids from 1, pushed event records as events on the UI thread
// with every value as sent, the id kept across a dropped session, a refused
// login tried again with the receiver's back-off, and a bounded Shutdown.
#include "tests/streaming/StreamingFixture.h"

#include <QTemporaryDir>
#include <QThread>

#include "streaming/RecorderLinks.h"

namespace streamtest {
namespace {

// One OnRemoteHostEvent as its eight values.
std::vector<int> Values(const QList<QVariant>& args) {
    std::vector<int> v;
    for (const QVariant& a : args) v.push_back(a.toInt());
    return v;
}

class RemoteHostTest : public StreamingTest {
protected:
    int Connect(simrec::SimRecorder& r, const char* password = "test-pass") {
        QString pw = password;
        return dravik->ConnectRemoteHost(QString::fromStdString(r.Address()), r.VtcPort(), "admin", pw);
    }
    size_t Count(const simrec::SimRecorder& r, simrec::LoggedRequest::Kind kind) const {
        size_t n = 0;
        for (const auto& e : r.Requests()) n += e.kind == kind;
        return n;
    }
};

TEST(LoginBackoff, DoublesFromOneUnitUpToOneHundredTwentyUnits) {
    const std::chrono::microseconds unit(1 << 20);
    const std::pair<int, int> cases[] = {{0, 0},  {1, 1},   {2, 2},   {3, 4},
                                         {7, 64}, {8, 120}, {9, 120}, {40, 120}};
    for (const auto& [failures, units] : cases)
        EXPECT_EQ(dravik::LoginBackoff(failures), units * unit) << failures;
}

TEST_F(RemoteHostTest, IdsCountFromOneAndEveryRecordArrivesWithItsValues) {
    Start();
    simrec::RecorderSetup second;
    second.address = "127.0.0.3";
    second.accounts = {{"admin", "test-pass"}};
    simrec::SimRecorder other(second);
    ASSERT_EQ(other.Start(), rt::kSuccess);

    QString pw = "test-pass";
    EXPECT_EQ(dravik->ConnectRemoteHost("", recorder->VtcPort(), "admin", pw), -1);
    EXPECT_EQ(dravik->ConnectRemoteHost("127.0.0.2", 0, "admin", pw), -1);
    EXPECT_EQ(dravik->ConnectRemoteHost("127.0.0.2", 65536, "admin", pw), -1);
    EXPECT_EQ(Connect(*recorder), 1);
    EXPECT_EQ(Connect(other), 2);
    ASSERT_TRUE(Pump([&] { return recorder->OpenSessions() == 1 && other.OpenSessions() == 1; }));

    QSignalSpy events(dravik.get(), &dravik::Dravik::OnRemoteHostEvent);
    int offThread = 0;
    QObject::connect(dravik.get(), &dravik::Dravik::OnRemoteHostEvent,
                     [&] { offThread += QThread::currentThread() != qApp->thread(); });
    EXPECT_EQ(recorder->PushEvent({1'700'000'100, 8193, 1, 2, 3, 4, 5}), 1);
    EXPECT_EQ(other.PushEvent({1'700'000'200, 12290, 0xFFFFFFFF, 64, 32767, 65, 0x80000000}), 1);
    // A notification that is no event record is passed over.
    EXPECT_EQ(recorder->Notify("<Event><Type>2001</Type></Event>"), 1);
    ASSERT_TRUE(Pump([&] { return events.size() == 2; }));
    Run(500ms);
    ASSERT_EQ(events.size(), 2);
    std::vector<std::vector<int>> got = {Values(events.at(0)), Values(events.at(1))};
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got[0], (std::vector<int>{1, 1'700'000'100, 8193, 1, 2, 3, 4, 5}));
    EXPECT_EQ(got[1], (std::vector<int>{2, 1'700'000'200, 12290, -1, 64, 32767, 65, INT32_MIN}));
    EXPECT_EQ(offThread, 0);
}

TEST_F(RemoteHostTest, ADroppedSessionComesBackUnderItsId) {
    Start();
    QSignalSpy events(dravik.get(), &dravik::Dravik::OnRemoteHostEvent);
    ASSERT_EQ(Connect(*recorder), 1);
    ASSERT_TRUE(Pump([&] { return recorder->OpenSessions() == 1; }));
    recorder->PushEvent({100, 1, 0, 0, 0, 1, 0});
    ASSERT_TRUE(Pump([&] { return events.size() == 1; }));

    recorder->DropSessions();
    ASSERT_TRUE(Pump([&] { return Logins() == 2 && recorder->OpenSessions() == 1; }));
    recorder->PushEvent({200, 2, 0, 0, 0, 2, 0});
    ASSERT_TRUE(Pump([&] { return events.size() == 2; }));
    EXPECT_EQ(Values(events.at(1)), (std::vector<int>{1, 200, 2, 0, 0, 0, 2, 0}));
}

TEST_F(RemoteHostTest, ARefusedLoginIsTriedAgainWithTheBackoffAndGivesNoEvents) {
    Start();
    recorder->SetRefuseLogins(true);
    QSignalSpy events(dravik.get(), &dravik::Dravik::OnRemoteHostEvent);
    ASSERT_EQ(Connect(*recorder), 1);
    // The clock time of each refused attempt: the first at once, then 1, 2,
    // 4 and 8 units (2^20 µs) after the one before.
    std::vector<std::chrono::microseconds> at;
    const auto start = clock.Monotonic();
    ASSERT_TRUE(Pump(
        [&] {
            if (Count(*recorder, simrec::LoggedRequest::LoginRefused) > at.size())
                at.push_back(clock.Monotonic() - start);
            return at.size() == 5;
        },
        10ms, 30000ms));
    // The clock moves on while an attempt crosses the sockets: a quarter
    // of a unit either way still tells each pause from the next.
    const double unit = double(1 << 20);
    const double expected[] = {1, 2, 4, 8};
    for (size_t i = 1; i < at.size(); ++i)
        EXPECT_NEAR(double((at[i] - at[i - 1]).count()) / unit, expected[i - 1], 0.25) << i;
    EXPECT_EQ(recorder->PushEvent({1, 1, 0, 0, 0, 1, 0}), 0);
    EXPECT_EQ(events.size(), 0);

    // Accepted again: the next attempt (16 units on) logs in.
    recorder->SetRefuseLogins(false);
    ASSERT_TRUE(Pump([&] { return recorder->OpenSessions() == 1; }, 200ms, 20000ms));
    recorder->PushEvent({300, 3, 0, 0, 0, 3, 0});
    ASSERT_TRUE(Pump([&] { return events.size() == 1; }));
    EXPECT_EQ(events.at(0).at(0).toInt(), 1);
}

TEST_F(RemoteHostTest, ShutdownIsBoundedWithASilentRecorder) {
    Start();
    recorder->SetSilent(true);
    QTemporaryDir dir;
    ASSERT_EQ(Connect(*recorder), 1);
    dravik->GetEventSnapshot(1, QString::fromStdString(recorder->Address()), recorder->VtcPort(), "admin",
                             "test-pass", 1, int(kRecordingBegin + 3), dir.path(), "late", 0);
    Run(1000ms);
    rt::SetClock(nullptr);  // time runs on its own during the stop, as in the programs
    const auto before = std::chrono::steady_clock::now();
    dravik->Shutdown();
    EXPECT_LT(std::chrono::steady_clock::now() - before, 3s);  // a bound, not a speed goal
    QString pw = "test-pass";
    EXPECT_EQ(dravik->ConnectRemoteHost("127.0.0.2", recorder->VtcPort(), "admin", pw), -1);
}

}  // namespace
}  // namespace streamtest
