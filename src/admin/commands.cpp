// The commands of this subsystem, as entries of the command table.

#include "shell/command.h"

namespace tarvelo {

CommandList admin_commands()
{
    return {};
}

}
