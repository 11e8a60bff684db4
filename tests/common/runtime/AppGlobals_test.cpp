/*
 * Checks how the installation folder is resolved, from the environment variable or else from the
 * program's folder, and that the temporary application folder sets g_AppPath and vanishes with its
 * scope.
 */
#include "common/runtime/AppGlobals.h"
#include "tests/support/TempAppPath.h"

#include <cstdlib>

TEST(AppGlobals, EnvironmentNamesTheInstallationFolderWithoutTrailingSeparator) {
    ::setenv(AppGlobals::kAppPathVariable, "/srv/caddow//", 1);
    EXPECT_EQ(AppGlobals::ResolveAppPath(), "/srv/caddow");
    ::unsetenv(AppGlobals::kAppPathVariable);
}

TEST(AppGlobals, WithoutEnvironmentTheProgramFolderIsUsed) {
    ::unsetenv(AppGlobals::kAppPathVariable);
    const auto path = AppGlobals::ResolveAppPath();
    EXPECT_FALSE(path.empty());
    EXPECT_NE(path.back(), '/');
    // The folder is recognised by the test program in it, so the binary must be named
    // common_tests.
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(path) / "common_tests"));
}

TEST(AppGlobals, TempAppPathGivesEachTestAFreshFolder) {
    std::filesystem::path first;
    {
        testsupport::TempAppPath app;
        first = app.path();
        EXPECT_EQ(g_AppPath, app.str());
        EXPECT_TRUE(std::filesystem::is_empty(first));
    }
    EXPECT_FALSE(std::filesystem::exists(first));
}
