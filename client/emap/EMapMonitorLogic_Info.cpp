// The information boxes: their three appearances and their raising; the
// drag over the map area, which snaps a box to one of the eight places
// around its icon or moves the overview map, and the contents of a box,
// which drag and raise the box they lie on.
#include "client/emap/EMapMonitorLogic.h"

#include "client/monitor/EventKinds.h"
#include "common/config/Module_DB_Access_EMap.h"
#include "common/runtime/LoadGuard.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "streaming/DravikControl.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace emap {

namespace {

using GC = GroupControl;

// Stands for an item without an event; LayOutInformation compares the item against it to choose
// between an event picture and the no-event text.
constexpr const char* kInfoNoEvent = "NoEvent";
// The four text rows from top to bottom. They share one colour and one left edge, and are shown or
// hidden together.
constexpr std::array<GC, 4> kInfoRows{GC::lbZelm_No, GC::lbName, GC::lbCh_Num, GC::lbEvent};

std::string InfoText(int32_t n) {
    return Module_PublicFunction::GetLangText(n);
}

// Recorder numbers start at 1 and the table at 0, so recorder 1 reads element 0. A number outside
// the table throws, and the guarded step around ReadBoxItem takes that up.
const EMapIconInfo& InfoRecorderIcons(int16_t recorder) {
    if (recorder < 1 || recorder > int16_t(g_EMapIcon.size()))
        throw std::out_of_range("recorder number " + std::to_string(recorder) + " gives no channel icons");
    return g_EMapIcon[size_t(recorder - 1)];
}

}  // namespace

// Finds a box's recorded place and event in the table that belongs to the current kind of map. On
// kinds 0 and 1 the item's event is given whether or not an alarm is on; on kinds 2 and 3 a box
// without an alarm reads as having no event.
EMapMonitorLogic::BoxItem EMapMonitorLogic::ReadBoxItem(int set, int k, bool alarm) const {
    const auto item = [&](bool eventAlways) -> BoxItem {
        // Group items are stored from element 1 on, so k = 0 reads element 1. The channel arrays
        // below take k as it is.
        const EMapGroupInfo& g = g_EMapGroup.at(size_t(k) + 1);
        return {g.iInfo_Position, eventAlways || alarm ? g.sAlarmEvent : kInfoNoEvent};
    };
    const auto channel = [&](int16_t recorder) -> BoxItem {
        const EMapIconInfo& icons = InfoRecorderIcons(recorder);
        return {icons.iInfo_Position.at(size_t(k)), alarm ? icons.sAlarmEvent.at(size_t(k)) : kInfoNoEvent};
    };
    switch (iMapMode) {
        case 0:
        case 1:
            return item(true);
        case 2:
            // Kind 2 shows both sets at once: set 0 holds the channels of recorder iMapID, set 1
            // holds items from the group table.
            return set == 0 ? channel(iMapID) : item(false);
        case 3:
            return channel(iMapOwner);
        default:
            throw std::out_of_range("map kind " + std::to_string(iMapMode) + " has no boxes");
    }
}

// Takes the alarm flag as -1 for true; other values, 1 included, mean no alarm. Passing false for
// keepStream makes a running tile stop before the box is laid out anew.
void EMapMonitorLogic::SetInformation(const int16_t& iInfoSet, int16_t iShowMode, int16_t iIndex,
                                      const int16_t& bAlarm) {
    if (iInfoSet != 0 && iInfoSet != 1) return;
    LayOutInformation(iInfoSet, iShowMode, iIndex, bAlarm == -1, false);
}

// Gives a box one of its appearances: mode 1 shows the text rows, mode 2 adds the video tile and
// mode 3 hides the box without laying it out. keepStream is set while a box is dragged, so that
// the layout can be redone at each move without breaking the stream.
void EMapMonitorLogic::LayOutInformation(int set, int16_t iShowMode, int k, bool alarm, bool keepStream) {
    const Batch batch(*this);
    const LoadGuard step([this](const std::string& d) { Log("SetInformation", d); });
    IconGroup* group = nullptr;
    // A group that can't be reached leaves the pointer null, and the method ends before it has
    // changed anything.
    step([&] { group = &Group(set, k); });
    if (!group) return;
    IconGroup& g = *group;
    EMapControl& box = g[GC::ImgInfo];
    EMapControl& tile = g[GC::Video];
    EMapControl& picture = g[GC::Img_EventType];
    EMapControl& row4 = g[GC::lbEvent];

    // 2. A running tile stops; a hidden one keeps what it carries.
    step([&] {
        // The tile is hidden in the model before its stream is cut. If mode 2 follows, it becomes
        // visible again at the end, ready for a new stream.
        if (!tile.visible || keepStream) return;
        tile.visible = false;
        if (pellion::CPellionCtrl* t = m_view.Tile(set, k, true)) Dravik().DisconnectVideo(t);
    });
    // 3. Colours, and what step 12 shows.
    if (iShowMode == 1 || iShowMode == 2)
        for (GC row : kInfoRows) g[row].red = iShowMode == 2 && alarm;
    // Modes other than 1 and 2 end with the box hidden. Its rows then keep their last colour,
    // since the loop above is skipped.
    const bool shown = iShowMode == 1 || iShowMode == 2;
    const bool tileShown = iShowMode == 2;
    // Hidden first, because just one branch below, mode 2 with an event, shows it again.
    picture.visible = false;
    if (iShowMode != 3) {
        BoxItem item;
        step([&] { item = ReadBoxItem(set, k, alarm); });
        const int16_t p = EffectiveInfoPosition(item.position);
        // At places 1, 4 and 6 the box's pointer comes out of its left side, so the contents start
        // 500 twips in; elsewhere 150 are enough.
        const double inset = p == 1 || p == 4 || p == 6 ? 500 : 150;
        tile.rect.top = box.rect.top + 100;
        int16_t x = 0;
        // Finds the left edge shared by the text rows. With the box at 3000, place 1 and a tile
        // 2000 wide, the tile starts at 3500 and the rows at 3500 + 2000 + 100 = 5600; without a
        // tile the rows start at 3500. If the step fails, x stays 0.
        step([&] {
            if (iShowMode == 2) {
                tile.rect.left = box.rect.left + inset;
                x = WholeTwips(tile.rect.left + tile.rect.width + 100);
            } else {
                x = WholeTwips(box.rect.left + inset);
            }
        });
        if (iShowMode == 2) {
            for (GC row : {GC::lbZelm_No, GC::lbName, GC::lbCh_Num}) g[row].rect.width = 1485;
            if (item.event != kInfoNoEvent) {
                row4.text = InfoText(kTextEvent);
                picture.picture = eventmonitor::EventKindPicture(item.event);
                picture.visible = true;
            } else {
                row4.text = InfoText(kTextEvent) + InfoText(kTextNoEvent);
            }
        } else {
            row4.text = InfoText(kTextEvent) + InfoText(kTextNoEvent);
            // Asks for the tile without making one, so a box that has not streamed yet gets no
            // control just to be disconnected.
            step([&] {
                if (keepStream) return;
                if (pellion::CPellionCtrl* t = m_view.Tile(set, k, false)) Dravik().DisconnectVideo(t);
            });
            // The rows end at the box's right edge.
            for (GC row : {GC::lbZelm_No, GC::lbName, GC::lbCh_Num})
                g[row].rect.width = box.rect.left + box.rect.width - x;
        }
        // The event row is as wide as its text, since the event picture is put right behind it.
        // The text must therefore be set before this step, and the width before the picture's left
        // edge.
        step([&] { row4.rect.width = m_view.EventRowWidth(row4.text); });
        for (GC row : kInfoRows) g[row].rect.left = x;
        picture.rect.left = row4.rect.left + row4.rect.width;
        // The rows lie 350 twips apart, at 200, 550, 900 and 1250 below the box's top. Each top is
        // taken from the row above, so the order of these lines matters.
        g[GC::lbZelm_No].rect.top = box.rect.top + 200;
        g[GC::lbName].rect.top = g[GC::lbZelm_No].rect.top + 350;
        g[GC::lbCh_Num].rect.top = g[GC::lbName].rect.top + 350;
        row4.rect.top = g[GC::lbCh_Num].rect.top + 350;
        picture.rect.top = g[GC::lbCh_Num].rect.top + 350;
    }
    // 12.
    for (GC row : kInfoRows) g[row].visible = shown;
    box.visible = shown;
    tile.visible = tileShown;
    // Runs when the box is hidden too, so the group's icon also comes to the front.
    Info_BringToFront(int16_t(set), int16_t(k));
}

void EMapMonitorLogic::Info_BringToFront(const int16_t& iInfoSet, int16_t iIndex) {
    const Batch batch(*this);
    const LoadGuard step([this](const std::string& d) { Log("Info_BringToFront", d); });
    // Here a set other than 0 counts as set 1, while SetInformation refuses numbers other than 0
    // and 1.
    step([&] { RaiseGroup(Group(iInfoSet == 0 ? 0 : 1, iIndex)); });
}

// ---------------------------------------------------------------- dragging

namespace {

constexpr const char* kDragSmallMap = "imgSmallMap";
// The index is the set number. InfoBeginDrag stores one of these names as the drag's source, and
// Pic_MainMap_DragOver finds the set again by comparing them.
constexpr const char* kDragBoxes[2] = {"ImgInfo", "ImgInfo_"};

// Returns a reference into the global tables, so the caller's assignment changes the recorded
// place itself. Table::None must be ruled out before the call: whatever is not Group is looked up
// as a recorder's icon here.
int16_t& DragRecordedPlace(const InfoPositionField& f) {
    using T = InfoPositionField::Table;
    if (f.table == T::Group) return g_EMapGroup.at(f.element).iInfo_Position;
    if (f.recorder < 1 || size_t(f.recorder) > g_EMapIcon.size())
        throw std::out_of_range("recorder number " + std::to_string(f.recorder) + " gives no channel icons");
    return g_EMapIcon[size_t(f.recorder - 1)].iInfo_Position.at(f.element);
}

}  // namespace

void EMapMonitorLogic::Pic_MainMap_DragOver(const DragSource& Source, float& X, float& Y, int16_t) {
    const Batch batch(*this);
    if (Source.name == kDragSmallMap) {
        const LoadGuard step([this](const std::string& d) { Log("Pic_MainMap_DragOver", d); });
        step([&] {
            // The clamp gets the sizes of the area and of the overview, and the corner is then
            // taken from X and Y. DragMove passes copies, so a change to them does not reach the
            // pointer position it was given.
            ClampOverviewCorner({MapArea().width, MapArea().height},
                                {frame_imgSmallMap.width, frame_imgSmallMap.height}, X, Y);
            frame_imgSmallMap.left = X;
            frame_imgSmallMap.top = Y;
        });
        return;
    }
    for (int set = 0; set < 2; ++set)
        if (Source.name == kDragBoxes[set]) DragBox(set, Source.index, X, Y);
}

// Snaps the box to the place that the pointer's position gives, records that place and lays the
// contents out again.
void EMapMonitorLogic::DragBox(int set, int16_t k, float X, float Y) {
    const LoadGuard step([this](const std::string& d) { Log("Pic_MainMap_DragOver", d); });
    IconGroup* group = nullptr;
    step([&] { group = &Group(set, k); });
    if (!group) return;
    IconGroup& g = *group;
    EMapControl& box = g[GC::ImgInfo];
    const EMapControl& icon = g[GC::ImgPoint];
    // A box that closed while it was dragged stays closed.
    if (!box.visible) return;
    const int16_t place = InfoDragPlace(icon.rect, X, Y);
    // Inside the icon or on one of its edge lines the box stays where it
    // stands and its recorded place is kept.
    if (place != 0) {
        box.dragIcon = true;
        const TwPoint at = InfoDragBoxPlace(icon.rect, {box.rect.width, box.rect.height}, place,
                                            {box.rect.left, box.rect.top});
        box.rect.top = at.y;
        box.rect.left = at.x;
        // The picture number is the place number, so the drawn pointer turns towards the icon from
        // the new side.
        box.picture = place;
        // The place must be recorded before the layout below, which reads it back through
        // ReadBoxItem to choose the inset. In the other order the contents would be laid out for
        // the side the box has just left.
        step([&] {
            const InfoPositionField f = InfoPositionRecord(set, k, iMapMode, iMapID, iMapZelm);
            if (f.table != InfoPositionField::Table::None) DragRecordedPlace(f) = place;
        });
    }
    // The contents follow: a red box stays red, and a streaming tile moves
    // with its box and keeps its stream.
    const bool red = g[GC::lbZelm_No].red;
    const bool tile = g[GC::Video].visible;
    LayOutInformation(set, red || tile ? 2 : 1, k, red, true);
}

// Only notes what is dragged; the box moves with the calls of DragMove. m_dragOverMap starts false
// so that the first move over the area counts as entering it.
void EMapMonitorLogic::InfoBeginDrag(int16_t set, int16_t k) {
    const Batch batch(*this);
    const LoadGuard step([this](const std::string& d) { Log("Pic_MainMap_DragOver", d); });
    step([&] {
        const int s = set == 0 ? 0 : 1;
        Group(s, k)[GC::ImgInfo].dragIcon = true;
        m_drag = DragSource{kDragBoxes[s], k};
        m_dragOverMap = false;
    });
}

// Turns pointer moves into enter, over and leave for the map area. The right and bottom edges lie
// outside: in an area 9000 wide, x = 8999 is over it and x = 9000 is not.
void EMapMonitorLogic::DragMove(double x, double y) {
    if (!m_drag) return;
    const bool over = x >= 0 && y >= 0 && x < MapArea().width && y < MapArea().height;
    if (!over && !m_dragOverMap) return;
    // Moving from x = 10 to x = -5 gives one leave; a further move to x = -20 has already returned
    // above. The leave still runs the drag handler with its position.
    const int16_t state = !over ? kDragLeave : m_dragOverMap ? kDragOver : kDragEnter;
    m_dragOverMap = over;
    float X = float(x);
    float Y = float(y);
    // A copy, so the handler's source stays valid even if m_drag is reset while it runs.
    const DragSource source = *m_drag;
    Pic_MainMap_DragOver(source, X, Y, state);
}

// There is no drop to carry out: the last DragMove has already placed and recorded the box.
void EMapMonitorLogic::EndDrag() {
    const Batch batch(*this);
    m_drag.reset();
    m_dragOverMap = false;
}

// Carries out what InfoContentHandler decides for this control and event. A raise comes before the
// start of a drag.
void EMapMonitorLogic::InfoContent_Event(int16_t set, GroupControl c, int16_t k, InfoContentEvent event) {
    const Batch batch(*this);
    const InfoContentAction act = InfoContentHandler(c, event);
    if (act.raise) Info_BringToFront(set, k);
    if (act.beginDrag) InfoBeginDrag(set, k);
    if (act.endDrag) EndDrag();
}

// Decides without touching any state. The rows, the event picture and the tile start a drag on a
// press and end it on a release; the box, the icon and the flash frame get an empty action.
InfoContentAction InfoContentHandler(GroupControl control, InfoContentEvent event) {
    using GC = GroupControl;
    using E = InfoContentEvent;
    const bool row = control == GC::lbZelm_No || control == GC::lbName || control == GC::lbCh_Num ||
                     control == GC::lbEvent;
    const bool drags = row || control == GC::Img_EventType || control == GC::Video;
    if (!drags) return {};
    switch (event) {
        case E::Click:
            // A click raises the box from a text row, but not from the event picture or the tile.
            return {row, false, false};
        case E::MouseDown:
            // The tile raises its box on the press, because the window passes on its press and
            // release but no click.
            return {control == GC::Video, true, false};
        case E::MouseUp:
            return {false, false, true};
    }
    return {};
}

}  // namespace emap
