// The state-machine engine with a small machine type, driven through
// parameters, flags and messages, on a clock the test steps.
#include "session/media/SME.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>

#include "core/MCT.h"
#include "platform/rt/Clock.h"
#include "tests/session/media/MediaTestSupport.h"

using namespace mediatest;

namespace {

// States: 1 idle (final), 2 action, 3 waits for message 0x100 (time-out 2 units).
constexpr uint16_t kIdle = 1, kAction = 2, kWait = 3;
constexpr uint16_t kGo = 5;
constexpr uint16_t kAnswer = 0x100;

struct Counters {
    std::atomic<int> actionCalls{0};
    std::atomic<int> actionResult{1};
    std::atomic<int> commandCalls{0};
    std::atomic<int> commandResult{1};
    std::atomic<int> defaults{0};
    std::atomic<int> lastDefaultMachine{-1};
    std::atomic<int> refusedCreate{0};
    std::atomic<uint16_t> parserCode{kGo};
};
Counters* g = nullptr;

uint16_t Parser(SmeEngine*, int, uint16_t, void*, const void*, uint32_t, int stopForm) {
    return stopForm ? 0 : g->parserCode.load();
}
int Command(SmeEngine* e, int, uint16_t, uint16_t, uint16_t, int, uint16_t, uint16_t, const void*, uint32_t,
            uint16_t, void*) {
    ++g->commandCalls;
    return g->commandResult;
}
int Action(SmeEngine* e, int, uint16_t, uint16_t, uint16_t, int, uint16_t, uint16_t, const void*, uint32_t,
           uint16_t, void*) {
    ++g->actionCalls;
    // Creating a machine from inside a callback is refused.
    if (SME_CreateMachine(e, 0) == -1) g->refusedCreate = 1;
    return g->actionResult;
}
bool ParseMessage(SmeEngine*, uint16_t, const void* payload, uint32_t length, uint16_t* machine,
                  uint16_t* value) {
    if (length < 2) return false;
    std::memcpy(machine, payload, 2);
    *value = 0;
    return true;
}
int Default(SmeEngine*, int machineId, uint16_t, uint16_t, uint16_t, int, uint16_t, uint16_t, const void*,
            uint32_t, uint16_t, void* context) {
    // The machine first: the test reads it once it sees the count.
    g->lastDefaultMachine = context ? -2 : machineId;
    ++g->defaults;
    return 1;
}

class SmeTest : public ::testing::Test {
protected:
    void SetUp() override {
        g = &counters;
        rt::SetClock(&clock);
        MCT_Create();
        peer = MCT_RegisterModule(9, 0, 0);
        engine = SME_CreateEngine(ParseMessage, Default);
        ASSERT_NE(engine, nullptr);
        type = SME_AddMachineType(engine, 40, 20, Parser, nullptr);
        ASSERT_EQ(type, 0);
        ASSERT_EQ(SME_AddState(engine, type, kIdle, 0, 1), 1);
        ASSERT_EQ(SME_AddState(engine, type, kAction, 0, 0), 1);
        ASSERT_EQ(SME_AddState(engine, type, kWait, 2, 0), 1);
        ASSERT_EQ(SME_AddTransition(engine, type, kIdle, kAction, kIdle, SME_KIND_COMMAND, Command, kGo, 0),
                  1);
        ASSERT_EQ(SME_AddTransition(engine, type, kAction, kWait, kIdle, SME_KIND_ENTRY, Action, 0, 0), 1);
        ASSERT_EQ(SME_AddTransition(engine, type, kWait, kIdle, 0, SME_KIND_MESSAGE, nullptr, 0, kAnswer), 1);
        EXPECT_EQ(SME_AddTransition(engine, type, 99, kIdle, 0, SME_KIND_MESSAGE, nullptr, 0, kAnswer), 0);
    }
    void TearDown() override {
        SME_SetReleasePatience(engine, 5);  // machines left waiting need not rest
        if (engine) {
            EXPECT_EQ(SME_ReleaseEngine(engine), 1);
        }
        MCT_UnregisterModule(peer);
        MCT_Destroy();
        rt::SetClock(nullptr);
        g = nullptr;
    }
    bool StateIs(int m, uint16_t s) {
        return Eventually([&] { return SME_GetMachineState(engine, m) == s; });
    }
    void Answer(uint16_t machine) {
        ASSERT_EQ(MCT_SendMessage(peer, kAnswer, 0, SME_ModuleId(engine), 0, 0, &machine, 2), MCT_OK);
    }
    void Step(std::chrono::seconds s) {
        clock.Advance(s);
        SME_Wake(engine);
    }
    int Started() {
        const int m = SME_CreateMachine(engine, type);
        EXPECT_GE(m, 0);
        EXPECT_EQ(SME_StartMachine(engine, m, kIdle), 1);
        return m;
    }

    Counters counters;
    rt::ManualClock clock;
    uint16_t peer = 0;
    SmeEngine* engine = nullptr;
    int type = -1;
};

TEST_F(SmeTest, ParametersDriveTheChainAndAMessageEndsIt) {
    const int m = Started();
    EXPECT_EQ(SME_GetMachineState(engine, m), kIdle);
    const uint8_t params[20] = {1};
    ASSERT_EQ(SME_SetMachineParam(engine, m, params, sizeof params), 1);
    ASSERT_TRUE(StateIs(m, kWait));
    EXPECT_EQ(counters.commandCalls, 1);
    EXPECT_EQ(counters.actionCalls, 1);
    EXPECT_EQ(counters.refusedCreate, 1);
    Answer(static_cast<uint16_t>(m));
    ASSERT_TRUE(StateIs(m, kIdle));

    // A message for a machine that does not exist goes to the default handler.
    Answer(200);
    ASSERT_TRUE(Eventually([&] { return counters.defaults == 1; }));
    EXPECT_EQ(counters.lastDefaultMachine, 0);
}

TEST_F(SmeTest, RetriesKeepTheStepAndTheCommandPending) {
    counters.actionResult = SME_RESULT_RETRY;
    counters.commandResult = SME_RESULT_RETRY;
    const int m = Started();
    SME_SetMachineParam(engine, m, nullptr, 0);
    // The command is retried although the parser only answered once.
    ASSERT_TRUE(Eventually([&] { return counters.commandCalls >= 2; }));
    counters.parserCode = 0;
    EXPECT_EQ(SME_GetMachineState(engine, m), kIdle);
    counters.commandResult = 1;
    ASSERT_TRUE(StateIs(m, kAction));
    ASSERT_TRUE(Eventually([&] { return counters.actionCalls >= 2; }));
    EXPECT_EQ(SME_GetMachineState(engine, m), kAction);
    counters.actionResult = 1;
    ASSERT_TRUE(StateIs(m, kWait));
}

TEST_F(SmeTest, ATimedOutWaitReturnsOnceThenOnlyRestarts) {
    const int m = Started();
    SME_SetMachineParam(engine, m, nullptr, 0);
    ASSERT_TRUE(StateIs(m, kWait));
    counters.parserCode = 0;  // back in idle the machine stays there
    Step(std::chrono::seconds(1));
    std::this_thread::sleep_for(150ms);
    EXPECT_EQ(SME_GetMachineState(engine, m), kWait);  // 2 units are about 2.1 s
    Step(std::chrono::seconds(2));
    // It returns to the state it came from: the action, which runs again.
    ASSERT_TRUE(Eventually([&] { return counters.actionCalls == 2; }));
    ASSERT_TRUE(StateIs(m, kWait));
}

TEST_F(SmeTest, RemovalFreesAtOnceInAFinalStateElseOnArrival) {
    const int a = Started();
    EXPECT_EQ(SME_RemoveMachine(engine, a), 1);
    EXPECT_EQ(SME_GetMachineState(engine, a), 0);
    EXPECT_EQ(SME_SetMachineParam(engine, a, nullptr, 0), 0);

    const int b = Started();
    SME_SetMachineParam(engine, b, nullptr, 0);
    ASSERT_TRUE(StateIs(b, kWait));
    EXPECT_EQ(SME_RemoveMachine(engine, b), 1);
    EXPECT_EQ(SME_GetMachineState(engine, b), kWait);  // still running
    Answer(static_cast<uint16_t>(b));
    ASSERT_TRUE(Eventually([&] { return SME_UsedMachineCount(engine) == 0; }));

    // Freed ids go to the back of the free list.
    const int c = SME_CreateMachine(engine, type);
    EXPECT_NE(c, a);
    EXPECT_NE(c, b);
}

// In a release nothing takes an answer: a machine waiting for one goes on as
// if it had come and rests, without sending its request again.
TEST_F(SmeTest, ReleaseLetsAWaitingMachineGoOnAsAnsweredWithoutRepeatingItsRequest) {
    const int m = Started();
    SME_SetMachineParam(engine, m, nullptr, 0);
    ASSERT_TRUE(StateIs(m, kWait));
    counters.parserCode = 0;
    SME_SetReleasePatience(engine, 100);  // 3 s
    testing::internal::CaptureStdout();
    EXPECT_EQ(SME_ReleaseEngine(engine), 1);
    engine = nullptr;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "it came to rest";
    EXPECT_EQ(counters.actionCalls, 1);
}

TEST_F(SmeTest, ReleaseEndsWithinItsBoundWhenAMachineNeverRests) {
    // An action that can never be done (its request cannot be sent) keeps
    // the machine from resting.
    counters.actionResult = SME_RESULT_RETRY;
    const int m = Started();
    SME_SetMachineParam(engine, m, nullptr, 0);
    ASSERT_TRUE(StateIs(m, kAction));
    SME_SetReleasePatience(engine, 3);
    testing::internal::CaptureStdout();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(SME_ReleaseEngine(engine), 1);
    engine = nullptr;
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[SE] release engine timeout\n");
}

TEST(SmeShift, TheTimeUnitIsThePowerOfTwoNearestTheClockRate) {
    SmeEngine* e = SME_CreateEngine(nullptr, nullptr);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(SME_UnitsToMicroseconds(e, 1), 1u << 20);  // 1,000,000 rounds up to 2^20
    EXPECT_EQ(SME_ReleaseEngine(e), 1);
    EXPECT_EQ(SME_ReleaseEngine(nullptr), 0);
    EXPECT_EQ(SME_CreateMachine(nullptr, 0), -1);
}

}  // namespace
