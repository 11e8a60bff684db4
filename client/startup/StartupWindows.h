// What the start-up asks of the windows and services that other parts of the
// main client build: the notification sender, the service window with its
// tray, the system event actions, and the main windows it opens by the login
// user's start-up settings. The program hands in the real ones; tests hand
// in fakes that record the calls.
#pragma once

#include <cstdint>
#include <string>

// The windows the start-up may open at its end.
enum class StartupWindow : uint8_t {
    MainViewer,
    EMapMonitor,
    EventMonitor,
    FullScreen,  // index: the monitor (0-based); mode: the sequence kind to start
    PlayBack,
    VideoWall,  // index: the wall's number (wall index + 1)
    Console,
};

class StartupWindows {
public:
    virtual ~StartupWindows() = default;

    // Loads the notification sender window, not shown; false when it did not load.
    virtual bool LoadSender() = 0;
    // Loads the service window (tray icon, event intake), not shown; false
    // when it did not load.
    virtual bool LoadService() = 0;
    // Runs the actions of a system event group (channel -1 for none).
    virtual void RunEventAction(const std::string& group, int32_t channel, const std::string& text) = 0;

    // The service window runs in system mode, in the tray only.
    virtual void SetHideInSystem() = 0;
    // Enables the tray's main-viewer item, so the user can open the main
    // viewer from the tray.
    virtual void EnableMainViewerItem() = 0;
    // Starts the video-wall sequencing timer so that its first step comes
    // with its next tick.
    virtual void StartWallSequence() = 0;

    // Loads, shows and brings to the front one of the main windows.
    virtual void OpenWindow(StartupWindow which, int16_t index, int16_t mode) = 0;
};
