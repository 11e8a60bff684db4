// The e-map window's state and procedures without widgets: the load and
// unload sequences, the skin layout, the language, the close button, the
// map state with the drawing of a map (the reset every drawing starts with
// and the main map), the placing of information boxes beside their icons,
// and the boxes' three appearances (SetInformation).
//
// The window's two icon sets are vectors of icon groups; a group is nine
// controls (box picture, tile, four rows, event picture, flash picture,
// icon) held as plain values in twips. The window (Form_EMapMonitor) mirrors
// them after each procedure and makes a group's widgets only when one of
// them is first shown, so a map of 500 items makes no 500 hidden tiles.
//
//   EMapMonitorLogic logic(view, shell, {&dravik});
//   logic.Form_Load();         // logs, places, dresses, draws the main map, registers
//   logic.DrawComponentInMap(0, "MainMap", 0, -1);
//   logic.SetInformation(set, 2, k, alarm);   // then the caller connects the tile
//   logic.InfoBeginDrag(set, k);  // a press on a box: the moves snap it round its icon
//   logic.DragMove(x, y);      // each move, in map twips
//   logic.EndDrag();
//   logic.ImgBack_Click();     // the close button: the window then unloads
//   logic.Form_Unload();
//
// Every procedure runs on the UI thread and guards its statements: a
// failing statement is one system-log line under "Form_EMapMonitor -
// <procedure>" and the next one runs (ChangeLanguage logs nothing).
#pragma once

#include "client/emap/EMapAlarms.h"
#include "common/emap/EMapDrag.h"
#include "common/emap/EMapGeometry.h"
#include "common/emap/EMapTree.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace dravik {
class DravikControl;
}
namespace eventmonitor {
class EventMonitorShell;
}
namespace pellion {
class CPellionCtrl;
}
namespace rt {
class Clock;
}

namespace emap {

// The nine controls of an icon group, in the order they are raised (the
// icon ends on top).
enum class GroupControl : uint8_t {
    ImgInfo,        // the box picture
    Video,          // the live tile
    lbZelm_No,      // row 1
    lbName,         // row 2
    lbCh_Num,       // row 3
    lbEvent,        // row 4, sized to its text
    Img_EventType,  // the event-type picture
    Img_Flash,      // the alarm frame over the icon
    ImgPoint,       // the icon
};
inline constexpr int kGroupControls = 9;

// What the controls lying on a box picture do with the mouse: a click on a
// row raises the box, a press on any of them drags the box (a press on the
// tile raises it first), a release ends the drag.
enum class InfoContentEvent : uint8_t { Click, MouseDown, MouseUp };
struct InfoContentAction {
    bool raise = false;
    bool beginDrag = false;
    bool endDrag = false;
    bool operator==(const InfoContentAction&) const = default;
};
// lbZelm_No, lbName, lbCh_Num, lbEvent: click raises, press drags, release
// ends. Img_EventType: press drags, release ends. Video: press raises then
// drags, release ends. Other controls: nothing.
InfoContentAction InfoContentHandler(GroupControl control, InfoContentEvent event);

struct EMapControl {
    TwRect rect;
    bool visible = false;
    uint64_t z = 0;         // larger lies above
    std::string text;       // a row's caption; the icon's tool tip
    std::string tag;        // the icon's Tag: its item's index, or empty
    int16_t picture = 0;    // icon: ImageList_EMap(0); box: ImageList_Info; event: ImageList_Event
    bool red = false;       // a row's text colour: red (255), else white
    bool ptzMode = false;   // the tile's bPtzMode
    bool dragIcon = false;  // a box: dragged with image 6 of ImageList_EMap(0)
    bool operator==(const EMapControl&) const = default;
};

struct IconGroup {
    std::array<EMapControl, kGroupControls> controls{};
    EMapControl& operator[](GroupControl c) { return controls[size_t(c)]; }
    const EMapControl& operator[](GroupControl c) const { return controls[size_t(c)]; }
    bool operator==(const IconGroup&) const = default;
};
// Element 0 of every array as the window's definition holds it.
IconGroup DesignGroup();

// The string-table texts the window uses.
inline constexpr int32_t kTextCaption = 103;     // "E-MAP Monitor"
inline constexpr int32_t kTextEvent = 243;       // "Event :"
inline constexpr int32_t kTextNoEvent = 244;     // "No Event"
inline constexpr int32_t kTextMainMap = 437;     // "MainMap"
inline constexpr int32_t kTextGroup = 706;       // "Emap Group "
inline constexpr int32_t kTextAutoSwitch = 711;  // "Auto Switch"
inline constexpr int32_t kTextBackUp = 712;      // "Double-click back to previous group"

// One kind of map as the drawing walks it (EMapMonitorLogic_Draw.cpp).
struct MapKindRow;

// What the logic asks of its window.
class EMapMonitorView {
public:
    virtual ~EMapMonitorView() = default;
    // The window's rectangle, twips.
    virtual void PlaceWindow(const TwRect& rect) = 0;
    virtual void TakeLogoIcon() = 0;
    // Loads a skin file onto piece k; its picture's size, or nothing when the
    // file does not load (the piece keeps its picture).
    virtual std::optional<TwSize> LoadSkinPicture(int piece, const std::string& file) = 0;
    virtual void ApplySkin(const SkinLayout& layout) = 0;
    // The map area, then the overview map, to the front.
    virtual void BringMapToFront() = 0;
    // The overview picture's drag icon becomes image 6 of ImageList_EMap(0).
    virtual void SetSmallMapDragIcon() = 0;
    // The font and tagged captions of every control, fitted to the controls.
    virtual void ApplyTagCaptions() = 0;
    // Loads a map picture for the map area, decoded at its size; false (with
    // why) when it does not load. ClearMapPicture leaves the area empty.
    virtual bool LoadMapPicture(const std::string& path, TwSize area, std::string& why) = 0;
    virtual void ClearMapPicture() = 0;
    // The same for the overview map's picture (imgSmallMap).
    virtual bool LoadSmallMapPicture(const std::string& path, TwSize size, std::string& why) = 0;
    virtual void ClearSmallMapPicture() = 0;
    // The width of row 4 for its text, twips (the row sizes itself).
    virtual double EventRowWidth(const std::string& text) = 0;
    // Tile k of set 0 or 1; null when it was never made and `make` is false.
    virtual pellion::CPellionCtrl* Tile(int set, int k, bool make) = 0;
    // The logic's state changed; the window mirrors it.
    virtual void Changed() = 0;
};

class EMapMonitorLogic {
public:
    static constexpr const char* kFormName = "Form_EMapMonitor";
    static constexpr const char* kOpenText = "Open E-Map Monitor";
    static constexpr int kFlashMs = 100;      // Timer_Flash
    static constexpr int kDurationMs = 1000;  // DurationTime

    using LogFn = std::function<void(const std::string& source, const std::string& description)>;
    using SaveLogFn = std::function<void(int32_t utc, const std::string& user, const std::string& text)>;

    struct Seams {
        dravik::DravikControl* dravik = nullptr;  // the component host's streaming control
        const rt::Clock* clock = nullptr;         // rt::GetClock() when null
        LogFn log;                                // the system log when empty
        SaveLogFn saveSystemLog;                  // Module_DB_Access::SaveSystemLog when empty
    };

    EMapMonitorLogic(EMapMonitorView& view, eventmonitor::EventMonitorShell& shell, Seams seams);
    EMapMonitorLogic(const EMapMonitorLogic&) = delete;
    EMapMonitorLogic& operator=(const EMapMonitorLogic&) = delete;

    // ---- the life cycle
    void Form_Load();
    void Form_Unload();
    bool Loaded() const { return m_loaded; }
    void ReSizeSkin();
    void ChangeLanguage();
    // The close button: stops DurationTime; the window then unloads.
    void ImgBack_Click();
    void ImgBack_MouseMove(int16_t Index);
    void ImgSkin_MouseMove(int16_t Index);

    // ---- the map
    void DrawComponentInMap(int16_t iMapMode, const std::string& sMapName, int16_t iMapID, int16_t iMapZelm);
    void IconGroupMove(const EMapControl& icon, EMapControl& box, int16_t iInfo_Position);
    // Fills a map tree from the e-map items and the placed channels.
    void BuildEmapTreeView(EMapTree& tvw);
    // Double clicks on an icon of the first set (main and group maps) and
    // of the second set (recorder maps): the item's map opens.
    void ImgPoint_DblClick(int16_t Index);
    void ImgPoint__DblClick(int16_t Index);

    // ---- the overview map
    static constexpr int16_t kRightButton = 2;
    // One level up: the parent of the map shown.
    void imgSmallMap_DblClick();
    static constexpr int16_t kLeftButton = 1;
    // The right button switches between going up and moving the overview;
    // in the moving mode the left button starts dragging it.
    void imgSmallMap_MouseDown(int16_t Button);
    // Clamps the overview frame's corner into the map area and puts it there.
    void CorrectSmallMapPosition(int16_t& left, int16_t& top);

    // ---- the information boxes
    // iShowMode 1 the box alone, 2 with its tile (not connected here), 3
    // hidden; iInfoSet other than 0 or 1 does nothing; only bAlarm -1 counts.
    void SetInformation(const int16_t& iInfoSet, int16_t iShowMode, int16_t iIndex, const int16_t& bAlarm);
    // iInfoSet 0 the first set, any other the second.
    void Info_BringToFront(const int16_t& iInfoSet, int16_t iIndex);

    // ---- dragging over the map area
    // A drag is a press, moves and a release: on a box picture or on what
    // lies on it (InfoContent_Event), or on the overview map in its moving
    // mode (imgSmallMap_MouseDown). Nothing is written to the database.
    struct DragSource {
        std::string name;  // "imgSmallMap", "ImgInfo", "ImgInfo_"; others are not handled
        int16_t index = 0;
        bool operator==(const DragSource&) const = default;
    };
    static constexpr int16_t kDragEnter = 0;
    static constexpr int16_t kDragLeave = 1;
    static constexpr int16_t kDragOver = 2;
    // The map area's drag-over: the overview frame's corner follows the
    // pointer inside the area; a box snaps to the place around its icon
    // that the pointer points at, the place is kept in the in-memory
    // records, and the box is laid out again there, a streaming tile moving
    // with it. State (enter, leave, over) changes nothing.
    void Pic_MainMap_DragOver(const DragSource& Source, float& X, float& Y, int16_t State);
    // Starts dragging box k of set 0 or 1, as a press on its picture.
    void InfoBeginDrag(int16_t set, int16_t k);
    // The pointer at (x, y) in map twips: a drag-over while over the map
    // area, one leave when it goes out; nothing without a drag.
    void DragMove(double x, double y);
    void EndDrag();
    const std::optional<DragSource>& Dragging() const { return m_drag; }
    // A click, press or release on control c (a row, the event picture or
    // the tile) of box k of set 0 or 1.
    void InfoContent_Event(int16_t set, GroupControl c, int16_t k, InfoContentEvent event);

    // ---- the alarms: events, the two timers, clicks on icons and boxes
    void EventReceive(const std::string& triggerstr) { alarms.EventReceive(triggerstr); }
    EMapAlarms alarms{*this};

    // ---- form state
    int16_t iMapMode = 0;
    std::string sMapName;
    int16_t iMapID = 0;
    int16_t iMapOwner = -1;
    int16_t& iMapZelm = iMapOwner;  // the same field under its other name
    int16_t iParentMapIndex = 0;

    // ---- what the window shows
    // Set 0: ImgPoint, ..., set 1: ImgPoint_, ...; element 0 always exists.
    std::array<std::vector<IconGroup>, 2> sets;
    IconGroup& Group(int set, int k) { return sets.at(size_t(set)).at(size_t(k)); }
    std::array<std::string, 2> Lb_EmapInfo;
    std::string Chk_AutoSwitchCaption;
    bool Chk_AutoSwitch = false;
    std::string caption = "EMap Monitor";
    bool frame_imgSmallMapVisible = false;
    TwRect frame_imgSmallMap{0, 0, 4050, 3150};  // in the map area
    TwRect imgSmallMap{0, 255, 4050, 2895};      // in the frame
    std::string smallMapPicture;                 // the parent's picture shown; empty: none
    std::string imgSmallMapToolTip;
    TwRect Img_Group{0, 255, 480, 480};  // the marker, in the frame
    int16_t Img_GroupPicture = 0;
    std::string Img_GroupToolTip;
    // The hidden map tree, built at each opening.
    EMapTree TreeView_Emap;
    std::string Lb_SmallMapCaption;
    uint32_t Lb_SmallMapBackColor = 0;  // red in the low byte
    bool imgSmallMapDragManual = false;
    bool ImgBackHover = false;  // ImgBack(1) shown
    bool DurationTimeEnabled = false;
    bool Timer_FlashEnabled = false;
    // The map picture painted over the area; empty when the area is empty.
    std::string mapPicture;
    const SkinLayout& Skin() const { return m_skin; }
    const TwRect& MapArea() const { return m_skin.map; }
    TwRect windowRect;
    // Grows with every raise: the window restacks when it moved.
    uint64_t StackCount() const { return m_z; }

    void Log(const std::string& procedure, const std::string& description) const;

private:
    friend class EMapAlarms;

    // The window mirrors the state once, at the end of the outermost
    // procedure of a call.
    class Batch {
    public:
        explicit Batch(EMapMonitorLogic& logic) : m_logic(logic) { ++m_logic.m_batch; }
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        EMapMonitorLogic& m_logic;
    };

    struct BoxItem {
        int16_t position = 0;
        std::string event;
    };
    // The information position and the event name of box k of `set`.
    BoxItem ReadBoxItem(int set, int k, bool alarm) const;
    // SetInformation; with keepStream a shown tile keeps its stream and
    // nothing is disconnected (the box is only laid out again).
    void LayOutInformation(int set, int16_t iShowMode, int k, bool alarm, bool keepStream);
    void DragBox(int set, int16_t k, float X, float Y);

    dravik::DravikControl& Dravik() const;
    void Raise(EMapControl& c) { c.z = ++m_z; }
    void RaiseGroup(IconGroup& g);
    void DisconnectEveryTile();
    void MapReset();
    void DrawMap(const MapKindRow& row);
    void DrawOverview(const MapKindRow& row);
    // Makes `count` groups of the set (at least element 0) and closes every
    // box; the icons take `picture`, or pictureOf(k) when it is 0.
    void PrepareGroups(int set, size_t count, int16_t picture,
                       const std::function<int16_t(size_t)>& pictureOf);
    // The icon and its flash frame at the stored place, or the cursor's.
    void PlaceIcon(IconGroup& g, double dX, double dY, const char* procedure);
    void ShowIcon(IconGroup& g, int16_t iInfo_Position);
    void HideIcon(IconGroup& g);
    bool LoadMapPicture(const std::string& path);
    void WriteSystemLog(const std::string& text);

    EMapMonitorView& m_view;
    eventmonitor::EventMonitorShell& m_shell;
    Seams m_seams;
    SkinLayout m_skin;
    std::array<TwSize, kSkinPieces> m_pieces{};
    PlacementCursor m_cursor;
    uint64_t m_z = 0;
    std::optional<DragSource> m_drag;
    bool m_dragOverMap = false;
    int m_batch = 0;
    bool m_loaded = false;
};

}  // namespace emap
