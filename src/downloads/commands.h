#pragma once
// The commands of this family, as entries of the command table.

#include "command/command.h"

namespace tarvelo {

CommandList downloads_commands();

}
