#pragma once
// Helpers shared by the administration handlers of the fake device.

#include "fake_nas/registry.h"

#include <optional>
#include <string>

namespace tarvelo::fake::admin {

// A parameter that the client sends as JSON (a quoted text, a list): parsed; an
// unquoted text is taken as it stands. Absent: none.
std::optional<Json> json_param(Call const&, std::string const& name);
// A JSON-quoted text parameter, unquoted; absent or not a text: none.
std::optional<std::string> quoted_text_param(Call const&, std::string const& name);

void register_users(Registry&);
void register_permissions(Registry&);
void register_docker(Registry&);
void register_package_admin(Registry&);

}
