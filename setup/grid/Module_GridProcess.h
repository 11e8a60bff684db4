// The painters of the setup window's trees and grids. Each builds what one
// control shows from the working copies, in one pass and without waiting;
// the pages hand the result to DrawTree / DrawGrid (setup/ui) and find
// nodes again by their keys, which never change with the language. A
// painter logs what it cannot show under "Module_GridProcess - " and its
// own name, and goes on with the rest.
#pragma once

#include "common/config/Module_DB_Access_Detect.h"
#include "common/config/Module_DB_Access_EMap.h"
#include "common/config/Module_DB_Access_EventTrigger.h"
#include "common/config/Module_DB_Access_ListenServer.h"
#include "common/config/Module_DB_Access_MDROI.h"
#include "common/config/Module_DB_Access_Users.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "setup/grid/GridSpec.h"
#include "setup/grid/Module_PublicFunction_Grid.h"
#include "setup/grid/TreeSpec.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Module_GridProcess {

// ------------------------------------------------------------ the page tree

// What the action nodes run instead of opening a page.
inline constexpr int16_t kSaveNode = -1;
inline constexpr int16_t kMainViewerNode = -2;
inline constexpr int16_t kExitNode = -3;

// One node of the page tree: its key, its parent's key (empty for a top
// node), the number of its caption in the string table and the page code it
// opens (kSaveNode, kMainViewerNode, kExitNode for the actions).
struct PageNode {
    std::string_view key;
    std::string_view parent;
    int32_t text = 0;
    int16_t code = 0;
};

// The nodes in the order they are added: the whole tree for a group with
// the set-up right, else the four top nodes of the short tree (start-up
// layout, save, main viewer, exit).
std::span<const PageNode> PageTree(bool setupRight);

// The set-up right of the login user's group (g_UserGroup at
// g_LoginUserGroup). A group the list does not hold has none; logged.
bool LoginHasSetupRight();

// The page tree with captions in the current language; every group shows
// expanded down to its last child.
TreeSpec TreeList_SelectItem_Show(bool setupRight);
TreeSpec TreeList_SelectItem_Show();  // for the login user's group

// -------------------------------------------------------- the recorder trees

// Recorder nodes are keyed "S" and the recorder number (page 2: three
// digits, "S003"; page 5: the slot + 1, "S3"), channel nodes "C", the slot
// + 1, "-" and the channel slot + 1 ("C3-12"). Captions: "Zelm- 3 Lobby",
// "CH:5-Door". Only recorders with an address and, under them, channels
// with an address within the recorder's channel count are shown.

// Page 2's buttons that act on a recorder (delete, modify, preview, web
// page): the page disables them when the tree holds no recorder. The tree
// never enables them; a click on a node does.
inline constexpr std::array<int, 4> kRecorderButtons{1, 2, 4, 5};

struct RecorderTree {
    TreeSpec tree;
    bool anyRecorder = false;  // false: disable kRecorderButtons
};

// Page 2's tree: a "CaddowVorn" recorder with its own picture.
RecorderTree Treelist_Zelm_Show(const ZelmInfoArray& zelms = g_ZelmInfoEdit);
// Page 5's tree, the channels dragged into the detection lists: without the
// "CaddowVorn" recorders.
TreeSpec TreeZelmList_fm5_Show(const ZelmInfoArray& zelms = g_ZelmInfoEdit);

// ---------------------------------------------------- the recorder overview

using DetectSettings = std::array<DetectSettingInfo, Module_DB_Access::kMaxZelm>;

// Page 1's overview, read-only: columns 0 recorder number, 1-4 the
// recorder's name, address and port (hidden), 5 channel number, 6 name, 7
// address, 8 port, 9 brand (hidden), 10 video format, 11 resolution, 12 the
// detection strip, 13 motion sensitivity (hidden), 14 PTZ, 15 audio.
inline constexpr int kOverviewColumns = 16;
inline constexpr int32_t kStripPartTwips = 240;

// Lays the overview out empty: its columns (every width 0), headers in the
// current language, and look. The grid's outer size stays.
void Grid_Zelm_Draw(GridSpec& grid);

// Appends one row per channel with an address of every recorder with an
// address, fits the columns with window and gives column 6 the rest of the
// grid's width within its frame when that is more than its fitted width.
// The detection strip's column is the strip's width, or its header's when
// that is wider. A grid whose columns need more than its width scrolls
// sideways too. Expects Grid_Zelm_Draw just before (and lays the grid out
// itself when it has not the overview's columns). The channels come from
// the working copy, the detection switches from the saved settings: a
// detection change shows here once it is saved.
void Grid_Zelm_Set_withDB(GridSpec& grid, const GridWindow& window,
                          const ZelmInfoArray& zelms = g_ZelmInfoEdit,
                          const DetectSettings& detect = g_DetectSetting);

// ------------------------------------------------------------ the LAN search

// Lays page 2's search result grid out with no result row: six columns
// (item, address, port, maker, model, hardware address) whose widths are
// shares of the grid's width, every header centred. The search fills the
// rows and fits the columns afterwards.
void Grid_SearchResult_Set(GridSpec& grid);

// ----------------------------------------------------- the detection lists

// Page 5's motion-enable list holds at most this many channels; its grid
// keeps a row for each, filled or not.
inline constexpr int kMotionListRows = 16;

// The camera motion-detection states page 5 last read from the recorders,
// by recorder slot and by channel number - 1 (a recorder reports its
// channels by number, not by slot): 2 and 3 mean that the camera reports
// its motion, 0 and 1 that it does not.
using CamMDStates = std::array<PerChannel<int16_t>, Module_DB_Access::kMaxZelm>;

// Gives every channel in use its intelligent id, the key of its analytics
// rows: its place on the motion-enable list (bEventSet), counted recorder
// slot by recorder slot and channel slot by channel slot from 1, whatever
// the order the channels were added in; -1 for a channel off the list.
// Every recorder with a channel is marked bMDChanged, so that the ids are
// saved; bChanged stays as it is. Returns the id the next channel added
// takes, one more than the channels listed: page 5 refuses a channel once
// it is above kMotionListRows.
int16_t AssignIntelligentIds(ZelmInfoArray& zelms = g_ZelmInfoEdit);

// Page 5's motion-enable list, its ids assigned first (AssignIntelligentIds):
// columns item (the id), recorder number, channel number and "O" / "X" for
// motion detection and the three analytics; kMotionListRows rows, those without a channel
// empty. A channel listed past them keeps its id and gets no row (logged).
// Returns what AssignIntelligentIds returned.
int16_t Grid_MDList_Draw(GridSpec& grid, const GridWindow& window, ZelmInfoArray& zelms = g_ZelmInfoEdit,
                         const DetectSettings& detect = g_DetectSettingEdit);

// Page 5's camera motion-detection list: a row per channel in it
// (bCamMDListed), recorder by recorder, with its recorder number, number,
// name and "O" when its camera reports its motion (states), else "X"; a
// channel number outside 1-64 has no state and shows "X" (logged). Every
// row, the header's too, is rowTwips high, the height of the page's
// sensitivity box.
void Grid_Cam_MD_List_Draw(GridSpec& grid, const GridWindow& window, const CamMDStates& states,
                           int32_t rowTwips, const ZelmInfoArray& zelms = g_ZelmInfoEdit);

// Page 16's overview of the motion-enable list, read-only: a row per listed
// channel in the list's order (so its item is the channel's id) with its
// recorder number, number and name, and for motion detection and each of
// the three analytics "O" and its sensitivity, or "X" and nothing. The
// motion sensitivity is that of the channel's first region in regions; a
// sensitivity of no known level shows nothing.
void Grid_MDList_Info_Draw(GridSpec& grid, const GridWindow& window,
                           const ZelmInfoArray& zelms = g_ZelmInfoEdit,
                           const DetectSettings& detect = g_DetectSettingEdit,
                           const std::vector<MDROIInfo>& regions = g_MDROIEdit);

// ------------------------------------------------ the screen assignment

// On which monitor (from 1) the main client opens each of its windows.
struct ScreenAssignment {
    int16_t mainViewer = 0;
    int16_t eventMonitor = 0;
    int16_t eMapView = 0;
    int16_t playBack = 0;
    int16_t console = 0;
    std::vector<int16_t> fullScreen{};  // element j: full-screen window j + 1
    // Each element a video wall: the monitor it covers, which is also the
    // number it goes by; 1 or less (or a missing monitor) for no wall.
    std::vector<int16_t> videoWall{};
};

// The assignment of the screen layout globals (Module_DB_Access_ScreenLayout.h).
ScreenAssignment CurrentScreenAssignment();

// Page 3's tree, keyed as the page's drag and drop reads it: the top node
// "ScreenLayout"; under it "Screen-1" to "Screen-<monitors>"; under a
// screen its wall ("VW" and its number) first, then screen by screen the
// windows on it ("Form_MainViewer", "Form_EventMonitor", "Form_EMapView",
// "Form_PlayBack", "Form_Console", then the full-screen windows "FS" and
// their index from 0). A window on a screen that shows a wall hangs under
// "Screen-1" instead; a window on no screen of the monitors is left out, as
// is a second wall of one number (logged). Every node but the top one
// shows.
TreeSpec ScreenLayoutDisplayTree(const ScreenAssignment& layout, int monitors);
TreeSpec ScreenLayoutDisplayTree();  // the current assignment and g_MonitorCount

// ---------------------------------------------------- the event-trigger trees

using EventTriggerRows = std::array<EventTriggerInfo, kEventTriggerCount>;

// A trigger: its node's key, the tree that shows it (0 the system
// triggers, 1 the recorder triggers) and the number of its caption. Row n
// of the event actions is trigger n; the last row belongs to none and is
// never shown.
struct TriggerNode {
    std::string_view key;
    int16_t tree = 0;
    int32_t text = 0;
};
std::span<const TriggerNode> TriggerNodes();  // rows 0 to 7, "S1" ... "E2"

// An action of every trigger: its code (an action node's key is the
// trigger's key and the code, "S3F2"), the caption's text number and what
// follows it, and the switch of the row it shows. The sound ("WS") is the
// row's warning, on only when it is 1 (profile 1's sound).
struct TriggerAction {
    std::string_view code;
    int32_t text = 0;
    std::string_view suffix;
    int16_t EventTriggerInfo::*field = nullptr;
};
std::span<const TriggerAction> TriggerActions();  // "M1" ... "A3", "WS"
bool ActionOn(const EventTriggerInfo& row, const TriggerAction& action);
// "Mail 1" ... "Sound" in the current language.
std::string ActionCaption(const TriggerAction& action);

// The row of a trigger's key: "S1" to "S6" are 0 to 5, "E1" 6, "E2" 7,
// compared exactly. Anything else (an action's key, "s1", "") is -1, and
// logged: the caller changes no row for it.
int16_t sID2No(std::string_view key);

// Element 0 the system triggers' tree, element 1 the recorder triggers'.
using TriggerTrees = std::array<TreeSpec, 2>;

// Both trees with check boxes: each trigger followed by its ten actions,
// each action ticked as its row says; the first trigger of each tree open;
// a trigger ticked when one of its actions is (NodeValueCheck).
TriggerTrees RecTreeShow(const EventTriggerRows& rows = g_EventTriggerEdit);

// Makes each trigger's tick agree with its actions, in node order: a node
// with children starts a trigger, a ticked action ticks its parent, an
// unticked one clears it unless an earlier action of the same trigger
// ticked it. No action changes. A node with neither children nor a parent
// is passed over, logged.
void NodeValueCheck(TriggerTrees& trees);

// ------------------------------------------ the notification server grids

// The kinds of notification server, each a grid of the profiles: element k
// of ServerGrids is the grid of kind k.
enum ServerKind : int16_t { kMailServers = 0, kFtpServers = 1, kAlertServers = 2, kWarningSounds = 3 };
using ServerGrids = std::array<GridSpec, 4>;

// Page 6: writes the profile rows of the grid of kind into the layout the
// page gave it (column 0 hidden, the profile number in column 1, the
// profile's fields from column 2; the mail grid gets its nine columns and
// three rows here). Row p - 1 shows profile p, the warning sounds profile 1
// only. A profile whose key field (sender, server address, alert address,
// sound description) is empty shows its number alone. A password cell
// holds one "*" per character, never the password. The grid's height
// becomes four header heights and 45 twips. A kind outside 0 to 3 changes
// nothing; a cell the layout lacks is left out, logged.
void EventListDraw(ServerGrids& grids, int16_t kind,
                   const ListenServerProfiles& profiles = g_ListenServerEdit);

// Page 10: the four grids laid out and filled anew, read-only: the profile
// number in column 0 and the fields from column 1 under their headers
// (passwords masked as above), columns at their shares of the grid's width
// and then fitted with window, a horizontal scroll bar only. A grid whose
// columns beyond the first overflow its width is one row higher, for the
// scroll bar.
void EventListTotalDraw(ServerGrids& grids, const GridWindow& window,
                        const ListenServerProfiles& profiles = g_ListenServerEdit);

// ------------------------------------------- the general page's summaries

// Page 14's three read-only summaries, each laid out anew, its columns at
// their shares of the grid's width and then fitted with window.

// The triggers "S1" ... "E2" with "O" under each action that is on.
void Grid_Event_Set(GridSpec& grid, const GridWindow& window,
                    const EventTriggerRows& rows = g_EventTriggerEdit);

// Every e-map with its parent and picture. A sub-map (kind 3) placed on the
// map of recorder n (parent "S" and n) shows that recorder's name, empty
// when its slot holds none; a sub-map whose parent is "S" and anything but
// a number 1 to 16 shows an empty parent, logged; every other parent shows
// as it is stored.
void Grid_Emap_Set(GridSpec& grid, const GridWindow& window,
                   const std::vector<EMapGroupInfo>& maps = g_EMapGroupWork,
                   const ZelmInfoArray& zelms = g_ZelmInfoEdit);

// The monitor each of the main client's windows opens on.
struct ScreenMonitors {
    int16_t mainViewer = 0;
    int16_t eventMonitor = 0;
    int16_t eMapView = 0;
    int16_t playBack = 0;
    int16_t console = 0;
    std::vector<int16_t> fullScreen{};  // element j: full-screen window j + 1

    // As loaded: g_ScreenMainViewer ... g_ScreenFullScreen.
    static ScreenMonitors Loaded();
};

// The five windows, then one row per full-screen window ("FullScreen # 1"),
// each with "Screen" and its monitor's number.
void Grid_Screen_Set(GridSpec& grid, const GridWindow& window,
                     const ScreenMonitors& screens = ScreenMonitors::Loaded());

// ------------------------------------------------ the user and group grids

// Each kind of grid stands on the users page (13) and on the general page
// (14); both pages lay theirs out and fill them with the same painters.

// Lays a user grid out with no row: account, company, telephone, the two
// mail addresses, cell phone, photo path and group, every column left
// aligned at its share of the grid's width, headers in the current
// language.
void User_Table_Set(GridSpec& grid);

// Writes one row per account of users (an entry with a name), in index
// order and without gaps; the group column shows the name of the group at
// the account's iGroup in groups, "?" for a group the list does not hold
// (logged). Then fits the columns with window. Recounts g_Group0UserCount
// (the pages' g_AdminUserCount) as the shown accounts of group position 0,
// whatever that group is called. Expects User_Table_Set before.
void User_Table_Set_WithDB(GridSpec& grid, const GridWindow& window,
                           const std::vector<UserDataItem>& users = g_UserDataEdit,
                           const std::vector<UserGroupItem>& groups = g_UserGroup);

// Lays a group grid out: name, level, a hidden column that stays empty, and
// "O" / "X" for the playback, PTZ, set-up and audio rights; seven empty rows.
void Group_Table_Set(GridSpec& grid);

// One row per group of groups in group order, 300 twips high: its name, its
// level in decimal digits and its rights (the record right is never shown),
// then the columns fitted with window. Expects Group_Table_Set before.
void Group_Table_Set_WithDB(GridSpec& grid, const GridWindow& window,
                            const std::vector<UserGroupItem>& groups = g_UserGroupEdit);

}  // namespace Module_GridProcess
