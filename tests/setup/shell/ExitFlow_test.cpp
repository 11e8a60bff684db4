// The Save, MainViewer and Exit actions and the program's end on stand-ins:
// the questions asked and answered, what is saved, how long the end waits
// for the sender, and what is started.
#include "setup/shell/ExitFlow.h"

#include "common/config/Module_DB_Access_Users.h"
#include "common/runtime/AppGlobals.h"
#include "platform/rt/Clock.h"
#include "setup/shell/SaveService.h"
#include "tests/setup/shell/SaveFakes.h"
#include "tests/support/TempAppPath.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;
using Module_PublicFunction::MsgBoxResult;
using savetest::FakeExit;
using savetest::FakeTimer;
using savetest::Lines;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

class ExitFlowTest : public testsupport::AppPathTest {
protected:
    void SetUp() override {
        g_LoginUser = "alice";
        g_UserData.assign(1, UserDataItem{});
        g_UserData[0].sUser = "alice";
        WorkingCopies::InitialSetValue();
    }
    // The log since the last call.
    Lines Take() {
        Lines out;
        out.swap(log);
        return out;
    }
    // The sender's ticks: the clock moves half a second before each.
    void Ticks(int n) {
        for (int i = 0; i < n && timer->running; ++i) {
            clock.Advance(std::chrono::milliseconds(500));
            timer->tick();
        }
    }
    fs::path Running() const { return fs::path(g_AppPath) / "Running.txt"; }
    std::string End() const {
        return "SaveSystemLog " + std::to_string(clock.Now().sec) + " alice Close Harlowe";
    }

    Lines log;
    savetest::FakeWriters writers{log};
    FakeExit seams{log};
    WorkingCopies copies;
    SaveService save{copies, writers};
    rt::ManualClock clock;
    FakeTimer* timer = nullptr;
    ExitFlow flow{copies, save, seams,
                  [this](const std::string&) {
                      auto made = std::make_unique<FakeTimer>();
                      timer = made.get();
                      return made;
                  },
                  &clock};
};

TEST_F(ExitFlowTest, WithoutEditsTheExitAsksNothingMoreAndEndsOnceTheSenderIsIdle) {
    seams.stepsUntilIdle = 2;
    flow.Exit();
    EXPECT_EQ(Take(), Lines{"Ask 509"});
    seams.Answer(MsgBoxResult::Yes);
    EXPECT_EQ(g_bClosing, kFlagTrue);
    EXPECT_EQ(Take(), (Lines{"StopSenderTimer", "ShowWaiting 2", "SenderStep", "ShowWaiting 1"}));
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->interval, 500);
    flow.Exit();
    flow.Save();
    EXPECT_EQ(Take(), Lines{}) << "the tree's actions do nothing while the program ends";
    Ticks(1);
    EXPECT_EQ(Take(), (Lines{"SenderStep", End(), "ReleaseDatabase", "UnloadWindows", "EndProgram"}));
    EXPECT_FALSE(timer->running);
    EXPECT_EQ(flow.CurrentPhase(), ExitFlow::Phase::Ended);
}

TEST_F(ExitFlowTest, NoToTheSaveQuestionStoresNothingButTheCloseRow) {
    g_BasicDefaultEdit.bChanged = -1;
    flow.Exit();
    seams.Answer(MsgBoxResult::Yes);
    EXPECT_EQ(Take(), (Lines{"Ask 509", "StopSenderTimer", "Ask 514"}));
    seams.Answer(MsgBoxResult::No);
    EXPECT_EQ(Take(), (Lines{"ShowWaiting 0", "SenderStep", End(), "ReleaseDatabase", "UnloadWindows",
                             "EndProgram"}));
    EXPECT_FALSE(seams.open.size()) << "no box left open";
}

TEST_F(ExitFlowTest, SavingWhileTheMainClientRunsTellsToReopenItOnceAndStartsNoSecondOne) {
    seams.files = {Running()};
    flow.Save();
    seams.Answer(MsgBoxResult::Yes);
    EXPECT_EQ(Take(), Lines{"Ask 511"}) << "nothing to save, nothing to tell";

    g_UserDataEdit[0].sPhone = "555";
    g_UserDataEdit[0].bChanged = -1;
    flow.Save();
    seams.Answer(MsgBoxResult::Yes);
    EXPECT_THAT(Take(), ElementsAre("Ask 511", "Begin", "DELUser", "SaveUser", "Commit", "RemovePictures",
                                    "RunEventAction S5 as alice", "Tell 772"));
    seams.Answer(MsgBoxResult::Ok);
    EXPECT_EQ(flow.CurrentPhase(), ExitFlow::Phase::Idle) << "the program goes on";

    flow.MainViewer();
    seams.Answer(MsgBoxResult::Yes);
    EXPECT_EQ(Take(), (Lines{"Ask 508", "StopSenderTimer", "ShowWaiting 0", "SenderStep", End(),
                             "ReleaseDatabase", "UnloadWindows", "EndProgram"}));
}

TEST_F(ExitFlowTest, MainViewerStartsTheInstallationsMainClientOnceWithoutArgumentsUnlessItRuns) {
    const fs::path program = fs::path(g_AppPath) / "Feltmark";
    std::ofstream(program) << "#!/bin/sh\n";
    for (const bool running : {false, true}) {
        SCOPED_TRACE(running ? "the main client runs" : "the main client does not run");
        g_bClosing = 0;
        seams.files = running ? std::set<fs::path>{Running()} : std::set<fs::path>{};
        savetest::Lines ownLog;
        FakeExit own(ownLog);
        own.files = seams.files;
        ExitFlow viewer(
            copies, save, own, [](const std::string&) { return std::make_unique<FakeTimer>(); }, &clock);
        viewer.MainViewer();
        own.Answer(MsgBoxResult::Yes);
        const Lines tail(ownLog.end() - 3, ownLog.end());
        if (running) {
            EXPECT_EQ(tail, (Lines{"ReleaseDatabase", "UnloadWindows", "EndProgram"}));
        } else {
            EXPECT_EQ(tail, (Lines{"UnloadWindows", "StartProgram " + program.string(), "EndProgram"}));
        }
    }
}

TEST_F(ExitFlowTest, AMainClientThatDoesNotStartIsLoggedAndTheProgramEndsAllTheSame) {
    seams.starts = false;
    flow.MainViewer();
    seams.Answer(MsgBoxResult::Yes);
    EXPECT_EQ(log.back(), "EndProgram");
    EXPECT_THAT(appPath_.LogText(), HasSubstr("Form_Initial - Form_Unload"));
}

TEST_F(ExitFlowTest, ASenderThatNeverDrainsEndsTheWaitAfterThirtySecondsWithOneLogLine) {
    seams.stepsUntilIdle = -1;
    flow.Exit();
    seams.Answer(MsgBoxResult::Yes);
    Ticks(59);
    EXPECT_EQ(flow.CurrentPhase(), ExitFlow::Phase::Waiting) << "29.5 s";
    EXPECT_EQ(log.back(), "ShowWaiting 3");
    Ticks(1);
    EXPECT_EQ(flow.CurrentPhase(), ExitFlow::Phase::Ended);
    EXPECT_EQ(log.back(), "EndProgram");
    const std::string text = appPath_.LogText();
    EXPECT_THAT(
        text,
        HasSubstr("waited 30 s for the notification sender and ends with 3 notification line(s) queued"));
    EXPECT_EQ(text.find("waited 30 s"), text.rfind("waited 30 s")) << "one line";
}

TEST_F(ExitFlowTest, SavingAtTheExitTellsToReopenTheRunningMainClientThenWaits) {
    seams.files = {Running()};
    g_UserGroupEdit.assign(7, UserGroupItem{});
    g_UserGroup.assign(7, UserGroupItem{});
    g_UserGroupEdit[3].bChanged = -1;
    flow.Exit();
    seams.Answer(MsgBoxResult::Yes);
    seams.Answer(MsgBoxResult::Yes);
    EXPECT_THAT(Take(), ElementsAre("Ask 509", "StopSenderTimer", "Ask 514", "Begin", "SaveGroup", "Commit",
                                    "RemovePictures", "RunEventAction S5 as alice", "Tell 772"));
    seams.Answer(MsgBoxResult::Ok);
    EXPECT_EQ(Take().front(), "ShowWaiting 0");
}

TEST_F(ExitFlowTest, ASaveRefusedByTheDatabaseIsToldAndTheProgramStaysWithTheEdits) {
    g_BasicDefaultEdit.bChanged = -1;
    writers.failAt = "SaveMyDefault";
    flow.Save();
    seams.Answer(MsgBoxResult::Yes);
    EXPECT_EQ(Take(), (Lines{"Ask 511", "Begin", "SaveMyDefault", "Rollback", "Tell 797"}));

    flow.Exit();
    seams.Answer(MsgBoxResult::Yes);
    seams.Answer(MsgBoxResult::Yes);
    EXPECT_EQ(Take(), (Lines{"Ask 509", "StopSenderTimer", "Ask 514", "Begin", "SaveMyDefault", "Rollback",
                             "StartSenderTimer", "Tell 797"}));
    EXPECT_EQ(g_bClosing, 0);
    EXPECT_EQ(flow.CurrentPhase(), ExitFlow::Phase::Idle);
    EXPECT_TRUE(copies.ExitCheck()) << "the edits are kept";

    // Leaving without saving is still possible.
    seams.Answer(MsgBoxResult::Ok);
    flow.Exit();
    seams.Answer(MsgBoxResult::Yes);
    seams.Answer(MsgBoxResult::No);
    EXPECT_EQ(log.back(), "EndProgram");
}

TEST_F(ExitFlowTest, TerminateLeavesAsExitAnsweredNoAndLateAnswersChangeNothing) {
    g_BasicDefaultEdit.bChanged = -1;
    seams.stepsUntilIdle = 1;
    flow.Exit();
    flow.Terminate();
    EXPECT_EQ(Take(), (Lines{"Ask 509", "StopSenderTimer", "ShowWaiting 1", "SenderStep", End(),
                             "ReleaseDatabase", "UnloadWindows", "EndProgram"}));
    seams.Answer(MsgBoxResult::Yes);
    flow.Terminate();
    EXPECT_EQ(Take(), Lines{}) << "the question closed with the windows";

    // A signal while the save question is open: not saved.
    g_bClosing = 0;
    savetest::Lines ownLog;
    FakeExit own(ownLog);
    ExitFlow second(
        copies, save, own, [](const std::string&) { return std::make_unique<FakeTimer>(); }, &clock);
    second.Exit();
    own.Answer(MsgBoxResult::Yes);
    second.Terminate();
    own.Answer(MsgBoxResult::Yes);
    EXPECT_THAT(ownLog, ElementsAre("Ask 509", "StopSenderTimer", "Ask 514", "ShowWaiting 0", "SenderStep",
                                    End(), "ReleaseDatabase", "UnloadWindows", "EndProgram"));
    EXPECT_TRUE(log.empty()) << "nothing was written";
}

// A save at the exit that meets the other program's write waits for it on
// a timer of its own; meanwhile the tree's actions do nothing, and a signal
// gives the save up as it gives up an open question.
TEST_F(ExitFlowTest, ASaveWaitingForTheDatabaseTakesNoActionAndASignalGivesItUp) {
    g_BasicDefaultEdit.bChanged = -1;
    writers.locked = true;
    flow.Exit();
    seams.Answer(MsgBoxResult::Yes);
    seams.Answer(MsgBoxResult::Yes);
    EXPECT_EQ(Take(), (Lines{"Ask 509", "StopSenderTimer", "Ask 514", "Begin", "SaveWaiting"}));
    ASSERT_NE(timer, nullptr);
    FakeTimer* wait = timer;
    EXPECT_EQ(wait->interval, ExitFlow::kSaveRetryMs);
    clock.Advance(std::chrono::milliseconds(ExitFlow::kSaveRetryMs));
    wait->Fire();
    EXPECT_EQ(Take(), Lines{"Begin"}) << "tried again, nothing written";
    flow.Exit();
    flow.Save();
    flow.MainViewer();
    EXPECT_EQ(Take(), Lines{});
    EXPECT_EQ(flow.CurrentPhase(), ExitFlow::Phase::Saving);

    flow.Terminate();
    EXPECT_FALSE(wait->running);
    EXPECT_EQ(Take(), (Lines{"SaveWaited", "ShowWaiting 0", "SenderStep", End(), "ReleaseDatabase",
                             "UnloadWindows", "EndProgram"}));
    EXPECT_EQ(g_BasicDefault.bChanged, 0) << "nothing was saved";
}

}  // namespace
