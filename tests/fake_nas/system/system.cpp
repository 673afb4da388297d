// SYNO.DSM.Info, SYNO.Core.System and SYNO.Core.System.Utilization: the device's
// identity and its resource use.

#include "fake_nas/registry.h"

#include <algorithm>
#include <ctime>

namespace tarvelo::fake {

namespace {

// Formats the current local time with strftime into a 64-byte buffer; localtime_r is the POSIX
// reentrant form.
std::string clock_text(char const* format)
{
    auto now = std::time(nullptr);
    std::tm parts {};
    localtime_r(&now, &parts);
    char text[64];
    std::strftime(text, sizeof text, format, &parts);
    return text;
}

Json dsm_info(Call& call)
{
    auto const& device = call.state.system.device;
    Json data = {
        { "codepage", device.codepage },
        { "model", device.model },
        { "ram", device.ram_mb },
        { "serial", device.serial },
        { "temperature", device.temperature },
        { "temperature_warn", device.temperature_warn },
        { "time", clock_text("%a %b %e %H:%M:%S %Y") },
        { "uptime", device.uptime_seconds },
        { "version", device.version },
    };
    // The host name and release text are added only when set, so readers see them absent rather
    // than empty; every other member is always present.
    if (device.hostname)
        data["hostname"] = *device.hostname;
    if (device.version_string)
        data["version_string"] = *device.version_string;
    return ok(std::move(data));
}

Json system_info(Call& call)
{
    auto const& device = call.state.system.device;
    auto uptime = device.uptime_seconds;
    // Hours do not wrap at 24, and minutes and seconds are not zero-padded: the default 734,512
    // seconds gives "204:1:52".
    auto up_time = std::to_string(uptime / 3600) + ":" + std::to_string(uptime / 60 % 60) + ":" + std::to_string(uptime % 60);
    return ok({
        { "cpu_clock_speed", 2600 },
        { "cpu_cores", "4" },
        { "cpu_family", "Ryzen" },
        { "cpu_series", "R1600" },
        { "cpu_vendor", "AMD" },
        { "enabled_ntp", true },
        { "external_pci_slot_info", Json::array() },
        { "firmware_date", "2026/10/01" },
        { "firmware_ver", device.version_string.value_or("DSM " + device.version) },
        { "model", device.model },
        { "ntp_server", "time.google.com" },
        { "ram_size", device.ram_mb },
        { "sata_dev", Json::array() },
        { "serial", device.serial },
        { "support_esata", "yes" },
        { "sys_temp", device.temperature },
        { "sys_tempwarn", device.temperature_warn },
        { "systempwarn", device.temperature_warn },
        { "temperature_warning", device.temperature_warn },
        { "time", clock_text("%Y-%m-%d %H:%M:%S") },
        { "time_zone", "Amsterdam" },
        { "time_zone_desc", "(GMT+01:00) Amsterdam, Berlin, Rome, Stockholm, Vienna" },
        { "up_time", up_time },
        { "usb_dev", Json::array() },
    });
}

// A small wobble, different on each read, so polling views see live figures.
std::int64_t wobble(std::uint64_t read, std::uint64_t salt, std::int64_t base, std::int64_t spread)
{
    // A spread of zero or less, for example a quarter of a rate below 4, leaves the base
    // unchanged.
    if (spread <= 0)
        return base;
    // The step falls in 0..2·spread, so the result lies within ±spread of base and is clamped at
    // zero. For read 1, salt 1, base 6 and spread 4: (2,654,435,761 + 40,503) % 9 = 1, giving 6 +
    // 1 − 4 = 3.
    auto step = (read * 2654435761u + salt * 40503u) % static_cast<std::uint64_t>(2 * spread + 1);
    return std::max<std::int64_t>(0, base + static_cast<std::int64_t>(step) - spread);
}

Json utilization(Call& call)
{
    auto& state = call.state;
    auto const& figures = state.system.utilization;
    // The shared read counter advances only for live figures; otherwise read stays 0 and every
    // figure answers its base.
    auto read = figures.live ? ++state.system.reads : 0;
    auto live = [&](std::uint64_t salt, std::int64_t base, std::int64_t spread) {
        return figures.live ? wobble(read, salt, base, spread) : base;
    };

    Json network = Json::array();
    std::int64_t total_rx = 0, total_tx = 0;
    Json interfaces = Json::array();
    // Salts continue from 10 through every interface figure and then every disk figure, so each
    // figure gets its own sequence; adding an interface shifts the salts of every disk. The CPU
    // figures use salts 1 to 6.
    std::uint64_t salt = 10;
    for (auto const& interface : figures.interfaces) {
        auto rx = live(salt++, interface.rx_rate, interface.rx_rate / 4);
        auto tx = live(salt++, interface.tx_rate, interface.tx_rate / 4);
        total_rx += rx;
        total_tx += tx;
        interfaces.push_back({ { "device", interface.device }, { "rx", rx }, { "tx", tx } });
    }
    // The device total comes first, as real devices list it.
    network.push_back({ { "device", "total" }, { "rx", total_rx }, { "tx", total_tx } });
    for (auto& interface : interfaces)
        network.push_back(std::move(interface));

    Json disks = Json::array();
    // The disk total starts at zero and adds up the per-disk figures after their wobble, so it
    // always matches the listed entries.
    Json total = { { "device", "total" }, { "read_access", 0 }, { "read_byte", 0 }, { "utilization", 0 }, { "write_access", 0 }, { "write_byte", 0 } };
    std::int64_t utilization_sum = 0;
    for (auto const& disk : figures.disks) {
        Json entry = {
            { "device", disk.device },
            { "display_name", disk.display_name },
            { "read_access", live(salt++, disk.read_access, disk.read_access / 3) },
            { "read_byte", live(salt++, disk.read_byte, disk.read_byte / 3) },
            { "type", "internal" },
            { "utilization", live(salt++, disk.utilization, 2) },
            { "write_access", live(salt++, disk.write_access, disk.write_access / 3) },
            { "write_byte", live(salt++, disk.write_byte, disk.write_byte / 3) },
        };
        for (auto const* key : { "read_access", "read_byte", "write_access", "write_byte" })
            total[key] = total[key].get<std::int64_t>() + entry[key].get<std::int64_t>();
        utilization_sum += entry["utilization"].get<std::int64_t>();
        disks.push_back(std::move(entry));
    }
    // Average utilization uses integer division and stays 0 when there are no disks.
    if (!figures.disks.empty())
        total["utilization"] = utilization_sum / static_cast<std::int64_t>(figures.disks.size());

    auto user_load = live(1, figures.user_load, 4);
    auto system_load = live(2, figures.system_load, 2);
    auto other_load = live(3, figures.other_load, 1);
    auto used_real = figures.total_real_kib - figures.avail_real_kib;
    // Percentages truncate and give 0 for a zero whole: with the defaults, (3,898,272 − 2,101,344)
    // · 100 / 3,898,272 gives 46.
    auto percent = [](std::int64_t part, std::int64_t whole) { return whole > 0 ? part * 100 / whole : 0; };

    return ok({
        { "cpu", {
                     { "15min_load", live(4, figures.load_15min, 3) },
                     { "1min_load", live(5, figures.load_1min, 10) },
                     { "5min_load", live(6, figures.load_5min, 6) },
                     { "device", "System" },
                     { "other_load", other_load },
                     { "system_load", system_load },
                     { "user_load", user_load },
                 } },
        { "disk", { { "disk", std::move(disks) }, { "total", std::move(total) } } },
        { "memory", {
                        { "avail_real", figures.avail_real_kib },
                        { "avail_swap", figures.avail_swap_kib },
                        { "buffer", figures.buffer_kib },
                        { "cached", figures.cached_kib },
                        { "device", "Memory" },
                        { "memory_size", figures.memory_size_kib },
                        { "real_usage", percent(used_real, figures.total_real_kib) },
                        { "si_disk", 0 },
                        { "so_disk", 0 },
                        { "swap_usage", percent(figures.total_swap_kib - figures.avail_swap_kib, figures.total_swap_kib) },
                        { "total_real", figures.total_real_kib },
                        { "total_swap", figures.total_swap_kib },
                    } },
        { "network", std::move(network) },
        { "time", static_cast<std::int64_t>(std::time(nullptr)) },
    });
}

}

// DSM.Info needs only a session; the system details and utilization need an administrator.
void register_system(Registry& registry)
{
    registry.add("SYNO.DSM.Info", "getinfo", Access::Session, dsm_info);
    registry.add("SYNO.Core.System", "info", Access::Admin, system_info);
    registry.add("SYNO.Core.System.Utilization", "get", Access::Admin, utilization);
}

}
