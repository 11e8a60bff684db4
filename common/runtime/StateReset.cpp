#include "common/runtime/StateReset.h"

#include <vector>

namespace StateReset {

namespace {

std::vector<void (*)()>& Resets() {
    static std::vector<void (*)()> resets;
    return resets;
}

}  // namespace

Group::Group(void (*reset)()) {
    Resets().push_back(reset);
}

void ResetAll() {
    for (auto reset : Resets()) reset();
}

}  // namespace StateReset
