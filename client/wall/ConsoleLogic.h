// The video wall console without its widgets: the console-level state
// (the current wall, the split modes, the single-view arrays, the drag-over
// state), the miniature of every wall (its frame, header, cells and their
// captions), wall selection, the language, keep-ratio and the channel
// status. The window (Form_Console) draws what Wall(i) and the texts say
// after each call.
//
//   ConsoleLogic logic(seams);              // walls, texts, log, PTZ as seams
//   logic.Form_Load(layout);                // the skin's layout for the window
//   logic.PickWall(1);                      // a click on wall 1's header
//   logic.ChangeSplitMode(1, 4);            // the split selector, a drop, a pattern
//   logic.Grid_VideoWall_MouseDown(0, 1, 1, x, y);   // selects a cell, a drag's source
//   logic.Grid_VideoWall_DragOver(1, 0, 2);          // a drag passing over a cell
//   logic.Grid_VideoWall_DragDrop(1, ReadConsoleDrag(format, bytes));
//   logic.Form_Unload();
//
// Drops: a cell or the merged cell exchanges channels with the target; a
// channel node or an event row puts its channel there; a recorder node
// refills the wall with its channels (split 1, 4, 6 or 9), the top node
// with the first nine of all recorders; a cell dropped on the tree is
// emptied. A wall's list changes only while the wall is free (its sequence
// stopped or held); captions and panes follow regardless. A pane is
// cleared and queued in the wall's pane table, whose window connects it:
// nothing waits for a stream.
//
// Cells are sized from the grid size the wall's frame gave it, so going
// back and forth between splits never shrinks the miniature. The starting
// split of a wall in pattern mode takes the last pattern of that name, as
// the wall's window does.
//
// Bad input: a wall index, grid cell or caption channel out of range (a
// channel outside -1 to 1023 or on a recorder that is not loaded, a cell
// beyond the grid) is one log line and touches nothing. A split that is none
// of the nine is one log line and changes nothing. A drop on no cell, or of
// a tree key that names no node (a recorder above 16, a channel without an
// address), is one log line and changes nothing; data that is not ours
// changes nothing. A cell beyond the ninth has no pane: caption and list
// only.
#pragma once

#include "client/viewer/DeviceTree.h"
#include "client/wall/ConsoleEventLists.h"
#include "client/wall/ConsoleLayout.h"
#include "client/wall/ConsoleMapSpot.h"
#include "client/wall/ConsolePatternList.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The wall tiles keep the picture's aspect ratio; written only by the
// console, kept for the whole run.
extern bool g_WallKeepRatio;

namespace dravik {
class DravikControl;
}

namespace wall {

class IWallWindow;
class WallSequence;

// Texts the console writes.
inline constexpr int32_t kTextConsoleCaption = 749;  // "Video Wall Console"
inline constexpr int32_t kTextVideoWall = 752;       // "Video Wall"
inline constexpr int32_t kTextSeqContents = 119;     // "SEQ contents"

inline constexpr uint32_t kColourCurrentWall = 0x316BC6;  // RGB(49, 107, 198)
inline constexpr uint32_t kColourPlainWall = 0x404040;    // RGB(64, 64, 64)

// A control's caption or tool tip from the string table.
struct ConsoleText {
    const char* control;
    bool toolTip;
    int32_t number;
};
// Every control of the console that carries its text number as a tag
// (member i of a numbered set named with i appended: "ImgPTZ0".."ImgPTZ18";
// the per-wall labels "Lb_SEQ" and "Img_SEQctl" on every wall).
const std::vector<ConsoleText>& ConsoleTexts();

// Drag data of the console's own sources, beside the device tree's
// livegrid::kTreeDragFormat (a node's key as text). A cell drag and a merged
// cell drag carry their wall index as text; the drop takes the cell from
// the console's selected cell. An event row carries its channel.
inline constexpr const char* kCellDragFormat = "application/x-caddow-wall-cell";
inline constexpr const char* kMergedCellDragFormat = "application/x-caddow-wall-merged-cell";
inline constexpr const char* kEventRowDragFormat = "application/x-caddow-event-row";

// A press must move this far (twips, in x or in y) before a cell, the
// merged cell or an event row starts a drag.
inline constexpr float kDragDistance = 50;

// Split selector: buttons 600 twips wide with a 75-twip gap after each.
inline constexpr float kSplitButtonWidth = 600;
inline constexpr float kSplitGapWidth = 75;
// ImageList1: button k shows picture k + 1, k + 12 under the mouse.
inline constexpr int kSplitPictureHover = 12;

// One console cell: its wall, cell index (number - 1), the channel it held
// when taken (-1 empty) and its grid row and column (-1, -1 for the merged
// cell).
struct WallCellInfo {
    int16_t iWall = -1;
    int16_t iCell = -1;
    int32_t lChannel = -1;
    int16_t iRow = -1;
    int16_t iCol = -1;
    bool operator==(const WallCellInfo&) const = default;
};

// What a drag onto the console is.
enum class ConsoleDragSource {
    Foreign,  // anything that is not ours: changes nothing
    Merged,   // "Pic_Merge": a wall's merged cell 1
    Cell,     // "Grid_VideoWall": one grid cell of a wall
    Tree,     // "TreeDeviceList": a device-tree node, `key`
    EventRow  // "Grid_Event": an event row; its channel is m_SelCell.lChannel
};
struct ConsoleDrag {
    ConsoleDragSource source = ConsoleDragSource::Foreign;
    std::string key;  // the node's key for a tree drag
};
// The drag of a (MIME format, bytes) pair; Foreign for data that is not ours
// or a tree key that is no node key.
ConsoleDrag ReadConsoleDrag(const std::string& format, const std::string& bytes);

// The split a recorder drop gives for `configured` channels: 1, 4, 6 or 9.
int16_t RecorderDropSplit(int configured);

// The console's device tree: the main viewer's nodes of the configured
// recorders and channels, parents first, with the Vorn-family picture for
// both of that family's device types.
std::vector<mainviewer::TreeNode> ConsoleTreeNodes();

// One wall as the console draws it.
struct WallMiniature {
    bool shown = false;
    WallFrame frame;                  // frame and controls as laid out at load
    ConsoleRect gridBase;             // the grid's size from the frame
    std::optional<CellLayout> cells;  // none until a split is applied
    // Caption of grid cell r * n + c (cells under the merged cell keep
    // whatever they had); highlighted grid cells.
    std::vector<std::string> text;
    std::vector<bool> highlighted;
    bool mergedVisible = false;
    bool mergedHighlighted = false;
    std::string mergedCaption;
    std::string title;
    std::string pattern;
    uint32_t headerColour = kColourPlainWall;
    // The wall sequence's controls: the icon and "SEQ" label shown while it
    // runs, the icon's picture (1 start: held or stopped, 2 stop: the wall
    // follows), the pattern label, and whether the cells take input.
    bool seqShown = false;
    int seqPicture = 1;
    bool patternShown = true;
    bool cellsEnabled = true;
    // The controls the split fits to the grid.
    ConsoleRect grid, header, leftBorder, shadowV, shadowH;
};

class ConsoleLogic final {
public:
    static constexpr const char* kFormName = "Form_Console";
    static constexpr const char* kOpenText = "Open VideoWall Console";
    static constexpr std::array<int16_t, 5> kDwellChoices{15, 20, 30, 45, 60};

    using LogFn = std::function<void(const std::string& source, const std::string& description)>;

    struct Seams {
        // The loaded window of wall w, else null.
        std::function<IWallWindow*(int w)> wall;
        std::function<std::string(int32_t n)> text;  // GetLangText when empty
        LogFn log;                                   // the system log when empty
        std::function<void(const std::string&formName)> regForm, unRegForm;
        // The main viewer's system log, false when it is not loaded; else
        // the line goes straight to the system log table.
        std::function<bool(const std::string& text)> mainViewerSystemLogRec;
        std::function<void(int32_t utc, const std::string& user, const std::string& text)> saveSystemLog;
        // Whether the service window's wall sequence timer runs.
        std::function<bool()> wallSequenceRunning;
        // Releases the console's PTZ channel.
        std::function<void()> ptzChannelClear;
        // Opens the recorder overview (returns at once).
        std::function<void()> openOverView;
        // The current date and time as text, for the load's log line.
        std::function<std::string()> now;
        // Makes the channel of a wall's cell the console's PTZ channel, and
        // shows a channel's e-map spot (-1 clears it); no-ops when empty.
        std::function<void(int16_t wall, int16_t cell)> ptzChannelSelect;
        std::function<void(int32_t channel)> emapPrecess;
        // Takes the pattern list's highlight off (a manual split change);
        // when empty the console's own list does.
        std::function<void()> clearPatternHighlight;
        // The streaming control, for the recorders' time of the event
        // lists; null or empty: the time cells stay empty, logged.
        std::function<dravik::DravikControl*()> dravik;
        // The service window's reset of waiting event `index` (type,
        // GlobalChannel, UTC seconds, trigger id); throws when it fails.
        std::function<void(int32_t index, const std::string& type, int32_t channel, int32_t time,
                           int32_t trigger)>
            resetEvent;
        // The service window's wall sequence; none: it never runs.
        WallSequence* sequence = nullptr;
        // An information box of text n over the console (returns at once).
        std::function<void(int32_t n)> notice;
        // Opens the two-list selection of the wall patterns (at most nine
        // panes) on `listText`; `answer` gets "cancel" or the chosen names.
        std::function<void(const std::string& listText, std::function<void(const std::string&)> answer)>
            listSelect;
    };

    explicit ConsoleLogic(Seams seams);

    // ---- life cycle
    // The console's monitor (1-based): g_ScreenConsole when it names a
    // monitor of the station, else the first.
    static int16_t ConsoleMonitor();
    // The walls of this station: one per monitor after the first, at most four.
    static int WallCount();
    void Form_Load(const ConsoleLayout& layout);
    void Form_Unload();
    bool Loaded() const { return m_loaded; }

    // ---- walls
    void SelectVideoWall(int16_t k);
    // A click on a wall's header, title, pattern or SEQ label (k), or on
    // the empty area or a right shadow strip (-1): PTZ released, the wall
    // selected, every highlight off.
    void PickWall(int16_t k);
    void ChangeLanguage();

    // ---- cells
    void ChangeSplitMode(int16_t iIndex, int16_t iSplit);
    void Movefocus(int16_t wall, int16_t row, int16_t col);
    void ClearBG();
    void DrawStringonPic(int16_t wall, const std::string& text);
    // "NVR :<recorder number> CH:<channel number>", or the cell number for -1.
    // std::out_of_range for a channel that names no loaded channel.
    static std::string CellCaption(int32_t channel, int cell, bool singleView);

    // ---- drag and drop
    // The cell number (1 to 64) of a grid position in the wall's split, 0
    // for none.
    int16_t GetChNumInGrid(int16_t wall, int16_t row, int16_t col) const;
    // Rewrites the wall's 64 entries: mode 0 the first `count` configured
    // channels of all recorders, mode 1 of recorder `r`; another mode
    // changes nothing.
    void CHAssign(int16_t wall, int16_t mode, int16_t r, int16_t count);
    // A wall is free for a drop's list change while the wall sequence is
    // stopped or this wall's sequence is held.
    bool FreeWall(int16_t wall) const;
    // A drag passing over a grid cell or the merged cell; true when it
    // repainted (the cell under it changed).
    bool Grid_VideoWall_DragOver(int16_t wall, int16_t row, int16_t col);
    bool Pic_Merge_DragOver(int16_t wall);
    // A drop on the grid (the cell last passed over) or the merged cell.
    void Grid_VideoWall_DragDrop(int16_t wall, const ConsoleDrag& drag);
    void Pic_Merge_DragDrop(int16_t wall, const ConsoleDrag& drag);
    // A wall cell dropped on the device tree empties it.
    void TreeDeviceList_DragDrop(const ConsoleDrag& drag);

    // ---- cells: press, drag start, double click
    // A left press on a grid cell or the merged cell at (x, y) twips.
    void Grid_VideoWall_MouseDown(int16_t wall, int16_t row, int16_t col, float x, float y);
    void Pic_Merge_MouseDown(int16_t wall, float x, float y);
    // A move with the left button held: true when a drag starts.
    bool CellDragStarts(float x, float y) const;
    // Toggles the wall's single view of the pressed cell.
    void VideoWall_DblClick(int16_t wall);

    // ---- the split selector
    // The selector column under x twips: even a button, odd a gap, -1 none.
    int SplitColumnAt(float x) const;
    // The mouse over the selector; true when the pictures changed.
    bool GridSplit_MouseMove(float x, float y);
    // The picture of button k now (ImageList1).
    int SplitButtonPicture(int k) const;
    // The mouse over the utility bar outside the selector.
    void Frame_Utility_MouseMove();
    void GridSplit_Click(int col);

    // ---- the utility bar
    void Chk_KeepRatio_Click(bool ticked);
    void Cmd_Status_Click();
    // The dwell choice selected at load, -1 when g_WallSEQDwell is none.
    int DwellSelection() const;

    // ---- the event lists (ConsoleLogic_Events.cpp)
    // The headers and the live list's row count from the grids' places at
    // load; then the reset list from the waiting events.
    void EventTitleDraw();
    void EventReceive(const std::string& triggerstr);
    void RefreshResetList();
    // Header texts of column k in the current language.
    std::string EventHeaderText(int k) const;
    // A press (any button) on list `index` at (x, y) twips from the grid's
    // top left, on row `row` (from 1; 0 for the header or none): an event
    // row arms a drag of its channel, anything else disarms.
    void Grid_Event_MouseDown(int16_t index, int row, float x, float y);
    // A move with the left button held: true when an event row's drag
    // starts (the same distance as a cell's).
    bool EventDragStarts(float x, float y) const { return CellDragStarts(x, y); }
    // A double click on row `row` of list `index`: a waiting event's row
    // of the reset list resets it.
    void Grid_Event_DblClick(int16_t index, int row);
    const ConsoleEventLists& EventLists() const { return m_events; }
    bool m_bEventRowMiss = false;

    // ---- the e-map spot
    // Shows GlobalChannel `channel`'s spot in the box, -1 clears it.
    void EmapPrecess(int32_t channel);
    const ConsoleMapSpot& MapSpot() const { return m_mapSpot; }
    // ---- the wall sequence and the pattern list (ConsoleLogic_Sequence.cpp)
    void Grid_PatternList_Draw();
    void PatternList4SEQ(int16_t iIndex);
    void HighLightPattern(int16_t iIndex, const std::string& sPName);
    // A click on data row `row` (0: the header).
    void Grid_PatternList4SEQ_Click(int row);
    // Start or Stop with the dwell entry `dwellIndex` selected.
    void Cmd_SEQ_Click(int dwellIndex);
    void Img_SEQctl_Click(int16_t wall);
    void Cmd_EditSEQList_Click();
    void SEQStatusRefresh(bool keepWalls);
    // The sequence showed `name` on `wall`.
    void SequenceStepped(int16_t wall, const std::string& name);
    const ConsolePatternList& PatternList() const { return m_patternList; }
    bool DwellEnabled() const { return m_dwellEnabled; }
    // Cmd_SEQ's text: 118 "Stop" while the sequence runs, else 117 "Start".
    int32_t SeqButtonText() const { return m_seqButtonText; }

    // ---- state
    int16_t iScreenIndex = -1;
    std::vector<int16_t> m_SplitModes;
    int m_iSplitButtonCount = 0;
    int16_t m_iDragMergeWall = -1, m_iDragWall = -1, m_iDragRow = -1, m_iDragCol = -1;
    std::vector<bool> m_bSingleView;
    std::vector<std::string> m_sSingleViewChannels;
    std::vector<int16_t> m_iSingleViewSplit;
    WallCellInfo m_SelCell;
    WallCellInfo m_DropCell;
    float m_sngDownX = 0, m_sngDownY = 0;
    int m_iHoverSplitRow = -1, m_iHoverSplitCol = -1;
    // The tree's drag: its tag, the pressed node and the drop highlight.
    mainviewer::TreeDragState tree;

    const std::vector<WallMiniature>& Walls() const { return m_walls; }
    const WallMiniature& Wall(int i) const { return m_walls.at(size_t(i)); }
    std::string WindowCaption() const { return m_caption; }
    std::string SeqFrameCaption() const { return m_seqCaption; }
    bool EditSeqEnabled() const { return m_editSeqEnabled; }
    bool KeepRatioTicked() const { return m_keepRatio; }

private:
    void Log(const std::string& procedure, const std::string& description) const;
    std::string Text(int32_t n) const;
    bool ValidWall(int16_t w, const char* procedure) const;
    void VideoWallPosition();
    void StartingSplit(int16_t i);
    // ChangeSplitMode; `window`: the wall's window is brought to the split too.
    void LayOutWall(int16_t iIndex, int16_t iSplit, bool window);
    void SetSeqCaption();
    void PtzClear() const;
    // Caption of a cell: the grid text or the merged cell's.
    void SetCellCaption(const WallCellInfo& cell, const std::string& text);
    void PutChannel(const WallCellInfo& cell, int32_t channel);
    void ClearCell(const WallCellInfo& cell);
    void Drop(int16_t wall, const WallCellInfo& target, const ConsoleDrag& drag);
    void Exchange(const WallCellInfo& target);
    void ChannelDrop(const WallCellInfo& target, int32_t channel);
    IWallWindow* OpenWall(int16_t wall) const;
    // The e-map spot of a selected or dropped channel, then the seam.
    void ShowMapSpot(int32_t channel);
    // The recorder-local time text of the event lists; throws without a
    // streaming control.
    std::string EventTime(int rec, int32_t utc) const;

    Seams m_seams;
    bool m_loaded = false;
    std::vector<WallMiniature> m_walls;
    std::string m_caption;
    std::string m_seqCaption;
    bool m_editSeqEnabled = false;
    bool m_keepRatio = false;
    ConsoleLayout m_layout;
    ConsoleEventLists m_events;
    ConsoleMapSpot m_mapSpot;
    ConsolePatternList m_patternList;
    ConsoleRect m_patternGrid, m_editSeqButton;
    bool m_dwellEnabled = true;
    int32_t m_seqButtonText = 117;
    bool SequenceRunning() const;
    std::string PatternCaption(const std::string& name) const;
};

}  // namespace wall
