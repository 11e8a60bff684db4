/*
 * Reads and changes a drop-down list's selection together with its items, so that the position
 * fits them.
 */
#include "setup/cameras/CameraSettingView.h"

#include <algorithm>

namespace CameraSetting {

const std::string& Combo::Text() const {
    // Text returns a reference, so the empty answer needs a string that outlives the call.
    static const std::string kNone;
    if (selected < 0 || selected >= static_cast<int>(items.size())) return kNone;
    return items[static_cast<std::size_t>(selected)];
}

void Combo::Clear() {
    items.clear();
    selected = -1;
}

void Combo::Single(const std::string& text) {
    items = {text};
    selected = 0;
}

bool Combo::Select(const std::string& text) {
    const auto it = std::find(items.begin(), items.end(), text);
    if (it == items.end()) return false;
    selected = static_cast<int>(it - items.begin());
    return true;
}

}  // namespace CameraSetting
