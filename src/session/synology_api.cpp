/*
 * Implements the session transport and the helpers that read DSM replies. receive adds _sid and
 * X-SYNO-TOKEN to a DsmRequest and sends it as a GET query or a form POST through the shared
 * client, collecting the body within the reply bound. send parses that body, send_for_answer turns
 * it into an answer, and compound_get wraps many requests into one SYNO.Entry.Request. The reply
 * readers answer false, null or none on any unexpected shape instead of failing.
 */
#include "session/synology_api.h"

#include "base/json_text.h"

#include "base/diagnostics.h"
#include "base/json_read.h"
#include "session/texts.h"
#include "base/url.h"
#include "base/utf8.h"

#include <algorithm>
#include <limits>

namespace tarvelo {

namespace {

constexpr auto session_timeout = std::chrono::seconds(180);

// The first byte at which a text of the tree is not UTF-8, described as the JSON
// writer would; none when the tree can be written.
std::optional<std::string> invalid_text_in(Json const& value)
{
    // The bad byte is the one just after the valid prefix: a text whose first two bytes are valid
    // reports index 2, with the third byte in hex.
    auto check = [](std::string const& text) -> std::optional<std::string> {
        auto malformation = utf8::find_malformation(text);
        if (!malformation)
            return std::nullopt;
        char hex[8];
        std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned char>(text[malformation->valid_up_to]));
        return "invalid UTF-8 byte at index " + std::to_string(malformation->valid_up_to) + ": 0x" + hex;
    };
    if (value.is_string())
        return check(value.get_ref<std::string const&>());
    // Keys are checked as well as values, because both are written into the compound parameter;
    // the first failure found ends the walk.
    if (value.is_object()) {
        for (auto const& [key, member] : value.items()) {
            if (auto failure = check(key))
                return failure;
            if (auto failure = invalid_text_in(member))
                return failure;
        }
    }
    if (value.is_array()) {
        for (auto const& element : value) {
            if (auto failure = invalid_text_in(element))
                return failure;
        }
    }
    return std::nullopt;
}

}

http::ClientOptions session_client_options()
{
    return http::ClientOptions { .timeout = session_timeout, .connect_timeout = {}, .tls = http::TlsCheck::AcceptAny };
}

http::ClientOptions device_client_options(DeviceAddress const& device, std::chrono::milliseconds timeout)
{
    // A missing fingerprint becomes an empty pin text, the same empty value address() reads back
    // as "not pinned".
    return http::ClientOptions { .timeout = timeout,
        .connect_timeout = {},
        .tls = http::TlsCheck::AcceptAny,
        .certificate_pin = device.certificate_sha256.value_or("") };
}

bool is_success(Json const& reply)
{
    if (!reply.is_object())
        return false;
    auto found = reply.find("success");
    // Only a JSON boolean true counts; the text "true" or the number 1 does not.
    return found != reply.end() && found->is_boolean() && found->get<bool>();
}

std::optional<std::string> text_member(Json const& object, char const* name)
{
    if (!object.is_object())
        return std::nullopt;
    auto found = object.find(name);
    if (found == object.end() || !found->is_string())
        return std::nullopt;
    return found->get<std::string>();
}

Json data_of(Json const& reply)
{
    if (reply.is_object()) {
        if (auto found = reply.find("data"); found != reply.end())
            return *found;
    }
    // A `data` member that is itself null and a missing one answer the same.
    return Json();
}

std::optional<std::int64_t> error_code_of(Json const& reply)
{
    if (!reply.is_object())
        return std::nullopt;
    auto error = reply.find("error");
    if (error == reply.end() || !error->is_object())
        return std::nullopt;
    auto code = error->find("code");
    if (code == error->end())
        return std::nullopt;
    // A signed integer is read as it is, and an unsigned one only up to the signed maximum; larger
    // codes, floats such as 105.0 and texts such as "105" answer none.
    if (code->is_number_integer() && !code->is_number_unsigned())
        return code->get<std::int64_t>();
    if (code->is_number_unsigned() && code->get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<std::int64_t>::max()))
        return static_cast<std::int64_t>(code->get<std::uint64_t>());
    return std::nullopt;
}

void hide_secret_members(Json& value)
{
    // A refusal that asks for a two-step code carries `errors.token`; the sign-in
    // line says what was refused, never with which token.
    static constexpr std::string_view secret_keys[] = { "token", "sid", "synotoken", "did", "device_id", "passwd", "password" };
    if (value.is_object()) {
        // Only a text value under a secret key is hidden. An object or array under such a key is
        // walked like any other, and numbers stay visible.
        for (auto& [key, member] : value.items()) {
            if (member.is_string() && std::ranges::find(secret_keys, key) != std::ranges::end(secret_keys))
                member = "(hidden)";
            else
                hide_secret_members(member);
        }
    } else if (value.is_array()) {
        for (auto& element : value)
            hide_secret_members(element);
    }
}

ErrorOr<Json> parse_reply_body(std::string_view body)
{
    // The reader's description quotes the token it stopped at, which is device text;
    // only the position and the kind of the failure are kept.
    auto value = read_json(body);
    if (!value)
        return std::unexpected(session_text::json_parse_error(without_quoted_input(std::move(value.error()))));
    return value;
}

SynologyApi SynologyApi::create(std::string host, std::uint16_t port, Scheme scheme)
{
    SynologyApi api;
    api.host = std::move(host);
    api.port = port;
    // Any scheme other than Https counts as plain HTTP.
    api.https = scheme == Scheme::Https;
    return api;
}

DeviceAddress SynologyApi::address() const
{
    // The pin is read from the client, not kept in the session, and only over HTTPS; an empty pin
    // from the client means none.
    std::optional<std::string> pin;
    if (https) {
        if (auto pinned = client.certificate_pin(); !pinned.empty())
            pin = std::move(pinned);
    }
    return { host, port, https, sid, pin };
}

std::string SynologyApi::webapi_url(std::string_view path) const
{
    return tarvelo::webapi_url(address(), path);
}

ErrorOr<Value> reply_body_answer(std::string_view body)
{
    // When base/json_text can write the canonical text straight from the body, no tree is built.
    // Otherwise the body is parsed, so a broken body gets the same error text as send.
    if (auto text = canonical_json_text(body))
        return Value::raw(std::move(*text));
    return Value(TRY(parse_reply_body(body)));
}

ErrorOr<std::string> SynologyApi::receive(DsmRequest const& dsm_request) const
{
    // A copy keeps the caller's request free of _sid; a `_sid` already in the params is
    // overwritten by the session's.
    DsmParameters parameters = dsm_request.params;
    std::string_view const path = dsm_request.script;
    if (sid)
        parameters["_sid"] = *sid;
    http::Request request;
    // The effect alone sets `writes`, so a GET marked as a write is still sent only once.
    request.writes = dsm_request.effect == Effect::Writes;
    request.timeout = dsm_request.timeout;
    if (dsm_request.verb == Verb::Get) {
        request.method = "GET";
        request.url = url::with_query(webapi_url(path), parameters);
    } else {
        request.method = "POST";
        request.url = webapi_url(path);
        request.body = url::form_encode(parameters);
        request.headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
    }
    if (synotoken)
        request.headers.emplace_back("X-SYNO-TOKEN", *synotoken);

    // A failure before the reply's head is a network failure; once the head is in,
    // a body that cannot be read to its end is a reply that cannot be parsed.
    // A reply past the bound (or announced past it) stops the transfer and gives its
    // memory back.
    bool head_received = false;
    bool too_large = false;
    std::string body;
    auto status = client.stream(
        request,
        [&](long, http::Headers const& headers) {
            head_received = true;
            // An announced length past the bound is refused at the head, before any chunk arrives.
            too_large = !http::make_room_for_announced_body(body, headers, http::reply_body_limit);
        },
        [&](std::string_view chunk) {
            // Once too_large is set it stays set, and returning false stops the transfer.
            too_large = too_large || !http::append_within_limit(body, chunk, http::reply_body_limit);
            return !too_large;
        });
    // Checked before the status, so the size bound is reported even when the stopped stream also
    // reports a failure.
    if (too_large)
        return std::unexpected(session_text::network_error(http::reply_too_large_text(http::reply_body_limit)));
    if (!status) {
        if (head_received)
            return std::unexpected(session_text::json_parse_error(status.error()));
        return std::unexpected(session_text::network_error(status.error()));
    }
    // The status is not looked at: devices answer some refusals as JSON error pages.
    return body;
}

ErrorOr<Json> SynologyApi::send(DsmRequest const& request) const
{
    return parse_reply_body(TRY(receive(request)));
}

ErrorOr<Value> SynologyApi::send_for_answer(DsmRequest const& request) const
{
    return reply_body_answer(TRY(receive(request)));
}

ErrorOr<Json> SynologyApi::compound_get(Json const& requests, Effect effect) const
{
    // Every text, keys included, is checked before requests.dump() writes them, and the first bad
    // byte is answered as an encode error.
    if (auto failure = invalid_text_in(requests))
        return std::unexpected(session_text::json_encode_error(*failure));
    // stop_when_error "false" asks the device to go on past a failing request.
    auto request = entry_read("SYNO.Entry.Request", "1", "request", { { "stop_when_error", "false" }, { "compound", requests.dump() } });
    // entry_read sets Reads; the caller's effect replaces it, so a compound that holds any write
    // is sent only once.
    request.effect = effect;
    return send(request);
}

}
