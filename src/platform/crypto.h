#pragma once
// The few cryptographic primitives the encrypted store and the media proxy need, on
// OpenSSL.
// Bytes travel as std::string.

#include "base/result.h"

#include <array>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

namespace tarvelo::crypto {

inline constexpr std::size_t aes_key_size = 32;
inline constexpr std::size_t gcm_nonce_size = 12;
inline constexpr std::size_t gcm_tag_size = 16;

using Sha256Digest = std::array<unsigned char, 32>;

// From the operating system's secure random source; an error text when it fails.
ErrorOr<std::string> random_bytes(std::size_t count);

// Whether two texts are equal, compared in a time that depends on their lengths only,
// never on where they first differ: for a secret that a caller guesses at.
bool equal_in_constant_time(std::string_view given, std::string_view expected);

// One digest over the concatenation of `parts`, in order.
Sha256Digest sha256(std::initializer_list<std::string_view> parts);

// AES-256-GCM without associated data. `create` fails on a key that is not 32 bytes
// or when the cipher is unavailable; `seal` and `open` then report only their own step.
class AesGcm {
public:
    static ErrorOr<AesGcm> create(std::string_view key);

    // ciphertext || tag
    ErrorOr<std::string> seal(std::string_view nonce, std::string_view plaintext) const;
    // Fails (without detail) when the tag does not verify or `sealed` is shorter than a tag.
    ErrorOr<std::string> open(std::string_view nonce, std::string_view sealed) const;

    ~AesGcm();
    AesGcm(AesGcm&&) noexcept;
    AesGcm& operator=(AesGcm&&) noexcept;
    AesGcm(AesGcm const&) = delete;
    AesGcm& operator=(AesGcm const&) = delete;

private:
    explicit AesGcm(std::string_view key);
    std::array<unsigned char, aes_key_size> m_key {};
};

}
