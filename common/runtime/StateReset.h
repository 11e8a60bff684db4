// Puts the process-wide state of common/ back to what it was when the
// program started. The programs never need it; the shared test fixtures call
// ResetAll between test cases, so that a whole test binary can run in one
// process as well as one process per case.
//
// Each group of globals registers its own reset beside its definition:
//
//     namespace { const StateReset::Group kReset([] { StateReset::Renew(g_Table); }); }
#pragma once

#include <memory>

namespace StateReset {

// Registers `reset` for the life of the process. Meant for objects of static
// storage duration defined beside the globals they reset.
class Group {
public:
    explicit Group(void (*reset)());
};

// Runs every registered reset, in registration order.
void ResetAll();

// Destroys `value` and builds it again as T(): the start value of a global
// defined without an initializer, without a temporary of a large T.
template <class T>
void Renew(T& value) {
    std::destroy_at(&value);
    std::construct_at(&value);
}

}  // namespace StateReset
