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
    }
    void OnTestEnd(const ::testing::TestInfo&) override {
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
