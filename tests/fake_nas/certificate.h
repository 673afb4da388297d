#pragma once
// A self-signed certificate made in memory when the fake device starts, as real
// devices present one of their own.

#include <memory>
#include <string>

using X509 = struct x509_st;
using EVP_PKEY = struct evp_pkey_st;

namespace tarvelo::fake {

struct SelfSigned {
    std::shared_ptr<X509> certificate;
    std::shared_ptr<EVP_PKEY> key;
};

// An EC P-256 key and a certificate for `address` (as subject and IP / DNS name),
// valid from a day ago for ten years. Throws std::runtime_error when OpenSSL fails.
SelfSigned make_self_signed(std::string const& address);

// The SHA-256 of the DER certificate in upper-case hexadecimal pairs joined by colons,
// and the certificate in PEM; empty for an empty identity.
std::string certificate_fingerprint(SelfSigned const& identity);
std::string certificate_text(SelfSigned const& identity);

}
