#pragma once
// The application's command table: every family's commands, fixed when the program
// is built. This is the only code that names every family.

#include "command/command.h"

#include <string>

namespace tarvelo {

CommandList const& command_table();

// The table as a JSON array, one entry a line in table order:
// [{"mode":"task","name":"nas_login"}, ...] ("task" or "inline"). The build writes it
// to command-table.json beside the programs, for the page's tests and the docs.
std::string command_table_json();

}
