#include "common/ui/SanitizerSuppressions.h"
#include "tests/support/StateIsolation.h"

#include <gmock/gmock.h>

#include <cstdlib>

int main(int argc, char** argv) {
    // No test plays to a real sound device; one that needs another driver
    // sets its own.
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    ::testing::InitGoogleMock(&argc, argv);
    testsupport::InstallStateIsolation();
    return RUN_ALL_TESTS();
}
