#include "fake_nas/quickconnect/fake_quickconnect_ca.h"
#include "fake_nas/quickconnect/fake_quickconnect.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <unistd.h>

namespace tarvelo::fake {

namespace {

// Test set-up that cannot go on: a broken fake must stop the test loudly.
void require(bool condition, char const* what)
{
    if (!condition)
        throw std::runtime_error(std::string("test CA: ") + what);
}

EVP_PKEY* make_key()
{
    EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
    require(key != nullptr, "key generation failed");
    return key;
}

void add_extension(X509* certificate, X509* issuer, int nid, char const* value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // Setting issuer and subject lets extensions derived from other certificates be computed, such
    // as the authority key identifier taken from the issuer's subject key identifier. For the CA,
    // both are the CA itself.
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    require(extension != nullptr, "bad extension");
    // X509_add_ext stores its own copy, so the extension built here is freed right after.
    X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
}

X509* make_certificate(char const* common_name, EVP_PKEY* key, long serial)
{
    X509* certificate = X509_new();
    require(certificate != nullptr, "X509_new failed");
    // A version value of 2 means an X.509 v3 certificate, which is needed to carry extensions.
    X509_set_version(certificate, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), serial);
    // notBefore is set one hour back to tolerate small clock differences; validity runs for 30
    // days from now.
    X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate), 30L * 24 * 3600);
    X509_set_pubkey(certificate, key);
    X509_NAME* name = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<unsigned char const*>("Tarvelo tests"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<unsigned char const*>(common_name), -1, -1, 0);
    return certificate;
}

std::string write_pem_file(X509* certificate)
{
    char const* directory = std::getenv("TMPDIR");
    // mkstemps keeps the last 4 characters (".pem") and replaces XXXXXX, which gives a path such
    // as "/tmp/tarvelo-test-ca-a1B2c3.pem".
    std::string path = std::string(directory && *directory ? directory : "/tmp") + "/tarvelo-test-ca-XXXXXX.pem";
    int descriptor = mkstemps(path.data(), 4);
    require(descriptor >= 0, "cannot create the CA file");
    FILE* file = fdopen(descriptor, "w");
    require(file != nullptr && PEM_write_X509(file, certificate) == 1, "cannot write the CA file");
    fclose(file);
    return path;
}

struct Authority {
    TestCertificates certificates;
    EVP_PKEY* ca_key { nullptr };
    X509* ca_certificate { nullptr };

    Authority()
    {
        ca_key = make_key();
        ca_certificate = make_certificate("Tarvelo Test CA", ca_key, 1);
        // Using its own subject as issuer makes the CA self-signed.
        X509_set_issuer_name(ca_certificate, X509_get_subject_name(ca_certificate));
        add_extension(ca_certificate, ca_certificate, NID_basic_constraints, "critical,CA:TRUE");
        add_extension(ca_certificate, ca_certificate, NID_key_usage, "critical,keyCertSign,cRLSign");
        // The server's "keyid:always" authority key identifier reads this value from the CA, so it
        // must be added before the server certificate is built.
        add_extension(ca_certificate, ca_certificate, NID_subject_key_identifier, "hash");
        // Signing comes after every extension, since any change made after X509_sign would break
        // the signature.
        require(X509_sign(ca_certificate, ca_key, EVP_sha256()) > 0, "cannot sign the CA");

        certificates.server_key = make_key();
        X509* server = make_certificate("127.0.0.1", certificates.server_key, 2);
        X509_set_issuer_name(server, X509_get_subject_name(ca_certificate));
        add_extension(server, ca_certificate, NID_basic_constraints, "critical,CA:FALSE");
        add_extension(server, ca_certificate, NID_key_usage, "critical,digitalSignature");
        add_extension(server, ca_certificate, NID_ext_key_usage, "serverAuth");
        add_extension(server, ca_certificate, NID_subject_alt_name, "IP:127.0.0.1,IP:::1");
        add_extension(server, ca_certificate, NID_authority_key_identifier, "keyid:always");
        require(X509_sign(server, ca_key, EVP_sha256()) > 0, "cannot sign the server certificate");
        // The certificate is owned by certificates from here on and is freed in the destructor.
        certificates.server_certificate = server;

        certificates.ca_file = write_pem_file(ca_certificate);
    }

    ~Authority()
    {
        std::remove(certificates.ca_file.c_str());
        X509_free(certificates.server_certificate);
        EVP_PKEY_free(certificates.server_key);
        X509_free(ca_certificate);
        EVP_PKEY_free(ca_key);
    }
};

}

TestCertificates const& test_certificates()
{
    // A function-local static is initialised once even with concurrent callers, and is destroyed
    // at process exit.
    static Authority const authority;
    return authority.certificates;
}

std::string const& test_ca_file()
{
    return test_certificates().ca_file;
}

}
