/*
 * Wraps OpenSSL for random bytes, a constant-time comparison, SHA-256 over several parts, and
 * AES-256-GCM sealing with the 16-byte tag appended to the ciphertext. AesGcm::create checks the
 * key and builds an object that keeps its own copy, wiped when released; seal and open each build
 * a fresh cipher context through start, so calls on one AesGcm need no particular order. Failures
 * come back as text naming the step, with OpenSSL's first queued error appended when there is one.
 */
#include "platform/crypto.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/crypto.h>

#include <algorithm>
#include <memory>

namespace tarvelo::crypto {

namespace {

std::string last_openssl_error(std::string_view step)
{
    // ERR_get_error takes the oldest queued error; the rest is cleared so a later step does not
    // report an error left over from this one. An empty queue gives the step's text alone.
    unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0)
        return std::string(step);
    char buffer[256];
    ERR_error_string_n(code, buffer, sizeof buffer);
    return std::string(step) + ": " + buffer;
}

// Frees the context on every return path of start, seal and open, the early error returns
// included.
struct ContextDeleter {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using Context = std::unique_ptr<EVP_CIPHER_CTX, ContextDeleter>;

unsigned char const* bytes_of(std::string_view text)
{
    return reinterpret_cast<unsigned char const*>(text.data());
}

unsigned char* bytes_of(std::string& text)
{
    return reinterpret_cast<unsigned char*>(text.data());
}

enum class Direction {
    Encrypt,
    Decrypt,
};

ErrorOr<Context> start(Direction direction, unsigned char const* key, std::string_view nonce)
{
    Context context(EVP_CIPHER_CTX_new());
    if (!context)
        return std::unexpected(last_openssl_error("cannot allocate a cipher context"));
    int encrypt = direction == Direction::Encrypt ? 1 : 0;
    // The cipher is chosen first with no key or nonce, so that the nonce length can be set before
    // the nonce is given; the nonce's length is taken as passed, and key must point to
    // aes_key_size bytes.
    if (EVP_CipherInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr, encrypt) != 1
        || EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(nonce.size()), nullptr) != 1
        || EVP_CipherInit_ex(context.get(), nullptr, nullptr, key, bytes_of(nonce), encrypt) != 1)
        return std::unexpected(last_openssl_error("cannot start AES-256-GCM"));
    return context;
}

}

ErrorOr<std::string> random_bytes(std::size_t count)
{
    std::string bytes(count, '\0');
    // A count of zero answers an empty string without calling RAND_bytes.
    if (count > 0 && RAND_bytes(bytes_of(bytes), static_cast<int>(count)) != 1)
        return std::unexpected(last_openssl_error("the secure random source failed"));
    return bytes;
}

bool equal_in_constant_time(std::string_view given, std::string_view expected)
{
    // Unequal lengths answer false at once, so only the length shows in the timing; equal lengths
    // compare every byte with CRYPTO_memcmp.
    return given.size() == expected.size() && CRYPTO_memcmp(given.data(), expected.data(), expected.size()) == 0;
}

Sha256Digest sha256(std::initializer_list<std::string_view> parts)
{
    Sha256Digest digest {};
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    // SHA-256 from the default provider cannot fail short of memory exhaustion.
    EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr);
    // Feeding the parts one after another gives the digest of their concatenation: {"ab", "c"} and
    // {"a", "bc"} agree.
    for (auto part : parts)
        EVP_DigestUpdate(context.get(), part.data(), part.size());
    unsigned int length = 0;
    EVP_DigestFinal_ex(context.get(), digest.data(), &length);
    return digest;
}

ErrorOr<AesGcm> AesGcm::create(std::string_view key)
{
    // A 16-byte key, for example, answers "invalid key length 16, expected 32".
    if (key.size() != aes_key_size)
        return std::unexpected("invalid key length " + std::to_string(key.size()) + ", expected " + std::to_string(aes_key_size));
    if (EVP_aes_256_gcm() == nullptr)
        return std::unexpected(std::string("AES-256-GCM is not available"));
    return AesGcm(key);
}

AesGcm::AesGcm(std::string_view key)
{
    std::copy(key.begin(), key.end(), m_key.begin());
}

AesGcm::~AesGcm()
{
    OPENSSL_cleanse(m_key.data(), m_key.size());
}

AesGcm::AesGcm(AesGcm&& other) noexcept
    : m_key(other.m_key)
{
    // The source's key is wiped, so after a move only one object holds the key and the moved-from
    // one holds zeros.
    OPENSSL_cleanse(other.m_key.data(), other.m_key.size());
}

AesGcm& AesGcm::operator=(AesGcm&& other) noexcept
{
    m_key = other.m_key;
    OPENSSL_cleanse(other.m_key.data(), other.m_key.size());
    return *this;
}

ErrorOr<std::string> AesGcm::seal(std::string_view nonce, std::string_view plaintext) const
{
    auto context = TRY(start(Direction::Encrypt, m_key.data(), nonce));
    // GCM adds no padding, so the ciphertext is as long as the plaintext and the tag fits right
    // behind it: a 5-byte plaintext seals to 21 bytes.
    std::string sealed(plaintext.size() + gcm_tag_size, '\0');
    int written = 0;
    // An empty plaintext skips the update and seals to the tag alone.
    if (!plaintext.empty()
        && EVP_EncryptUpdate(context.get(), bytes_of(sealed), &written, bytes_of(plaintext), static_cast<int>(plaintext.size())) != 1)
        return std::unexpected(last_openssl_error("encryption failed"));
    int final_written = 0;
    if (EVP_EncryptFinal_ex(context.get(), bytes_of(sealed) + written, &final_written) != 1)
        return std::unexpected(last_openssl_error("encryption failed"));
    auto ciphertext_size = static_cast<std::size_t>(written) + static_cast<std::size_t>(final_written);
    // The tag is only ready after the final step; it is written directly behind the ciphertext.
    if (EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, gcm_tag_size, bytes_of(sealed) + ciphertext_size) != 1)
        return std::unexpected(last_openssl_error("cannot read the authentication tag"));
    sealed.resize(ciphertext_size + gcm_tag_size);
    return sealed;
}

ErrorOr<std::string> AesGcm::open(std::string_view nonce, std::string_view sealed) const
{
    if (sealed.size() < gcm_tag_size)
        return std::unexpected(std::string("sealed data shorter than a tag"));
    auto context = TRY(start(Direction::Decrypt, m_key.data(), nonce));
    // The last gcm_tag_size bytes are the tag: 21 sealed bytes split into 5 of ciphertext and 16
    // of tag.
    std::string_view ciphertext = sealed.substr(0, sealed.size() - gcm_tag_size);
    // A copy, because setting the tag takes a writable pointer.
    std::string tag(sealed.substr(ciphertext.size()));
    std::string plaintext(ciphertext.size(), '\0');
    int written = 0;
    if (!ciphertext.empty()
        && EVP_DecryptUpdate(context.get(), bytes_of(plaintext), &written, bytes_of(ciphertext), static_cast<int>(ciphertext.size())) != 1)
        return std::unexpected(last_openssl_error("decryption failed"));
    // The expected tag must be set before the final step, which is where it is checked.
    if (EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, gcm_tag_size, tag.data()) != 1)
        return std::unexpected(last_openssl_error("cannot set the authentication tag"));
    int final_written = 0;
    // On a tag mismatch the bytes decrypted so far are wiped and the error queue emptied, so
    // neither unverified plaintext nor OpenSSL's detail leaves this call.
    if (EVP_DecryptFinal_ex(context.get(), bytes_of(plaintext) + written, &final_written) != 1) {
        ERR_clear_error();
        OPENSSL_cleanse(plaintext.data(), plaintext.size());
        return std::unexpected(std::string("authentication failed"));
    }
    plaintext.resize(static_cast<std::size_t>(written) + static_cast<std::size_t>(final_written));
    return plaintext;
}

}
