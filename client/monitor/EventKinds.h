// The event kinds the event monitor names: each kind's picture in the event
// lists (the event picture list, numbers 1 to 14) and its text in the
// detail grid. Names compare exactly; any other name is the unknown kind.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace eventmonitor {

inline constexpr int16_t kUnknownPicture = 14;
inline constexpr int32_t kUnknownText = 728;

// Picture 1 ("MD") to 13 ("CUSTOM"), 14 for any other name.
int16_t EventKindPicture(const std::string& eventName);
// The string-table text of the kind: 191 "Motion Detection" ... 747
// "Custom", 728 "Unknown" for any other name.
int32_t EventKindText(const std::string& eventName);

// The picture EventPicAssign puts into a list cell: mode 0 (a new row)
// always gives one; any other mode (a row moving down) leaves the cell as
// it was (no value) for an empty name.
std::optional<int16_t> EventPicAssignPicture(const std::string& eventName, int16_t mode);

// The stored kind (Event_Mode) the search asks for at position `position`
// of the event-kind list; "" (which matches no event) for no position.
std::string SearchEventMode(int position);

}  // namespace eventmonitor
