// The live grid of the main viewer as a model without widgets: the split
// mode shown, which GlobalChannel each of the 64 tiles shows, and where each
// tile frame and the controls in it go. The grid widget (FrameVideoMain)
// copies the frames onto its widgets; the streaming control, the tiles'
// video panes and text widths come in through the seams of
// LiveGridSeams.h, so every rule runs without a screen.
//
// Channels reach the tiles in the five modes of Video_Connect: paging
// through the configured channels (0), a user pattern (1), a row of the
// recorder sequence list (2), the layout saved before single view or the
// live sequence (3) and a given list (4). ChangeSplitMode changes the split
// and fills it; ComponentLocation lays the frames of a split out and
// AdjustVideoSize_TitleICON the inside of one frame.
//
// Rules of this model that go beyond the bare steps:
// - Paging wraps after the channels the login group may view (iTotalCH
//   counts those, CountTotalCH), so a group that cannot view some channels
//   never stays on a page of empty tiles. While a recorder is pinned a
//   refused channel still takes its tile, empty and unnumbered.
// - A list entry must be a number 0 to 1023 naming a configured channel
//   before it reaches the recorder table; any other entry (except "-1")
//   leaves its tile empty with its number shown and writes one log line.
// - A split that is not a split mode, split 1 with a negative start, a
//   pattern index or sequence row that does not exist: one log line, and
//   the grid stays as it was (tiles, streams and frames).
// - A tile is stopped before its lCurrentChannel is written: the streaming
//   control gives a tile's earlier value back when its binding ends, which
//   would otherwise bring back the channel just cleared.
// - The grid state survives the widget: Attach and Detach it as the main
//   viewer's window is loaded and unloaded.
// - The grid owns its tiles' behaviour (LiveTiles: connection, status,
//   titles and icons, drops, tools, manual recording); its icon steps are
//   the default initialICON and refreshTiles hooks.
//
// Names other parts of the main viewer use for the same items: lDropZelm
// for lPageZelm; g_TileConnectRet is held beside g_TileChannel and
// g_TileConnected.
//
// Everything runs on the UI thread.
#pragma once

#include "client/grid/LiveGridSeams.h"
#include "client/grid/TileTitleFit.h"
#include "common/runtime/ListEntry.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

struct UserGroupItem;

namespace livegrid {

// The information box's caption (text 570).
inline constexpr int32_t kInformationText = 570;

// A text of GlobalChannel numbers separated by ",", one entry per tile in
// tile order, "-1" for an empty tile.
using ChannelListText = std::string;

// An entry of a channel or id list as a whole number (common/runtime).
using ::ListEntryNumber;

class LiveTiles;
class FishEyeModes;
class IFishEyeRecorder;

// Per tile: the assigned channel and whether the connect timer connected it.
// Whoever gives a tile a channel or empties it writes the pane's
// lCurrentChannel and g_TileChannel alike and clears g_TileConnected; only
// the connect timer sets g_TileConnected, after a successful connect.
struct LiveTileState {
    std::array<int32_t, kTiles> g_TileChannel;
    std::array<int16_t, kTiles> g_TileConnected{};
    std::array<int32_t, kTiles> g_TileConnectRet;  // the last connect call's result, -1 none

    LiveTileState() {
        g_TileChannel.fill(-1);
        g_TileConnectRet.fill(-1);
    }
};

// The split buttons ImageSplit(0) to ImageSplit(8) in order.
inline constexpr int16_t kSplitButtons[] = {1, 4, 6, 9, 13, 16, 25, 36, 64};
inline constexpr int kSplitButtonCount = 9;
// Pictures of the split panel's list: button n normal, under the mouse.
inline constexpr int16_t kSplitPictureNormal = 1;
inline constexpr int16_t kSplitPictureHover = 12;

// The on-screen text colour of every tile (dark gray on no background).
inline constexpr int32_t kOsdGray = 30;

class LiveGrid {
public:
    // What the grid reaches of the window that shows it.
    struct Seams {
        std::array<ITilePane*, kTiles> panes{};  // Video(0) .. Video(63)
        ILiveStreams* streams = nullptr;
        const ITextMeasurer* measurer = nullptr;
        // Copies a tile frame's places, texts and state onto its widgets.
        std::function<void(int tile, const TileFrame& frame)> applyFrame;
    };

    // Steps of the other parts of the main viewer that the grid calls.
    struct Hooks {
        // Gives a tile's icons their default pictures.
        std::function<void(int tile)> initialICON;
        // After every assignment: titles and tool icons brought in line
        // with the tiles' new channels.
        std::function<void()> refreshTiles;
        // After a change into split 1: the fisheye view of tile 0.
        std::function<void()> checkFishEye;
        // The channel list of a 1-based row of the recorder sequence list;
        // no value when there is no such row.
        std::function<std::optional<std::string>(int32_t row)> zelmSeqRow;
        // An information box owned by the main viewer (text, caption).
        std::function<void(const std::string& text, const std::string& caption)> showInfo;
        // One line of the system log: source ("Form_MainViewer - <step>")
        // and description. By default Module_Log::LogError.
        std::function<void(const std::string& source, const std::string& description)> logError;
    };

    explicit LiveGrid(Hooks hooks = {});
    ~LiveGrid();
    LiveGrid(const LiveGrid&) = delete;
    LiveGrid& operator=(const LiveGrid&) = delete;

    // The window that shows the grid; Detach when it goes. While detached,
    // the state changes and nothing is shown.
    void Attach(Seams seams);
    void Detach();
    bool Attached() const { return m_attached; }
    Hooks& GetHooks() { return m_hooks; }
    // The tiles' behaviour beside the layout.
    LiveTiles& Tiles() { return *m_tiles; }
    // The fisheye view modes of tile 0 and of the PTZ channel; their
    // recorder is a stand-in that reads and sends nothing until set.
    FishEyeModes& FishEye() { return *m_fishEye; }
    // The stand-in recorder again (the window that set a real one goes).
    void ResetFishEyeRecorder();

    // ---- grid state (-1 true, 0 false)
    int16_t iSplitMode = 0;    // split shown
    int16_t iPrevSplit = 0;    // split to return to from single view or the live sequence
    int16_t iSelectSplit = 0;  // split of the button clicked last
    int16_t iSplitRepeat = 0;  // clicks on the current button while everything fits one page
    int16_t bListLayout = 0;   // the tiles were filled from a list (modes 1, 3, 4)
    int32_t lStartCH = 0;      // paging position where the next page begins
    int32_t lNextCH = 0;       // tiles filled since the paging cycle began
    int16_t iTotalCH = 0;      // channels paging covers (CountTotalCH)
    int32_t lPageZelm = -1;    // recorder paging is limited to, -1 all
    int32_t lPageZelmStart = 0;
    int32_t lPageZelmCH = 0;
    int16_t bSingleView = 0;
    ChannelListText sSingleViewList;
    int16_t bSEQEnter = 0;  // live-sequence mode
    int32_t& lDropZelm() { return lPageZelm; }

    LiveTileState& TileState() { return m_tileState; }
    const LiveTileState& TileState() const { return m_tileState; }

    // The index of the login user's group in g_UserGroup; a missing group
    // may view nothing.
    void SetLoginGroupIndex(int16_t index) { m_loginGroupIndex = index; }
    // The login user's group; null when the index names none (no rights).
    const UserGroupItem* LoginGroup() const;

    // The video area's size in pixels. When it changes, the frames shown
    // are laid out again.
    void SetVideoArea(int width, int height);
    int AreaWidth() const { return m_areaWidth; }
    int AreaHeight() const { return m_areaHeight; }

    // ---- split modes and channel assignment
    // Switches the grid to `split` and fills it by `mode` from `start`;
    // `remember` makes it the split to return to.
    void ChangeSplitMode(int16_t mode, bool remember, int32_t start, int16_t split);
    // Assigns channels to the tiles by `mode` (see above) and stops the
    // streams of the tiles it fills or empties; `start` is the paging
    // position (mode 0, advanced past every channel placed), the pattern
    // index (1) or the 1-based sequence row (2); `list` is mode 4's list.
    // False when it changed nothing (a bad mode, pattern index or row).
    bool Video_Connect(int16_t mode, int32_t& start, int16_t split, const ChannelListText& list);
    // A split button (0 to 8).
    void ImageSplit_Click(int16_t button);
    // The picture split button `button` shows under the mouse.
    static int16_t ImageSplit_MouseMove(int16_t button);
    int32_t GetSplitMode() const { return iSplitMode; }
    // True: stops every tile's stream, keeping its channel and state;
    // false: every tile becomes a candidate of the connect timer again.
    void proVideoStop(bool bEnable);

    // Counts iTotalCH afresh: the configured channels of all recorders that
    // the login group may view.
    int16_t CountTotalCH();

    // ---- layout
    // Sizes, places and shows the frames of `split` from tile `firstTile`
    // on and lays each one's inside out; another number changes nothing.
    void ComponentLocation(int16_t split, int16_t firstTile = 0);
    // Places the title, video pane, state mark and icons inside frame
    // `index` and fits its title to the channel it shows.
    void AdjustVideoSize_TitleICON(int16_t index);
    // Every tile: default icons, frame hidden, state mark black.
    void ResetAllTiles();
    // Every tile: the on-screen text size from its pane's height.
    void SetAllOsdSizes();
    // Fisheye icon k of tile 0: its left (twips) and whether it shows. The
    // layout pass of any tile hides them all again.
    void SetFishEyeIcon(int k, double left, bool visible);
    // The tool icons' top in every tile (above the frame during the live
    // sequence); the layout pass keeps it while the sequence runs.
    void SetToolIconsTop(double top);

    // ---- tiles
    const TileFrame& Frame(int tile) const { return m_frames[size_t(tile)]; }
    // Changes frame `tile` (0 to 63) and has it shown again.
    void EditFrame(int tile, const std::function<void(TileFrame&)>& edit);
    void SetStateMark(int tile, Rgb colour);
    // The video pane of a tile (a pane that does nothing while detached)
    // and the streaming control (null while detached).
    ITilePane& Pane(int tile);
    ILiveStreams* Streams() const { return m_attached ? m_seams.streams : nullptr; }
    const ITextMeasurer* Measurer() const { return m_attached ? m_seams.measurer : nullptr; }
    // Stops a tile's stream (whether or not one runs) and clears its picture.
    void StopTile(int tile);
    // The on-screen text size from the pane's height.
    void SetTextSize(int tile);
    void LogError(const char* step, const std::string& description);

    // Frames changed while an Update lives go to the window once, when the
    // outermost one ends.
    class Update {
    public:
        explicit Update(LiveGrid& grid);
        ~Update();
        Update(const Update&) = delete;
        Update& operator=(const Update&) = delete;

    private:
        LiveGrid& m_grid;
    };
    // The pane's height in twips and the on-screen text size it gives.
    double PaneHeight(int tile) const { return m_frames[size_t(tile)].video.height; }
    int32_t OsdSizeOf(int tile) const;

    // ---- channels
    // Slot c of recorder r (g = 64 r + c) is configured: c below the
    // recorder's channel count and a camera address set.
    static bool IsConfigured(int32_t globalChannel);
    // The login group may view the channel.
    bool MayView(int32_t globalChannel) const;

private:
    void ClearTile(int tile);
    std::optional<ChannelListText> ListOf(int16_t mode, int32_t start, const ChannelListText& list);
    void ConnectPaging(int32_t& start, int16_t split);
    void ConnectList(int16_t mode, const ChannelListText& list, int16_t split);
    void Refresh();
    void LayOutInside(int tile);
    void FitTitle(int tile);
    using Batch = Update;
    void Touch(int tile) { m_dirty[size_t(tile)] = true; }
    void Flush();

    Hooks m_hooks;
    Seams m_seams;
    bool m_attached = false;
    LiveTileState m_tileState;
    std::array<TileFrame, kTiles> m_frames;
    std::array<bool, kTiles> m_dirty{};
    int m_batchDepth = 0;
    int16_t m_loginGroupIndex = 0;
    int m_areaWidth = 0;
    int m_areaHeight = 0;
    std::unique_ptr<LiveTiles> m_tiles;
    std::unique_ptr<IFishEyeRecorder> m_noFishEyeRecorder;
    std::unique_ptr<FishEyeModes> m_fishEye;
};

}  // namespace livegrid
