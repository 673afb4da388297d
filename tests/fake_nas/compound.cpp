// SYNO.Entry.Request: several DSM requests in one, each run as if sent alone on the
// same session.

#include "fake_nas/registry.h"

namespace tarvelo::fake {

namespace {

// Strings pass through without JSON quotes, and any other value becomes its JSON text. For
// example, a version given as the number 2 becomes "2".
std::string as_text(Json const& value)
{
    return value.is_string() ? value.get<std::string>() : value.dump();
}

Json request(Call& call, Registry const& registry)
{
    // Parsing does not throw. Invalid JSON yields a discarded value, which is not an array, so it
    // answers bad_parameter.
    auto compound = Json::parse(call.param("compound"), nullptr, false);
    if (!compound.is_array())
        return fail(dsm_error::bad_parameter);
    auto stop_when_error = call.param("stop_when_error") == "true";
    Json results = Json::array();
    bool has_fail = false;
    for (auto const& entry : compound) {
        if (!entry.is_object() || !entry.contains("api") || !entry.contains("method"))
            return fail(dsm_error::bad_parameter);
        // Every inner call reuses the outer session id, token, scheme and shared state, and its
        // version defaults to "1". The loop below also copies every key of the entry into params,
        // api and method included.
        Call inner { as_text(entry["api"]), as_text(entry["method"]), entry.contains("version") ? as_text(entry["version"]) : "1",
            {}, call.scheme, call.sid, call.synotoken, std::nullopt, call.state };
        for (auto const& [key, value] : entry.items())
            inner.params[key] = as_text(value);
        auto reply = registry.dispatch(inner);
        // An unhandled inner call marks the outer one as unhandled too, so the caller reports it.
        if (inner.unhandled)
            call.unhandled = true;
        auto success = reply.value("success", false);
        Json result = { { "api", inner.api }, { "method", inner.method }, { "success", success } };
        result["version"] = int_param(inner, "version", 1);
        if (success)
            result["data"] = reply.value("data", Json::object());
        else
            result["error"] = reply.value("error", Json::object());
        results.push_back(std::move(result));
        // With stop_when_error set, the remaining entries neither run nor appear in result.
        // has_fail is true whenever any run entry failed.
        if (!success) {
            has_fail = true;
            if (stop_when_error)
                break;
        }
    }
    return ok({ { "has_fail", has_fail }, { "result", std::move(results) } });
}

}

void register_compound(Registry& registry)
{
    registry.add("SYNO.Entry.Request", "request", Access::Session, [&registry](Call& call) { return request(call, registry); });
}

}
