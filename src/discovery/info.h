#pragma once
// What a found device's "/webman/info.cgi" reply tells: its name, model and DSM
// version, read from a JSON reply or, failing that, from "key=value" text.

#include "discovery/records.h"
#include "base/result.h"

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace tarvelo::discovery {

enum class Transport {
    Https,
    Http,
};

std::string_view scheme_of(Transport);

// For each key in turn: the member of that name, then the member of that name
// inside `data`; the first string that is not blank once trimmed, trimmed.
std::optional<std::string> info_string(Json const& value, std::initializer_list<std::string_view> keys);

// The value after the first "{key}=" anywhere in the text, up to a double quote,
// "&", "'", "<" or ">", trimmed and percent-decoded; nothing when blank or when the
// decoded bytes are not UTF-8.
std::optional<std::string> webman_value(std::string_view info_text, std::string_view key);

// A device's `unique` value ("synology_apollolake_918+") as a model name ("DS918+").
std::optional<std::string> normalize_discovered_model(std::string_view unique);

// The info reply as the probe got it.
struct InfoReply {
    std::optional<std::string> text; // none when the request failed
    std::optional<Json> json;        // when the text is JSON
};

InfoReply read_info_reply(std::optional<std::string> body);

// The device entry for a host that answered the API query on `port`.
DiscoveredNas describe_device(std::string const& host, std::uint16_t port, Transport transport, InfoReply const& info);

}
