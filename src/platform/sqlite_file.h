#pragma once
// The little of SQLite the window needs: to tell whether a database file still holds
// a row, and to rewrite it without the pages that deleted rows left behind.

#include "base/result.h"

#include <filesystem>
#include <string_view>

namespace tarvelo::sqlite {

// Whether `table` has a row whose `column` equals `value` (as text).
ErrorOr<bool> has_row(std::filesystem::path const& database, std::string_view table, std::string_view column, std::string_view value);

// VACUUM, then a truncating checkpoint of the write-ahead log: afterwards neither the
// file nor its log holds the bytes of deleted rows.
ErrorOr<void> rewrite(std::filesystem::path const& database);

}
