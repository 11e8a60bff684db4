// The information boxes: their three appearances and their raising.
#include "client/emap/EMapMonitorLogic.h"

#include "client/monitor/EventKinds.h"
#include "client/service/LoadGuard.h"
#include "common/config/Module_DB_Access_EMap.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "streaming/DravikControl.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace emap {

namespace {

using GC = GroupControl;

constexpr const char* kInfoNoEvent = "NoEvent";
constexpr std::array<GC, 4> kInfoRows{GC::lbZelm_No, GC::lbName, GC::lbCh_Num, GC::lbEvent};

std::string InfoText(int32_t n) {
    return Module_PublicFunction::GetLangText(n);
}

const EMapIconInfo& InfoRecorderIcons(int16_t recorder) {
    if (recorder < 1 || recorder > int16_t(g_EMapIcon.size()))
        throw std::out_of_range("recorder number " + std::to_string(recorder) + " gives no channel icons");
    return g_EMapIcon[size_t(recorder - 1)];
}

}  // namespace

EMapMonitorLogic::BoxItem EMapMonitorLogic::ReadBoxItem(int set, int k, bool alarm) const {
    const auto item = [&](bool eventAlways) -> BoxItem {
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
            return set == 0 ? channel(iMapID) : item(false);
        case 3:
            return channel(iMapOwner);
        default:
            throw std::out_of_range("map kind " + std::to_string(iMapMode) + " has no boxes");
    }
}

void EMapMonitorLogic::SetInformation(const int16_t& iInfoSet, int16_t iShowMode, int16_t iIndex,
                                      const int16_t& bAlarm) {
    if (iInfoSet != 0 && iInfoSet != 1) return;
    const Batch batch(*this);
    const LoadGuard step([this](const std::string& d) { Log("SetInformation", d); });
    const int set = iInfoSet;
    const int k = iIndex;
    IconGroup* group = nullptr;
    step([&] { group = &Group(set, k); });
    if (!group) return;
    IconGroup& g = *group;
    EMapControl& box = g[GC::ImgInfo];
    EMapControl& tile = g[GC::Video];
    EMapControl& picture = g[GC::Img_EventType];
    EMapControl& row4 = g[GC::lbEvent];
    const bool alarm = bAlarm == -1;

    // 2. A running tile stops; a hidden one keeps what it carries.
    step([&] {
        if (!tile.visible) return;
        tile.visible = false;
        if (pellion::CPellionCtrl* t = m_view.Tile(set, k, true)) Dravik().DisconnectVideo(t);
    });
    // 3. Colours, and what step 12 shows.
    if (iShowMode == 1 || iShowMode == 2)
        for (GC row : kInfoRows) g[row].red = iShowMode == 2 && alarm;
    const bool shown = iShowMode == 1 || iShowMode == 2;
    const bool tileShown = iShowMode == 2;
    picture.visible = false;
    if (iShowMode != 3) {
        BoxItem item;
        step([&] { item = ReadBoxItem(set, k, alarm); });
        const int16_t p = EffectiveInfoPosition(item.position);
        const double inset = p == 1 || p == 4 || p == 6 ? 500 : 150;
        tile.rect.top = box.rect.top + 100;
        int16_t x = 0;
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
            step([&] {
                if (pellion::CPellionCtrl* t = m_view.Tile(set, k, false)) Dravik().DisconnectVideo(t);
            });
            // The rows end at the box's right edge.
            for (GC row : {GC::lbZelm_No, GC::lbName, GC::lbCh_Num})
                g[row].rect.width = box.rect.left + box.rect.width - x;
        }
        step([&] { row4.rect.width = m_view.EventRowWidth(row4.text); });
        for (GC row : kInfoRows) g[row].rect.left = x;
        picture.rect.left = row4.rect.left + row4.rect.width;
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
    Info_BringToFront(iInfoSet, iIndex);
}

void EMapMonitorLogic::Info_BringToFront(const int16_t& iInfoSet, int16_t iIndex) {
    const Batch batch(*this);
    const LoadGuard step([this](const std::string& d) { Log("Info_BringToFront", d); });
    step([&] { RaiseGroup(Group(iInfoSet == 0 ? 0 : 1, iIndex)); });
}

}  // namespace emap
