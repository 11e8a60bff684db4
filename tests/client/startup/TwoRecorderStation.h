// A station of two simulated recorders for the start's end-to-end tests:
// recorders on 127.0.0.2 and 127.0.0.3 (one H.264 channel each, account
// admin / test-admin), and the test's installation folder with a database
// that names both (channel "Gate", id 1 on its recorder) and the user alice
// (password "Gate-42").
#pragma once

#include "client/startup/ClientStart.h"
#include "client/startup/Form_Loading.h"
#include "common/config/Module_DB_Access.h"
#include "common/config/Module_DB_Access_Users.h"
#include "common/runtime/AppGlobals.h"
#include "common/ui/Form_Login.h"
#include "tools/simrec/SimRecorder.h"
#include "tools/testclips/TestClip.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPixmap>
#include <QScreen>
#include "tests/support/EventLoopWait.h"

#include <QTest>

#include <chrono>
#include <cstdlib>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace startuptest {

using testsupport::WaitFor;

// Under CADDOW_SCREENSHOTS (a folder), the screen (or the window when the
// screen cannot be grabbed) into <folder>/<name>-<width>x<height>.png.
inline void SaveScreenshot(QWidget& window, const std::string& name) {
    const char* folder = std::getenv("CADDOW_SCREENSHOTS");
    if (!folder || !*folder) return;
    // Only when asked: the window is painted on the screen before it is taken.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(500);
    QScreen* screen = window.screen();
    QPixmap shot = screen->grabWindow(0);
    if (shot.isNull()) shot = window.grab();
    const QSize size = screen->geometry().size();
    const auto file = std::filesystem::path(folder) / (name + "-" + std::to_string(size.width()) + "x" +
                                                       std::to_string(size.height()) + ".png");
    EXPECT_TRUE(shot.save(QString::fromStdString(file.string()))) << file;
}

// Waits for the start-up's login dialog and logs in as alice.
inline ::testing::AssertionResult LogInAsAlice(Form_Loading& loading) {
    using namespace std::chrono_literals;
    if (!WaitFor([&] { return loading.loginDialog() && loading.loginDialog()->isVisible(); }, 20s))
        return ::testing::AssertionFailure() << "no login dialog";
    Form_Login* login = loading.loginDialog();
    QTest::keyClicks(login->txtLogin(0), "alice");
    QTest::keyClicks(login->txtLogin(1), "Gate-42");
    QTest::keyClick(login->txtLogin(1), Qt::Key_Return);
    return ::testing::AssertionSuccess();
}

// Starts the client on `windows` and logs alice in with her password; the
// start-up window has gone when it succeeds.
template <class Windows>
::testing::AssertionResult StartAndLogIn(Windows& windows) {
    using namespace std::chrono_literals;
    ClientStart start(windows);
    if (const auto end = start.Begin())
        return ::testing::AssertionFailure() << "the start ended with " << *end;
    Form_Loading& loading = start.loading();
    if (auto loggedIn = LogInAsAlice(loading); !loggedIn) return loggedIn;
    if (!WaitFor([&] { return !loading.isVisible(); }, 10s))
        return ::testing::AssertionFailure() << "the start-up window stays after the login";
    return ::testing::AssertionSuccess();
}

struct TwoRecorderStation {
    std::vector<std::unique_ptr<simrec::SimRecorder>> recorders;
    // What each recorder's channel holds (none unless a test asks).
    std::vector<simrec::Recording> recordings;
    // Each recorder's device type in the database (its family).
    std::vector<std::string> deviceTypes{"CaddowVorn", "CaddowVorn"};
    // Channels per recorder, numbered (and with ids) from 1, all alike.
    int channels = 1;
    // What channel n of recorder r (both from 1) streams.
    std::function<std::string(int r, int n)> clipOf = [](int, int) {
        return std::string(testclips::kClipH264);
    };

    static std::filesystem::path DatabaseFile() {
        return std::filesystem::path(g_AppPath) / "Database" / "Database.mdb";
    }

    // Runs one statement on the installation's database (after Start).
    static ::testing::AssertionResult Execute(const std::string& sql) {
        db::Connection c;
        if (c.Open(DatabaseFile(), Module_DB_Access::kShippedDatabasePassword) != db::OpenStatus::kOpen)
            return ::testing::AssertionFailure() << "the database does not open";
        c.Execute(sql);
        return ::testing::AssertionSuccess();
    }
    // The Description of every SystemLog row of the installation's database.
    static std::vector<std::string> SystemLogTexts() {
        db::Connection c;
        if (c.Open(DatabaseFile(), Module_DB_Access::kShippedDatabasePassword) != db::OpenStatus::kOpen)
            return {};
        db::Recordset rs;
        rs.OpenQuery(c, "SELECT Description FROM SystemLog");
        std::vector<std::string> texts;
        for (; !rs.AtEnd(); rs.MoveNext()) texts.push_back(rs.Field("Description").ToText());
        return texts;
    }
    // The shipped pictures (skins, icons) into the installation.
    static void InstallImages() {
        std::filesystem::copy(std::filesystem::path(CADDOW_BIN_DIR) / "Images",
                              std::filesystem::path(g_AppPath) / "Images",
                              std::filesystem::copy_options::recursive);
    }

    // Starts the recorders and writes the installation's database.
    ::testing::AssertionResult Start() {
        int r = 0;
        for (const char* address : {"127.0.0.2", "127.0.0.3"}) {
            ++r;
            simrec::RecorderSetup setup;
            setup.name = std::string("rec-") + address;
            setup.address = address;
            // Each channel streams live and played; one more for the session
            // control's media frame tunnel.
            setup.sessions = static_cast<uint16_t>(4 * channels + 1);
            setup.accounts = {{"admin", "test-admin"}};
            for (int n = 1; n <= channels; ++n) {
                simrec::ChannelSetup channel;
                channel.number = static_cast<uint16_t>(n);
                channel.clip = clipOf(r, n);
                channel.recordings = recordings;
                setup.channels.push_back(channel);
            }
            recorders.push_back(std::make_unique<simrec::SimRecorder>(setup));
            std::string why;
            if (recorders.back()->Start(&why) != rt::kSuccess)
                return ::testing::AssertionFailure() << address << ": " << why;
        }
        std::filesystem::create_directories(DatabaseFile().parent_path());
        std::filesystem::copy_file(std::filesystem::path(CADDOW_BIN_DIR) / "Database" / "Database.mdb.tmp",
                                   DatabaseFile());
        db::Connection c;
        if (c.Open(DatabaseFile(), Module_DB_Access::kShippedDatabasePassword) != db::OpenStatus::kOpen)
            return ::testing::AssertionFailure() << "the database does not open";
        for (int16_t n = 1; n <= 2; ++n) {
            const auto& rec = *recorders[static_cast<size_t>(n - 1)];
            for (int16_t ch = 1; ch <= channels; ++ch)
                c.Execute(
                    "INSERT INTO Zelm (iZelm_Num, sZelm_Name, sZelm_IP, iZelm_HttpPort, iZelm_VideoPort, "
                    "sZelm_UserName, sZelm_Password, iZelm_Maxchannel, sZelm_DeviceType, iSub_Channel, "
                    "iSub_ChannelID, sSub_CH_Name, sSub_CH_IP) "
                    "VALUES (?, ?, ?, ?, ?, 'admin', 'test-admin', ?, ?, ?, ?, ?, ?)",
                    {db::Value(n), db::Value(rec.Name()), db::Value(rec.Address()),
                     db::Value(static_cast<int32_t>(rec.HttpPort())),
                     db::Value(static_cast<int32_t>(rec.VtcPort())),
                     db::Value(static_cast<int16_t>(channels)),
                     db::Value(deviceTypes.at(static_cast<size_t>(n - 1))), db::Value(ch), db::Value(ch),
                     db::Value(ch == 1 ? std::string("Gate") : "Gate " + std::to_string(ch)),
                     db::Value(rec.Address())});
        }
        c.Execute("INSERT INTO UserData (sUser, sPSWD, bEnable, iGroup) VALUES ('alice', ?, 1, 0)",
                  {db::Value(Module_DB_Access::MakeUserPassword("Gate-42"))});
        return ::testing::AssertionSuccess();
    }
};

}  // namespace startuptest
