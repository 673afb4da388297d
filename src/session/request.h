#pragma once
// One DSM Web API request as a plain value: the script under /webapi/, its
// parameters, how it travels and what it does to the device. Families build these in
// pure functions; the session client sends them.

#include <chrono>
#include <map>
#include <string>

namespace tarvelo {

// DSM request parameters: name to value, both texts (numbers in decimal, lists as
// compact JSON array texts, flags as the words the API expects). Their order on the
// wire carries no meaning.
using DsmParameters = std::map<std::string, std::string>;

// What a request does to the device. The API changes things with GET as well as with
// POST, so each request says itself: a write is sent once and never again, even when
// its connection closed before a reply came (the device may have carried it out); a
// read may go again once on a fresh connection.
enum class Effect {
    Reads,
    Writes,
};

// How a request travels: its parameters in the URL's query, or in a form body.
// Passwords and long lists travel in a body; a POST always counts as a write.
enum class Verb {
    Get,
    Post,
};

struct DsmRequest {
    std::string script { "entry.cgi" };
    DsmParameters params;
    Effect effect { Effect::Writes };
    Verb verb { Verb::Get };
    // The whole request's time-out; zero keeps the session client's (180 s).
    std::chrono::milliseconds timeout { 0 };

    bool operator==(DsmRequest const&) const = default;
};

// A request of entry.cgi for `api`, `version` and `method`, plus further parameters,
// that changes nothing on the device.
inline DsmRequest entry_read(std::string api, std::string version, std::string method, DsmParameters more = {})
{
    more["api"] = std::move(api);
    more["version"] = std::move(version);
    more["method"] = std::move(method);
    return DsmRequest { "entry.cgi", std::move(more), Effect::Reads };
}

// The same for a request that creates, changes, starts, stops or deletes something.
inline DsmRequest entry_write(std::string api, std::string version, std::string method, DsmParameters more = {})
{
    auto request = entry_read(std::move(api), std::move(version), std::move(method), std::move(more));
    request.effect = Effect::Writes;
    return request;
}

// The same, its parameters posted as a form body.
inline DsmRequest entry_post(std::string api, std::string version, std::string method, DsmParameters more = {})
{
    auto request = entry_write(std::move(api), std::move(version), std::move(method), std::move(more));
    request.verb = Verb::Post;
    return request;
}

}
