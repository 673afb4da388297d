// SYNO.Storage.CGI.Storage: volumes, storage pools and drives.

#include "fake_nas/registry.h"

namespace tarvelo::fake {

namespace {

// Byte sizes travel as decimal texts on real devices (they pass 2^53).
std::string bytes(std::int64_t value)
{
    return std::to_string(value);
}

// "normal" stays "normal", "crashed" becomes "danger", and any other status, including an empty
// one, becomes "attention".
std::string summary_of(std::string const& status)
{
    return status == "normal" ? "normal" : status == "crashed" ? "danger"
                                                               : "attention";
}

// The device model fills the container label; the ssd flag decides both the drive type and
// "has_system", so an SSD is never shown as holding the system; the slot fills "num_id", "order"
// and "slot_id", and the status is repeated under every status key.
Json disk_json(Disk const& disk, std::string const& model)
{
    return {
        { "action", { { "alert", false }, { "notification", false }, { "selectable", true }, { "show_lifetime_chart", true } } },
        { "compatibility", "support" },
        { "container", { { "order", 0 }, { "str", model }, { "supportPwrBtnDisable", false }, { "type", "internal" } } },
        { "device", "/dev/" + disk.id },
        { "diskType", disk.ssd ? "M.2 Drive" : "SATA" },
        { "firm", disk.firm },
        { "has_system", !disk.ssd },
        { "id", disk.id },
        { "isSsd", disk.ssd },
        { "longName", disk.name },
        { "model", disk.model },
        { "name", disk.name },
        { "num_id", disk.slot },
        { "order", disk.slot },
        { "overview_status", disk.status },
        { "remain_life", -1 },
        { "serial", disk.serial },
        { "size_total", bytes(disk.size_bytes) },
        { "slot_id", disk.slot },
        { "smart_status", disk.status },
        { "status", disk.status },
        { "summary_status_category", "space" },
        { "summary_status_key", disk.status },
        { "temp", disk.temperature },
        { "tray_status", "join" },
        { "ui_serial", disk.serial },
        { "unc", 0 },
        { "used_by", disk.used_by },
        { "vendor", disk.vendor },
    };
}

// `number` is the pool's 1-based position in the storage list, which load_info supplies and which
// names "/dev/vg<number>". The children are the volumes whose pool field equals this pool's id, so
// a pool without volumes gets an empty array; two or more disks make the raid type "multiple".
Json pool_json(StoragePool const& pool, std::vector<Volume> const& volumes, int number)
{
    Json children = Json::array();
    for (auto const& volume : volumes) {
        if (volume.pool == pool.id)
            children.push_back({ { "id", volume.id }, { "size", { { "total", bytes(volume.total_bytes) } } } });
    }
    return {
        { "container", "internal" },
        { "desc", "" },
        { "device_type", pool.raid_type },
        { "disk_failure_number", 0 },
        { "disks", pool.disks },
        { "id", pool.id },
        { "is_writable", true },
        { "num_id", number },
        { "pool_child", std::move(children) },
        { "pool_path", pool.id },
        { "raidType", pool.disks.size() > 1 ? "multiple" : "single" },
        { "size", { { "total", bytes(pool.total_bytes) }, { "used", bytes(pool.used_bytes) } } },
        { "space_path", "/dev/vg" + std::to_string(number) },
        { "status", pool.status },
        { "summary_status", summary_of(pool.status) },
    };
}

// The device size adds a fortieth of the volume size, by integer division: a total of
// 4,000,000,000 bytes gives 4,100,000,000. `number` is the volume's own position, so its space
// path "/dev/vg<number>/lv" follows volume order, not the order of its pool.
Json volume_json(Volume const& volume, int number, std::string const& device_type)
{
    return {
        { "atime_opt", "relatime" },
        { "container", "internal" },
        { "deploy_path", volume.id },
        { "desc", volume.desc },
        { "device_type", device_type },
        { "disk_failure_number", 0 },
        { "disks", Json::array() },
        { "fs_type", volume.fs_type },
        { "id", volume.id },
        { "is_writable", true },
        { "num_id", number },
        { "pool_path", volume.pool },
        { "raidType", "single" },
        { "size", {
                      { "free_inode", "0" },
                      { "total", bytes(volume.total_bytes) },
                      { "total_device", bytes(volume.total_bytes + volume.total_bytes / 40) },
                      { "total_inode", "0" },
                      { "used", bytes(volume.used_bytes) },
                  } },
        { "space_path", "/dev/vg" + std::to_string(number) + "/lv" },
        { "status", volume.status },
        { "summary_status", summary_of(volume.status) },
        { "vol_attribute", "generic" },
        { "vol_desc", volume.desc },
        { "vol_path", volume.vol_path },
    };
}

// Drives, pools and volumes are listed in storage order. The detected, missing, port and cache
// lists are always empty, and "bay_number" is the drive count written as text.
Json load_info(Call& call)
{
    auto const& storage = call.state.system.storage;
    Json disks = Json::array();
    for (auto const& disk : storage.disks)
        disks.push_back(disk_json(disk, call.state.system.device.model));
    Json pools = Json::array();
    int number = 0;
    for (auto const& pool : storage.pools)
        pools.push_back(pool_json(pool, storage.volumes, ++number));
    Json volumes = Json::array();
    // Volumes are numbered from 1 again, independently of the pools.
    number = 0;
    for (auto const& volume : storage.volumes) {
        // A volume whose pool id matches no pool is reported as "basic"; when several pools share
        // that id, the last one wins.
        std::string device_type = "basic";
        for (auto const& pool : storage.pools) {
            if (pool.id == volume.pool)
                device_type = pool.raid_type;
        }
        volumes.push_back(volume_json(volume, ++number, device_type));
    }
    return ok({
        { "detected_pools", Json::array() },
        { "disks", std::move(disks) },
        { "env", {
                     { "bay_number", std::to_string(storage.disks.size()) },
                     { "fs_acting", false },
                     { "is_space_actioning", false },
                     { "model_name", call.state.system.device.model },
                 } },
        { "missing_pools", Json::array() },
        { "ports", Json::array() },
        { "sharedCaches", Json::array() },
        { "ssdCaches", Json::array() },
        { "storagePools", std::move(pools) },
        { "volumes", std::move(volumes) },
    });
}

}

void register_storage(Registry& registry)
{
    registry.add("SYNO.Storage.CGI.Storage", "load_info", Access::Admin, load_info);
}

}
