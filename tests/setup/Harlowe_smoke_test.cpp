#include "tests/support/ProgramRunner.h"

#include <gtest/gtest.h>

#include <csignal>

TEST(HarloweProgram, StartsOffscreenAndQuitsCleanlyOnSigterm) {
    testsupport::ExpectCleanQuitOnSignal("Harlowe", SIGTERM);
}
