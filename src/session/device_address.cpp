/*
 * Builds a device's Web API URL in two forms. webapi_url joins the scheme, host, port and script
 * as they are. serialised_webapi_url first passes the host through url_host, which puts ASCII
 * letters in lower case, checks bracketed addresses and refuses bytes a host may not hold, then
 * leaves out the port when it is the scheme's default.
 */
#include "session/device_address.h"

#include "base/ascii.h"

#include <cctype>

namespace tarvelo {

namespace {

char const* scheme_of(DeviceAddress const& device)
{
    return device.https ? "https" : "http";
}

// The host as a URL keeps it: ASCII letters in lower case; an address in brackets
// stays in brackets. Bytes that no host may hold are refused, as the URL parser does.
ErrorOr<std::string> url_host(std::string_view host)
{
    // An empty host, or one that starts with a port separator such as ":5001", has no name to
    // serialise.
    if (host.empty() || host.front() == ':')
        return std::unexpected(std::string("empty host"));
    std::string text;
    text.reserve(host.size());
    if (host.front() == '[') {
        // At least one character must sit between the brackets, so "[]" and a lone "[" are
        // refused; "[FE80::1]" becomes "[fe80::1]".
        if (host.size() < 3 || host.back() != ']')
            return std::unexpected(std::string("invalid IPv6 address"));
        for (char c : host.substr(1, host.size() - 2)) {
            if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.')
                return std::unexpected(std::string("invalid IPv6 address"));
            text += ascii::lower(c);
        }
        return "[" + text + "]";
    }
    for (char c : host) {
        auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80)
            return std::unexpected(std::string("invalid international domain name"));
        // A colon outside brackets means a port was written into the host field, and the port is
        // kept in its own field.
        if (c == ':')
            return std::unexpected(std::string("invalid port number"));
        if (byte <= 0x20 || byte == 0x7F || std::string_view("#%/<>?@[\\]^|").find(c) != std::string_view::npos)
            return std::unexpected(std::string("invalid domain character"));
        text += ascii::lower(c);
    }
    return text;
}

}

std::string webapi_url(DeviceAddress const& device, std::string_view script)
{
    return std::string(scheme_of(device)) + "://" + device.host + ":" + std::to_string(device.port) + "/webapi/"
        + std::string(script);
}

ErrorOr<std::string> serialised_webapi_url(DeviceAddress const& device, std::string_view script)
{
    auto host = TRY(url_host(device.host));
    bool default_port = device.port == (device.https ? 443 : 80);
    return std::string(scheme_of(device)) + "://" + host + (default_port ? "" : ":" + std::to_string(device.port)) + "/webapi/"
        + std::string(script);
}

}
