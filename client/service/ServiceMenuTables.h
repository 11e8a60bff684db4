// The tables behind the service window's pop-up menus that the windows
// drawing the same texts share: the Language menu's names, the split items'
// pane counts and the OSD size and colour codes. Free of widgets, so the
// windows' logic reads the very values the menus show.
#pragma once

#include <array>
#include <cstdint>

namespace ServiceMenuTables {

inline constexpr int kLanguageCount = 14;
// Item k of the Language menu: language k + 1, by its own name.
inline constexpr std::array<const char*, kLanguageCount> kLanguageNames{
    "English", "繁體中文", "简体中文", "日本語",  "Español", "Italiano", "Deutsch",
    "Dansk",   "Français", "Polski",   "Čeština", "Русский", "Türkçe",   "עברית"};
// Panes of split items 0..8.
inline constexpr std::array<int, 9> kSplitPanes{1, 4, 6, 9, 13, 16, 25, 36, 64};
// OSD size items 0..2: their text numbers, and the tiles' text size in points.
inline constexpr std::array<int32_t, 3> kOsdSizeTexts{689, 690, 691};
inline constexpr std::array<int32_t, 3> kOsdSizePoints{10, 12, 14};
// OSD colour items 0..6, as the tiles draw them (red, green, blue).
struct Rgb {
    int r, g, b;
};
inline constexpr std::array<Rgb, 7> kOsdColours{
    {{255, 0, 0}, {255, 255, 0}, {0, 255, 0}, {0, 255, 255}, {0, 0, 255}, {255, 0, 255}, {255, 255, 255}}};

}  // namespace ServiceMenuTables
