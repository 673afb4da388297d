#pragma once
// Shared-folder permissions and application privileges: the sub-requests, the
// readers of the compound replies, and the six commands.

#include "admin/request.h"
#include "command/command.h"

#include <vector>

namespace tarvelo::admin {

namespace permissions {
Request share_list();
Request app_list();
Json list_by_user(std::string const& name);
// `perm` "rw", "ro" or "deny" sets that flag; any other text sets none.
Json set(std::string const& share, std::string const& user, std::string const& perm);
Json rules_of(std::string const& app_id);
// `action` "allow" or "deny" sets a rule; any other text deletes the user's rule.
Json set_rule(std::string const& app_id, std::string const& user, std::string const& action);

// The answers built from compound replies.
Json permissions_answer(Json const& reply);
Json rules_answer(Json const& reply, std::vector<std::string> const& app_ids);
}

CommandList permission_commands();

}
