#include "platform/db/CipherKey.h"

// The block function of SHA-1 on its own (SHA1_Transform) is what makes a
// round one block; OpenSSL keeps it, marked as superseded by its digest
// interface, which has no such entry.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/crypto.h>
#include <openssl/sha.h>

#include <cstring>
#include <fstream>
#include <system_error>
#include <thread>

namespace db {

namespace {

constexpr std::size_t kSha1Bytes = 20;
constexpr std::size_t kSha1Block = 64;

using Digest = std::array<uint8_t, kSha1Bytes>;

// HMAC-SHA1 under one password, for messages of exactly one digest's
// length: the inner and outer states after their padded key block, and a
// message block whose padding and length are written once.
class Hmac20 {
public:
    explicit Hmac20(std::string_view password) {
        uint8_t key[kSha1Block] = {};
        if (password.size() > kSha1Block)
            SHA1(reinterpret_cast<const unsigned char*>(password.data()), password.size(), key);
        else
            std::memcpy(key, password.data(), password.size());
        uint8_t pad[kSha1Block];
        for (std::size_t i = 0; i < kSha1Block; ++i) pad[i] = key[i] ^ 0x36;
        SHA1_Init(&inner_);
        SHA1_Update(&inner_, pad, kSha1Block);
        for (std::size_t i = 0; i < kSha1Block; ++i) pad[i] = key[i] ^ 0x5c;
        SHA1_Init(&outer_);
        SHA1_Update(&outer_, pad, kSha1Block);
        OPENSSL_cleanse(key, sizeof key);
        OPENSSL_cleanse(pad, sizeof pad);
        // After the key block, a 20-byte message: one final block holding
        // the message, the end mark and the length of both in bits.
        block_[kSha1Bytes] = 0x80;
        constexpr unsigned bits = (kSha1Block + kSha1Bytes) * 8;
        block_[kSha1Block - 2] = static_cast<uint8_t>(bits >> 8);
        block_[kSha1Block - 1] = static_cast<uint8_t>(bits & 0xff);
    }
    ~Hmac20() {
        OPENSSL_cleanse(&inner_, sizeof inner_);
        OPENSSL_cleanse(&outer_, sizeof outer_);
        OPENSSL_cleanse(block_, sizeof block_);
    }
    Hmac20(const Hmac20&) = delete;
    Hmac20& operator=(const Hmac20&) = delete;

    // HMAC(password, message) of a 20-byte message, in place.
    void Apply(Digest& message) {
        std::memcpy(block_, message.data(), kSha1Bytes);
        Finish(inner_, message);
        std::memcpy(block_, message.data(), kSha1Bytes);
        Finish(outer_, message);
    }

private:
    void Finish(const SHA_CTX& from, Digest& out) const {
        SHA_CTX state = from;
        SHA1_Transform(&state, block_);
        const SHA_LONG words[5] = {state.h0, state.h1, state.h2, state.h3, state.h4};
        for (std::size_t i = 0; i < 5; ++i) {
            out[4 * i] = static_cast<uint8_t>(words[i] >> 24);
            out[4 * i + 1] = static_cast<uint8_t>(words[i] >> 16);
            out[4 * i + 2] = static_cast<uint8_t>(words[i] >> 8);
            out[4 * i + 3] = static_cast<uint8_t>(words[i]);
        }
        OPENSSL_cleanse(&state, sizeof state);
    }

    SHA_CTX inner_{};
    SHA_CTX outer_{};
    uint8_t block_[kSha1Block] = {};
};

// Output block `index` (from 1) of PBKDF2: the salt and the block's number
// are one digest's length, so every round is the same one-block HMAC.
Digest OutputBlock(std::string_view password, const CipherSalt& salt, uint32_t index, int rounds) {
    static_assert(kCipherSaltBytes + 4 == kSha1Bytes);
    Hmac20 hmac(password);
    Digest u{};
    std::memcpy(u.data(), salt.data(), salt.size());
    u[16] = static_cast<uint8_t>(index >> 24);
    u[17] = static_cast<uint8_t>(index >> 16);
    u[18] = static_cast<uint8_t>(index >> 8);
    u[19] = static_cast<uint8_t>(index);
    hmac.Apply(u);
    Digest t = u;
    for (int r = 1; r < rounds; ++r) {
        hmac.Apply(u);
        for (std::size_t i = 0; i < kSha1Bytes; ++i) t[i] ^= u[i];
    }
    OPENSSL_cleanse(u.data(), u.size());
    return t;
}

}  // namespace

CipherKey DeriveCipherKey(std::string_view password, const CipherSalt& salt, int rounds) {
    static_assert(kCipherKeyBytes > kSha1Bytes && kCipherKeyBytes <= 2 * kSha1Bytes);
    Digest second{};
    std::thread other;
    try {
        other = std::thread([&] { second = OutputBlock(password, salt, 2, rounds); });
    } catch (const std::system_error&) {
        // No thread to be had: the second block after the first.
    }
    Digest first = OutputBlock(password, salt, 1, rounds);
    if (other.joinable())
        other.join();
    else
        second = OutputBlock(password, salt, 2, rounds);
    CipherKey key{};
    std::memcpy(key.data(), first.data(), kSha1Bytes);
    std::memcpy(key.data() + kSha1Bytes, second.data(), kCipherKeyBytes - kSha1Bytes);
    OPENSSL_cleanse(first.data(), first.size());
    OPENSSL_cleanse(second.data(), second.size());
    return key;
}

std::optional<CipherSalt> ReadCipherSalt(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    CipherSalt salt{};
    if (!in.read(reinterpret_cast<char*>(salt.data()), static_cast<std::streamsize>(salt.size())))
        return std::nullopt;
    return salt;
}

std::string RawKeyText(const CipherKey& key) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text = "x'";
    text.reserve(3 + 2 * key.size());
    for (const uint8_t b : key) {
        text += kHex[b >> 4];
        text += kHex[b & 0x0f];
    }
    text += '\'';
    return text;
}

void WipeKey(CipherKey& key) {
    OPENSSL_cleanse(key.data(), key.size());
}

void WipeText(std::string& text) {
    OPENSSL_cleanse(text.data(), text.size());
    text.clear();
}

}  // namespace db
