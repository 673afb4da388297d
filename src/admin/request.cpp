/*
 * Wraps single DSM calls on entry.cgi as Request values and reads compound replies. request
 * derives the effect from the verb, so a GET reads and a POST writes; get_that_writes overrides
 * that for GETs that change the device.
 */
#include "admin/request.h"

namespace tarvelo::admin {

Request request(Verb verb, std::string_view api, std::string_view version, std::string_view method, DsmParameters own)
{
    // These are written after the caller's parameters, so an api, version or method already in
    // `own` is replaced.
    own["api"] = api;
    own["version"] = version;
    own["method"] = method;
    return { verb, std::move(own), verb == Verb::Get ? Effect::Reads : Effect::Writes };
}

Request get_that_writes(std::string_view api, std::string_view version, std::string_view method, DsmParameters own)
{
    auto call = request(Verb::Get, api, version, method, std::move(own));
    call.effect = Effect::Writes;
    return call;
}

std::string json_quoted(std::string_view text)
{
    // The replace handler turns invalid UTF-8 into replacement characters instead of making dump
    // throw.
    return Json(std::string(text)).dump(-1, ' ', false, Json::error_handler_t::replace);
}

ErrorOr<Json> send(SynologyApi const& session, Request const& call)
{
    return session.send(DsmRequest { "entry.cgi", call.params, call.effect, call.verb });
}

ErrorOr<Value> send_for_answer(SynologyApi const& session, Request const& call)
{
    return session.send_for_answer(DsmRequest { "entry.cgi", call.params, call.effect, call.verb });
}

// The returned pointer points into `reply`, so it is valid only while `reply` lives.
Json const* compound_results(Json const& reply)
{
    if (!reply.is_object())
        return nullptr;
    auto data = reply.find("data");
    if (data == reply.end() || !data->is_object())
        return nullptr;
    auto result = data->find("result");
    return result != data->end() && result->is_array() ? &*result : nullptr;
}

bool first_result_succeeded(Json const& reply)
{
    auto const* results = compound_results(reply);
    return results && !results->empty() && is_success((*results)[0]);
}

}
