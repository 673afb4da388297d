// `nas_discover`: takes no argument and touches no shared state (it reads only the
// state's discovery source); each call scans on its own, so two discoveries may run
// at once.

#include "discovery/commands.h"

#include "discovery/discovery.h"
#include "discovery/fixture.h"
#include "discovery/system.h"
#include "discovery/texts.h"

#include <cstdlib>

namespace tarvelo::discovery {

ErrorOr<DiscoverySetup> setup_from(DiscoverySource source)
{
    if (source == DiscoverySource::Fixture)
        return fixture_discovery_setup();
    // Tests of the window app name a fixture, so that the app under test never
    // probes the networks of the machine that runs it.
    if (char const* fixture = std::getenv(texts::fixture_variable); fixture && *fixture)
        return fixture_discovery_setup();
    return system_discovery_setup();
}

CommandResult nas_discover(Call const& call)
{
    auto const setup = TRY(setup_from(call.state.discovery_source));
    auto const response = TRY(discover(setup));
    return Value::raw(write_discovery_response(response));
}

}

namespace tarvelo {

CommandList discovery_commands()
{
    return {
        { "nas_discover", RunMode::Task, discovery::nas_discover },
    };
}

}
