#pragma once
// The parameters of a request the fake device recorded, for the administration tests
// that compare what a command sent.

#include "fake_nas/fake_nas.h"

#include <map>
#include <string>

namespace tarvelo::admin_testing {

using Parameters = std::map<std::string, std::string>;

// The parameters of a recorded request (form for a POST, query for a GET), without the session id.
inline Parameters sent(fake::RecordedRequest const& request)
{
    Parameters parameters;
    for (auto const& source : { request.query, request.form })
        parameters.insert(source.begin(), source.end());
    parameters.erase("_sid");
    return parameters;
}

}
