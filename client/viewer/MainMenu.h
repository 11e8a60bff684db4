// The main menu of the main viewer: six entries on the side panel's MENU
// page and five on its SYSTEM page, each an icon, a background and a
// caption. A click opens or brings forward another main window, exits,
// enters system mode, opens the recorder overview, pops the Language menu
// up, shows the version or locks the screen; the window wires the captions'
// mouse events here and colours them by the constants below.
//
// Every statement of a click is guarded: a failure is one system-log line
// under "Form_MainViewer - lbManu_Click" and the click goes on. Nothing
// happens while the program closes.
#pragma once

#include "client/grid/LiveGridSeams.h"
#include "client/viewer/MainViewerView.h"

#include <array>
#include <cstdint>
#include <string>

namespace mainviewer {

class MainViewerModel;

inline constexpr int kMenuEntryCount = 11;
// The page of the side panel each entry is on (0 MENU, 5 SYSTEM) and its
// caption's text number.
struct MenuEntry {
    int32_t text;
    int page;
};
inline constexpr std::array<MenuEntry, kMenuEntryCount> kMenuEntries{{
    {100, 0},  // Live Monitor
    {101, 0},  // Event Monitor
    {102, 0},  // Playback
    {103, 0},  // E-MAP Monitor
    {749, 0},  // Video Wall Console
    {51, 0},   // Exit
    {123, 5},  // Service Mode
    {748, 5},  // NVR Overview
    {124, 5},  // Language
    {125, 5},  // Version
    {750, 5},  // Lock Screen
}};

// The captions' colours: under the pointer, pressed, and after the reset.
inline constexpr livegrid::Rgb kCaptionHover{255, 128, 0};
inline constexpr livegrid::Rgb kCaptionPressed{255, 0, 0};
inline constexpr livegrid::Rgb kCaptionNormal{51, 51, 51};

inline constexpr const char* kVersion = "1.7.15.60607";
// The version message: the program's title, a blank line, the version.
std::string VersionText();

class MainMenu {
public:
    enum Entry : int16_t {
        kLiveMonitor,
        kEventMonitor,
        kPlayback,
        kEMapMonitor,
        kVideoWallConsole,
        kExit,
        kServiceMode,
        kOverview,
        kLanguage,
        kVersionEntry,
        kLockScreen,
    };
    static constexpr int32_t kTextUnauthorised = 139;
    static constexpr int32_t kTextFewScreens = 768;
    static constexpr int32_t kTextNoVideoWall = 769;
    static constexpr int32_t kTextInformation = 570;
    static constexpr int32_t kTextVersion = 125;

    MainMenu(MainViewerModel& model, MainViewerView& view, MainViewerShell& shell)
        : m_model(model), m_view(view), m_shell(shell) {}

    void lbManu_Click(int16_t Index);

private:
    void Inform(int32_t text);

    MainViewerModel& m_model;
    MainViewerView& m_view;
    MainViewerShell& m_shell;
};

}  // namespace mainviewer
