// The main client on its real parts with two simulated recorders, offscreen
// (no system tray): the main viewer's menu locks the station (its window
// takes no input, the exit waits, the unlock window stands in for the
// tray), the login user's password unlocks it, and Exit runs the exit
// sequence to its end within ten seconds: the close logged, the running
// marker gone, every window and the component host unloaded, and the event
// loop ending with 0.
#include "client/service/Form_Password.h"
#include "client/service/Form_Service.h"
#include "client/service/Form_Unlock.h"
#include "client/service/TrayShell.h"
#include "client/startup/ClientStart.h"
#include "client/startup/ClientWindows.h"
#include "client/viewer/Form_MainViewer.h"
#include "client/viewer/ViewerGlobals.h"
#include "common/host/Form_COM.h"
#include "common/host/RealComponents.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "tests/client/startup/TwoRecorderStation.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <chrono>
#include <filesystem>

namespace fs = std::filesystem;
using startuptest::WaitFor;
using namespace std::chrono_literals;

using startuptest::TwoRecorderStation;

TEST(ServiceShellEndToEnd, TheMainViewersMenuLocksUnlocksAndExitsTheClient) {
    startuptest::TwoRecorderStation station;
    ASSERT_TRUE(station.Start());
    std::vector<std::string> messages;
    Module_PublicFunction::SetMessageBoxHandler(
        [&](QWidget*, const std::string& text, const std::string&, const MsgBoxStyle&) {
            messages.push_back(text);
            return Module_PublicFunction::MsgBoxResult::Ok;
        });

    Form_Service service;
    Form_COM::Install(RealComponents::Factory(&service), &service);
    {
        ClientWindows windows(service);
        ClientStart start(windows);
        ASSERT_FALSE(start.Begin().has_value());
        ASSERT_TRUE(startuptest::LogInAsAlice(start.loading()));
        ASSERT_TRUE(WaitFor([&] { return windows.mainViewer() && windows.mainViewer()->isVisible(); }, 20s));
        const fs::path marker = fs::path(g_AppPath) / "Running.txt";
        EXPECT_TRUE(fs::exists(marker));

        // Lock from the menu: the viewer takes no input, and Exit waits.
        Form_MainViewer* viewer = windows.mainViewer();
        TrayShell& shell = service.Shell();
        viewer->lbManu_Click(mainviewer::MainMenu::kLockScreen);
        EXPECT_FALSE(viewer->isEnabled());
        EXPECT_FALSE(service.Menus().mnu_Exit->isEnabled());
        viewer->lbManu_Click(mainviewer::MainMenu::kExit);
        viewer->close();
        EXPECT_FALSE(shell.Exit().Requested());

        // Unlock through the window that stands in for the tray.
        ASSERT_NE(shell.UnlockWindow(), nullptr);
        QTest::mouseClick(shell.UnlockWindow()->Cmd_Unlock(), Qt::LeftButton);
        Form_Password* dialog = shell.PasswordDialog();
        ASSERT_NE(dialog, nullptr);
        dialog->txtLogin()->setText("test-admin");
        QTest::mouseClick(dialog->Cmd_OK(), Qt::LeftButton);
        EXPECT_EQ(messages, std::vector<std::string>{"Incorrect User Account or Password !"});
        dialog->txtLogin()->setText("Gate-42");
        QTest::mouseClick(dialog->Cmd_OK(), Qt::LeftButton);
        EXPECT_TRUE(viewer->isEnabled());
        EXPECT_TRUE(WaitFor([&] { return !shell.UnlockWindow() && !shell.PasswordDialog(); }, 2s));

        // Exit: the sequence ends the event loop.
        QElapsedTimer elapsed;
        elapsed.start();
        viewer->lbManu_Click(mainviewer::MainMenu::kExit);
        EXPECT_FALSE(fs::exists(marker)) << "the marker goes as the exit begins";
        QTimer::singleShot(20s, [] { QCoreApplication::exit(99); });  // a bound, should the exit hang
        EXPECT_EQ(QApplication::exec(), 0);
        EXPECT_LT(elapsed.elapsed(), 10'000);
        EXPECT_TRUE(shell.Exit().Ended());
        EXPECT_EQ(windows.mainViewer(), nullptr);
        EXPECT_EQ(g_bFormOpen[kFormOpenMainViewer], 0);
        EXPECT_EQ(Form_COM::Existing(), nullptr) << "the components went with the windows";
        EXPECT_FALSE(service.Timer(ServiceTimer::Timer_Close).isActive());
    }
    const std::vector<std::string> texts = TwoRecorderStation::SystemLogTexts();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.front(), "Open Caddow Feltmark");
    EXPECT_EQ(texts.back(), "Close Caddow Feltmark");
    Module_PublicFunction::SetMessageBoxHandler({});
    Form_COM::Unload();
}
