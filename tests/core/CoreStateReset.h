// Puts the core's process-wide settings back to what the components use
// before every test: the message framework's layout and quit patience and
// the frame caches' and media pools' table sizes. A test that changes one
// of them then cannot change the tests after it, whatever their order in
// one process.
#pragma once

#include <gtest/gtest.h>

#include "core/MCT.h"
#include "core/MP.h"
#include "core/MPM.h"

namespace coretest {

class CoreStateReset : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override {
        MCT_SetProfile(MctProfile::Kestrun);  // refused only while a leaked start still runs
        MCT_SetQuitPatience(50);
        MP_SetTableSizes(MP_DEFAULT_CACHES, MP_DEFAULT_SESSIONS);
        MPM_SetTableSizes(MPM_DEFAULT_MEDIA_CACHES, MPM_DEFAULT_MEDIA_SESSIONS);
    }
};

// Installs the reset in this test binary; call from one static initialiser.
inline bool InstallCoreStateReset() {
    ::testing::UnitTest::GetInstance()->listeners().Append(new CoreStateReset);
    return true;
}

}  // namespace coretest
