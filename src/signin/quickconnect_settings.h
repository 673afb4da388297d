#pragma once
// Where QuickConnect resolution sends its requests, and how portal addresses look.
//
// Read from the environment on every resolution (the module keeps no state):
//   TARVELO_QC_DIRECTORY_HOST  the global directory          (global.quickconnect.to)
//   TARVELO_QC_CONTROL_HOST    the default control host      (usc.quickconnect.to)
//   TARVELO_QC_PORTAL_DOMAIN   the portal addresses' domain  (quickconnect.to)
// Hosts may carry a port ("127.0.0.1:8443"), which is how tests reach local fakes.

#include <string>

namespace tarvelo::quickconnect {

struct Settings {
    std::string directory_host;
    std::string control_host;
    std::string portal_domain; // lower case

    static Settings from_environment();
};

}
