#include "tests/core/CoreStateReset.h"

namespace {
const bool installed = coretest::InstallCoreStateReset();
}  // namespace
