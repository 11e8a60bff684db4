// Certificates made for one test: a CA, a server certificate it signed for
// "localhost" and 127.0.0.1, and a self-signed one no one trusts.
#pragma once

#include <filesystem>

namespace notifytest {

struct TestCertificates {
    std::filesystem::path caFile;      // the CA's certificate
    std::filesystem::path serverCert;  // signed by the CA
    std::filesystem::path serverKey;
    std::filesystem::path untrustedCert;  // self-signed, same names
    std::filesystem::path untrustedKey;
};

// Writes the files into `folder`; throws std::runtime_error on failure.
TestCertificates MakeTestCertificates(const std::filesystem::path& folder);

}  // namespace notifytest
