// The pop-up menus of the full-screen windows' and the video walls' panes,
// without their widgets. The menus belong to the service window; a window
// that is right-clicked prepares them for itself and the pane (the window's
// index in g_CurFullScreenIndex or g_CurVideoWallIndex, the pane in the
// service window's iFullScreenSelCH or iVideoWallSelCH), and every command
// then acts on that window and pane:
//
//   FullScreenMenuLogic menus(view, service.iFullScreenSelCH, service.iVideoWallSelCH);
//   menus.SetWindows({...});                       // the loaded windows
//   if (menus.PrepareFullscreenMenu(1, 5)) ...     // show the pop-up at the pointer
//   menus.mnu_Spilt_Click(1);                      // window 2 in split 4
//   menus.VideoDisplay(0, 7);                      // pane 6 shows recorder 1's channel 8
//
// The channel items of "Change Channel" carry their recorder and channel;
// ChannelMenuEntries() lists them. What the commands change of a window's
// cells stays in memory until the window closes and saves them.
//
// Bad input: a recorder or channel outside 0-15 / 0-63, or a recorder or
// channel without an address, is refused by VideoDisplay before the pane is
// touched, with one log line; so is a window that is not loaded.
//
// Everything runs on the UI thread. A failing step is one system-log line
// under "Form_Service - <procedure>" and the next step runs, unless the
// procedure's comment says it ends there.
#pragma once

#include "common/config/Module_DB_Access_FullScreen.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace livegrid {
class ITilePane;
}

// The full-screen window whose pop-up is open, and the wall whose pop-up
// is open; -1 before any.
extern int16_t g_CurFullScreenIndex;
extern int16_t g_CurVideoWallIndex;

namespace fullscreen {

class FullScreenLogic;

// The items whose state the commands set.
enum class MenuItem : uint8_t {
    PatternTitle,       // mnu_PatternTitle
    SplitTitle,         // mnu_splittitle
    ZelmTitle,          // mnu_zelmtitle, "Change Channel"
    Osd,                // mnu_OSD
    OsdAll,             // mnu_OSD_All
    OsdChDisplay,       // mnu_OSD_CH_Display
    FullScreenInitial,  // mnu_FullScreen_Initial
    VideoWallDisplay,   // mnu_VideoWall_display, the wall pop-up's title
    Channelinfo,        // mnu_Channelinfo
    DigiPTZ,            // mnu_DigiPTZ
    SeqByCH,            // mnuFullscreenSEQByCH, "SEQ by CH"
    SeqByNVR,           // mnuFullscreenSEQByNVR, "SEQ by NVR"
    SeqByPattern,       // mnuFullscreenSEQByPattern, "SEQ by Pattern"
};

// The menus as the commands see them.
class PaneMenuView {
public:
    virtual ~PaneMenuView() = default;
    virtual bool Checked(MenuItem item) const = 0;
    virtual void SetChecked(MenuItem item, bool checked) = 0;
    virtual void SetEnabled(MenuItem item, bool enabled) = 0;
    virtual void SetVisible(MenuItem item, bool visible) = 0;
    virtual void SetCaption(MenuItem item, const std::string& caption) = 0;
    // mnu_OSD_Size(index), 0 to 2, and mnu_OSD_Color(index), 0 to 6.
    virtual void SetSizeChecked(int index, bool checked) = 0;
    virtual void SetColourChecked(int index, bool checked) = 0;
    // The pattern items mnu_Pattern(0), (1), ...: one per name; with no
    // name, item 0 alone with an empty caption.
    virtual void SetPatternCaptions(const std::vector<std::string>& names) = 0;
    // Item `index`'s caption; empty for an item that is not there.
    virtual std::string PatternCaption(int index) const = 0;
};

// The windows the commands act on; a member left empty has none.
struct PaneMenuWindows {
    // The loaded full-screen window `index`, else null.
    std::function<FullScreenLogic*(int16_t index)> fullScreen;
    std::function<void(int16_t index)> unloadFullScreen;
    // The display tile of pane `pane` of the loaded wall window `wall`, else null.
    std::function<livegrid::ITilePane*(int16_t wall, int16_t pane)> wallPane;
    // Gives that tile the input focus.
    std::function<void(int16_t wall, int16_t pane)> focusWallPane;
    // A question of string-table text n with Yes and No over full-screen
    // window `index`: true for Yes. No without it.
    std::function<bool(int16_t index, int32_t text)> ask;
    // Opens the sequence set-up dialog of window `index` for the login
    // user on page `page` (0 channels, 1 recorders, 2 patterns).
    std::function<void(int16_t index, int16_t page)> openSeqConfig;
};

// One item of the channel submenus: "CH:" channel number, a blank and
// the channel's name, for recorder index `recorder` and channel index `channel`.
struct ChannelMenuItem {
    std::string caption;
    int16_t recorder = 0;
    int16_t channel = 0;
};
// One recorder's submenu: "Zelm:" recorder number, a blank and its name.
struct RecorderMenuItem {
    std::string caption;
    std::vector<ChannelMenuItem> channels;
};
// Every recorder with an address, in slot order, with its channels that
// have an address below its channel count; the numbers are the slots', so
// a recorder slot without an address leaves a gap.
std::vector<RecorderMenuItem> ChannelMenuEntries();

class FullScreenMenuLogic {
public:
    static constexpr const char* kFormName = "Form_Service";
    static constexpr int32_t kTextVideoWall = 752;  // "Video Wall"

    using LogFn = std::function<void(const std::string& source, const std::string& description)>;

    // iFullScreenSelCH and iVideoWallSelCH are the service window's fields.
    FullScreenMenuLogic(PaneMenuView& view, int16_t& iFullScreenSelCH, int16_t& iVideoWallSelCH,
                        LogFn log = {});
    FullScreenMenuLogic(const FullScreenMenuLogic&) = delete;
    FullScreenMenuLogic& operator=(const FullScreenMenuLogic&) = delete;

    void SetWindows(PaneMenuWindows windows) { m_windows = std::move(windows); }

    // ---- what the windows call when they open a pop-up
    // Mode 0: the selected full-screen pane; mode 1: the selected wall
    // pane; any other mode changes nothing.
    void SetSelCH(int16_t iMode, int16_t iVideo);
    // The size and colour marks of the selected pane's cell codes.
    void CheckOSDStatus();
    // Enables the pattern, split, channel, OSD and "FullScreen Initial"
    // items, and disables all five while that window runs a sequence whose
    // list has content (bCheckValue). Ends at its first failing step.
    void UpdateFullscreenPopupMenuEnaable(int16_t FullscreenIndex, bool bCheckValue);
    // Prepares the full-screen pop-up for pane `pane` of window `index`:
    // the selected pane, the login user's patterns, the window, the items a
    // sequence locks, the OSD item (usable only over a pane with a channel)
    // with its marks, and the sequence kinds: none without a recorder, none
    // while another window runs a sequence, "SEQ by Pattern" only with a
    // named pattern. False, and nothing changed, while the program closes.
    bool PrepareFullscreenMenu(int16_t index, int16_t pane);
    // Prepares the wall pop-up for pane `pane` of wall `wall`: the title,
    // the pane's recorder and channel ("NVR 1- CH 5") and digital zoom,
    // both only for a pane with a channel.
    void PrepareVideoWallMenu(int16_t wall, int16_t pane);
    // Text 752, a blank and the wall's monitor number.
    static std::string VideoWallTitle(int16_t wall);

    // ---- the full-screen pop-up's items, on window g_CurFullScreenIndex
    // and its pane iFullScreenSelCH
    // The pattern whose name is item Index's caption; an empty caption does nothing.
    void mnu_Pattern_Click(int16_t Index);
    // Split item Index (1, 4, 6, 9, 13, 16, 25, 36, 64 panes): the window
    // takes the split, stores it and reconnects every pane; "Change
    // Channel" is enabled.
    void mnu_Spilt_Click(int16_t Index);
    // Every channel's caption on or off by the item's new mark, and every
    // pane written again. Ends at its first failing step.
    void mnu_OSD_All_Click();
    // The caption of the pane's channel on or off; only this pane is
    // written at once, the window's other panes of the channel follow at
    // its next update.
    void mnu_OSD_CH_Display_Click();
    void mnu_OSD_Size_Click(int16_t Index);
    void mnu_OSD_Color_Click(int16_t Index);
    // Every cell emptied (sizes 1, colours 0), then the window's start
    // layout: split 16 with the default channels, captions off.
    void mnu_FullScreen_Initial_Click();
    void mnu_Exit_Fullscreen_Click();
    // The channel chosen in "Change Channel" for the pane: the pane is
    // stopped and cleared, its cell takes the channel with size 1 and
    // colour 0, and the connect timer brings it up when the login user's
    // group may see it (else the pane stays dark).
    void VideoDisplay(int32_t iZelm, int16_t iCH);

    // ---- the "SEQ" submenu, on window g_CurFullScreenIndex
    // The marks of the three kinds: none for iMode 0, kind iMode's alone
    // for 1-3 with bCheckValue; otherwise they stay.
    void UpdateFullscreenSEQPopmenu(int16_t FullscreenIndex, int16_t iMode, bool bCheckValue);
    // Kind k's item: starts it when nothing runs, stops it when it runs,
    // and asks (text 88, 89, 90) before it replaces another kind.
    void mnuFullscreenSEQByCH_Click() { SequenceKindClick("mnuFullscreenSEQByCH_Click", 1); }
    void mnuFullscreenSEQByNVR_Click() { SequenceKindClick("mnuFullscreenSEQByNVR_Click", 2); }
    void mnuFullscreenSEQByPattern_Click() { SequenceKindClick("mnuFullscreenSEQByPattern_Click", 3); }
    // The set-up dialog on the running kind's page (channels when none
    // runs); a running sequence with content is stopped first, after
    // text 84 is answered Yes.
    void mnuFullscreenSEQConfig_Click();

    // ---- the wall pop-up's item, on wall g_CurVideoWallIndex and its pane iVideoWallSelCH
    // Digital zoom of the pane on (with the input focus) or off.
    void mnu_DigiPTZ_Click();

private:
    void Log(const std::string& procedure, const std::string& description) const;
    // The window of the open pop-up; throws when it is not loaded.
    FullScreenLogic& Window() const;
    livegrid::ITilePane& WallTile() const;
    // The sequence kinds' items for window `index`.
    void UpdateSequenceItems(int16_t index);
    void SequenceKindClick(const char* procedure, int16_t k);
    bool Ask(int32_t text) const;
    // An OSD size or colour item: every mark of its kind off, the code
    // stored in the pane's cell and given to its tile, the item's mark on.
    void ChooseOsdCode(const char* procedure, int16_t Index, int count,
                       PerChannel<int16_t> FullScreenInfo::*codes,
                       bool (*apply)(livegrid::ITilePane&, int16_t), void (PaneMenuView::*mark)(int, bool));

    PaneMenuView& m_view;
    int16_t& m_fullScreenSel;
    int16_t& m_videoWallSel;
    LogFn m_log;
    PaneMenuWindows m_windows;
};

}  // namespace fullscreen
