#pragma once
// The administration requests as plain values: pure functions of their inputs, so that
// every parameter text can be checked without a device.
//
// A read goes as a GET that changes nothing; a change as a POST, except Docker's
// start and stop, which the device takes as GETs. The compound commands' sub-requests
// are JSON objects (members in ascending key order, `version` the number 1) that
// travel together in one SYNO.Entry.Request.

#include "admin/records.h"
#include "base/result.h"
#include "session/request.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tarvelo::admin {

namespace docker {
DsmRequest list();
DsmRequest get(std::string const& name);
DsmRequest start(std::string const& name);
DsmRequest stop(std::string const& name);
DsmRequest resources();
}

namespace packages {

// The `additional` members asked with the installed list: those the Packages view
// reads (running state, whether it can start, system packages, the install volume).
inline constexpr char const* installed_fields = R"(["description","installed_info","status","startable","install_type","ctl_uninstall"])";

DsmRequest list_installed();
DsmRequest list_server();
DsmRequest uninstall(std::string const& id);
DsmRequest start(std::string const& id);
DsmRequest stop(std::string const& id);

// The three steps of an installation; their texts travel as JSON strings.
DsmRequest start_download(InstallRequest const&);
DsmRequest check_download(std::string const& taskid);
DsmRequest install_file(std::string const& filename, std::string const& volume);

}

namespace users {
inline constexpr char const* list_fields = R"(["email","description","expired"])";
inline constexpr char const* get_fields = R"(["email","description","expired","password_last_change","groups"])";

// One page of the local users: `limit` of them from `offset`.
DsmRequest list(std::uint32_t offset = 0, std::uint32_t limit = 200);
DsmRequest get(std::string const& name);
// An empty email or description is left out.
DsmRequest create(std::string const& name, std::string const& password, std::string const& email, std::string const& description);
// Only the members given are sent (an empty text included).
DsmRequest edit(std::string const& name, std::optional<std::string> const& email, std::optional<std::string> const& description);
DsmRequest remove(std::string const& name);
DsmRequest set_enabled(std::string const& name, bool enabled);
}

namespace groups {
DsmRequest list();
DsmRequest members(std::string const& group);
}

namespace quotas {
// The account quotas read two ways: under `user` and under `name`.
DsmRequest by_user(std::string const& name);
DsmRequest by_name(std::string const& name);
// The largest quota in MiB whose byte count fits in 64 bits.
inline constexpr std::uint64_t largest_mb = (std::uint64_t(1) << 44) - 1;
// The one sub-request of the compound write; `quota_mb` at most `largest_mb`.
Json set(std::string const& user, std::string const& volume, std::uint64_t quota_mb);
}

namespace permissions {
DsmRequest share_list();
DsmRequest app_list();
Json list_by_user(std::string const& name);
// `perm` "rw", "ro" or "deny" sets that flag; any other text sets none.
Json set(std::string const& share, std::string const& user, std::string const& perm);
Json rules_of(std::string const& app_id);
// `action` "allow" or "deny" sets a rule; any other text deletes the user's rule.
Json set_rule(std::string const& app_id, std::string const& user, std::string const& action);
}

}
