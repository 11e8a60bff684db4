// The start-up layout page of the setup window: which windows of the main
// client open when it starts, on which monitor, and what they show then.
//
// The list has one row per main-client window (keys "FM=0" live monitor,
// "FM=1" e-map, "FM=2" event monitor, "FM=3" playback, "FM=4" wall
// console), per full-screen window ("FS=k", k from 1, one per monitor) and,
// with more than one monitor, per video-wall slot ("VW=k"). Row 0 is the
// heading; column 0 holds the key, column 1 the title, column c >= 2 stands
// for monitor c - 1. Each row carries one mark, in the column of the
// window's monitor: on ("op02", the window opens at start) or off ("op01").
// A wall's column is the monitor it covers: its number while it is in use
// (2 or more), the monitor of its slot (slot v: monitor v + 2) while not.
//
// A click in a monitor column switches the row's window on or off, keeping
// one starting window per monitor and one on monitor 1 (the live monitor
// takes it back); on a wall row only its own column counts: it switches the
// wall on (the lowest free number, its monitor cleared of windows) or off.
// A click on any row shows the row's options: the live monitor's fixed
// display (split, pattern, last layout) or sequence (all channels, by
// recorder, by pattern), a full-screen window's sequence kind (one window
// in sequence at most) or a wall's fixed display or pattern sequence; the
// fixed-or-sequence choice of the walls holds for every wall, since the
// console starts and stops the walls' sequences together.
//
// Everything edits the working copies (g_ScreenLayoutEdit, the login user's
// LayoutEdits) and sets their marks in the same step; a fill of the options
// writes nothing but the reset of a full-screen sequence kind that another
// window already holds. The handlers of the options ignore what happens
// while the page fills (filling()) or the window opens the page
// (Sources::loading). Qt-free: the page's widgets only show this state.
#pragma once

#include "common/config/Module_DB_Access_Zelm.h"
#include "setup/layout/LayoutCleanup.h"
#include "setup/shell/WorkingCopies.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class StartupSettingsLogic {
public:
    enum class Frame : uint8_t { None, Live, Wall, FullScreen };

    struct Control {
        bool enabled = true;
        bool selected = false;
    };
    struct Choices {
        std::vector<std::string> entries;
        int selected = -1;  // -1: no entry shown
        bool enabled = true;
    };
    struct Row {
        std::string key;
        std::string title;
        int markColumn = 0;
        bool on = false;
    };

    // Frame 0: the live monitor.
    struct LiveOptions {
        std::array<Control, 2> startupSetting;  // fixed display, sequence
        Control fixGroup, seqGroup;
        std::array<Control, 3> fixDisplay;  // split, pattern, last layout
        Choices splits, patterns;
        std::array<Control, 3> seqDisplay;  // all channels, by recorder, by pattern
        std::array<Control, 2> seqButtons;  // recorders, patterns
    };
    // Frame 2: one full-screen window.
    struct FullScreenOptions {
        int index = -1;  // the window's index, from 0
        std::string caption;
        std::array<Control, 4> modes;  // last layout, by channel, by recorder, by pattern
    };
    // Frame 1: the walls.
    struct WallOptions {
        Choices walls;                      // one item per wall slot
        std::array<Control, 2> displaySet;  // fixed display, pattern sequence
        Control fixGroup, seqGroup;
        std::array<Control, 3> fixDisplay;
        Choices splits, patterns;
        Control seqPattern, seqButton;
    };

    // What the two-list selection dialog is opened for: recorders (mode 0)
    // or patterns (modes 1, 2), the list as it stands, and whether the
    // dialog hides its order buttons.
    struct ListRequest {
        int16_t mode = 0;
        std::string listText;
        bool hideOrder = true;
        std::vector<PatternInfo> patterns;
    };
    using ListAnswer = std::function<void(const std::string& result)>;

    struct Sources {
        ScreenLayoutInfo* layout = nullptr;
        LayoutCleanup::LayoutEdits* edits = nullptr;
        const ZelmInfoArray* recorders = nullptr;
        std::function<int16_t()> monitors;
        std::function<std::string()> loginUser;
        std::function<bool()> loading;                                   // the window opens the page
        std::function<std::string(int32_t)> text;                        // a text of the language in force
        std::function<void(const std::string&)> notice;                  // a plain box with OK
        std::function<void(const std::string&)> inform;                  // windows moved off a wall's monitor
        std::function<void(const ListRequest&, ListAnswer)> listSelect;  // answers "cancel" or the list
        std::function<void(const std::string& source, const std::string& description)> log;
    };

    static constexpr const char* kOn = "op02";
    static constexpr const char* kOff = "op01";
    // Texts: enough recorders, enough patterns, the monitor cleared for a wall.
    static constexpr int32_t kFewRecorders = 566;
    static constexpr int32_t kFewPatterns = 564;
    static constexpr int32_t kMovedToFirst = 563;
    // The most panes a wall shows.
    static constexpr int16_t kWallPanes = 9;

    explicit StartupSettingsLogic(Sources sources);

    // ---- the list
    // The page opens: the list rebuilt, no row selected, no options shown.
    void Open();
    // Rebuilds the rows and the wall items from the working copies.
    void PrintDefaultStartList();
    // A press on the list: `row` is the row under it (0 the heading, past
    // the last row below the rows); a press there makes the click that
    // follows do nothing.
    void MouseDown(int row);
    // The click on cell (row, column) that follows the press.
    void Click(int row, int column);

    int Columns() const { return monitors() + 2; }
    // The heading of each column (column 0 empty).
    std::vector<std::string> Headings() const;
    // Rows from 1 (element 0 is row 1).
    const std::vector<Row>& Rows() const { return rows_; }
    int SelectedRow() const { return selectedRow_; }
    Frame Shown() const { return frame_; }
    bool filling() const { return filling_; }

    // ---- the options (the handlers the widgets call on the operator's acts)
    const LiveOptions& Live() const { return live_; }
    const FullScreenOptions& FullScreen() const { return fullScreen_; }
    const WallOptions& Wall() const { return wall_; }

    void optStartupSetting_Click(int index);
    void optStartup_Fixdisplay_Click(int index);
    void cmbStartup_Fixisplay_Click(int index, int position);
    void optStartup_SEQdisplay_Click(int index);
    void cmdDefaultstartLiveSEQ_Click(int index);
    void optFullScreenStartMode_Click(int index);
    void cmbVideoWallDefaultStartItem_Click(int position);
    void optVideoWallDefaultSetting_Click(int index);
    void optVideoWallFixDisplay_Click(int index);
    void cmbVideoWallFixDisplay_Click(int index, int position);
    void cmdVideoWallSEQPattern_Click();

    // ---- the rules the list's clicks keep
    // The lowest number from 2 to the monitor count that no wall holds; -1
    // when all are taken.
    int16_t GetNewScreenID() const;
    // A window other than the live monitor, or a full-screen window, on
    // monitor 1 opens at start.
    bool CheckFristScrHasForm() const;
    // Wall slot `slot` was switched on: the windows and full-screen windows
    // on the monitor it now covers go to monitor 1 and do not open at start.
    void CheckScreenLayout(int slot);

private:
    int16_t monitors() const;
    bool Guarded() const;
    void Trap(const char* name, const std::function<void()>& step);
    void proSetDefaultStart(const std::string& kind, int row, int screen, int column);
    int WallColumn(size_t slot) const;
    std::string WallTitle(size_t slot) const;
    void SetLiveMonitorDefaultSetting();
    void SetFullScreenDefaultSetting(int k);
    void SetVideoWallDefaultSetting(int k);
    void FillWallFixed(size_t slot);
    void ShowWallMode(int mode);
    VideoWallInfo* SelectedWall();
    void MarkWall(size_t slot);
    void MarkDefaultStart();

    Sources src_;
    std::vector<Row> rows_;
    int selectedRow_ = -1;
    Frame frame_ = Frame::None;
    bool filling_ = false;
    bool ignoreListClick_ = false;
    LiveOptions live_;
    FullScreenOptions fullScreen_;
    WallOptions wall_;
};
