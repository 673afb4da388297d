/*
 * Keeps only the letter and number characters of a user id, copying their original bytes in order.
 */
#include "store/file_name.h"

#include "base/utf8.h"

namespace tarvelo::store {

std::string filter_file_name(std::string_view user)
{
    std::string kept;
    std::size_t offset = 0;
    while (offset < user.size()) {
        std::size_t start = offset;
        auto code_point = utf8::next_code_point(user, offset);
        if (code_point && is_alphanumeric(*code_point))
            kept.append(user.substr(start, offset - start));
    }
    // An id with no such characters yields an empty string.
    return kept;
}

}
