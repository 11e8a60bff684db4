#include "tests/support/ProgramRunner.h"

#include <gtest/gtest.h>

#include <csignal>

TEST(OmbrelProgram, StartsOffscreenAndQuitsCleanlyOnSigterm) {
    testsupport::ExpectCleanQuitOnSignal("Ombrel", SIGTERM);
}
