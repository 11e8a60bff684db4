// The texts of the event monitor that its code composes rather than takes
// from a control's tag, in the current language, and the rule that fits a
// caption to an option button or check box of the search panel.
#pragma once

#include "client/monitor/EventMonitorLayout.h"
#include "common/runtime/Module_PublicFunction_Draw.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace eventmonitor {

inline constexpr int32_t kCaptionText = 101;      // "Event Monitor"
inline constexpr int32_t kTitleLiveText = 168;    // "Current Event List"
inline constexpr int32_t kTitleSearchText = 169;  // "Log Event List"
inline constexpr int32_t kOffLineText = 189;      // " Off Line"
inline constexpr int32_t kLiveVideoText = 187;
inline constexpr int32_t kLiveStopText = 188;
inline constexpr int32_t kPlayStopText = 186;
inline constexpr int32_t kPlayErrorText = 185;     // "Play Error"
inline constexpr int32_t kUnauthorisedText = 139;  // "Unauthorised"
inline constexpr int32_t kNoServiceText = 77;      // "Service has not connect yet!"
inline constexpr const char* kReadText = "Read";
inline constexpr const char* kConnectingText = "  -";
inline constexpr const char* kRecorderOption = "Zelm";  // optEventLogSearch(1), every language
inline constexpr const char* kOpenText = "Open Event Monitor";
// The three captions of the search panel that the option rule fits again.
inline constexpr std::array<int32_t, 3> kOptionTexts{171, 172, 173};

// The header row of both event lists (column 10 has none).
std::array<std::string, kEventColumns> EventListHeaders();
// Column 0 of the detail grid.
std::array<std::string, kDetailRows> DetailLabels();
// The title strip: "Log Event List" while the search panel is open.
std::string TitleText(bool searchPanel);
// The twelve event kinds of the search, in the order the search reads them.
inline constexpr std::array<int32_t, 12> kEventTypeTexts{191, 192, 677, 675, 676, 682,
                                                         681, 699, 700, 701, 702, 727};
std::vector<std::string> EventTypeItems();
// "<recorder number> : <name>" of every recorder slot with an address, in
// slot order (so the numbers may skip).
std::vector<std::string> RecorderListItems();

// Room an option button or check box keeps for its box or circle.
inline constexpr int32_t kOptionBoxPx = 12;
// The caption of an option button or check box `controlWidthPx` wide: the
// whole text when it fits beside the box, else the longest start (or end,
// keepEnd nonzero) within 20 pixels less, marked with "~".
std::string FitOptionCaption(const std::string& text, int16_t keepEnd, int32_t controlWidthPx,
                             const Module_PublicFunction::TextMeasurer& measure);

}  // namespace eventmonitor
