#pragma once
// The commands that read the signed-in device's state: system information, logs and
// current connections. Each holds the session lock for its whole exchange.

#include "base/result.h"
#include "command/command.h"

namespace tarvelo {

CommandList system_commands();

}

namespace tarvelo::system {

// nas_get_system_info's answer from its four reads' outcomes: each member is the
// `data` of its reply, or null when that read failed, was refused or answered no
// object.
Json system_information(ErrorOr<Json> const& dsm, ErrorOr<Json> const& utilization, ErrorOr<Json> const& storage,
    ErrorOr<Json> const& packages);

}
