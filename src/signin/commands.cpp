#include "signin/commands.h"

#include "signin/login.h"

namespace tarvelo {

CommandList signin_commands()
{
    return {
        { "nas_login", RunMode::Task, nas_login },
        { "nas_logout", RunMode::Task, nas_logout },
    };
}

}
