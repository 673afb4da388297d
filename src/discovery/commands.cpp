// `nas_discover`: takes no argument and touches no shared state; each call scans
// on its own, so two discoveries may run at once.

#include "discovery/commands.h"

#include "discovery/discovery.h"
#include "discovery/fixture.h"
#include "discovery/system.h"
#include "discovery/texts.h"

#include <cstdlib>
#include <mutex>

namespace tarvelo::discovery {

namespace {

struct SourceSlot {
    std::mutex mutex;
    SetupSource source { fixture_discovery_setup };
};

SourceSlot& source_slot()
{
    static SourceSlot slot;
    return slot;
}

SetupSource current_source()
{
    auto& slot = source_slot();
    std::lock_guard lock(slot.mutex);
    return slot.source;
}

}

void set_discovery_setup_source(SetupSource source)
{
    auto& slot = source_slot();
    std::lock_guard lock(slot.mutex);
    slot.source = std::move(source);
}

void use_system_discovery()
{
    set_discovery_setup_source([]() -> ErrorOr<DiscoverySetup> {
        // Tests of the window app name a fixture, so that the app under test never
        // probes the networks of the machine that runs it.
        if (char const* fixture = std::getenv(texts::fixture_variable); fixture && *fixture)
            return fixture_discovery_setup();
        return system_discovery_setup();
    });
}

void use_fixture_discovery()
{
    set_discovery_setup_source(fixture_discovery_setup);
}

CommandResult nas_discover(Call const&)
{
    auto const setup = TRY(current_source()());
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
