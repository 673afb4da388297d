/*
 * Builds a self-signed EC certificate in memory with OpenSSL, and renders it as a SHA-256
 * fingerprint or as PEM text. make_self_signed creates the key and the certificate and wraps both
 * in shared_ptr with OpenSSL's free functions as deleters, so the returned SelfSigned owns them.
 * The two rendering functions only read that pair, and each returns empty text when it holds no
 * certificate. Each checked OpenSSL step goes through check, which throws std::runtime_error
 * naming the step.
 */
#include "fake_nas/certificate.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <cstdio>
#include <stdexcept>

namespace tarvelo::fake {

namespace {

void check(bool okay, char const* what)
{
    if (!okay)
        throw std::runtime_error(std::string("fake device certificate: ") + what);
}

void add_extension(X509* certificate, int nid, std::string const& value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // The certificate acts as both issuer and subject in the extension context, as a self-signed
    // certificate needs.
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    auto* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
    check(extension != nullptr, "extension");
    X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
}

}

SelfSigned make_self_signed(std::string const& address)
{
    std::shared_ptr<EVP_PKEY> key(EVP_EC_gen("P-256"), EVP_PKEY_free);
    check(key != nullptr, "key");
    std::shared_ptr<X509> certificate(X509_new(), X509_free);
    check(certificate != nullptr, "certificate");

    // X.509 versions count from zero, so 2 selects v3, which the extensions added below require.
    X509_set_version(certificate.get(), 2);
    unsigned char serial[16];
    check(RAND_bytes(serial, sizeof serial) == 1, "serial");
    // Clearing the top bit keeps the 16 random bytes positive when they are read as a signed ASN.1
    // integer.
    serial[0] &= 0x7f;
    auto* serial_number = BN_bin2bn(serial, sizeof serial, nullptr);
    BN_to_ASN1_INTEGER(serial_number, X509_get_serialNumber(certificate.get()));
    BN_free(serial_number);
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -24L * 3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 10L * 365 * 24 * 3600);
    X509_set_pubkey(certificate.get(), key.get());

    auto* name = X509_get_subject_name(certificate.get());
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<unsigned char const*>("Fake DSM device"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<unsigned char const*>(address.c_str()), -1, -1, 0);
    // The issuer is the same name as the subject, which makes the certificate self-signed.
    X509_set_issuer_name(certificate.get(), name);

    in6_addr ip6 {};
    in_addr ip4 {};
    auto is_ip = inet_pton(AF_INET, address.c_str(), &ip4) == 1 || inet_pton(AF_INET6, address.c_str(), &ip6) == 1;
    add_extension(certificate.get(), NID_subject_alt_name, (is_ip ? "IP:" : "DNS:") + address + ",DNS:localhost");
    add_extension(certificate.get(), NID_basic_constraints, "critical,CA:FALSE");

    check(X509_sign(certificate.get(), key.get(), EVP_sha256()) > 0, "signature");
    return { certificate, key };
}

std::string certificate_fingerprint(SelfSigned const& identity)
{
    if (!identity.certificate)
        return {};
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    check(X509_digest(identity.certificate.get(), EVP_sha256(), digest, &length) == 1, "digest");
    std::string text;
    char pair[3];
    for (unsigned int index = 0; index < length; ++index) {
        std::snprintf(pair, sizeof pair, "%02X", digest[index]);
        // Each byte becomes two upper-case hex digits, with colons only between pairs. Bytes 0x0A
        // and 0xFF give "0A:FF", and a SHA-256 digest gives 32 pairs.
        text += (index ? ":" : "") + std::string(pair);
    }
    return text;
}

std::string certificate_text(SelfSigned const& identity)
{
    if (!identity.certificate)
        return {};
    BIO* memory = BIO_new(BIO_s_mem());
    check(memory != nullptr && PEM_write_bio_X509(memory, identity.certificate.get()) == 1, "PEM");
    char* data = nullptr;
    // The data pointer points into the BIO's own buffer, so the text is copied out before BIO_free
    // releases it.
    long size = BIO_get_mem_data(memory, &data);
    std::string text(data, static_cast<std::size_t>(size));
    BIO_free(memory);
    return text;
}

}
