#include "tests/support/StateIsolation.h"

#include <gmock/gmock.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleMock(&argc, argv);
    testsupport::InstallStateIsolation();
    return RUN_ALL_TESTS();
}
