// What the main viewer's logic asks of its window (Form_MainViewer) and of
// the service shell around it. The window implements the view; the service
// shell (the hidden service window and the parts of it still to come) sits
// behind MainViewerShell. Tests record both.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mainviewer {

// The recorder status grid's cell layout (G_Grid_Draw's arguments).
struct ZelmGridPlan {
    int16_t rows = 4;
    int16_t cols = 4;
    int32_t heightTwips = 2100;
    int32_t widthTwips = 2895;
    float fill = 0.85F;
    int16_t numbered = -1;
    int16_t fontSize = 8;
    int16_t scroll = 0;
    bool operator==(const ZelmGridPlan&) const = default;
};

// The recorder and channel boxes of the PRESET page.
struct PtzLists {
    std::vector<std::string> recorders;  // CmbPtz_Zelm: "<number>:<name>"
    std::vector<std::string> channels;   // CmbPtz_CH: "<channel number>:<name>"
};

// The windows the main menu opens.
enum class MenuWindow : uint8_t { EventMonitor, PlayBack, EMapMonitor, Console, OverView };

class MainViewerView {
public:
    virtual ~MainViewerView() = default;

    // ---- loading
    virtual void SetConnectInterval(int ms) = 0;  // Timer_ChkConnect
    // Creates elements 1 to 63 of the tile control arrays.
    virtual void CreateTileElements() = 0;
    virtual void TakeLogoIcon() = 0;
    virtual void SetPresetRecorderCaption(const std::string& text) = 0;  // LbPreset(0)
    // The window's rectangle in pixels.
    virtual void PlaceWindow(int left, int top, int width, int height) = 0;
    virtual void Skin_Load() = 0;
    virtual void Skin_Scale(bool& bSkip) = 0;
    virtual void ChangeLanguage() = 0;
    virtual void DrawZelmGrid(const ZelmGridPlan& plan) = 0;
    // The system log list's line of the window's opening.
    virtual void SystemLogRec(const std::string& text) = 0;

    // ---- set-up
    // The first page of the side panel, the event box and the PTZ panel.
    virtual void ShowFirstPages() = 0;
    virtual void Grid_EventInfo_Set() = 0;
    // The on-screen text of tile `tile`: at the lower place, on a clear
    // background, dark gray, showing `text` at `size` points.
    virtual void InitTileOsd(int tile, const std::string& text, int32_t size) = 0;
    // The streaming control's channel under PTZ and joystick control.
    virtual void SetPTZChannel(int32_t globalChannel) = 0;
    virtual void HideLensMode() = 0;  // Cmb_LensMode
    virtual void TreeDeviceList_Draw() = 0;
    virtual void Grid_Pattern_Set() = 0;
    virtual void EnableVideoStatusTimer() = 0;
    virtual void FillPtzLists(const PtzLists& lists) = 0;
    // The pattern buttons' normal pictures.
    virtual void SetPatternPictures() = 0;
    virtual void SetPtzSpeed(int value) = 0;  // ProgressBar_PTZ
    // The pattern rename box: as high as a grid row, hidden, on top.
    virtual void PreparePatternRename() = 0;
    virtual void SetGroupLabel(const std::string& text) = 0;  // lbInfo_Res(1)
    virtual void ChangeMenuPosition(int16_t index) = 0;
    virtual void ListviewforSEQ() = 0;
    // The tooltip tags of the 64 tiles' tool icons.
    virtual void SetTileToolTipTags() = 0;
    // The page of the split box (0 the monitor grid, 1 the split buttons)
    // and its page selectors' pictures.
    virtual void ShowSplitPage(int page) = 0;
    virtual void SetSplitPageSelectors() = 0;
    virtual void DrawFullscreenGrid() = 0;
    // The 64 tiles' blink timers: stopped, at this interval.
    virtual void ResetBlinkTimers(int intervalMs) = 0;
    virtual void CheckDefaultStart() = 0;

    // ---- unloading
    // The channel tile `tile`'s video pane shows (lCurrentChannel), -1 none.
    virtual int32_t TileChannel(int tile) = 0;
    virtual void SaveDefaultStart() = 0;
    virtual void DisconnectVideo(int tile) = 0;

    // ---- menu
    // An information box owned by the window.
    virtual void ShowMessage(const std::string& text, const std::string& caption) = 0;
    // Where the mouse pointer is, in screen pixels.
    virtual void PointerPosition(int& x, int& y) = 0;
};

// The service shell as the main viewer calls it: the register of windows
// that take live events, the exit, system mode, the screen lock, the
// Language menu and the other main windows.
class MainViewerShell {
public:
    virtual ~MainViewerShell() = default;
    virtual void Reg_Form(const std::string& formName) = 0;
    virtual void UnReg_Form(const std::string& formName) = 0;
    // Starts the orderly exit; the main viewer is unloaded by it later.
    virtual void SetCloseSystem() = 0;
    // Asks for system mode: every main window goes, the program lives on in
    // the tray.
    virtual void SetHideInSystem() = 0;
    // The tray menu's Lock and Unlock items.
    virtual void SetLockItems(bool lockEnabled, bool unlockEnabled) = 0;
    // True disables, false enables every open main window.
    virtual void WindowsLock(bool lock) = 0;
    // Pops the Language menu up at a screen position.
    virtual void PopupLanguageMenu(int x, int y) = 0;
    // Loads, shows and brings one of the other main windows to the front.
    virtual void OpenWindow(MenuWindow which) = 0;
};

}  // namespace mainviewer
