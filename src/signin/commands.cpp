/*
 * Offers nas_login and nas_logout as worker-pool tasks: login reads its LoginRequest and answers
 * sign_in's reply as written JSON text; logout signs out and answers JSON null.
 */
#include "signin/commands.h"

#include "command/args.h"
#include "signin/login.h"

namespace tarvelo {

namespace signin {

namespace {

CommandResult nas_login(Call const& call)
{
    auto request = TRY(args::record<LoginRequest>(call));
    return Value::raw(write_login_response(sign_in(request, call.state)));
}

CommandResult nas_logout(Call const& call)
{
    sign_out(call.state);
    return Value(Json());
}

}

}

CommandList signin_commands()
{
    return {
        { "nas_login", RunMode::Task, signin::nas_login },
        { "nas_logout", RunMode::Task, signin::nas_logout },
    };
}

}
