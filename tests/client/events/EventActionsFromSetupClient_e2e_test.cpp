// The main client's half of the event actions' road (tests/setup/event/
// EventActionsRoad_e2e_test.cpp): the client starts on the installation
// whose event actions the setup program has just switched and saved, named
// by CADDOW_EVENTROAD_HOME, while the setup's test keeps the simulated
// recorder and the test mail servers up and sends the recorder's motion
// notification. It runs until the mail reached the server writing into
// CADDOW_EVENTROAD_MAIL and its sender has nothing left to send, so every
// mail the event queued has gone out when the setup's test reads the
// servers. Without that folder there is nothing to run and it is skipped.
#include "common/notify/Module_PublicFunction_SendQueue.h"
#include "common/notify/SendEventLogic.h"
#include "common/runtime/AppGlobals.h"
#include "tests/client/startup/RunningClient.h"
#include "tests/client/startup/TwoRecorderStation.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using namespace std::chrono_literals;

std::string EventRoadQueued() {
    std::string texts;
    for (const MailLine& m : g_SendQueues.mail) texts += "[" + m.mailServer + "] " + m.text + "\n";
    return texts;
}

TEST(EventActionsFromSetupClient, MailsTheRecordersDetectionThroughTheSavedProfile) {
    const char* home = std::getenv("CADDOW_EVENTROAD_HOME");
    const char* mail = std::getenv("CADDOW_EVENTROAD_MAIL");
    if (home == nullptr || *home == '\0' || mail == nullptr || *mail == '\0')
        GTEST_SKIP() << "run by the setup program's event actions' road";
    const std::string own = g_AppPath;
    g_AppPath = home;
    ::setenv("CADDOW_HOME", home, 1);
    {
        startuptest::RunningClient client;
        ASSERT_TRUE(startuptest::StartAndLogIn(client.windows));
        const std::filesystem::path first = std::filesystem::path(mail) / "mail-1.txt";
        EXPECT_TRUE(startuptest::WaitFor([&] { return std::filesystem::exists(first); }, 90s))
            << "queued:\n"
            << EventRoadQueued();
        EXPECT_TRUE(
            startuptest::WaitFor([] { return g_SendQueues.mail.empty() && SendEventLogic::Idle(); }, 30s))
            << SendEventLogic::Backlog();
    }
    g_AppPath = own;
}

}  // namespace
