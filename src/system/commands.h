#pragma once
// The commands that read the signed-in device's state: system information, logs and
// current connections. Each holds the session lock for its whole exchange.

#include "command/command.h"

namespace tarvelo {

CommandList system_commands();

}
