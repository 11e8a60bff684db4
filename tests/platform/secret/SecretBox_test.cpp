#include "platform/secret/SecretBox.h"
#include "tests/support/TempAppPath.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <string>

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

// The same text under the same key is the same stored value exactly when
// its nonce repeats: no two of several blocks' worth of values are alike,
// and the child of a fork does not take its parent's next nonces.
TEST(SecretBox, NoncesNeverRepeatAcrossTheirBlocksNorInAForkedChild) {
    testsupport::TempDir dir;
    const auto key = secret::LoadOrCreateKey(dir.path() / "a.key");
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) EXPECT_TRUE(seen.insert(secret::Protect("same", key)).second) << i;

    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const std::string value = secret::Protect("same", key) + "\n";
        const bool sent =
            ::write(pipeFds[1], value.data(), value.size()) == static_cast<ssize_t>(value.size());
        ::_exit(sent ? 0 : 1);
    }
    ::close(pipeFds[1]);
    std::string fromChild;
    char buffer[256];
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) fromChild.append(buffer, size_t(n));
    ::close(pipeFds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_FALSE(fromChild.empty());
    fromChild.pop_back();
    EXPECT_NE(fromChild, secret::Protect("same", key)) << "the child repeated its parent's nonce";
    EXPECT_EQ(secret::Reveal(fromChild, key), "same");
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
