#pragma once
// The Docker requests of administration, as plain values.

#include "session/request.h"

#include <string>

namespace tarvelo::docker {

inline DsmRequest start_container(std::string const& name) { return entry_request("SYNO.Docker.Container", "1", "start", { { "name", name } }); }
inline DsmRequest stop_container(std::string const& name) { return entry_request("SYNO.Docker.Container", "1", "stop", { { "name", name } }); }

}
