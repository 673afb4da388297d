// The commands of this subsystem, as entries of the command table.

#include "shell/command.h"

namespace tarvelo {

CommandList files_media_commands()
{
    return {};
}

}
