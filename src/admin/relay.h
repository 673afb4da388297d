#pragma once
// The commands that send one request under the session lock and answer the device's
// envelope as it is.
//
//     { "user_list", RunMode::Task, [](Call const& call) { return relay(call, users::list()); } },
//     { "user_get", RunMode::Task, with_name<users::get> },

#include "admin/request.h"
#include "command/args.h"
#include "command/session.h"

namespace tarvelo::admin {

inline CommandResult relay(Call const& call, Request const& request)
{
    auto session = TRY(open_session(call));
    return envelope(send(*session, request));
}

// A request built from the text argument `name`.
template<Request (*build)(std::string const&)>
CommandResult with_name(Call const& call)
{
    auto name = TRY(args::text(call, "name"));
    return relay(call, build(name));
}

// A request built from the text argument `id`.
template<Request (*build)(std::string const&)>
CommandResult with_id(Call const& call)
{
    auto id = TRY(args::text(call, "id"));
    return relay(call, build(id));
}

}
