#include "tests/support/StateIsolation.h"

#include "common/runtime/AppGlobals.h"
#include "common/runtime/StateReset.h"
#include "tests/support/TempAppPath.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace testsupport {

namespace {

class StateIsolation final : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override {
        StateReset::ResetAll();
        appPath_ = std::make_unique<TempAppPath>();
        // The user's own desktop settings (the autostart entries among them)
        // are never a test's to write.
        ::setenv("XDG_CONFIG_HOME", (appPath_->path() / "xdg-config").c_str(), 1);
    }
    void OnTestEnd(const ::testing::TestInfo&) override {
        ::unsetenv("XDG_CONFIG_HOME");
        appPath_.reset();
        StateReset::ResetAll();
    }

private:
    std::unique_ptr<TempAppPath> appPath_;
};

}  // namespace

void InstallStateIsolation() {
    ::testing::UnitTest::GetInstance()->listeners().Append(new StateIsolation);
}

}  // namespace testsupport
