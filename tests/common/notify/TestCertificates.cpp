/*
 * Makes three P-256 keys and three certificates in memory with OpenSSL, then writes five of the
 * six results as PEM files and returns their paths. The CA comes first because the server
 * certificate needs its subject name and key; the CA's own key serves only for that signature and
 * is not written. A failure caught on the way becomes a std::runtime_error through one shared
 * check.
 */
#include "tests/common/notify/TestCertificates.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

namespace notifytest {

namespace {

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using Cert = std::unique_ptr<X509, decltype(&X509_free)>;

void Check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string("test certificates: ") + what);
}

Key NewKey() {
    Key key(EVP_EC_gen("P-256"), EVP_PKEY_free);
    Check(key != nullptr, "key");
    return key;
}

void AddExtension(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX ctx;
    // The extension values are given as plain text, so no configuration database is attached to
    // the context.
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    Check(ext != nullptr && X509_add_ext(cert, ext, -1) == 1, "extension");
    // X509_add_ext stores a copy in the certificate, so this one still has to be freed here.
    X509_EXTENSION_free(ext);
}

// A certificate for `key` named `name`, signed by the issuer (itself when
// none is given); a CA or a server certificate for localhost and 127.0.0.1.
Cert NewCert(EVP_PKEY* key, const char* name, X509* issuer, EVP_PKEY* issuerKey, bool ca, long serial) {
    Cert cert(X509_new(), X509_free);
    // The version field counts from zero: 2 means X.509 v3, which the extensions below require.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
    // Valid from an hour ago until a day from now, so a slightly differing clock does not reject
    // it.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 86400);
    X509_set_pubkey(cert.get(), key);
    X509_NAME* subject = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(name), -1,
                               -1, 0);
    // Without an issuer the certificate names itself, so its subject must be filled in before the
    // issuer name is copied from it.
    X509* signer = issuer ? issuer : cert.get();
    X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));
    if (ca) {
        AddExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
        AddExtension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        AddExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:FALSE");
        AddExtension(cert.get(), signer, NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1");
        AddExtension(cert.get(), signer, NID_ext_key_usage, "serverAuth");
    }
    // The signature covers all the fields, so it comes last. X509_sign returns the signature's
    // length, hence the test for more than 0.
    Check(X509_sign(cert.get(), issuerKey ? issuerKey : key, EVP_sha256()) > 0, "sign");
    return cert;
}

void Write(const std::filesystem::path& path, X509* cert, EVP_PKEY* key) {
    std::FILE* f = std::fopen(path.c_str(), "w");
    Check(f != nullptr, "file");
    // A given certificate is written and `key` ignored; otherwise the key is written without
    // encryption.
    const bool ok = cert ? PEM_write_X509(f, cert) == 1
                         : PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    // Closed before the check, which may throw.
    std::fclose(f);
    Check(ok, "write");
}

}  // namespace

TestCertificates MakeTestCertificates(const std::filesystem::path& folder) {
    TestCertificates out{folder / "ca.pem", folder / "server.pem", folder / "server.key",
                         folder / "untrusted.pem", folder / "untrusted.key"};
    const Key caKey = NewKey();
    const Cert ca = NewCert(caKey.get(), "Test CA", nullptr, nullptr, true, 1);
    const Key serverKey = NewKey();
    const Cert server = NewCert(serverKey.get(), "localhost", ca.get(), caKey.get(), false, 2);
    const Key selfKey = NewKey();
    const Cert self = NewCert(selfKey.get(), "localhost", nullptr, nullptr, false, 3);
    Write(out.caFile, ca.get(), nullptr);
    Write(out.serverCert, server.get(), nullptr);
    Write(out.serverKey, nullptr, serverKey.get());
    Write(out.untrustedCert, self.get(), nullptr);
    Write(out.untrustedKey, nullptr, selfKey.get());
    return out;
}

}  // namespace notifytest
