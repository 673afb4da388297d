#pragma once
// Percent-encoding and the building of query strings and form bodies.

#include <string>
#include <string_view>

namespace tarvelo::url {

// Every byte other than A-Z, a-z, 0-9, "-", ".", "_" and "~" as "%" and two upper-case
// hexadecimal digits; the form used for paths inside device URLs.
std::string percent_encode(std::string_view text);

// One name or value of an application/x-www-form-urlencoded text: a blank becomes "+",
// every byte other than ASCII letters, digits, "*", "-", ".", "_" is percent-encoded.
std::string form_encode_component(std::string_view text);

enum class PlusSign {
    Literal,    // "+" stays "+" (paths)
    MeansSpace, // "+" is a blank (query strings and form bodies)
};

// Undoes percent-encoding; a "%" that is not followed by two hexadecimal digits stays
// as it is.
std::string percent_decode(std::string_view text, PlusSign plus = PlusSign::Literal);

// The URL with the user information of its authority (what comes before the last "@"
// of the part between "//" and the next "/", "?" or "#") replaced by "***", for lines
// that show a URL: "https://user:secret@host/p" → "https://***@host/p". A URL without a
// scheme is read from its start; one without user information comes back unchanged.
std::string mask_userinfo(std::string_view url);

// "name=value&name=value" from name/value pairs, each part form-encoded.
template<typename Pairs>
std::string form_encode(Pairs const& pairs)
{
    std::string text;
    for (auto const& [name, value] : pairs) {
        if (!text.empty())
            text += '&';
        text += form_encode_component(name);
        text += '=';
        text += form_encode_component(value);
    }
    return text;
}

// The URL with the pairs appended as its query string ("?" or "&" as needed).
template<typename Pairs>
std::string with_query(std::string url, Pairs const& pairs)
{
    std::string query = form_encode(pairs);
    if (query.empty())
        return url;
    url += url.find('?') == std::string::npos ? '?' : '&';
    url += query;
    return url;
}

}
