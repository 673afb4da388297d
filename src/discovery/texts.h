#pragma once
// Every text that network discovery answers when it cannot scan.

#include <string>
#include <string_view>

namespace tarvelo::discovery::texts {

inline constexpr char const* no_private_interface = "No active private local-network interface was found.";

// tarvelo-host and the tests never look at the machine's real networks: they scan
// the addresses of a fixture file instead.
inline constexpr char const* fixture_variable = "TARVELO_DISCOVERY_FIXTURE";
inline constexpr char const* no_fixture
    = "Network discovery is off in this program: set TARVELO_DISCOVERY_FIXTURE to a JSON file with the addresses to scan";

inline std::string fixture_unreadable(std::string_view path, std::string_view reason)
{
    return "Discovery fixture " + std::string(path) + " is unusable: " + std::string(reason);
}

}
