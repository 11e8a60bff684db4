// The drawing of a map: the reset every drawing starts with, the dispatch on
// the map's kind, the main map, and the placing of icons and boxes.
#include "client/emap/EMapMonitorLogic.h"

#include "client/service/LoadGuard.h"
#include "common/config/Module_DB_Access_EMap.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "streaming/DravikControl.h"

#include <filesystem>

namespace emap {

namespace {

using GC = GroupControl;

constexpr int16_t kDrawKindGroup = 1;
constexpr int16_t kDrawKindRecorder = 2;
constexpr uint32_t kDrawSmallMapBlue = 200u << 16;  // RGB(0, 0, 200), red in the low byte

std::string DrawText(int32_t n) {
    return Module_PublicFunction::GetLangText(n);
}

}  // namespace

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
    iMapZelm = iMapZelm_;
    MapReset();
    switch (iMapMode) {
        case 0:
            DrawMainMap();
            break;
        default:
            // Group maps, recorder maps and sub-maps are drawn from the map
            // tree; any other kind ends after the reset: the background and
            // the captions stay, no icon shows.
            break;
    }
}

void EMapMonitorLogic::MapReset() {
    const LoadGuard step([this](const std::string& d) { Log("DrawComponentInMap", d); });
    static constexpr std::array<GC, kGroupControls> kHideOrder{
        GC::ImgInfo, GC::Video,         GC::lbZelm_No, GC::lbName,   GC::lbCh_Num,
        GC::lbEvent, GC::Img_EventType, GC::ImgPoint,  GC::Img_Flash};
    for (auto& set : sets)
        step([&] {
            for (GC c : kHideOrder) set.at(0)[c].visible = false;
        });
    step([&] {
        imgSmallMapDragManual = true;
        Lb_SmallMapBackColor = kDrawSmallMapBlue;
        Lb_SmallMapCaption = DrawText(kTextBackUp);
    });
    DisconnectEveryTile();
    for (int s : {1, 0}) step([&] { sets[size_t(s)].resize(1); });
    m_cursor = PlacementCursor{};
}

void EMapMonitorLogic::LoadMapPicture(const std::string& path) {
    std::string why;
    if (m_view.LoadMapPicture(path, {MapArea().width, MapArea().height}, why)) {
        mapPicture = path;
        return;
    }
    // Never the last map's picture under the new map's icons.
    mapPicture.clear();
    m_view.ClearMapPicture();
    Log("DrawComponentInMap", "map picture " + path + ": " + why);
}

void EMapMonitorLogic::PlaceIcon(IconGroup& g, double dX, double dY, const char* procedure) {
    EMapControl& icon = g[GC::ImgPoint];
    const StoredPosition stored = ReadStoredPosition(dX, dY);
    if (!stored.note.empty()) Log(procedure, icon.text + ": " + stored.note);
    const TwPoint place = stored.fraction
                              ? IconCentredAt(*stored.fraction, {MapArea().width, MapArea().height},
                                              {icon.rect.width, icon.rect.height})
                              : m_cursor.Next(icon.rect.height, MapArea().height);
    icon.rect.left = place.x;
    icon.rect.top = place.y;
}

void EMapMonitorLogic::DrawMainMap() {
    const LoadGuard step([this](const std::string& d) { Log("DrawComponentInMap", d); });
    // 1. The picture file: the installation's main map when the item names
    // none or a missing one; kept in the item for later drawings.
    step([&] {
        EMapGroupInfo& main = g_EMapGroup.at(0);
        std::error_code ec;
        if (main.sMap_Path.empty() || !std::filesystem::exists(main.sMap_Path, ec))
            main.sMap_Path = (std::filesystem::path(g_AppPath) / "MAP" / "Main_Map.jpg").string();
    });
    step([&] { LoadMapPicture(g_EMapGroup.at(0).sMap_Path); });
    step([&] { frame_imgSmallMapVisible = false; });
    // 4. One icon group per item but the main map, element 0 included.
    const size_t items = g_EMapGroup.size();
    step([&] {
        IconGroup loaded = sets[0].at(0);
        for (EMapControl& c : loaded.controls) c.visible = false;
        if (items > 2) sets[0].resize(items - 1, loaded);
    });
    // 5. Every group hidden, its icon's picture by the item's kind.
    for (size_t k = 0; k < sets[0].size(); ++k) {
        IconGroup& g = sets[0][k];
        step([&] { g[GC::Img_Flash].visible = false; });
        step([&] {
            if (k + 1 >= items) return;
            const int16_t kind = g_EMapGroup[k + 1].iMap_Type;
            if (kind == kDrawKindGroup) g[GC::ImgPoint].picture = 2;
            if (kind == kDrawKindRecorder) g[GC::ImgPoint].picture = 3;
        });
        step([&] { g[GC::ImgPoint].visible = false; });
        step([&] {
            EMapControl& tile = g[GC::Video];
            tile.ptzMode = false;
            tile.rect.width = tile.rect.height = 1500;
        });
        const int16_t set = 0;
        const int16_t noAlarm = 0;
        SetInformation(set, 3, int16_t(k), noAlarm);
    }
    // 6. The items of this map.
    for (size_t i = 1; i < items; ++i) {
        EMapGroupInfo& item = g_EMapGroup[i];
        const size_t k = i - 1;
        if (k >= sets[0].size()) break;
        IconGroup& g = sets[0][k];
        item.lAlarmTime = 0;
        item.lInfoOpenTime = 0;
        if (item.sParent != sMapName) {
            EMapControl& icon = g[GC::ImgPoint];
            icon.visible = false;
            icon.tag.clear();
            for (GC row : {GC::lbZelm_No, GC::lbName, GC::lbCh_Num, GC::lbEvent}) g[row].text.clear();
            continue;
        }
        EMapControl& icon = g[GC::ImgPoint];
        icon.text = item.sName;
        step([&] { PlaceIcon(g, item.dMapX, item.dMapY, "DrawComponentInMap"); });
        step([&] {
            EMapControl& flash = g[GC::Img_Flash];
            flash.rect.left = icon.rect.left + icon.rect.width / 2 - flash.rect.width / 2;
            flash.rect.top = icon.rect.top + icon.rect.height / 2 - flash.rect.height / 2;
        });
        icon.visible = true;
        icon.tag = std::to_string(i);
        RaiseGroup(g);
        step([&] {
            IconGroupMove(icon, g[GC::ImgInfo], item.iInfo_Position);
            g[GC::ImgInfo].picture = EffectiveInfoPosition(item.iInfo_Position);
        });
        step([&] {
            const std::string id = std::to_string(item.iMap_ID);
            if (item.iMap_Type == kDrawKindGroup) {
                g[GC::lbZelm_No].text = "Group : " + id;
                g[GC::lbName].text = "Group Name : " + item.sName;
            } else if (item.iMap_Type == kDrawKindRecorder) {
                g[GC::lbZelm_No].text = "NVR : " + id;
                g[GC::lbName].text = "NVR Name : " + item.sName;
            } else {
                return;
            }
            g[GC::lbCh_Num].text.clear();
            g[GC::lbEvent].text = DrawText(kTextEvent);
        });
    }
    // 7. The captions above the map.
    step([&] {
        Lb_EmapInfo[0] = DrawText(kTextGroup) + ":";
        Lb_EmapInfo[1] = sMapName == "MainMap" ? DrawText(kTextMainMap) : sMapName;
    });
}

void EMapMonitorLogic::IconGroupMove(const EMapControl& icon, EMapControl& box, int16_t iInfo_Position) {
    const LoadGuard step([this](const std::string& d) { Log("IconGroupMove", d); });
    step([&] {
        const TwPoint p = InfoBoxPlace(icon.rect, {box.rect.width, box.rect.height}, iInfo_Position);
        box.rect.left = p.x;
        box.rect.top = p.y;
    });
}

}  // namespace emap
