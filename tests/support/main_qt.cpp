// Test entry for binaries with windows: one QApplication on the offscreen
// platform for the whole run.
#include "common/ui/SanitizerSuppressions.h"
#include "tests/support/StateIsolation.h"

#include <gmock/gmock.h>

#include <QApplication>

#include <sys/stat.h>
#include <unistd.h>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // No test plays to a real sound device; one that needs another driver
    // sets its own.
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (std::getenv("XDG_RUNTIME_DIR") == nullptr) {
        // Qt wants a private runtime folder; programs started by tests inherit it.
        const std::string runtime = "/tmp/caddow-runtime-" + std::to_string(::getuid());
        ::mkdir(runtime.c_str(), 0700);
        ::chmod(runtime.c_str(), 0700);
        ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    }
    QApplication app(argc, argv);
    ::testing::InitGoogleMock(&argc, argv);
    testsupport::InstallStateIsolation();
    return RUN_ALL_TESTS();
}
