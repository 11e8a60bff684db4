/*
 * Starts the Feltmark program, sends SIGTERM and expects a clean quit.
 */
#include "tests/support/ProgramRunner.h"

#include <gtest/gtest.h>

#include <csignal>

TEST(FeltmarkProgram, StartsOffscreenAndQuitsCleanlyOnSigterm) {
    testsupport::ExpectCleanQuitOnSignal("Feltmark", SIGTERM);
}
