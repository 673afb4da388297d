/*
 * Reads values out of the services' parsed replies without throwing: member walks a path of keys
 * and answers a shared null for anything missing, and the readers built on it turn a member into
 * an optional value, so callers chain them without checking JSON types first.
 */
#include "signin/quickconnect_reply.h"

#include "base/json_read.h"

namespace tarvelo::quickconnect {

Json const& member(Json const& value, std::initializer_list<std::string_view> path)
{
    // Static so that the reference handed back for a missing member stays valid after the call
    // returns.
    static Json const absent;
    Json const* current = &value;
    for (auto key : path) {
        if (!current->is_object())
            return absent;
        auto found = current->find(key);
        if (found == current->end())
            return absent;
        current = &*found;
    }
    return *current;
}

std::optional<std::string> text(Json const& value)
{
    if (!value.is_string())
        return std::nullopt;
    auto const& string = value.get_ref<std::string const&>();
    if (string.empty())
        return std::nullopt;
    return string;
}

std::optional<std::uint16_t> port_number(Json const& value)
{
    // 5001 gives 5001, while a negative integer or a fractional number gives nothing; unsigned
    // values are checked first so they never go through the signed read.
    if (value.is_number_unsigned())
        return static_cast<std::uint16_t>(value.get<std::uint64_t>() % 65536);
    if (value.is_number_integer() && value.get<std::int64_t>() >= 0)
        return static_cast<std::uint16_t>(value.get<std::int64_t>() % 65536);
    return std::nullopt;
}

std::optional<std::uint16_t> positive_port_number(Json const& value)
{
    auto port = port_number(value);
    if (port && *port == 0)
        return std::nullopt;
    return port;
}

bool is_usable(Json const& entry)
{
    auto const& error_number = member(entry, { "errno" });
    // A missing errno arrives here as null as well, because member answers null for it.
    if (error_number.is_null())
        return true;
    return error_number.is_number_integer() && error_number.get<std::int64_t>() == 0;
}

bool is_plain_host(std::string_view host)
{
    if (host.empty())
        return false;
    for (char character : host) {
        auto byte = static_cast<unsigned char>(character);
        if (byte <= 0x20 || byte == 0x7f)
            return false;
        switch (character) {
        case '/':
        case '?':
        case '#':
        case '@':
        case '\\':
            return false;
        default:
            break;
        }
    }
    return true;
}

std::optional<std::string> host_text(Json const& value)
{
    auto host = text(value);
    if (!host || !is_plain_host(*host))
        return std::nullopt;
    return host;
}

ErrorOr<Json> parse_body(std::string const& body)
{
    return read_json(body);
}

}
