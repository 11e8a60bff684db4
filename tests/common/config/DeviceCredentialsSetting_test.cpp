// The default device account as an installation setting: the shipped one
// until another is stored, stored protected and readable by its owner only,
// and refused or reported rather than half used.
#include "common/config/DeviceCredentialsSetting.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "common/config/InstallSecrets.h"
#include "platform/secret/SecretBox.h"
#include "tests/support/TempAppPath.h"

namespace {

using DeviceCredentialsSetting::Credentials;

class DeviceCredentialsTest : public testsupport::AppPathTest {};

TEST_F(DeviceCredentialsTest, TheShippedAccountStandsUntilAnotherIsStoredProtected) {
    Credentials c = DeviceCredentialsSetting::DefaultCredentials();
    EXPECT_EQ(c.userName, "vorpa");
    EXPECT_EQ(c.password, "vorpa");

    ASSERT_EQ(DeviceCredentialsSetting::ChangeDefaultCredentials({"installer", "s3cr:et\nline"}), 1);
    c = DeviceCredentialsSetting::DefaultCredentials();
    EXPECT_EQ(c.userName, "installer");
    EXPECT_EQ(c.password, "s3cr:et\nline");
    std::ifstream in(DeviceCredentialsSetting::SettingFile(), std::ios::binary);
    const std::string stored((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(stored.find("s3cr"), std::string::npos);
    EXPECT_EQ(stored.find("installer"), std::string::npos);
    EXPECT_EQ(std::filesystem::status(DeviceCredentialsSetting::SettingFile()).permissions() &
                  (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
              std::filesystem::perms::none);
}

TEST_F(DeviceCredentialsTest, ANamelessAccountIsRefusedAndAForeignFileIsReported) {
    for (const Credentials& bad : {Credentials{"", "pw"}, Credentials{"two\nlines", "pw"}})
        EXPECT_EQ(DeviceCredentialsSetting::ChangeDefaultCredentials(bad), 0) << bad.userName;
    EXPECT_EQ(DeviceCredentialsSetting::DefaultCredentials().userName, "vorpa");
    EXPECT_NE(appPath_.LogText().find("DeviceCredentialsSetting - ChangeDefaultCredentials"),
              std::string::npos);
    EXPECT_EQ(appPath_.LogText().find("pw"), std::string::npos);

    // A file protected under another installation's key does not open.
    ASSERT_EQ(DeviceCredentialsSetting::ChangeDefaultCredentials({"installer", "pw"}), 1);
    std::filesystem::remove(InstallSecrets::KeyFile());
    EXPECT_THROW(DeviceCredentialsSetting::DefaultCredentials(), secret::Error);
}

}  // namespace
