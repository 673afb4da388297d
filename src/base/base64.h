#pragma once
// Standard Base64 (alphabet A-Z, a-z, 0-9, "+", "/"; padded with "=").
//
// The decoder is strict: padding must be canonical and the unused low bits of the
// last symbol must be zero, so every byte string has exactly one accepted text.

#include "base/result.h"

#include <string>
#include <string_view>

namespace tarvelo::base64 {

std::string encode(std::string_view bytes);

// Errors: "Invalid symbol {byte}, offset {offset}.", "Invalid input length: {length}",
// "Invalid last symbol {byte}, offset {offset}.", "Invalid padding".
ErrorOr<std::string> decode(std::string_view text);

}
