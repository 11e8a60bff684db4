// The presets a workstation stores on a simulated recorder: the camera's
// position, a preset named, the channel's list written (Vorn family), and
// the plain family's store, all reflected in the next list read.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <pugixml.hpp>

#include "tools/simrec/SimPtz.h"
#include "tools/simrec/SimRecorder.h"

namespace simrec {

namespace {

// The preset `number` named `name` in the list, in number order.
void PutPreset(PtzChannelSetup& s, int number, const std::string& name) {
    auto it = std::find_if(s.presets.begin(), s.presets.end(),
                           [number](const auto& p) { return p.first == number; });
    if (it != s.presets.end()) {
        it->second = name;
        return;
    }
    s.presets.emplace_back(number, name);
    std::sort(s.presets.begin(), s.presets.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
}

std::string Element(const char* name, const std::string& text) {
    return std::string("<") + name + ">" + PresetXmlText(text) + "</" + name + ">";
}

}  // namespace

void SimPtz::SetPosition(std::string pan, std::string tilt, std::string zoom, std::string focus, bool empty) {
    std::lock_guard lk(m_mutex);
    m_pan = std::move(pan);
    m_tilt = std::move(tilt);
    m_zoom = std::move(zoom);
    m_focus = std::move(focus);
    m_emptyPosition = empty;
    m_positionSet = true;
}

void SimPtz::SetPresetRefusal(int ret) {
    std::lock_guard lk(m_mutex);
    m_presetRefusal = ret;
}

void SimPtz::SetListMerge(bool merge) {
    std::lock_guard lk(m_mutex);
    m_listMerge = merge;
}

Reply SimPtz::PresetXml(const Command& c, uint16_t channel, PtzChannelSetup& s) {
    if (c.id == 12297) {
        if (m_emptyPosition) return Reply{0, {}, false};
        if (!m_positionSet) {
            // Where the camera looks after the moves it was sent.
            const PtzPosition& at = MotionNow(channel).at;
            const auto number = [](double v) {
                char text[32];
                std::snprintf(text, sizeof text, "%.1f", v);
                return std::string(text);
            };
            return Reply{0,
                         Element("Pan", number(at.pan)) + Element("Tilt", number(at.tilt)) +
                             Element("Zoom", number(at.zoom)) + Element("Focus", "0"),
                         false};
        }
        return Reply{0,
                     Element("Pan", m_pan) + Element("Tilt", m_tilt) + Element("Zoom", m_zoom) +
                         Element("Focus", m_focus),
                     false};
    }
    if (c.id == 12301) {
        if (m_presetRefusal != 0) return Reply{m_presetRefusal, {}, false};
        const int number = static_cast<int>(c.Param("ID", 0));
        if (number < 1 || number > 255) return Reply{1, {}, false};
        PutPreset(s, number, c.ParamText("Name"));
        return Reply{0, {}, false};
    }
    // 32814: <Param><CH>n</CH><PresetList><Preset Name=".." PTZABS=".." Pan=".." ...>number</Preset>...
    pugi::xml_document doc;
    if (!doc.load_string(c.text.c_str())) return Reply{1, {}, false};
    const pugi::xml_node list = doc.child("CMD").child("Param").child("PresetList");
    if (!list) return Reply{1, {}, false};
    if (!m_listMerge) {
        s.presets.clear();
        s.presetPositions.clear();
    }
    for (const pugi::xml_node p : list.children("Preset")) {
        const int number = std::atoi(p.child_value());
        if (number < 1 || number > 255) continue;
        PutPreset(s, number, p.attribute("Name").value());
        s.presetPositions[number] =
            Element("PTZABS", p.attribute("PTZABS").value()) + Element("Pan", p.attribute("Pan").value()) +
            Element("Tilt", p.attribute("Tilt").value()) + Element("Zoom", p.attribute("Zoom").value()) +
            Element("Focus", p.attribute("Focus").value());
    }
    return Reply{0, {}, false};
}

std::string SimPtz::PlainStore(const std::string& query, PtzChannelSetup& s) {
    // "p,name" up to the next parameter (the lens side and centre of a
    // two-lens camera, which change nothing here).
    const std::string value = query.substr(0, query.find('&'));
    const std::size_t comma = value.find(',');
    const int number = std::atoi(value.substr(0, comma).c_str());
    if (comma == std::string::npos || number < 1 || number > 255) return "ERROR";
    PutPreset(s, number, value.substr(comma + 1));
    return "OK\n";
}

}  // namespace simrec
