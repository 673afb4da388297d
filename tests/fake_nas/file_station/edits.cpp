// SYNO.FileStation.CreateFolder, .Rename, .Delete, .CopyMove and .Compress.
//
// Delete, CopyMove and Compress are background tasks on real devices: "start"
// answers a task id and "status" reports the outcome. Here the work is done at
// "start", so the next listing already shows it; "status" answers how it went.

#include "fake_nas/file_station/replies.h"

#include <algorithm>
#include <cstdio>

namespace tarvelo::fake::files {

namespace {

// --- SYNO.FileStation.CreateFolder, .Rename --------------------------------------

Json create_folder(Call& call)
{
    // Folder paths and names are parallel lists: the i-th name is made inside the i-th folder. A
    // count mismatch, or no folder at all, fails as a bad parameter before the tree changes.
    auto& tree = tree_of(call);
    auto folder_paths = paths_of(call.param("folder_path"));
    auto names = paths_of(call.param("name"));
    if (folder_paths.empty() || folder_paths.size() != names.size())
        return fail(dsm_error::bad_parameter);
    auto force_parent = call.param("force_parent") == "true";
    Json folders = Json::array();
    // Pairs are handled one at a time, and a failure returns at once. Folders made for earlier
    // pairs stay in the tree, even though the reply reports failure.
    for (std::size_t i = 0; i < names.size(); ++i) {
        auto const& parent_path = folder_paths[i];
        auto const& name = names[i];
        // The reply path is built from the canonical parent, while the lookup below uses the
        // parent path as given.
        auto path = join_path(canonical(parent_path), name);
        if (!is_legal_name(name))
            return fail_with(file_error::create_folder_failed, { path_error(file_error::illegal_file_name, path) });
        FileNode* parent = tree.find(parent_path);
        // With `force_parent`, missing folders below an existing shared folder are made.
        auto parts = components_of(parent_path);
        // For example, with force_parent set, "/photo/a/b" qualifies when the share "photo"
        // exists. "/nope/a" does not, since "nope" is no child of the root. A bare "/photo" has
        // one part, so it is never made here.
        if (!parent && force_parent && parts.size() >= 2 && tree.root.child(parts.front()))
            parent = &tree.add_folder(parent_path);
        if (!parent || !parent->is_directory)
            return fail_with(file_error::create_folder_failed, { path_error(file_error::no_such_file, parent_path) });
        if (parent == &tree.root) // shared folders are made in the control panel, not here
            return fail_with(file_error::create_folder_failed, { path_error(file_error::operation_not_permitted, path) });
        // A file and a folder clash alike, so an existing entry of either kind with this name
        // gives file_exists.
        if (parent->child(name))
            return fail_with(file_error::create_folder_failed, { path_error(file_error::file_exists, path) });
        // Creation and modification share one tick. The owner falls back to "admin" when the call
        // carries no signed-in account.
        auto now = tree.tick();
        parent->children.push_back(FileNode { name, true, 0, std::nullopt, now, now, call.account.value_or("admin") });
        folders.push_back({ { "isdir", true }, { "name", name }, { "path", path } });
    }
    return ok({ { "folders", std::move(folders) } });
}

// As in create_folder, pairs are applied in order, and renames done before a failing pair are
// kept.
Json rename(Call& call)
{
    auto& tree = tree_of(call);
    auto paths = paths_of(call.param("path"));
    auto names = paths_of(call.param("name"));
    if (paths.empty() || paths.size() != names.size())
        return fail(dsm_error::bad_parameter);
    Json files = Json::array();
    for (std::size_t i = 0; i < paths.size(); ++i) {
        auto const& path = paths[i];
        auto const& name = names[i];
        FileNode* node = tree.find(path);
        // The root has no name to change, so it answers no_such_file like a missing path.
        if (!node || node == &tree.root)
            return fail_with(file_error::rename_failed, { path_error(file_error::no_such_file, path) });
        if (is_share(path))
            return fail_with(file_error::rename_failed, { path_error(file_error::operation_not_permitted, path) });
        if (!is_legal_name(name))
            return fail_with(file_error::rename_failed, { path_error(file_error::illegal_file_name, path) });
        auto parent_path = parent_of(path);
        FileNode* parent = tree.find(parent_path);
        auto new_path = join_path(parent_path, name);
        // Keeping the current name is not a clash with itself, so only a different name is checked
        // against the siblings.
        if (name != node->name && parent->child(name))
            return fail_with(file_error::rename_failed, { path_error(file_error::file_exists, new_path) });
        // The node is renamed in place, so its children go along under the new path.
        node->name = name;
        node->modified = tree.tick();
        files.push_back({ { "isdir", node->is_directory }, { "name", name }, { "path", new_path } });
    }
    return ok({ { "files", std::move(files) } });
}

// --- Background tasks ------------------------------------------------------------

std::string new_task_id(FileTree& tree)
{
    // The id joins the tree clock in 8 hex digits and the task counter in 6. For example, clock 5
    // and counter 3 give "FileStation_00000005000003"; the counter's increment keeps ids distinct
    // within one tick.
    char text[32];
    std::snprintf(text, sizeof text, "FileStation_%08llX%06llX", static_cast<unsigned long long>(tree.clock),
        static_cast<unsigned long long>(tree.next_task++));
    return text;
}

// A start reply always succeeds with a task id. A failed operation shows only when "status"
// returns the stored outcome.
Json start_task(FileTree& tree, Json outcome)
{
    auto id = new_task_id(tree);
    tree.tasks[id] = std::move(outcome);
    return ok({ { "taskid", id } });
}

// The stored envelope is answered as it is, on every status call, until "stop" erases it.
Json task_status(Call& call)
{
    auto& tree = tree_of(call);
    auto found = tree.tasks.find(call.param("taskid"));
    if (found == tree.tasks.end())
        return fail(file_error::no_such_task);
    return found->second;
}

Json task_stop(Call& call)
{
    auto& tree = tree_of(call);
    // erase returns the number removed, so 0 means the id was unknown.
    if (!tree.tasks.erase(call.param("taskid")))
        return fail(file_error::no_such_task);
    return ok();
}

// Takes the entry at `path` out of its folder.
std::optional<FileNode> take(FileTree& tree, std::string const& path)
{
    // Either a missing parent or a missing name yields nullopt. Erasing from the parent's children
    // may move the other entries of that vector in memory.
    FileNode* parent = tree.find(parent_of(path));
    auto name = base_name_of(path);
    if (!parent)
        return std::nullopt;
    auto found = std::ranges::find(parent->children, name, &FileNode::name);
    if (found == parent->children.end())
        return std::nullopt;
    FileNode node = std::move(*found);
    parent->children.erase(found);
    return node;
}

Json delete_start(Call& call)
{
    auto& tree = tree_of(call);
    auto paths = paths_of(call.param("path"));
    Json errors = Json::array();
    std::uint64_t files = 0;
    // Deletion is not all or nothing. Valid paths are removed even when others fail, and then the
    // stored outcome is delete_failed listing only the failures.
    for (auto const& path : paths) {
        FileNode const* node = tree.find(path);
        if (!node || node == &tree.root) {
            errors.push_back(path_error(file_error::no_such_file, path));
            continue;
        }
        if (is_share(path)) {
            errors.push_back(path_error(file_error::operation_not_permitted, path));
            continue;
        }
        // Only the named entries are counted, not what a deleted folder held.
        ++files;
        take(tree, path);
    }
    if (!errors.empty())
        return start_task(tree, fail_with(file_error::delete_failed, std::move(errors)));
    // Both path members name the last requested path. An empty path list stores a success with 0
    // processed.
    return start_task(tree, ok({
                                { "finished", true },
                                { "path", paths.empty() ? "" : paths.back() },
                                { "processed_num", files },
                                { "processing_path", paths.empty() ? "" : paths.back() },
                                { "progress", 1 },
                                { "total", files },
                            }));
}

Json copy_move_start(Call& call)
{
    auto& tree = tree_of(call);
    auto paths = paths_of(call.param("path"));
    auto destination_path = call.param("dest_folder_path");
    bool const move = call.param("remove_src") == "true";
    auto const overwrite = call.param("overwrite"); // "true", "false" (skip), or absent (refuse)
    int const failed = move ? file_error::move_failed : file_error::copy_failed;

    // The destination is checked once, before any source. A missing, non-folder or root
    // destination fails the whole task with destination_error.
    FileNode const* destination = tree.find(destination_path);
    if (!destination || !destination->is_directory)
        return start_task(tree, fail_with(file_error::destination_error, { path_error(file_error::no_such_file, destination_path) }));
    if (destination == &tree.root)
        return start_task(tree, fail_with(file_error::destination_error, { path_error(file_error::operation_not_permitted, destination_path) }));

    Json errors = Json::array();
    // The code starts as copy or move failed. Each overwrite or kind conflict replaces it, so the
    // last conflict seen decides it; missing sources never change it.
    int code = failed;
    std::uint64_t bytes = 0;
    for (auto const& source_path : paths) {
        FileNode const* source = tree.find(source_path);
        if (!source || source == &tree.root) {
            errors.push_back(path_error(file_error::no_such_file, source_path));
            continue;
        }
        if (move && is_share(source_path)) {
            errors.push_back(path_error(file_error::operation_not_permitted, source_path));
            continue;
        }
        auto target_path = join_path(canonical(destination_path), source->name);
        // A source already in the destination is skipped without an error and adds no bytes.
        if (canonical(source_path) == target_path)
            continue; // onto itself: nothing to do
        if (is_within(destination_path, source_path)) {
            errors.push_back(path_error(file_error::illegal_name_or_path, source_path));
            continue;
        }
        // With overwrite "false", existing targets are skipped. Any value other than "true"
        // refuses with overwrite_not_given. With "true", only an entry of the same kind, file or
        // folder, is replaced.
        FileNode const* existing = tree.find(target_path);
        if (existing) {
            if (overwrite == "false")
                continue;
            if (overwrite != "true") {
                code = file_error::overwrite_not_given;
                errors.push_back(path_error(file_error::file_exists, target_path));
                continue;
            }
            if (existing->is_directory != source->is_directory) {
                code = file_error::file_folder_conflict;
                errors.push_back(path_error(file_error::file_exists, target_path));
                continue;
            }
        }
        // Bytes are counted from the source before it is taken out. For a folder, total_size
        // covers what it holds.
        bytes += source->total_size();
        // A move takes the node out of its folder; a copy duplicates the node along with its
        // children.
        FileNode moving = move ? *take(tree, source_path) : *source;
        // The existing target goes only after the source is taken, so a replaced entry is gone
        // before the newcomer is added.
        if (existing)
            take(tree, target_path);
        // Only the top entry gets a new modification time; entries inside it keep theirs.
        moving.modified = tree.tick();
        // Found again: taking entries out may have moved the folder in memory.
        tree.find(destination_path)->children.push_back(std::move(moving));
    }
    if (!errors.empty())
        return start_task(tree, fail_with(code, std::move(errors)));
    return start_task(tree, ok({
                                { "dest_folder_path", destination_path },
                                { "finished", true },
                                { "path", paths.empty() ? "" : paths.back() },
                                { "processed_size", bytes },
                                { "processing_path", paths.empty() ? "" : paths.back() },
                                { "progress", 1 },
                                { "total", bytes },
                            }));
}

Json compress_start(Call& call)
{
    auto& tree = tree_of(call);
    auto paths = paths_of(call.param("path"));
    auto archive_path = call.param("dest_file_path");
    auto name = base_name_of(archive_path);
    Json errors = Json::array();
    // The archive size is this record plus the sources' total sizes: two files of 100 and 50 bytes
    // give 172.
    std::uint64_t bytes = 22; // an empty zip archive's end record
    for (auto const& path : paths) {
        FileNode const* node = tree.find(path);
        if (!node || node == &tree.root)
            errors.push_back(path_error(file_error::no_such_file, path));
        else
            bytes += node->total_size();
    }
    // The archive's folder must exist, be a folder and not be the root, and its name must be
    // legal. Otherwise the path answers no_such_file.
    FileNode* folder = tree.find(parent_of(archive_path));
    if (!folder || !folder->is_directory || folder == &tree.root || !is_legal_name(name))
        errors.push_back(path_error(file_error::no_such_file, archive_path));
    else if (folder->child(name))
        errors.push_back(path_error(file_error::file_exists, archive_path));
    // An empty source list also fails, with an empty path in its error.
    if (paths.empty())
        errors.push_back(path_error(file_error::no_such_file, ""));
    if (!errors.empty())
        return start_task(tree, fail_with(file_error::compress_failed, std::move(errors)));
    auto now = tree.tick();
    // The archive is a file with a size and no stored content, so Download serves it generated
    // bytes.
    folder->children.push_back(FileNode { name, false, bytes, std::nullopt, now, now, call.account.value_or("admin") });
    return start_task(tree, ok({ { "dest_file_path", archive_path }, { "finished", true } }));
}

}

void register_edits(Registry& registry)
{
    registry.add("SYNO.FileStation.CreateFolder", "create", Access::Session, create_folder);
    registry.add("SYNO.FileStation.Rename", "rename", Access::Session, rename);
    // All three task APIs read and erase one task map, so "status" answers any task id whichever
    // of them started it.
    for (auto const* api : { "SYNO.FileStation.Delete", "SYNO.FileStation.CopyMove", "SYNO.FileStation.Compress" }) {
        registry.add(api, "status", Access::Session, task_status);
        registry.add(api, "stop", Access::Session, task_stop);
    }
    registry.add("SYNO.FileStation.Delete", "start", Access::Session, delete_start);
    registry.add("SYNO.FileStation.CopyMove", "start", Access::Session, copy_move_start);
    registry.add("SYNO.FileStation.Compress", "start", Access::Session, compress_start);
}

}
