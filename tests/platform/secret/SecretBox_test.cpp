#include "platform/secret/SecretBox.h"
#include "tests/support/TempAppPath.h"

#include <sys/stat.h>
#include <fstream>

TEST(SecretBox, KeyFileIsCreatedOnceAndReadableOnlyByItsOwner) {
    testsupport::TempDir dir;
    const auto file = dir.path() / "sub" / "secret.key";
    const auto first = secret::LoadOrCreateKey(file);
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(secret::LoadOrCreateKey(file), first);

    std::ofstream(file, std::ios::trunc) << "short";
    EXPECT_THROW(secret::LoadOrCreateKey(file), secret::Error);
    std::ifstream in(file);
    std::string content;
    in >> content;
    EXPECT_EQ(content, "short") << "a damaged key file is never replaced";
}

// A key file reached through a link, or one that others may read, is
// refused and left as it is.
TEST(SecretBox, KeyFilesThatOthersCouldReadOrThatAreLinksAreRefused) {
    testsupport::TempDir dir;
    const auto file = dir.path() / "secret.key";
    const auto key = secret::LoadOrCreateKey(file);
    const auto link = dir.path() / "link.key";
    std::filesystem::create_symlink(file, link);
    EXPECT_THROW(secret::LoadOrCreateKey(link), secret::Error);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    ::chmod(file.c_str(), 0644);
    EXPECT_THROW(secret::LoadOrCreateKey(file), secret::Error);
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u) << "refused, not repaired in silence";
    ::chmod(file.c_str(), 0600);
    EXPECT_EQ(secret::LoadOrCreateKey(file), key);
}

TEST(SecretBox, ProtectedValuesRoundTripAndLegacyValuesPassThrough) {
    testsupport::TempDir dir;
    const auto key = secret::LoadOrCreateKey(dir.path() / "a.key");
    const auto other = secret::LoadOrCreateKey(dir.path() / "b.key");
    const auto stored = secret::Protect("pa55;word", key);
    EXPECT_TRUE(secret::IsProtected(stored));
    EXPECT_EQ(stored.find("pa55"), std::string::npos);
    EXPECT_NE(secret::Protect("pa55;word", key), stored) << "fresh nonce each time";
    EXPECT_EQ(secret::Reveal(stored, key), "pa55;word");
    EXPECT_THROW(secret::Reveal(stored, other), secret::Error);
    EXPECT_THROW(secret::Reveal(std::string(secret::kProtectedMarker) + "!!", key), secret::Error);
    EXPECT_THROW(secret::Reveal(secret::kProtectedMarker, key), secret::Error);
    EXPECT_EQ(secret::Reveal("legacy plain", key), "legacy plain");
    EXPECT_EQ(secret::Protect("", key), "");
}

TEST(SecretBox, PasswordsVerifyThroughTheHashOrALegacyPlainValue) {
    const auto hash = secret::HashPassword("open sesame");
    EXPECT_TRUE(secret::IsHashed(hash));
    EXPECT_NE(secret::HashPassword("open sesame"), hash) << "salted";
    EXPECT_TRUE(secret::VerifyPassword(hash, "open sesame"));
    EXPECT_FALSE(secret::VerifyPassword(hash, "open sesame "));
    EXPECT_TRUE(secret::VerifyPassword("plain", "plain"));
    EXPECT_FALSE(secret::VerifyPassword("plain", "Plain"));
    EXPECT_FALSE(secret::VerifyPassword("plain", ""));
    EXPECT_TRUE(secret::VerifyPassword("", ""));
}
