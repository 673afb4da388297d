#pragma once
// The argument records of the administration commands.

#include <cstdint>
#include <string>

namespace tarvelo::admin::packages {

// package_install's arguments: the package, its download link, the volume it goes
// on, its size in bytes and its checksum (empty when unknown).
struct InstallRequest {
    std::string id;
    std::string url;
    std::string volume;
    std::uint64_t size { 0 };
    std::string checksum;
};

}
