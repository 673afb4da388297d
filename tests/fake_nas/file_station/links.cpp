// SYNO.FileStation.Sharing (share links) and SYNO.FileStation.Download (a file's
// bytes, stored or generated).

#include "fake_nas/file_station/replies.h"

#include <algorithm>

namespace tarvelo::fake::files {

namespace {

// --- SYNO.FileStation.Sharing ----------------------------------------------------

Json link_of(ShareLink const& link)
{
    // Only the id, the folder flag, the owner, the name, the path and the URL come from the link.
    // Every other member is a fixed value.
    return {
        { "app", { { "enable_upload", false }, { "is_folder", link.is_folder } } },
        { "date_available", "" },
        { "date_expired", "" },
        { "enable_upload", false },
        { "expire_times", 0 },
        { "has_password", false },
        { "id", link.id },
        { "isFolder", link.is_folder },
        { "limit_size", 0 },
        { "link_owner", link.owner },
        { "name", base_name_of(link.path) },
        { "path", link.path },
        { "project_name", "SYNO.SDS.App.FileStation3.Instance" },
        { "protect_groups", Json::array() },
        { "protect_type", "none" },
        { "protect_users", Json::array() },
        { "request_info", "" },
        { "request_name", "" },
        { "status", "valid" },
        { "uid", 1024 },
        { "url", link.url },
    };
}

std::string link_id()
{
    static constexpr char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
    // Each of the 9 token characters is mapped into the alphabet by its byte value modulo the
    // alphabet's length. sizeof less one leaves out the terminating NUL.
    auto token = random_token(9);
    for (auto& c : token)
        c = alphabet[static_cast<unsigned char>(c) % (sizeof(alphabet) - 1)];
    return token;
}

Json sharing_create(Call& call)
{
    auto& tree = tree_of(call);
    auto paths = paths_of(call.param("path"));
    if (paths.empty())
        return fail(dsm_error::bad_parameter);
    Json errors = Json::array();
    // Every path is checked before any link is made, so one missing path creates no links at all.
    for (auto const& path : paths) {
        auto const* node = tree.find(path);
        if (!node || node == &tree.root)
            errors.push_back(path_error(file_error::no_such_file, path));
    }
    if (!errors.empty())
        return fail_with(file_error::sharing_failed, std::move(errors));
    auto origin = std::string(call.scheme == Scheme::Https ? "https://" : "http://") + (call.host.empty() ? "127.0.0.1" : call.host);
    Json links = Json::array();
    bool has_folder = false;
    for (auto const& path : paths) {
        auto const* node = tree.find(path);
        auto id = link_id();
        // The link stores the canonical path, so later listings show that form whatever spelling
        // the call used.
        ShareLink link { id, canonical(path), (origin + "/sharing/").append(id), call.account.value_or("admin"), node->is_directory };
        has_folder = has_folder || link.is_folder;
        links.push_back(link_of(link));
        tree.links.push_back(std::move(link));
    }
    return ok({ { "has_folder", has_folder }, { "links", std::move(links) } });
}

Json sharing_list(Call& call)
{
    Json links = Json::array();
    for (auto const& link : tree_of(call).links)
        links.push_back(link_of(link));
    // The total counts every link, before offset and limit cut the page. A limit of 0 or less
    // reaches page as -1.
    auto total = links.size();
    auto offset = int_param(call, "offset", 0);
    auto limit = int_param(call, "limit", 0);
    return ok({ { "links", page(links, offset, limit <= 0 ? -1 : limit) }, { "offset", offset }, { "total", total } });
}

Json sharing_delete(Call& call)
{
    auto& links = tree_of(call).links;
    auto ids = call.param("id");
    std::size_t removed = 0;
    std::size_t start = 0;
    // Ids are split on commas. For "a,b", the first pass takes "a" (start 0, comma 1) and the
    // second takes "b" from start 2. A trailing comma yields one more, empty id.
    while (start <= ids.size()) {
        auto comma = ids.find(',', start);
        auto id = ids.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        removed += std::erase_if(links, [&](ShareLink const& link) { return link.id == id; });
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    // The call succeeds when at least one link went, so unknown ids beside a known one are
    // ignored.
    return removed ? ok() : fail(file_error::sharing_failed);
}

// --- SYNO.FileStation.Download ---------------------------------------------------

std::string content_type_of(std::string const& name)
{
    // The map is keyed in upper case, and a name whose extension has no entry answers
    // application/octet-stream.
    static std::map<std::string, std::string> const types {
        { "FLAC", "audio/flac" },
        { "HEIC", "image/heic" },
        { "JPG", "image/jpeg" },
        { "JPEG", "image/jpeg" },
        { "M4A", "audio/mp4" },
        { "MD", "text/markdown" },
        { "MKV", "video/x-matroska" },
        { "MOV", "video/quicktime" },
        { "MP3", "audio/mpeg" },
        { "MP4", "video/mp4" },
        { "PNG", "image/png" },
        { "TXT", "text/plain" },
        { "ZIP", "application/zip" },
    };
    // extension_of takes a node, so a node holding only the name is built to reuse it.
    FileNode probe { name };
    auto found = types.find(extension_of(probe));
    return found == types.end() ? "application/octet-stream" : found->second;
}

// The bytes of a file without stored content: the same every time, different at
// every offset, so that a client that drops or repeats a range is noticed.
// Byte p is (p * 131 + (p >> 8) * 7 + 17) mod 256, written a run of 256 at a time: within a
// run the second term is one constant, and the loop over the first is vectorised (a
// stream of a gigabyte must not be held back by the fake making its bytes).
std::string generated_bytes(std::uint64_t offset, std::size_t length)
{
    std::string bytes(length, '\0');
    auto* out = reinterpret_cast<unsigned char*>(bytes.data());
    for (std::size_t i = 0; i < length;) {
        auto position = offset + i;
        // Worked example for position 300: lift is 1 * 7 + 17 = 24, and first is 44, so the run
        // ends at the next multiple of 256. 44 * 131 gives 132 in a byte, and adding 24 makes 156,
        // which is (300 * 131 + 24) mod 256.
        auto lift = static_cast<unsigned char>((position >> 8) * 7 + 17);
        auto first = static_cast<unsigned>(position & 0xFF);
        auto run = std::min<std::size_t>(256 - first, length - i);
        for (std::size_t k = 0; k < run; ++k)
            out[i + k] = static_cast<unsigned char>(static_cast<unsigned char>((first + k) * 131) + lift);
        i += run;
    }
    return bytes;
}

Json download(Call& call)
{
    auto const& tree = tree_of(call);
    auto paths = paths_of(call.param("path"));
    // Exactly one path is served; several paths, or none, are a bad parameter.
    if (paths.size() != 1)
        return fail(dsm_error::bad_parameter);
    auto const* node = tree.find(paths.front());
    if (!node || node == &tree.root)
        return fail(file_error::no_such_file);
    if (node->is_directory) // a real device packs folders into a zip; the fake does not
        return fail(dsm_error::bad_parameter);
    RawReply reply;
    reply.content_type = content_type_of(node->name);
    // The length is the node's recorded size, whether or not content is stored.
    reply.length = node->size;
    // A name may hold anything a client created; quotes and line breaks would end the header.
    auto quoted_name = node->name;
    std::ranges::replace_if(quoted_name, [](char c) { return c == '"' || c == '\r' || c == '\n'; }, '_');
    reply.headers["Content-Disposition"] = "attachment; filename=\"" + quoted_name + "\"";
    if (node->content) {
        // The content is copied into the reader because it runs after the state lock is released.
        // Offsets past its end read as empty.
        reply.read = [content = *node->content](std::uint64_t offset, std::size_t length) {
            return offset >= content.size() ? std::string() : content.substr(offset, length);
        };
    } else {
        reply.read = generated_bytes;
    }
    if (node->cut_after) {
        // An empty piece ends the reply where it is: the connection closes short of its length.
        reply.read = [whole = std::move(reply.read), cut = *node->cut_after](std::uint64_t offset, std::size_t length) {
            return offset >= cut ? std::string() : whole(offset, static_cast<std::size_t>(std::min<std::uint64_t>(length, cut - offset)));
        };
    }
    call.raw_reply = std::move(reply);
    // With raw_reply set, this envelope is not what the client receives; the bytes are.
    return ok();
}

}

void register_links(Registry& registry)
{
    registry.add("SYNO.FileStation.Sharing", "create", Access::Session, sharing_create);
    registry.add("SYNO.FileStation.Sharing", "list", Access::Session, sharing_list);
    registry.add("SYNO.FileStation.Sharing", "delete", Access::Session, sharing_delete);
    // Only Download takes a bare `_sid`. The Sharing methods also require the session's token.
    registry.add("SYNO.FileStation.Download", "download", Access::SessionIdOnly, download);
}

}

// Gives code outside this file the same byte pattern that Download streams for files without
// stored content.
std::string tarvelo::fake::file_station_generated_bytes(std::uint64_t offset, std::size_t length)
{
    return files::generated_bytes(offset, length);
}
