#pragma once
// One DSM Web API request as a plain value: the script under /webapi/ and its
// parameters. Families build these in pure functions; the session client sends them.

#include <map>
#include <string>

namespace tarvelo {

// DSM request parameters: name to value, both texts (numbers in decimal, lists as
// compact JSON array texts, flags as the words the API expects). Their order on the
// wire carries no meaning.
using DsmParameters = std::map<std::string, std::string>;

struct DsmRequest {
    std::string script { "entry.cgi" };
    DsmParameters params;

    bool operator==(DsmRequest const&) const = default;
};

// A request of entry.cgi for `api`, `version` and `method`, plus further parameters.
inline DsmRequest entry_request(std::string api, std::string version, std::string method, DsmParameters more = {})
{
    more["api"] = std::move(api);
    more["version"] = std::move(version);
    more["method"] = std::move(method);
    return DsmRequest { "entry.cgi", std::move(more) };
}

}
