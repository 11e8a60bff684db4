// The session tests use the core's process-wide settings too.
#include "tests/core/CoreStateReset.h"

namespace {
const bool installed = coretest::InstallCoreStateReset();
}  // namespace
