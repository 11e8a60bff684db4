#include "platform/secret/SecretBox.h"

#include <sodium.h>

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <vector>

namespace secret {

namespace {

void InitSodium() {
    if (sodium_init() < 0) throw Error("The cryptography library cannot be initialised");
}

std::string ErrnoText(const char* what, const std::filesystem::path& file) {
    return std::string(what) + " " + file.string() + ": " + std::strerror(errno);
}

constexpr std::string_view kHashPrefix = "$argon2";

// Nonces need only never repeat under a key; they are no secret (each
// stands in clear before its box). They come from a block of random bytes
// drawn at once: a save protects a password per channel, a thousand values,
// which would otherwise cost a system call each. The child of a fork draws
// a block of its own rather than repeat its parent's.
constexpr std::size_t kNonceBlock = 64 * crypto_secretbox_NONCEBYTES;
thread_local unsigned char t_nonces[kNonceBlock];
thread_local std::size_t t_noncesUsed = kNonceBlock;

void FreshNonce(unsigned char* nonce) {
    static std::once_flag registered;
    // After a fork the child runs the forking thread alone: its block is
    // the only one left, and goes.
    std::call_once(registered,
                   [] { ::pthread_atfork(nullptr, nullptr, [] { t_noncesUsed = kNonceBlock; }); });
    if (t_noncesUsed == kNonceBlock) {
        randombytes_buf(t_nonces, kNonceBlock);
        t_noncesUsed = 0;
    }
    std::memcpy(nonce, t_nonces + t_noncesUsed, crypto_secretbox_NONCEBYTES);
    t_noncesUsed += crypto_secretbox_NONCEBYTES;
}

}  // namespace

Key LoadOrCreateKey(const std::filesystem::path& keyFile) {
    InitSodium();
    Key key{};
    // Never through a symbolic link: the key is where the installation says.
    int fd = ::open(keyFile.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0 && errno == ENOENT) {
        std::error_code ec;
        if (keyFile.has_parent_path()) std::filesystem::create_directories(keyFile.parent_path(), ec);
        randombytes_buf(key.data(), key.size());
        // Written under a temporary name and linked into place, so that two
        // programs starting at once end with one key that both read.
        auto temp = keyFile;
        temp += ".new." + std::to_string(::getpid());
        const int out = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (out < 0) throw Error(ErrnoText("Cannot create the key file", temp));
        const bool written =
            ::write(out, key.data(), key.size()) == static_cast<ssize_t>(key.size()) && ::fsync(out) == 0;
        ::close(out);
        const bool linked = written && ::link(temp.c_str(), keyFile.c_str()) == 0;
        const int linkErrno = errno;
        ::unlink(temp.c_str());
        if (!written) throw Error("Cannot write the key file " + keyFile.string());
        if (linked) return key;
        if (linkErrno != EEXIST) {
            errno = linkErrno;
            throw Error(ErrnoText("Cannot create the key file", keyFile));
        }
        fd = ::open(keyFile.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);  // another program was first
    }
    if (fd < 0) throw Error(ErrnoText("Cannot read the key file", keyFile));
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || (st.st_mode & 077) != 0) {
        ::close(fd);
        // Others could have read it: every secret under it may be known.
        throw Error("The key file " + keyFile.string() +
                    " is not a plain file readable by its owner alone; it is not used");
    }
    const ssize_t got = ::read(fd, key.data(), key.size());
    char extra = 0;
    const ssize_t more = ::read(fd, &extra, 1);
    ::close(fd);
    if (got != static_cast<ssize_t>(key.size()) || more != 0) {
        throw Error("The key file " + keyFile.string() + " is damaged (wrong size)");
    }
    return key;
}

bool IsProtected(std::string_view stored) {
    return stored.substr(0, kProtectedMarker.size()) == kProtectedMarker;
}

std::string Protect(std::string_view plain, const Key& key) {
    if (plain.empty()) return {};
    InitSodium();
    std::vector<unsigned char> box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size());
    unsigned char* nonce = box.data();
    FreshNonce(nonce);
    crypto_secretbox_easy(box.data() + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(plain.data()), plain.size(), nonce,
                          key.data());
    // The marker, then the Base64 text written in place behind it.
    const std::size_t encoded = sodium_base64_encoded_len(box.size(), sodium_base64_VARIANT_ORIGINAL);
    std::string text(kProtectedMarker);
    text.resize(kProtectedMarker.size() + encoded, '\0');
    sodium_bin2base64(text.data() + kProtectedMarker.size(), encoded, box.data(), box.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    text.resize(std::strlen(text.c_str()));
    return text;
}

std::string Reveal(std::string_view stored, const Key& key) {
    if (!IsProtected(stored)) return std::string(stored);
    InitSodium();
    const std::string_view text = stored.substr(kProtectedMarker.size());
    if (text.empty()) throw Error("A protected value is damaged");
    std::vector<unsigned char> box(text.size());
    size_t length = 0;
    if (sodium_base642bin(box.data(), box.size(), text.data(), text.size(), nullptr, &length, nullptr,
                          sodium_base64_VARIANT_ORIGINAL) != 0 ||
        length < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) {
        throw Error("A protected value is damaged");
    }
    const size_t cipherLength = length - crypto_secretbox_NONCEBYTES;
    std::string plain(cipherLength - crypto_secretbox_MACBYTES, '\0');
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()),
                                   box.data() + crypto_secretbox_NONCEBYTES, cipherLength, box.data(),
                                   key.data()) != 0) {
        throw Error("A protected value does not open with this installation's key");
    }
    return plain;
}

bool IsHashed(std::string_view stored) {
    return stored.substr(0, kHashPrefix.size()) == kHashPrefix;
}

std::string HashPassword(std::string_view plain) {
    InitSodium();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, plain.data(), plain.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
        throw Error("Not enough memory to hash a password");
    }
    return out;
}

bool VerifyPassword(std::string_view stored, std::string_view typed) {
    if (IsHashed(stored)) {
        InitSodium();
        const std::string hash(stored);
        return crypto_pwhash_str_verify(hash.c_str(), typed.data(), typed.size()) == 0;
    }
    return stored.size() == typed.size() &&
           (stored.empty() || sodium_memcmp(stored.data(), typed.data(), stored.size()) == 0);
}

}  // namespace secret
