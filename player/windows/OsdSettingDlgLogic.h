// The values of the OSD Setting dialog: what it shows when it opens, what
// its radio buttons enable, what "Default" restores and what OK stores.
// Nothing reaches the player before OK.
#pragma once

#include <array>
#include <cstdint>

#include "player/app/OsdSettings.h"

class OsdSettingDlgLogic {
public:
    static constexpr std::array<int, 16> kTextSizes = {8,  9,  10, 11, 12, 14, 16, 18,
                                                       20, 22, 24, 26, 28, 36, 48, 72};
    static constexpr std::array<const char*, 6> kPositions = {"Upper-Left",  "Upper-Center",  "Upper-Right",
                                                              "Bottom-Left", "Bottom-Center", "Bottom-Right"};
    // The colour dialog always starts on black.
    static constexpr uint32_t kColourDialogStart = 0;

    // What the player holds now.
    struct Stored {
        OsdSettings osd;
        uint16_t timeZone = 0;  // 1-based zone; 0 none
        uint16_t summerTime = 0;
        uint16_t fileTimeZone = 0;
        uint16_t fileSummerTime = 0;
    };

    explicit OsdSettingDlgLogic(const Stored& stored);

    // The controls' values (the dialog writes them back as the user edits).
    int zoneEntry = -1;  // -1: no selection
    bool summer = false;
    bool showTime = false;
    bool showResolution = false;
    int position = 0;
    bool autoSize = true;
    int sizeEntry = 0;
    bool transparent = false;
    uint32_t textColour = 0;        // working copies
    uint32_t backgroundColour = 0;  // shown in the swatches

    bool SizeListEnabled() const { return !autoSize; }
    bool BackgroundChangeEnabled() const { return !transparent; }
    // Restores the zone and summer flag of the open file's tag.
    void Default();
    // What OK stores.
    Stored Ok() const;

private:
    Stored m_stored;
};
