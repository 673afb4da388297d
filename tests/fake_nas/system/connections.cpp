// SYNO.Core.CurrentConnection: who is connected to the device right now.

#include "fake_nas/registry.h"

#include <ctime>

namespace tarvelo::fake {

namespace {

Json list(Call& call)
{
    Json items = Json::array();
    for (auto const& connection : call.state.system.connections) {
        items.push_back({
            { "can_be_kicked", connection.can_be_kicked },
            { "descr", connection.descr },
            { "from", connection.from },
            { "pid", 1 },
            { "protocol", connection.type },
            { "time", connection.time },
            { "type", connection.type },
            { "user_can_be_disabled", true },
            { "who", connection.who },
        });
    }
    auto total = items.size();
    auto now = std::time(nullptr);
    char systime[64];
    std::tm parts {};
    localtime_r(&now, &parts);
    std::strftime(systime, sizeof systime, "%a %b %e %H:%M:%S %Y\n", &parts); // DSM ends it in a newline
    auto offset = int_param(call, "offset", int_param(call, "start", 0));
    return ok({ { "items", page(items, offset, int_param(call, "limit", 50)) }, { "systime", systime }, { "total", total } });
}

}

void register_connections(Registry& registry)
{
    // Clients ask with "list"; DSM's own pages use "get". Both answer the same.
    registry.add("SYNO.Core.CurrentConnection", "list", Access::Admin, list);
    registry.add("SYNO.Core.CurrentConnection", "get", Access::Admin, list);
}

}
