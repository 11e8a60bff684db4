// The drawing of a map: the reset every drawing starts with, then one
// routine for every kind of map, walking the row of its kind: which item
// gives the background and which its parent (the overview map), which icon
// set shows the items that lie on the map and which the channels of a
// recorder, their pictures, texts and the title.
#include "client/emap/EMapMonitorLogic.h"

#include "common/config/Module_DB_Access_EMap.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/emap/EMapTree.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/LoadGuard.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "streaming/DravikControl.h"

#include <cmath>
#include <filesystem>
#include <limits>
#include <stdexcept>

namespace emap {

namespace {

using GC = GroupControl;

// These numbers are compared with both iMapMode and an item's iMap_Type, and their order matters:
// DrawOverview and imgSmallMap_DblClick test ranges of them, so a new kind cannot simply be put in
// between.
constexpr int16_t kDrawKindMain = 0;
constexpr int16_t kDrawKindGroup = 1;
constexpr int16_t kDrawKindRecorder = 2;
constexpr int16_t kDrawKindSubMap = 3;
constexpr uint32_t kDrawSmallMapBlue = 200u << 16;  // RGB(0, 0, 200), red in the low byte
constexpr uint32_t kDrawSmallMapRed = 200u;         // RGB(200, 0, 0)
constexpr int32_t kDrawTextMoving = 713;            // "Drag and Drop to Move"

std::string DrawText(int32_t n) {
    return Module_PublicFunction::GetLangText(n);
}

}  // namespace

// Where a map's channels come from.
enum class MapChannelsOf : uint8_t { None, MapId, MapOwner };
// The texts of an item's box on a map.
enum class MapMemberTexts : uint8_t {
    MainMap,      // group and recorder items with the event line
    Members,      // a group's event line empty, other kinds untouched
    RecorderMap,  // as Members, and sub-maps named after the recorder
};

// One kind of map, as one drawing routine walks it.
struct MapKindRow {
    int16_t kind;
    bool overview;         // a parent map shown small, with a marker
    int16_t marker;        // Img_Group's picture
    int itemSet;           // the icon set of the items on the map; -1 none
    int16_t itemIcon;      // their icons' picture; 0: by the item's kind
    bool itemsOnKey;       // the items lie on the recorder key, not on the map's name
    MapMemberTexts texts;  // of the items' boxes
    // MapId takes the recorder's number from iMapID, MapOwner from iMapOwner. Any value but None
    // fills icon set 0 with channels, so such a row must not name set 0 as its itemSet.
    MapChannelsOf channels;
    bool resetItems;  // the items' alarm times go back to 0
};

// DrawComponentInMap picks the row whose kind equals iMapMode. The recorder row puts its items in
// set 1 because its channels occupy set 0. The sub-map row has no item set, so the item loop is
// skipped and its texts and resetItems values are not read.
constexpr MapKindRow kMapKinds[] = {
    {kDrawKindMain, false, 0, 0, 0, false, MapMemberTexts::MainMap, MapChannelsOf::None, true},
    {kDrawKindGroup, true, 2, 0, 3, false, MapMemberTexts::Members, MapChannelsOf::None, true},
    {kDrawKindRecorder, true, 3, 1, 8, true, MapMemberTexts::RecorderMap, MapChannelsOf::MapId, true},
    {kDrawKindSubMap, true, 8, -1, 0, false, MapMemberTexts::Members, MapChannelsOf::MapOwner, false},
};

// Gives the controls successive heights in enum order: with m_z at 10 the box picture gets 11 and
// the icon 19, so the icon ends above its own box.
void EMapMonitorLogic::RaiseGroup(IconGroup& g) {
    for (EMapControl& c : g.controls) Raise(c);
}

void EMapMonitorLogic::DrawComponentInMap(int16_t iMapMode_, const std::string& sMapName_, int16_t iMapID_,
                                          int16_t iMapZelm_) {
    const Batch batch(*this);
    // The request holds even when a later step fails.
    iMapMode = iMapMode_;
    sMapName = sMapName_;
    iMapID = iMapID_;
    // iMapZelm is a reference to iMapOwner, so this sets the number from which a sub-map's drawing
    // takes its recorder. The other kinds do not read it.
    iMapZelm = iMapZelm_;
    MapReset();
    // Any other kind ends after the reset: the background and the captions
    // stay, no icon shows.
    for (const MapKindRow& row : kMapKinds)
        if (row.kind == iMapMode) DrawMap(row);
}

// Brings the window back to one hidden group per set. Each part runs in a step of its own, so a
// failure in one is logged and the others still take place. The background picture and the
// captions above the map are left alone.
void EMapMonitorLogic::MapReset() {
    const LoadGuard step([this](const std::string& d) { Log("DrawComponentInMap", d); });
    static constexpr std::array<GC, kGroupControls> kHideOrder{
        GC::ImgInfo, GC::Video,         GC::lbZelm_No, GC::lbName,   GC::lbCh_Num,
        GC::lbEvent, GC::Img_EventType, GC::ImgPoint,  GC::Img_Flash};
    for (auto& set : sets)
        step([&] {
            // Hiding element 0 is enough, because the resize below removes the other groups.
            for (GC c : kHideOrder) set.at(0)[c].visible = false;
        });
    // A drag ends with the map it began on.
    m_drag.reset();
    m_dragOverMap = false;
    step([&] {
        // Every drawing starts in the going-up mode. Flag, colour and caption belong together and
        // must match the pairs that imgSmallMap_MouseDown sets.
        imgSmallMapDragManual = true;
        Lb_SmallMapBackColor = kDrawSmallMapBlue;
        Lb_SmallMapCaption = DrawText(kTextBackUp);
    });
    // Must come before the resize, while the groups beyond element 0 still exist.
    DisconnectEveryTile();
    // Element 0 survives with its old rectangles, texts and tag, unlike the later groups, which
    // are made afresh from DesignGroup. The drawing has to overwrite whatever it shows of it.
    for (int s : {1, 0}) step([&] { sets[size_t(s)].resize(1); });
    // The cursor restarts here, once per drawing, and not in PrepareGroups, since on a recorder
    // map the channels continue after the items.
    m_cursor = PlacementCursor{};
}

// Keeps mapPicture in step with the view: it holds the path only after a successful load,
// otherwise both are emptied and the reason is logged. The drawing goes on without a background.
bool EMapMonitorLogic::LoadMapPicture(const std::string& path) {
    std::string why;
    if (m_view.LoadMapPicture(path, {MapArea().width, MapArea().height}, why)) {
        mapPicture = path;
        return true;
    }
    // Never the last map's picture under the new map's icons.
    mapPicture.clear();
    m_view.ClearMapPicture();
    Log("DrawComponentInMap", "map picture " + path + ": " + why);
    return false;
}

// Puts the icon's centre at its stored fraction of the map area, or takes the next cursor place
// when there is no usable fraction. The caller sets icon.text first, because the log line names
// the icon by it.
void EMapMonitorLogic::PlaceIcon(IconGroup& g, double dX, double dY, const char* procedure) {
    EMapControl& icon = g[GC::ImgPoint];
    const StoredPosition stored = ReadStoredPosition(dX, dY);
    if (!stored.note.empty()) Log(procedure, icon.text + ": " + stored.note);
    // Only icons without a stored fraction advance the cursor.
    const TwPoint place = stored.fraction
                              ? IconCentredAt(*stored.fraction, {MapArea().width, MapArea().height},
                                              {icon.rect.width, icon.rect.height})
                              : m_cursor.Next(icon.rect.height, MapArea().height);
    icon.rect.left = place.x;
    icon.rect.top = place.y;
    EMapControl& flash = g[GC::Img_Flash];
    // Centres the flash frame on the icon: an icon at 1000 with width 480 and a frame 600 wide
    // give 1000 + 240 - 300 = 940, which leaves 60 over on each side.
    flash.rect.left = icon.rect.left + icon.rect.width / 2 - flash.rect.width / 2;
    flash.rect.top = icon.rect.top + icon.rect.height / 2 - flash.rect.height / 2;
}

// Needs the rectangle that PlaceIcon has set, since the box is placed beside it. Only the icon
// becomes visible; the box is merely made ready for a later opening.
void EMapMonitorLogic::ShowIcon(IconGroup& g, int16_t iInfo_Position) {
    g[GC::ImgPoint].visible = true;
    RaiseGroup(g);
    IconGroupMove(g[GC::ImgPoint], g[GC::ImgInfo], iInfo_Position);
    g[GC::ImgInfo].picture = EffectiveInfoPosition(iInfo_Position);
}

// The icon's own text and tag stay; the item loop in DrawMap clears the tag itself.
void EMapMonitorLogic::HideIcon(IconGroup& g) {
    g[GC::ImgPoint].visible = false;
    for (GC row : {GC::lbZelm_No, GC::lbName, GC::lbCh_Num, GC::lbEvent}) g[row].text.clear();
}

// pictureOf is called only when picture is 0, so a caller with a fixed picture may pass an empty
// function. With picture 0 an empty one would throw. A count of 0 or 1 leaves just element 0.
void EMapMonitorLogic::PrepareGroups(int set, size_t count, int16_t picture,
                                     const std::function<int16_t(size_t)>& pictureOf) {
    const LoadGuard step([this](const std::string& d) { Log("DrawComponentInMap", d); });
    std::vector<IconGroup>& groups = sets[size_t(set)];
    step([&] {
        // New groups as the window's definition holds them: hidden, no texts.
        if (count > 1) groups.resize(count, DesignGroup());
    });
    // Walks the groups that exist, not count, so the loop stays in range when the resize has
    // failed.
    for (size_t k = 0; k < groups.size(); ++k) {
        IconGroup& g = groups[k];
        g[GC::Img_Flash].visible = false;
        const int16_t p = picture != 0 ? picture : pictureOf(k);
        // A 0 from pictureOf keeps the picture the group already has.
        if (p != 0) g[GC::ImgPoint].picture = p;
        g[GC::ImgPoint].visible = false;
        EMapControl& tile = g[GC::Video];
        tile.ptzMode = false;
        tile.rect.width = tile.rect.height = 1500;
        const auto s = int16_t(set);
        const int16_t noAlarm = 0;
        // Mode 3 closes the box, and it has to run for element 0 too, which is carried over from
        // the last map.
        SetInformation(s, 3, int16_t(k), noAlarm);
    }
}

// Looks up the shown map's own item for the background, then that item's parent for the small
// picture, and finally places the overview frame and the marker. A missing item or parent does not
// stop the drawing.
void EMapMonitorLogic::DrawOverview(const MapKindRow& row) {
    const LoadGuard step([this](const std::string& d) { Log("DrawComponentInMap", d); });
    // No item or parent found: no picture, and going up leads to the main map.
    iParentMapIndex = 0;
    smallMapPicture.clear();
    m_view.ClearSmallMapPicture();
    bool found = false;
    // Starts at 1 because element 0 is the main map, which has no overview. The walk does not stop
    // at a match, so of several matching items the last one sets the marker and the tool tip.
    for (size_t i = 1; i < g_EMapGroup.size(); ++i) {
        const EMapGroupInfo& item = g_EMapGroup[i];
        // Groups and recorders are identified by number, sub-maps by name.
        const bool match = item.iMap_Type == row.kind &&
                           (row.kind == kDrawKindSubMap ? item.sName == sMapName : item.iMap_ID == iMapID);
        if (!match) continue;
        found = true;
        step([&] { LoadMapPicture(item.sMap_Path); });
        // Used for sub-maps only: their sParent is a recorder key, while a group's or recorder's
        // sParent is compared as a map name.
        const std::optional<int16_t> recorder = RecorderOfKey(item.sParent);
        // Starts at 0, unlike the outer loop, because the main map can be a parent.
        for (size_t j = 0; j < g_EMapGroup.size(); ++j) {
            const EMapGroupInfo& parent = g_EMapGroup[j];
            // A group's parent must be of kind 0 and a recorder's of kind 0 or 1, both found by
            // name. A sub-map's parent is the item of kind 2 whose number is in the key.
            const bool isParent =
                row.kind == kDrawKindSubMap
                    ? parent.iMap_Type == kDrawKindRecorder && recorder && parent.iMap_ID == *recorder
                    : parent.sName == item.sParent &&
                          parent.iMap_Type <= (row.kind == kDrawKindGroup ? kDrawKindMain : kDrawKindGroup) &&
                          parent.iMap_Type >= 0;
            if (!isParent) continue;
            // Set before the picture is loaded, so that going up works even when the parent's
            // picture fails.
            iParentMapIndex = int16_t(j);
            step([&] {
                std::string why;
                const TwSize size{imgSmallMap.width, imgSmallMap.height};
                if (m_view.LoadSmallMapPicture(parent.sMap_Path, size, why)) {
                    smallMapPicture = parent.sMap_Path;
                } else {
                    smallMapPicture.clear();
                    m_view.ClearSmallMapPicture();
                    Log("DrawComponentInMap", "overview picture " + parent.sMap_Path + ": " + why);
                }
            });
            imgSmallMapToolTip = parent.sName == "MainMap" ? DrawText(kTextMainMap) : parent.sName;
        }
        step([&] {
            const TwRect area = MapArea();
            // Both values 0 mean that no place is stored, and the frame goes to the lower right
            // corner: in an area of 12000 by 9000 a frame of 4050 by 3150 lands at 7950, 5850. A
            // single 0 counts as a stored place.
            if (item.dSMapX == 0 && item.dSMapY == 0) {
                frame_imgSmallMap.top = area.height - frame_imgSmallMap.height;
                frame_imgSmallMap.left = area.width - frame_imgSmallMap.width;
                // Leaves this step only; the marker below is still set.
                return;
            }
            // The stored place is a fraction of the area, for example 0.25 of 12000 is 3000.
            // CorrectSmallMapPosition clamps it and moves the frame itself.
            int16_t left = WholeTwips(item.dSMapX * area.width);
            int16_t top = WholeTwips(item.dSMapY * area.height);
            CorrectSmallMapPosition(left, top);
        });
        Img_GroupPicture = row.marker;
        // Centres the marker on the item's place in the parent's picture. With the initial sizes a
        // dMapX of 0.5 gives 0 + 2025 - 240 = 1785.
        Img_Group.left = imgSmallMap.left + item.dMapX * imgSmallMap.width - Img_Group.width / 2;
        Img_Group.top = imgSmallMap.top + item.dMapY * imgSmallMap.height - Img_Group.height / 2;
        Img_GroupToolTip = item.sName;
    }
    // MapReset keeps the background, so without this the previous map's picture would stay under
    // the new map.
    if (!found) {
        mapPicture.clear();
        m_view.ClearMapPicture();
        Log("DrawComponentInMap", "no map of kind " + std::to_string(row.kind) + " named " + sMapName +
                                      ", id " + std::to_string(iMapID));
    }
    frame_imgSmallMapVisible = true;
}

// Relies on MapReset having run. The order is background, groups, items, channels, captions: the
// groups must exist before the loops fill them, and the items take their cursor places before the
// channels do.
void EMapMonitorLogic::DrawMap(const MapKindRow& row) {
    const LoadGuard step([this](const std::string& d) { Log("DrawComponentInMap", d); });
    if (row.overview) {
        DrawOverview(row);
    } else {
        // The main map: the installation's picture when the item names none
        // or a missing one, kept in the item for later drawings.
        step([&] {
            EMapGroupInfo& main = g_EMapGroup.at(0);
            // With the error code exists() does not throw; a path that cannot be examined counts
            // as missing and is replaced.
            std::error_code ec;
            if (main.sMap_Path.empty() || !std::filesystem::exists(main.sMap_Path, ec))
                main.sMap_Path = (std::filesystem::path(g_AppPath) / "MAP" / "Main_Map.jpg").string();
        });
        step([&] { LoadMapPicture(g_EMapGroup.at(0).sMap_Path); });
        frame_imgSmallMapVisible = false;
    }
    const size_t items = g_EMapGroup.size();
    // The recorder whose channels the map shows.
    const ZelmInfo* recorder = nullptr;
    int16_t r = 0;
    if (row.channels != MapChannelsOf::None) {
        // Recorder numbers count from 1 and the arrays from 0, so number 1 is element 0. For a
        // number out of range recorder stays null: no channels are drawn, but the items still are.
        r = row.channels == MapChannelsOf::MapId ? iMapID : iMapOwner;
        if (r >= 1 && r <= Module_DB_Access::kMaxZelm)
            recorder = &g_ZelmInfo[size_t(r - 1)];
        else
            Log("DrawComponentInMap", "recorder " + std::to_string(r) + " has no channels to show");
    }
    // The icon groups, every box closed.
    if (row.itemSet >= 0)
        PrepareGroups(row.itemSet, row.itemSet == 1 ? items : items - 1, row.itemIcon,
                      [&](size_t k) -> int16_t {
                          // Element 0 exists even when the main map is the only entry; then k + 1
                          // is 1, equal to items, and there is no item to ask.
                          if (k + 1 >= items) return 0;
                          const int16_t kind = g_EMapGroup[k + 1].iMap_Type;
                          return kind == kDrawKindGroup ? 2 : kind == kDrawKindRecorder ? 3 : 0;
                      });
    // The clamp keeps a negative or oversized count from sizing the groups or indexing the channel
    // arrays.
    const size_t channels = recorder ? size_t(std::clamp<int16_t>(recorder->iZelm_Maxchannel, 0, 64)) : 0;
    // Also called with 0 channels, so that element 0 of set 0 is closed and hidden.
    if (row.channels != MapChannelsOf::None) PrepareGroups(0, channels, 5, {});

    // The items on the map.
    const std::string lieOn = row.itemsOnKey ? "S" + std::to_string(iMapID) : sMapName;
    // Item i belongs to group i - 1, whether or not it lies on this map. On recorder map 7 the
    // items shown are those whose sParent is "S7".
    for (size_t i = 1; row.itemSet >= 0 && i < items; ++i) {
        EMapGroupInfo& item = g_EMapGroup[i];
        // Done before the test of the parent, so the times of items on other maps are cleared as
        // well.
        if (row.resetItems) item.lAlarmTime = item.lInfoOpenTime = 0;
        // Fewer groups than items can exist when the resize in PrepareGroups failed.
        if (i - 1 >= sets[size_t(row.itemSet)].size()) continue;
        IconGroup& g = sets[size_t(row.itemSet)][i - 1];
        if (item.sParent != lieOn) {
            HideIcon(g);
            g[GC::ImgPoint].tag.clear();
            continue;
        }
        g[GC::ImgPoint].text = item.sName;
        step([&] { PlaceIcon(g, item.dMapX, item.dMapY, "DrawComponentInMap"); });
        // The tag is the index into g_EMapGroup that the double-click procedures read back: item 3
        // sits in group 2 with tag "3".
        g[GC::ImgPoint].tag = std::to_string(i);
        ShowIcon(g, item.iInfo_Position);
        const std::string id = std::to_string(item.iMap_ID);
        // Only group items use this value; a recorder item gets its event line on either kind of
        // map.
        const std::string event = row.texts == MapMemberTexts::MainMap ? DrawText(kTextEvent) : std::string();
        if (item.iMap_Type == kDrawKindGroup) {
            g[GC::lbZelm_No].text = "Group : " + id;
            g[GC::lbName].text = "Group Name : " + item.sName;
            g[GC::lbCh_Num].text.clear();
            g[GC::lbEvent].text = event;
        } else if (item.iMap_Type == kDrawKindRecorder) {
            g[GC::lbZelm_No].text = "NVR : " + id;
            g[GC::lbName].text = "NVR Name : " + item.sName;
            g[GC::lbCh_Num].text.clear();
            g[GC::lbEvent].text = DrawText(kTextEvent);
        } else if (item.iMap_Type == kDrawKindSubMap && row.texts == MapMemberTexts::RecorderMap) {
            // Without a valid recorder the requested number is shown instead.
            g[GC::lbZelm_No].text = "NVR : " + std::to_string(recorder ? recorder->iZelm_Num : r);
            g[GC::lbName].text = "Group Name : " + item.sName;
            g[GC::lbCh_Num].text.clear();
        }
    }

    // The recorder's channels on the map; the cursor runs on from the items.
    if (recorder) {
        // In range, because recorder is set only after r has been checked.
        EMapIconInfo& icons = g_EMapIcon[size_t(r - 1)];
        for (size_t c = 0; c < channels && c < sets[0].size(); ++c) {
            icons.lAlarmTime[c] = icons.lInfoOpenTime[c] = 0;
            IconGroup& g = sets[0][c];
            // Channels lie on the map's name even on a recorder map, where the items lie on the
            // key. A channel without an address is not shown. Channel c keeps group c, so hidden
            // channels leave gaps in the numbering.
            if (recorder->sSub_CH_IP[c].empty() || icons.sParent[c] != sMapName) {
                HideIcon(g);
                continue;
            }
            g[GC::ImgPoint].text = recorder->sSub_CH_Name[c];
            step([&] { PlaceIcon(g, icons.dMapX[c], icons.dMapY[c], "DrawComponentInMap"); });
            ShowIcon(g, icons.iInfo_Position[c]);
            g[GC::lbZelm_No].text = "NVR : " + std::to_string(recorder->iZelm_Num);
            g[GC::lbName].text = "NVR Name : " + recorder->sZelm_Name;
            g[GC::lbCh_Num].text = "CH : " + std::to_string(recorder->iSub_Channel[c]);
            g[GC::lbEvent].text = DrawText(kTextEvent);
        }
    }

    // The captions above the map.
    step([&] {
        // A recorder map is titled with the recorder's name, not with sMapName; the name is empty
        // when the number was out of range.
        if (row.kind == kDrawKindRecorder) {
            Lb_EmapInfo[0] = "NVR : ";
            Lb_EmapInfo[1] = recorder ? recorder->sZelm_Name : std::string();
            return;
        }
        Lb_EmapInfo[0] = DrawText(kTextGroup) + ":";
        Lb_EmapInfo[1] =
            row.kind == kDrawKindMain && sMapName == "MainMap" ? DrawText(kTextMainMap) : sMapName;
    });
}

// Moves the box picture only; the rows and the tile keep their rectangles.
void EMapMonitorLogic::IconGroupMove(const EMapControl& icon, EMapControl& box, int16_t iInfo_Position) {
    const LoadGuard step([this](const std::string& d) { Log("IconGroupMove", d); });
    step([&] {
        const TwPoint p = InfoBoxPlace(icon.rect, {box.rect.width, box.rect.height}, iInfo_Position);
        box.rect.left = p.x;
        box.rect.top = p.y;
    });
}

// ---------------------------------------------------------------- the overview map

void EMapMonitorLogic::CorrectSmallMapPosition(int16_t& left, int16_t& top) {
    const Batch batch(*this);
    const LoadGuard step([this](const std::string& d) { Log("CorrectSmallMapPosition", d); });
    step([&] {
        // The clamp works on floats in place; the results are rounded afterwards and go both to
        // the caller's variables and to the frame.
        float x = left;
        float y = top;
        ClampOverviewCorner({MapArea().width, MapArea().height},
                            {frame_imgSmallMap.width, frame_imgSmallMap.height}, x, y);
        left = WholeTwips(x);
        top = WholeTwips(y);
        frame_imgSmallMap.left = left;
        frame_imgSmallMap.top = top;
    });
}

void EMapMonitorLogic::imgSmallMap_DblClick() {
    const Batch batch(*this);
    const LoadGuard step([this](const std::string& d) { Log("imgSmallMap_DblClick", d); });
    step([&] {
        if (iMapMode < kDrawKindGroup || iMapMode > kDrawKindSubMap) return;
        // A copy, because the drawing takes the name by reference and itself writes to g_EMapGroup
        // and iParentMapIndex.
        const EMapGroupInfo p = g_EMapGroup.at(size_t(iParentMapIndex));
        // From a group the way up is always drawn as the main map. Otherwise the parent's own kind
        // decides, as a recorder can lie on the main map or on a group.
        if (iMapMode == kDrawKindGroup)
            DrawComponentInMap(kDrawKindMain, p.sName, p.iMap_ID, -1);
        else
            DrawComponentInMap(p.iMap_Type, p.sName, p.iMap_ID, iMapMode == kDrawKindRecorder ? -1 : 0);
    });
}

void EMapMonitorLogic::imgSmallMap_MouseDown(int16_t Button) {
    const Batch batch(*this);
    // The moving mode drags the overview by the left button.
    if (Button == kLeftButton && !imgSmallMapDragManual) {
        m_drag = DragSource{"imgSmallMap", 0};
        m_dragOverMap = false;
    }
    // The left button is handled above with the mode as it stands; only the right button switches
    // it, and the switch lasts until the next right press or drawing.
    if (Button != kRightButton) return;
    imgSmallMapDragManual = !imgSmallMapDragManual;
    Lb_SmallMapBackColor = imgSmallMapDragManual ? kDrawSmallMapBlue : kDrawSmallMapRed;
    Lb_SmallMapCaption = DrawText(imgSmallMapDragManual ? kTextBackUp : kDrawTextMoving);
}

// ---------------------------------------------------------------- going down

void EMapMonitorLogic::ImgPoint_DblClick(int16_t Index) {
    const Batch batch(*this);
    const LoadGuard step([this](const std::string& d) { Log("ImgPoint_DblClick", d); });
    step([&] {
        // On the other kinds of map set 0 holds channels, which open no map.
        if (iMapMode != kDrawKindMain && iMapMode != kDrawKindGroup) return;
        // An empty tag makes stoi throw; the guard logs it and the map stays. The item is copied
        // because the drawing changes the list it comes from.
        const EMapGroupInfo item = g_EMapGroup.at(size_t(std::stoi(Group(0, Index)[GC::ImgPoint].tag)));
        if (item.iMap_Type == kDrawKindGroup || item.iMap_Type == kDrawKindRecorder)
            DrawComponentInMap(item.iMap_Type, item.sName, item.iMap_ID, -1);
    });
}

void EMapMonitorLogic::ImgPoint__DblClick(int16_t Index) {
    const Batch batch(*this);
    const LoadGuard step([this](const std::string& d) { Log("ImgPoint__DblClick", d); });
    step([&] {
        // Set 1 is filled on recorder maps only.
        if (iMapMode != kDrawKindRecorder) return;
        const EMapGroupInfo item = g_EMapGroup.at(size_t(std::stoi(Group(1, Index)[GC::ImgPoint].tag)));
        if (item.iMap_Type == kDrawKindGroup || item.iMap_Type == kDrawKindRecorder) {
            DrawComponentInMap(item.iMap_Type, item.sName, item.iMap_ID, -1);
        } else if (item.iMap_Type == kDrawKindSubMap) {
            // The recorder of the sub-map's own recorder key.
            const std::optional<int16_t> r = RecorderOfKey(item.sParent);
            // Thrown before the drawing starts, so the guard logs it and the present map stays as
            // it is.
            if (!r) throw std::invalid_argument(item.sParent + " is no recorder key");
            // The recorder's number becomes iMapOwner, from which the sub-map finds its channels;
            // the -1 passed for the other kinds would leave it without any.
            DrawComponentInMap(kDrawKindSubMap, item.sName, item.iMap_ID, *r);
        }
    });
}

void EMapMonitorLogic::BuildEmapTreeView(EMapTree& tvw) {
    FillEmapTree(tvw, DrawText(kTextMainMap), [this](const std::string& d) { Log("BuildEmapTreeView", d); });
}

}  // namespace emap
