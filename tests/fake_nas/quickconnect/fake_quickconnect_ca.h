#pragma once
// The test certificate authority of the fake QuickConnect services: a CA made once
// per process and a server certificate it signed for 127.0.0.1 and ::1.

#include <openssl/types.h>

#include <string>

namespace tarvelo::fake {

struct TestCertificates {
    X509* server_certificate { nullptr };
    EVP_PKEY* server_key { nullptr };
    std::string ca_file; // the CA certificate as PEM
};

// Made on first use; lives until the process ends.
TestCertificates const& test_certificates();

}
