/*
 * Builds the administration calls as DsmRequest values or compound sub-requests without sending
 * anything. It covers Docker containers, packages and their three-step installation, users,
 * groups, quotas and permissions. Reads go through entry_read and changes through entry_post,
 * except Docker's start and stop, which use entry_write. The quota and permission writes are plain
 * JSON objects that the caller gathers into one compound request.
 */
#include "admin/requests.h"

namespace tarvelo::admin {

namespace {

// A text as the JSON string the installation APIs read: quoted, escaped, and invalid
// UTF-8 replaced rather than refused.
std::string json_string(std::string const& text)
{
    return Json(text).dump(-1, ' ', false, Json::error_handler_t::replace);
}

}

namespace docker {

DsmRequest list()
{
    return entry_read("SYNO.Docker.Container", "1", "list", { { "limit", "-1" }, { "offset", "0" }, { "type", "all" } });
}

DsmRequest get(std::string const& name)
{
    return entry_read("SYNO.Docker.Container", "1", "get", { { "name", name } });
}

DsmRequest start(std::string const& name)
{
    return entry_write("SYNO.Docker.Container", "1", "start", { { "name", name } });
}

DsmRequest stop(std::string const& name)
{
    return entry_write("SYNO.Docker.Container", "1", "stop", { { "name", name } });
}

DsmRequest resources()
{
    return entry_read("SYNO.Docker.Container.Resource", "1", "get");
}

}

namespace packages {

DsmRequest list_installed()
{
    return entry_read("SYNO.Core.Package", "2", "list", { { "additional", installed_fields } });
}

DsmRequest list_server()
{
    return entry_read("SYNO.Core.Package.Server", "2", "list", { { "blforcereload", "false" } });
}

DsmRequest uninstall(std::string const& id)
{
    return entry_post("SYNO.Core.Package.Uninstallation", "1", "uninstall", { { "id", id } });
}

DsmRequest start(std::string const& id)
{
    return entry_post("SYNO.Core.Package.Control", "1", "start", { { "id", id } });
}

DsmRequest stop(std::string const& id)
{
    return entry_post("SYNO.Core.Package.Control", "1", "stop", { { "id", id } });
}

DsmRequest start_download(InstallRequest const& install)
{
    // The name, url and operation texts go JSON-quoted, so an id abc is sent as "abc" with its
    // quotes. filesize is the plain decimal byte count, and type and blqinst are fixed.
    DsmParameters own {
        { "name", json_string(install.id) },
        { "url", json_string(install.url) },
        { "filesize", std::to_string(install.size) },
        { "type", "0" },
        { "blqinst", "false" },
        { "operation", json_string("install") },
    };
    // An empty checksum leaves the member out entirely instead of sending an empty quoted string.
    if (!install.checksum.empty())
        own["checksum"] = json_string(install.checksum);
    return entry_post("SYNO.Core.Package.Installation", "1", "install", std::move(own));
}

DsmRequest check_download(std::string const& taskid)
{
    // The task id goes JSON-quoted, like the other installation texts.
    return entry_post("SYNO.Core.Package.Installation.Download", "1", "check", { { "taskid", json_string(taskid) } });
}

DsmRequest install_file(std::string const& filename, std::string const& volume)
{
    // The last step names the file by `path` together with its volume, both quoted, on the same
    // install method that start_download uses.
    return entry_post("SYNO.Core.Package.Installation", "1", "install", { { "path", json_string(filename) }, { "volume", json_string(volume) } });
}

}

namespace users {

DsmRequest list(std::uint32_t offset, std::uint32_t limit)
{
    // offset and limit are sent as decimal texts; the header's defaults ask for the first 200
    // local users.
    return entry_read("SYNO.Core.User", "1", "list",
        { { "type", "local" }, { "offset", std::to_string(offset) }, { "limit", std::to_string(limit) }, { "additional", list_fields } });
}

DsmRequest get(std::string const& name)
{
    return entry_read("SYNO.Core.User", "1", "get", { { "name", name }, { "additional", get_fields } });
}

DsmRequest create(std::string const& name, std::string const& password, std::string const& email, std::string const& description)
{
    DsmParameters own { { "name", name }, { "password", password } };
    // Empty email and description are omitted, so create can never set them to empty text.
    if (!email.empty())
        own["email"] = email;
    if (!description.empty())
        own["description"] = description;
    return entry_post("SYNO.Core.User", "1", "create", std::move(own));
}

DsmRequest edit(std::string const& name, std::optional<std::string> const& email, std::optional<std::string> const& description)
{
    DsmParameters own { { "name", name } };
    // Unlike create, a present but empty text is sent, which lets edit clear a member; an absent
    // one is left unsent.
    if (email)
        own["email"] = *email;
    if (description)
        own["description"] = *description;
    return entry_post("SYNO.Core.User", "1", "set", std::move(own));
}

DsmRequest remove(std::string const& name)
{
    return entry_post("SYNO.Core.User", "1", "delete", { { "name", name } });
}

DsmRequest set_enabled(std::string const& name, bool enabled)
{
    // The flag is sent inverted: enabling sends expired "false", and disabling sends expired
    // "true".
    return entry_post("SYNO.Core.User", "1", "set", { { "name", name }, { "expired", enabled ? "false" : "true" } });
}

}

namespace groups {

DsmRequest list()
{
    // The page is fixed at offset 0 and limit 200, so only the first 200 groups are asked for.
    return entry_read("SYNO.Core.Group", "1", "list", { { "type", "local" }, { "offset", "0" }, { "limit", "200" } });
}

DsmRequest members(std::string const& group)
{
    // The group name travels under both `group` and `group_name`.
    return entry_read("SYNO.Core.Group.Member", "1", "list", { { "group", group }, { "group_name", group }, { "offset", "0" }, { "limit", "200" } });
}

}

namespace quotas {

DsmRequest by_user(std::string const& name)
{
    return entry_read("SYNO.Core.Quota", "1", "get", { { "user", name } });
}

DsmRequest by_name(std::string const& name)
{
    return entry_read("SYNO.Core.Quota", "1", "get", { { "name", name } });
}

Json set(std::string const& user, std::string const& volume, std::uint64_t quota_mb)
{
    // The quota is shifted from MiB to bytes, so 1024 MiB becomes 1073741824. Above largest_mb the
    // shift loses top bits: 2^44 MiB would be 2^64 bytes, which wraps to 0, so callers check the
    // size first.
    return {
        { "api", "SYNO.Core.Quota" },
        { "method", "set" },
        { "name", user },
        { "user_quota", Json::array({ { { "quota", quota_mb << 20 }, { "volume", volume } } }) },
        { "version", 1 },
    };
}

}

namespace permissions {

DsmRequest share_list()
{
    return entry_read("SYNO.Core.Share", "1", "list");
}

DsmRequest app_list()
{
    return entry_read("SYNO.Core.AppPriv.App", "2", "list");
}

Json list_by_user(std::string const& name)
{
    return { { "api", "SYNO.Core.Share.Permission" }, { "method", "list_by_user" }, { "name", name }, { "user_group_type", "local_user" },
        { "version", 1 } };
}

Json set(std::string const& share, std::string const& user, std::string const& perm)
{
    // Exact, case-sensitive comparisons: "ro" sets only is_readonly, and "RO" sets no flag.
    Json entry = { { "is_deny", perm == "deny" }, { "is_readonly", perm == "ro" }, { "is_writable", perm == "rw" }, { "name", user } };
    return { { "api", "SYNO.Core.Share.Permission" }, { "method", "set" }, { "name", share }, { "permissions", Json::array({ entry }) },
        { "user_group_type", "local_user" }, { "version", 1 } };
}

Json rules_of(std::string const& app_id)
{
    return { { "api", "SYNO.Core.AppPriv.Rule" }, { "app_id", app_id }, { "method", "list" }, { "version", 1 } };
}

Json set_rule(std::string const& app_id, std::string const& user, std::string const& action)
{
    // The delete carries the entity at the top level, while the set below wraps it in a
    // one-element `rules` list with its allow and deny lists.
    if (action != "allow" && action != "deny")
        return { { "api", "SYNO.Core.AppPriv.Rule" }, { "app_id", app_id }, { "entity_name", user }, { "entity_type", "user" },
            { "method", "delete" }, { "version", 1 } };
    auto all = Json::array({ "all" });
    Json rule = { { "allow_ip", action == "allow" ? all : Json::array() }, { "app_id", app_id },
        { "deny_ip", action == "deny" ? all : Json::array() }, { "entity_name", user }, { "entity_type", "user" } };
    return { { "api", "SYNO.Core.AppPriv.Rule" }, { "method", "set" }, { "rules", Json::array({ rule }) }, { "version", 1 } };
}

}

}
