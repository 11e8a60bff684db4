// What each live tile of the grid does beside its place in the layout:
//
// - connection: the connect timer (Timer_ChkConnect, every 10 ms) hands one
//   assigned, unconnected tile per tick to the streaming control, and the
//   pane's events keep the tile's on-screen text, state mark and frame-rate
//   title current;
// - drag and drop and single view: tiles swap channels, the device tree's
//   nodes lay the grid out anew or put a channel into a tile, and a double
//   click enlarges a tile and brings the left layout back;
// - titles and icons: the refresh steps copy TileIconsOf onto every tile's
//   eight tool icons and its pane;
// - tools: keep ratio, image enhancement, reconnect, audio, motion display,
//   snapshot, PTZ and manual recording.
//
// Rules of this model that go beyond the bare steps:
// - The connect timer takes the tiles in turn after the last one it tried,
//   so a channel that keeps failing cannot starve the others; a tile the
//   control refused waits 1 s (on the injected clock) before it is tried
//   with the same channel again. A group the login names but that does not
//   exist may view nothing.
// - A swap or a channel drop whose channel the group may not view leaves
//   that tile empty (no channel, not connected); a drop of a recorder with
//   no configured channel, or of data that is not ours or names no
//   configured channel, changes nothing and writes one log line.
// - Snapshots go to the installation's Snapshot folder; while another
//   folder check runs, the snapshot continues from a queued step (no nested
//   event loop), and the viewer opens without blocking.
// - Manual recording follows one family rule with the service window's
//   refresh timer: recorders of type "Zelm" take the plain lists of the
//   tiles, every other type the XML commands, whose stop the click sends at
//   once. A plain recorder's click rebuilds the plain recorders' lists only.
//   A stop the device command control refuses is logged.
//
// Everything runs on the UI thread.
#pragma once

#include "client/grid/TileIcons.h"
#include "common/config/Module_DB_Access_Zelm.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace livegrid {

// A recorder's channels, and the channels of every recorder, as the tiles
// number them.
inline constexpr int kTileChannels = Module_DB_Access::kMaxChannel;
inline constexpr int32_t kTileAllChannels = Module_DB_Access::kMaxZelm * kTileChannels;

class LiveGrid;

// The tiles keep the recorders' manual-record lists in g_ManualRecList
// (client/viewer/ViewerGlobals.h), which the service window's manual-record
// timer sends, and digital PTZ in the channels' bDigitalPTZ of g_ZelmInfo.

// The local date and time of the last manual snapshot request,
// "yyyy-mm-dd hh:mm:ss"; its digits stamp the pictures' names.
extern std::string g_SnapshotTime;

// The base name of a tile's snapshot pictures: recorder number, "_",
// channel number, "_", the time's digits (yyyymmddhhmmss).
std::string SnapshotBaseName(int recorderNumber, int channelNumber, const std::string& snapshotTime);

// The recorders whose manual recording goes by the plain lists (type "Zelm");
// every other type takes the XML start and stop commands.
bool ManualRecByPlainList(const std::string& deviceType);

// Where a drag comes from: a tile ("Video", its index) or a node of the
// device tree ("TreeDeviceList", the node's key: "Root", "S" and a recorder
// index in four digits, "CH" and a GlobalChannel in four digits).
struct DragSource {
    std::string name;
    int16_t index = -1;
    std::string key;
};

// The drag data the grid takes: a tile's index, or a tree node's key, as
// text under these formats.
inline constexpr const char* kTileDragFormat = "application/x-caddow-live-tile";
inline constexpr const char* kTreeDragFormat = "application/x-caddow-device-node";

class LiveTiles {
public:
    struct Hooks;
    // The hooks' defaults: the component host's device command control, a
    // zero-time timer; the others do nothing.
    static Hooks DefaultHooks();

    static constexpr int kConnectIntervalMs = 10;
    static constexpr std::chrono::milliseconds kRefusedWait{1000};
    // The picture of a dragged tile (of the device tree's image list).
    static constexpr int16_t kTileDragPicture = 4;

    // What the tiles reach outside the grid; each has a default that works
    // with the grid widget alone.
    struct Hooks {
        // Sends a recorder XML command (the whole request body) to recorder
        // index `recorder` without waiting; the device command control's
        // result, negative when it refused. By default the component host's.
        std::function<int32_t(int recorder, const std::string& body)> sendTransmit;
        // The service window's manual-record timer: false stops it, true
        // runs it at once (then every 10 s). By default nothing.
        std::function<void(bool run)> timerManualRec;
        // Runs a step later on the UI thread. By default a zero-time timer.
        std::function<void(std::function<void()>)> post;
        // Opens the snapshot viewer, not modal; it calls SetSnapshotVar(0)
        // when it closes. By default nothing.
        std::function<void()> showSnapshotViewer;
        // The PTZ panel: its first page shown, the marker under its PTZ tab.
        std::function<void()> showPtzPage;
        // The lens-mode list: filled with these items, shown with the first
        // selected; hidden when there are none.
        std::function<void(const std::vector<std::string>& items)> setLensModes;
        // A fisheye channel: its mode read from the recorder when not known
        // yet, and the lens-mode list filled with its views.
        std::function<void(int recorder, int channel)> fishEyeLensModes;
        // Hands the channel under PTZ control and its lens settings to the
        // joystick. Without it the streaming control's PTZ channel is set.
        std::function<void(int32_t channel)> SetJoystick;
        // Ends the device tree's drag.
        std::function<void()> endTreeDrag;
        // Releases the PTZ panel as a tile's drag starts. By default nothing.
        std::function<void()> closePtz;
        // The mouse on a tile's video pane (tile, button, shift, x, y in the
        // pane's pixels): mouse PTZ and the tile's drag. Without them the
        // grid widget drags tiles on its own.
        std::function<void(int16_t tile, int16_t button, int16_t shift, float x, float y)> videoMouseDown;
        std::function<void(int16_t tile, int16_t button, int16_t shift, float x, float y)> videoMouseMove;
        std::function<void(int16_t tile, int16_t button, int16_t shift, float x, float y)> videoMouseUp;
        // The wheel over a tile (tile, its channel, key flags, delta, x, y).
        std::function<void(int16_t tile, int32_t channel, int32_t flags, int32_t delta, int32_t x, int32_t y)>
            videoMouseWheel;
    };

    explicit LiveTiles(LiveGrid& grid);
    LiveTiles(const LiveTiles&) = delete;
    LiveTiles& operator=(const LiveTiles&) = delete;
    Hooks& GetHooks() { return m_hooks; }

    // ---- state (-1 true, 0 false)
    ToolList lMDDisplayCH;
    ToolList lEnhanceCH;
    ToolList lKeepRatioCH;
    ToolList lManualRecCH;       // plain-list recorders only
    int32_t lPTZCh_Enable = -1;  // GlobalChannel under mechanical PTZ control
    int32_t lPTZVideo = -1;      // its tile
    int16_t iAudioVideo = 0;     // tile + 1 whose audio plays, 0 none
    int32_t lAudioState = 3;     // 3 off, 4 on, 17 on with the second path
    int16_t bSnapshotPending = 0;
    int16_t bLensModeFill = 0;

    // The window's initialisation and its service mode: tool lists free,
    // manual-record lists empty, no digital PTZ on any configured channel,
    // no PTZ channel, no audio tile, no snapshot pending.
    void Forminitial();

    // ---- connection and stream status
    void Timer_ChkConnect_Timer();
    void Video_OnConnectionStatus(int16_t tile, int32_t lChannelIndex, int32_t lStatus);
    void Video_OnFrameRate(int16_t tile, int32_t lChannelIndex, int32_t lFrameRate);
    void Video_OnVideoLoss(int16_t tile, int32_t lChannelIndex);
    void Video_OnVideoReturn(int16_t tile, int32_t lChannelIndex);
    void Video_OnIMDetectStart(int16_t tile, int32_t lChannelIndex);
    void Video_OnIMDetect(int16_t tile, int32_t lChannelIndex);

    // ---- drag and drop and single view
    // The drag picture for a drag over a tile: the tile picture for a
    // dragged tile, 0 (unchanged) for anything else.
    static int16_t Video_DragOver(const DragSource& source);
    void Video_DragDrop(int16_t tile, const DragSource& source);
    void Video_DblClick(int16_t tile);
    // A left-button drag of the tile may begin: not in the live sequence,
    // a channel shown, more than one tile, not under PTZ control, no
    // digital PTZ on its channel.
    bool MayDragTile(int16_t tile);

    // ---- titles and icons
    void initialICON(int16_t tile);
    void VideoTitleStatusChange(int16_t tile);
    void AudioIconChange();
    void MotionIconChange();
    void ImgEnhanceIconChange();
    void KeepRatioIconChange();
    void ManualRecIconChange(int16_t tile);
    void PTZIConChange();
    // After an assignment: VideoTitleStatusChange of every tile, then
    // RefreshToolIcons.
    void RefreshIcons();
    // The audio, motion, enhancement, keep-ratio, manual-record and PTZ
    // icons of every tile, in that order.
    void RefreshToolIcons();

    // ---- tools
    void imgICON_KeepRatio_Click(int16_t tile);
    void imgICON_ImgEnhance_Click(int16_t tile);
    void imgICON_RecCon_Click(int16_t tile);
    void imgICON_Audio_Click(int16_t tile);
    void imgICON_MDDisplay_Click(int16_t tile);
    void imgICON_Sanp_Click(int16_t tile);
    void ImgICON_PTZ_Click(int16_t tile);
    // Takes channel g of the tile as the channel under PTZ control: its lens
    // modes filled (two-lens or fisheye), lPTZVideo the tile, and with
    // `joystick` the joystick handed the channel. The icons are not redrawn.
    void TakePtzChannel(int16_t tile, int32_t g, bool joystick);
    void imgICON_ManualRec_Click(int16_t tile);
    // The click on tool icon `icon` of a tile.
    void ToolIconClick(int16_t tile, ToolIcon icon);
    void SetSnapshotVar(int16_t bOK) { bSnapshotPending = bOK; }
    int16_t GetSnapshotVar() const { return bSnapshotPending; }

    // The Snapshot folder of the installation.
    static std::string SnapshotFolder();

private:
    IconInputs Inputs() const;
    TileIconState IconsOf(int tile);
    int32_t ChannelOf(int tile);
    // A click's channel in a tool list (keep ratio and enhancement alike):
    // out of every slot when the tool was on, else into the slot of every
    // tile showing it.
    void ToggleAcrossTiles(int16_t tile, bool wasOn, ToolList& list);
    void SetOsdSize(int tile);
    void SetMark(int tile, Rgb colour);
    // Drop steps.
    void DisconnectShown(int tile);
    void BlankTile(int tile);
    void ClearTileTools(int tile);
    void FillTile(int tile, int32_t g);
    void EmptyTile(int tile);
    void SwapTiles(int16_t target, int16_t source);
    void TreeDrop(int16_t tile, const std::string& key);
    void DropRecorder(const std::string& key);
    void DropChannel(int16_t tile, const std::string& key);
    void SnapshotWhenFolderFree(int16_t tile, int32_t channel, std::string baseName);
    void EnterPtzMode(int16_t tile, int32_t g);
    void Log(const char* step, const std::string& description);

    LiveGrid& m_grid;
    Hooks m_hooks;
    int m_lastTried = -1;
    // Per tile: the channel the control last refused and until when it waits.
    std::array<int32_t, kTiles> m_refusedChannel;
    std::array<std::chrono::microseconds, kTiles> m_retryAt{};
    // Lives as long as the tiles, for the steps they queue.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

}  // namespace livegrid
