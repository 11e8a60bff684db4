// The main client's playback window on the two simulated recorders, for the
// end-to-end tests:
//
//   TwoRecorderStation station;  ... recordings, device types ...
//   ASSERT_TRUE(StartPlaybackStation(station));
//   RunningClient client;
//   QPointer<Form_PlayBack> w = OpenPlaybackWindow(client, rec);
#pragma once

#include "client/playback/Form_PlayBack.h"
#include "client/startup/ClientWindows.h"
#include "client/viewer/Form_MainViewer.h"
#include "client/viewer/MainMenu.h"
#include "common/command/SessionTable.h"
#include "common/runtime/AppGlobals.h"
#include "tests/client/startup/RunningClient.h"
#include "tests/client/startup/TwoRecorderStation.h"

#include <QPointer>

namespace playbacktest {

// Starts the recorders and lets every user group play back.
inline ::testing::AssertionResult StartPlaybackStation(startuptest::TwoRecorderStation& station) {
    if (::testing::AssertionResult started = station.Start(); !started) return started;
    if (::testing::AssertionResult done =
            startuptest::TwoRecorderStation::Execute("UPDATE UserGroup SET bPlaybackEn = -1");
        !done)
        return done;
    startuptest::TwoRecorderStation::InstallImages();
    return ::testing::AssertionSuccess();
}

// Alice logged in, the playback window opened from the main menu and
// recorder slot `rec` answering; none when any of it failed.
inline QPointer<Form_PlayBack> OpenPlaybackWindow(startuptest::RunningClient& client, int rec) {
    using namespace std::chrono_literals;
    if (!startuptest::StartAndLogIn(client.windows)) return nullptr;
    client.windows.mainViewer()->lbManu_Click(mainviewer::MainMenu::kPlayback);
    QPointer<Form_PlayBack> w = client.windows.playBack();
    if (!w || !startuptest::WaitFor([&] { return g_ZelmAlive[size_t(rec)] == -1; }, 10s)) return nullptr;
    return w;
}

}  // namespace playbacktest
