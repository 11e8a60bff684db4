#include "common/config/InstallSecrets.h"

#include "platform/secret/SecretBox.h"
#include "tests/support/TempAppPath.h"

#include <filesystem>

namespace {

// A stored secret whose key file went missing is reported, and no new key
// takes the old one's place.
TEST(InstallSecrets, AMissingKeyFileIsReportedNotReplaced) {
    const std::string stored = InstallSecrets::ProtectSecret("rec0rder!");
    ASSERT_TRUE(std::filesystem::exists(InstallSecrets::KeyFile()));
    std::filesystem::remove(InstallSecrets::KeyFile());
    EXPECT_THROW(InstallSecrets::RevealSecret(stored), secret::Error);
    EXPECT_FALSE(std::filesystem::exists(InstallSecrets::KeyFile()));
    EXPECT_EQ(InstallSecrets::RevealSecret("plain legacy"), "plain legacy");
}

}  // namespace
