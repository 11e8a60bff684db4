/*
 * Checks the key derivation against OpenSSL's PBKDF2 and then against the database engine itself.
 * The first test compares bytes for chosen passwords and round counts. The second creates a keyed
 * file, reads the salt back from it, derives the key and opens the file with that key through the
 * plain SQLite calls, so salt, round count and key text must all agree with the engine.
 */
#include "platform/db/CipherKey.h"

#include "platform/db/Database.h"
#include "tests/support/TempAppPath.h"

#include <openssl/evp.h>

// Has to stand before the SQLite header, which declares sqlite3_key only when this is defined.
#define SQLITE_HAS_CODEC 1
#include <sqlite3.h>

#include <fstream>

namespace {

db::CipherKey Reference(const std::string& password, const db::CipherSalt& salt, int rounds) {
    db::CipherKey key{};
    PKCS5_PBKDF2_HMAC_SHA1(password.data(), static_cast<int>(password.size()), salt.data(),
                           static_cast<int>(salt.size()), rounds, static_cast<int>(key.size()), key.data());
    return key;
}

}  // namespace

TEST(CipherKey, MatchesThePlainDerivationForEveryLengthOfPassword) {
    db::CipherSalt salt{};
    // Gives neighbouring bytes different values (0xa5, then 0xb4), so a salt read in the wrong
    // order changes the key.
    for (size_t i = 0; i < salt.size(); ++i) salt[i] = static_cast<uint8_t>(0xa5 ^ (i * 17));
    // Up to a hash block the password is the HMAC key itself; past it, its
    // digest.
    const std::string passwords[] = {"", "50394162", std::string(64, 'p'), std::string(65, 'p'),
                                     std::string(200, '\xff')};
    for (const auto& password : passwords) {
        for (const int rounds : {1, 2, 1000}) {
            EXPECT_EQ(db::DeriveCipherKey(password, salt, rounds), Reference(password, salt, rounds))
                << password.size() << " bytes, " << rounds << " rounds";
        }
    }
    EXPECT_EQ(db::DeriveCipherKey("50394162", salt), Reference("50394162", salt, db::kCipherKdfRounds));
}

TEST(CipherKey, TheDerivedKeyReadsAFileTheEngineKeyedWithThePassword) {
    testsupport::TempDir dir;
    const auto file = dir.path() / "keyed.mdb";
    {
        db::Connection c;
        c.Create(file, "an operator's password");
        c.ExecuteScript("CREATE TABLE T (x); INSERT INTO T VALUES (42);");
    }
    const auto salt = db::ReadCipherSalt(file);
    ASSERT_TRUE(salt.has_value());
    const std::string raw = db::RawKeyText(db::DeriveCipherKey("an operator's password", *salt));
    // An x, two quotes and two hex digits for each key byte.
    ASSERT_EQ(raw.size(), 3 + 2 * db::kCipherKeyBytes);
    EXPECT_EQ(raw.substr(0, 2), "x'");

    // The engine alone, given the key instead of the password.
    sqlite3* handle = nullptr;
    ASSERT_EQ(sqlite3_open_v2(file.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    // Setting a key reads nothing from the file, so a wrong one would show only in the query
    // below.
    sqlite3_key(handle, raw.data(), static_cast<int>(raw.size()));
    int value = 0;
    EXPECT_EQ(sqlite3_exec(
                  handle, "SELECT x FROM T",
                  [](void* out, int, char** values, char**) {
                      *static_cast<int*>(out) = std::atoi(values[0]);
                      // Any other value would make sqlite3_exec stop with an error.
                      return 0;
                  },
                  &value, nullptr),
              SQLITE_OK);
    EXPECT_EQ(value, 42);
    sqlite3_close_v2(handle);

    // The temporary stream closes at the end of the statement, so the bytes are on disk before the
    // salt is looked for.
    std::ofstream(dir.path() / "short.mdb") << "too short";
    EXPECT_FALSE(db::ReadCipherSalt(dir.path() / "short.mdb").has_value());
    EXPECT_FALSE(db::ReadCipherSalt(dir.path() / "none.mdb").has_value());
}
