// "/webman/info.cgi": the page that tells a visitor without a session which device
// this is. Discovery reads its name, model and DSM version from it.

#include "fake_nas/registry.h"

namespace tarvelo::fake {

Json webman_info(NasState const& state)
{
    auto const& device = state.system.device;
    Json data = Json::object();
    data["model"] = device.model;
    // Without a host name or a release text the member is left out, so that readers
    // take their fallback rather than an empty value.
    if (device.hostname)
        data["hostname"] = *device.hostname;
    if (device.version_string)
        data["version"] = *device.version_string;
    return ok(std::move(data));
}

}
