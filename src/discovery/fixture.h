#pragma once
// The fixture file that stands in for the machine's networks outside the app:
//
//     {"own": ["127.0.3.1"], "neighbours": ["127.0.9.7"], "private": ["127.0.0.0/8"],
//      "https_port": 5001, "http_port": 5000}
//
// `own` and `private` are required; `neighbours` and the ports are optional. The
// file is read at every discovery, so a test may rewrite it between calls.

#include "discovery/discovery.h"

#include <string_view>

namespace tarvelo::discovery {

ErrorOr<DiscoverySetup> parse_discovery_fixture(std::string_view json_text);
// The fixture named by TARVELO_DISCOVERY_FIXTURE; refuses when it is unset.
ErrorOr<DiscoverySetup> fixture_discovery_setup();

}
