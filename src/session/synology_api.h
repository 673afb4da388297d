#pragma once
// The DSM Web API session client: one per signed-in device.
//
// It holds the device's address and scheme, the session id and anti-forgery token of
// the last successful sign-in, and one HTTP client whose connections all requests of
// the session reuse (copies of a session share that client). Every operation answers
// the device's JSON reply unchanged, or one of the error texts of session/texts.h,
// which never carry the request's URL. It is a transport only: what to ask is built
// by each family as `DsmRequest` values (see session/request.h), and signing in is
// the signin family's (signin/login.h), which sets `sid`, `synotoken` and
// `session_name` from the device's reply.

#include "platform/http_client.h"
#include "base/result.h"
#include "session/device_address.h"
#include "session/request.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarvelo {

// The client of a session: whole-request time-out 180 s, any certificate accepted
// (devices present self-signed ones).
http::ClientOptions session_client_options();

// A client of its own for requests to `device` outside its session client
// (thumbnails, streams): any certificate while none is pinned, else the pinned one.
http::ClientOptions device_client_options(DeviceAddress const& device, std::chrono::milliseconds timeout);

class SynologyApi {
public:
    enum class Scheme {
        Http,
        Https,
    };

    // A new session: `session_name` "Core", no sid, no synotoken, its own client.
    static SynologyApi create(std::string host, std::uint16_t port, Scheme scheme);

    std::string host;
    std::string session_name { "Core" };
    std::optional<std::string> sid;
    std::optional<std::string> synotoken;
    http::Client client { session_client_options() };
    std::uint16_t port { 5001 };
    bool https { true };

    // The device's address, the session id and the certificate pinned on the client,
    // for the URLs built and the clients made outside the session client.
    DeviceAddress address() const;
    // "{scheme}://{host}:{port}/webapi/{path}"
    std::string webapi_url(std::string_view path) const;

    // One request, sent as its verb says; the session id and anti-forgery token are
    // added when held.
    ErrorOr<Json> send(DsmRequest const& request) const;
    // The same request, its reply as a command's answer: the text that parsing the
    // reply and writing it back gives, written straight from the body when it can be
    // (no tree is built for a reply that only travels on), the same errors otherwise.
    ErrorOr<Value> send_for_answer(DsmRequest const& request) const;
    // SYNO.Entry.Request: the `requests` (a JSON array of {api, method, version, ...})
    // run on the device in one call; `effect` tells whether any of them writes.
    ErrorOr<Json> compound_get(Json const& requests, Effect effect) const;

private:
    // The reply's body, or the network or broken-body text.
    ErrorOr<std::string> receive(DsmRequest const& request) const;
};

// A reply counts as successful only when its `success` member is the JSON value true.
bool is_success(Json const& reply);

// The member `name` of an object when it is a text; none otherwise.
std::optional<std::string> text_member(Json const& object, char const* name);

// The `data` member of a reply; null when the reply is no object or carries none.
Json data_of(Json const& reply);

// `error.code` of a reply when it is an integer in the signed 64-bit range.
std::optional<std::int64_t> error_code_of(Json const& reply);

// Replaces, at any depth, the text values of members that name a secret (tokens,
// session ids, passwords) with a placeholder, for diagnostic lines.
void hide_secret_members(Json& value);

// Parses a reply body; the description of a failure never quotes the body.
ErrorOr<Json> parse_reply_body(std::string_view body);
// A reply body as a command's answer: `parse_reply_body` written back, with the same
// texts, without building the tree where base/json_text.h can write it directly.
ErrorOr<Value> reply_body_answer(std::string_view body);

}
