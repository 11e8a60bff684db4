#include "client/monitor/EventKinds.h"

#include "client/viewer/EventLists.h"

#include <array>

namespace eventmonitor {

namespace {

// By picture number - 1: the kinds' texts in the order of their pictures.
constexpr std::array<int32_t, kUnknownPicture> kKindTexts{191, 192, 677, 682, 675, 681, 676,
                                                          699, 700, 701, 702, 727, 747, kUnknownText};

}  // namespace

int16_t EventKindPicture(const std::string& eventName) {
    // The main viewer's event list draws the same pictures.
    return mainviewer::EventPicture(eventName);
}

int32_t EventKindText(const std::string& eventName) {
    return kKindTexts[size_t(EventKindPicture(eventName) - 1)];
}

std::optional<int16_t> EventPicAssignPicture(const std::string& eventName, int16_t mode) {
    if (mode != 0 && eventName.empty()) return std::nullopt;
    return EventKindPicture(eventName);
}

std::string SearchEventMode(int position) {
    static constexpr std::array<const char*, 12> kModes{"MD",
                                                        "DI",
                                                        "THREAT",
                                                        "OBJECT_LOSS",
                                                        "TRIPLE_WIRE",
                                                        "THREAT_RESET",
                                                        "OBJECT_LOSS_RESET",
                                                        "OBJECT_COUNT",
                                                        "UNATTENDED_OBJECT",
                                                        "UNATTENDED_OBJECT_RESET",
                                                        "MANUAL",
                                                        "FACE_COUNT"};
    if (position < 0 || position >= int(kModes.size())) return {};
    return kModes[size_t(position)];
}

}  // namespace eventmonitor
