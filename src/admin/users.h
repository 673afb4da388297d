#pragma once
// Users, groups and quotas: the request builders and the eleven commands.

#include "admin/request.h"
#include "command/command.h"

#include <cstdint>
#include <optional>

namespace tarvelo::admin {

namespace users {
inline constexpr char const* list_fields = R"(["email","description","expired"])";
inline constexpr char const* get_fields = R"(["email","description","expired","password_last_change","groups"])";

Request list();
Request get(std::string const& name);
Request create(std::string const& name, std::string const& password, std::string const& email, std::string const& description);
Request edit(std::string const& name, std::optional<std::string> const& email, std::optional<std::string> const& description);
Request remove(std::string const& name);
Request set_enabled(std::string const& name, bool enabled);
}

namespace groups {
Request list();
Request members(std::string const& group);
}

namespace quotas {
// The account quotas read two ways: under `user` and under `name`.
Request by_user(std::string const& name);
Request by_name(std::string const& name);
// The largest quota in MiB whose byte count fits in 64 bits.
inline constexpr std::uint64_t largest_mb = (std::uint64_t(1) << 44) - 1;
// The one sub-request of the compound write; `quota_mb` at most `largest_mb`.
Json set(std::string const& user, std::string const& volume, std::uint64_t quota_mb);
}

CommandList user_commands();

}
