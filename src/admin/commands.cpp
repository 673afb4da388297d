#include "admin/commands.h"

namespace tarvelo {

CommandList admin_commands()
{
    return {};
}

}
