/*
 * Translates stored OSD settings into control values and back. The constructor fills the public
 * fields, the dialog edits them, and Ok builds a new record from them without changing the stored
 * copy.
 */
#include "player/windows/OsdSettingDlgLogic.h"

#include <algorithm>

#include "player/engine/TZ.h"

namespace {

// The list leaves out zone 0, so zone 9 is entry 8; zone 0 or an unknown zone gives -1, no
// selection.
int OsdZoneEntry(uint16_t zone) {
    return zone >= 1 && zone < TZ_NamedZoneCount ? zone - 1 : -1;
}

}  // namespace

OsdSettingDlgLogic::OsdSettingDlgLogic(const Stored& stored) : m_stored(stored) {
    const OsdSettings& o = stored.osd;
    textColour = o.textColour;
    backgroundColour = o.backgroundColour;
    zoneEntry = OsdZoneEntry(stored.timeZone);
    summer = stored.summerTime == 1;
    position = o.position < kPositions.size() ? static_cast<int>(o.position) : 0;
    const auto size = std::find(kTextSizes.begin(), kTextSizes.end(), static_cast<int>(o.textSize));
    // A stored 12 is entry 4. A size not in the list, such as 13, shows the first entry, and OK
    // would then store 8.
    sizeEntry = size == kTextSizes.end() ? 0 : static_cast<int>(size - kTextSizes.begin());
    showTime = (o.flags & OSD_SHOW_TIME) != 0;
    showResolution = (o.flags & OSD_SHOW_RESOLUTION) != 0;
    autoSize = o.textSize == 0;
    transparent = o.transparentBackground == 1;
}

// Only the zone and summer controls change; colours, position and size keep the user's edits.
void OsdSettingDlgLogic::Default() {
    zoneEntry = OsdZoneEntry(m_stored.fileTimeZone);
    summer = m_stored.fileSummerTime == 1;
}

OsdSettingDlgLogic::Stored OsdSettingDlgLogic::Ok() const {
    // Starting from the stored copy carries the file's own zone and summer flag through unchanged.
    Stored s = m_stored;
    // Reverses OsdZoneEntry: entry 8 is stored as zone 9, and no selection as 0.
    s.timeZone = static_cast<uint16_t>(zoneEntry >= 0 ? zoneEntry + 1 : 0);
    s.summerTime = summer ? 1 : 0;
    s.osd.flags = (showTime ? OSD_SHOW_TIME : 0) | (showResolution ? OSD_SHOW_RESOLUTION : 0);
    s.osd.position = static_cast<uint32_t>(std::clamp(position, 0, static_cast<int>(kPositions.size()) - 1));
    // Automatic size is stored as 0, which the constructor reads back as autoSize.
    s.osd.textSize =
        autoSize ? 0
                 : static_cast<uint32_t>(kTextSizes[static_cast<std::size_t>(std::clamp(sizeEntry, 0, 15))]);
    s.osd.textColour = textColour;
    if (transparent) {
        s.osd.transparentBackground = 1;  // the colour stays for a later "Customized"
    } else {
        s.osd.transparentBackground = 0;
        s.osd.backgroundColour = backgroundColour;
    }
    return s;
}
