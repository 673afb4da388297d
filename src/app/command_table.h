#pragma once
// The application's command table: every family's commands, fixed when the program
// is built. This is the only code that names every family.

#include "command/command.h"

namespace tarvelo {

CommandList const& command_table();

}
