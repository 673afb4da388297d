#pragma once
// Docker containers: the request builders and the six commands.

#include "admin/request.h"
#include "command/command.h"

namespace tarvelo::admin {

namespace docker {
Request list();
Request get(std::string const& name);
Request start(std::string const& name);
Request stop(std::string const& name);
Request resources();
std::string failed_to_stop(Json const& stop_reply);
}

CommandList docker_commands();

}
