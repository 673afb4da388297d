/*
 * Turns a device's info.cgi reply into a DiscoveredNas entry. read_info_reply keeps the raw body
 * as text and, when it parses, as JSON. describe_device then fills each field through model_of,
 * dsm_version_of and info_string. Each of these tries the JSON members first and falls back to
 * "key=value" pairs that webman_value finds in the text. scheme_of gives the URL scheme, both here
 * and in the probe that builds the request URLs.
 */
#include "discovery/info.h"
#include "discovery/decode.h"
#include "base/ascii.h"
#include "base/json_read.h"
#include "base/utf8.h"

#include <array>

namespace tarvelo::discovery {

std::string_view scheme_of(Transport transport)
{
    // Any transport other than Https is written as "http".
    return transport == Transport::Https ? "https" : "http";
}

namespace {

// A value that is not an object, a missing key, a non-string member or a string that is only white
// space all give nothing, so callers can chain lookups without checking types.
std::optional<std::string> non_blank_string_member(Json const& object, std::string_view key)
{
    if (!object.is_object())
        return std::nullopt;
    auto const member = object.find(key);
    if (member == object.end() || !member->is_string())
        return std::nullopt;
    auto const trimmed = utf8::trim_white_space(member->get_ref<std::string const&>());
    if (trimmed.empty())
        return std::nullopt;
    return std::string(trimmed);
}

}

std::optional<std::string> info_string(Json const& value, std::initializer_list<std::string_view> keys)
{
    // Key order outranks nesting: with keys {"model", "model_name"}, data.model is taken before a
    // top-level model_name.
    for (auto const key : keys) {
        if (auto found = non_blank_string_member(value, key))
            return found;
        if (value.is_object()) {
            if (auto const data = value.find("data"); data != value.end()) {
                if (auto found = non_blank_string_member(*data, key))
                    return found;
            }
        }
    }
    return std::nullopt;
}

std::optional<std::string> webman_value(std::string_view info_text, std::string_view key)
{
    // Example: for the text "major=7&minor=2&build=64570" and key "minor", the search finds
    // "minor=" and takes "2", stopping at the "&".
    std::string const marker = std::string(key) + "=";
    auto const at = info_text.find(marker);
    if (at == std::string_view::npos)
        return std::nullopt;
    std::string_view value = info_text.substr(at + marker.size());
    // When no stop character follows, find_first_of gives npos and substr keeps the rest of the
    // text.
    value = value.substr(0, value.find_first_of("\"&'<>"));
    value = utf8::trim_white_space(value);
    if (value.empty())
        return std::nullopt;
    return percent_decode(value);
}

std::optional<std::string> normalize_discovered_model(std::string_view unique)
{
    // Only the part after the last underscore names the model; with no underscore the whole value
    // is used.
    auto const last_underscore = unique.rfind('_');
    std::string_view const part = utf8::trim_white_space(last_underscore == std::string_view::npos ? unique : unique.substr(last_underscore + 1));
    if (part.empty())
        return std::nullopt;

    struct Family {
        std::string_view prefix;
        std::string_view written;
    };
    // Tried in this order; the first family whose prefix begins the part names it.
    static constexpr std::array<Family, 7> families { {
        { "dva", "DVA" },
        { "nvr", "NVR" },
        { "ds", "DS" },
        { "rs", "RS" },
        { "fs", "FS" },
        { "sa", "SA" },
        { "uc", "UC" },
    } };
    // Example: "synology_geminilake_dva3221" gives the part "dva3221", which matches "dva" and
    // becomes "DVA3221"; the rest keeps its own case.
    for (auto const& family : families) {
        if (ascii::starts_with_ignoring_case(part, family.prefix))
            return std::string(family.written) + std::string(part.substr(family.prefix.size()));
    }
    // A part that begins with a digit, such as "918+", gets "DS" in front and becomes "DS918+";
    // any other part is returned trimmed but otherwise unchanged.
    if (part.front() >= '0' && part.front() <= '9')
        return "DS" + std::string(part);
    return std::string(part);
}

InfoReply read_info_reply(std::optional<std::string> body)
{
    InfoReply info;
    // A missing body leaves both fields empty, and describe_device then builds the name from the
    // host alone.
    if (!body)
        return info;
    // text is set whenever a body came back, even when it is not JSON, so the key=value fallbacks
    // still have something to scan.
    info.text = utf8::decode_lossy(*body);
    if (auto parsed = read_json(*info.text))
        info.json = std::move(*parsed);
    return info;
}

namespace {

std::optional<std::string> model_of(InfoReply const& info)
{
    // When the JSON lacks both keys, the text of that same JSON is still scanned for "unique=".
    if (info.json) {
        if (auto model = info_string(*info.json, { "model", "model_name" }))
            return model;
    }
    if (info.text) {
        if (auto unique = webman_value(*info.text, "unique"))
            return normalize_discovered_model(*unique);
    }
    return std::nullopt;
}

std::optional<std::string> dsm_version_of(InfoReply const& info)
{
    if (info.json) {
        if (auto version = info_string(*info.json, { "version", "dsm_version", "firmware_ver" }))
            return version;
    }
    if (!info.text)
        return std::nullopt;
    // major and minor must both be present, but build is optional. The example text above gives
    // "DSM 7.2-64570"; without build= it gives "DSM 7.2".
    auto const major = webman_value(*info.text, "major");
    auto const minor = webman_value(*info.text, "minor");
    if (!major || !minor)
        return std::nullopt;
    std::string version = "DSM " + *major + "." + *minor;
    if (auto const build = webman_value(*info.text, "build"))
        version += "-" + *build;
    return version;
}

}

DiscoveredNas describe_device(std::string const& host, std::uint16_t port, Transport transport, InfoReply const& info)
{
    DiscoveredNas device;
    device.host = host;
    device.port = port;
    device.protocol = std::string(scheme_of(transport));
    device.address = device.protocol + "://" + host + ":" + std::to_string(port);
    device.model = model_of(info);
    device.dsm_version = dsm_version_of(info);
    std::optional<std::string> name;
    // The name is looked for only in the JSON; a text reply gets its name from the model or the
    // host.
    if (info.json)
        name = info_string(*info.json, { "server_name", "hostname", "name" });
    if (name)
        device.name = std::move(*name);
    else if (device.model)
        device.name = "Synology " + *device.model;
    else
        device.name = "Synology at " + host;
    return device;
}

}
