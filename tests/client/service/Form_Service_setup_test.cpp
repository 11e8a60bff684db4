// The tray's Setup on the real service window, offscreen: Yes runs the exit
// on the window's own one-second timer to its end (about eight seconds),
// and the setup program beside the client starts once, after the database
// was let go.
#include "client/service/Form_Service.h"
#include "client/service/TrayShell.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_PublicFunction_Lang.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QTimer>

#include <chrono>
#include <filesystem>

namespace {

using namespace std::chrono_literals;

TEST(FormServiceSetup, YesExitsAndStartsTheSetupProgramOnceTheExitHasLetTheDatabaseGo) {
    Module_PublicFunction::SetLanguage(Module_PublicFunction::kLangEnglish);
    std::vector<std::string> questions;
    Module_PublicFunction::SetMessageBoxHandler(
        [&](QWidget*, const std::string& text, const std::string&, const MsgBoxStyle&) {
            questions.push_back(text);
            return Module_PublicFunction::MsgBoxResult::Yes;
        });
    Form_Service service;
    std::vector<std::string> started;
    int16_t stateAtStart = -1;
    service.Shell().SetStarter([&](const std::string& program) {
        started.push_back(program);
        stateAtStart = service.Shell().Exit().iCloseState;
        return true;
    });

    service.Menus().mnu_Setup->trigger();
    EXPECT_EQ(questions, std::vector<std::string>{"Do you want to exit and open Harlowe?"});
    ASSERT_TRUE(service.Shell().Exit().Requested());
    EXPECT_TRUE(started.empty()) << "not while the client holds the database";

    QTimer::singleShot(20s, [] { QCoreApplication::exit(99); });  // a bound, should the exit hang
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_TRUE(service.Shell().Exit().Ended());
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(std::filesystem::path(started[0]).filename(), "Harlowe");
    EXPECT_EQ(stateAtStart, 6) << "the state that released the database";
    EXPECT_EQ(g_bClosing, -1);
    g_bClosing = 0;
    Module_PublicFunction::SetMessageBoxHandler({});
}

}  // namespace
