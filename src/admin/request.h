#pragma once
// One DSM call of an administration command, as a plain value: the verb and the
// parameters. The request builders of each family are pure functions that answer
// these, so every parameter text can be checked without a device.

#include "session/synology_api.h"

#include <string>
#include <string_view>

namespace tarvelo::admin {

struct Request {
    Verb verb { Verb::Get };
    DsmParameters params;
    Effect effect { Effect::Writes }; // see session/request.h
};

// `api`, `version` and `method`, plus the call's own parameters: a GET that only
// reads, or a POST, which always counts as a write.
Request request(Verb, std::string_view api, std::string_view version, std::string_view method, DsmParameters own = {});
// The same for a GET that changes the device.
Request get_that_writes(std::string_view api, std::string_view version, std::string_view method, DsmParameters own = {});

// A text as a JSON string: between double quotes, with quotes, backslashes and
// control characters escaped.
std::string json_quoted(std::string_view text);

// Sends one request on entry.cgi of the session.
ErrorOr<Json> send(SynologyApi const&, Request const&);
// The same, its reply as a command's answer (see SynologyApi::send_for_answer).
ErrorOr<Value> send_for_answer(SynologyApi const&, Request const&);

// A compound answer's first entry succeeded: `data.result` is a non-empty list whose
// first element's `success` is the JSON value true.
bool first_result_succeeded(Json const& reply);
// `data.result` of a compound reply when it is a list; null otherwise.
Json const* compound_results(Json const& reply);

}
