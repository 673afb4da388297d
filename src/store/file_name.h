#pragma once
// The name of a store user's file: the characters of the user id that are letters of
// any script or number characters, in their order, followed by ".enc". Everything else
// (punctuation, spaces, separators, control characters) is dropped, so no user id can
// name a path outside the data folder.

#include <string>
#include <string_view>

namespace tarvelo::store {

// Alphabetic, or general category Nd, Nl or No.
bool is_alphanumeric(char32_t code_point);

std::string filter_file_name(std::string_view user);

}
