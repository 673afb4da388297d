/*
 * Builds and searches the in-memory tree of folders and files that the fake device serves.
 * components_of splits paths and ignores empty pieces, and parent_of, base_name_of, find and
 * add_folder all walk those components from the root. add_folder and add_file create whatever is
 * missing and replace a same-named entry of the wrong kind. Each new node is stamped with the next
 * value of the tree's clock. default_file_tree and demo_file_tree fill a fresh tree through these
 * calls, so their timestamps follow the order of the calls.
 */
#include "fake_nas/file_station/tree.h"

#include <algorithm>

namespace tarvelo::fake {

FileNode* FileNode::child(std::string_view child_name)
{
    // A linear scan that returns the first child whose name matches.
    auto found = std::ranges::find(children, child_name, &FileNode::name);
    return found == children.end() ? nullptr : &*found;
}

FileNode const* FileNode::child(std::string_view child_name) const
{
    auto found = std::ranges::find(children, child_name, &FileNode::name);
    return found == children.end() ? nullptr : &*found;
}

std::uint64_t FileNode::total_size() const
{
    // A file gives its own size. Folders sum recursively, so an empty folder gives 0.
    if (!is_directory)
        return size;
    std::uint64_t sum = 0;
    for (auto const& entry : children)
        sum += entry.total_size();
    return sum;
}

std::vector<std::string> components_of(std::string_view path)
{
    std::vector<std::string> parts;
    while (!path.empty()) {
        auto slash = path.find('/');
        // For "/a//b/", the pieces "", "a", "" and "b" are cut in turn, and only "a" and "b" are
        // kept.
        auto part = path.substr(0, slash);
        if (!part.empty())
            parts.emplace_back(part);
        if (slash == std::string_view::npos)
            break;
        path.remove_prefix(slash + 1);
    }
    return parts;
}

std::string parent_of(std::string_view path)
{
    auto parts = components_of(path);
    std::string parent;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i)
        parent += "/" + parts[i];
    // The root and any one-component path both get "/" as parent: "/docs/readme.txt" gives
    // "/docs", and "/docs" gives "/".
    return parent.empty() ? "/" : parent;
}

std::string base_name_of(std::string_view path)
{
    auto parts = components_of(path);
    // Empty for "/" and for the empty path.
    return parts.empty() ? std::string() : parts.back();
}

std::string join_path(std::string_view folder, std::string_view name)
{
    std::string path(folder);
    // Trailing slashes go first, so joining "/" and "docs" gives "/docs", not "//docs".
    while (!path.empty() && path.back() == '/')
        path.pop_back();
    return path + "/" + std::string(name);
}

FileNode* FileTree::find(std::string_view path)
{
    // Reuses the const lookup; casting back is allowed because the tree itself is not const in
    // this overload.
    return const_cast<FileNode*>(std::as_const(*this).find(path));
}

FileNode const* FileTree::find(std::string_view path) const
{
    // Relative paths are never found, and "/" itself gives the root.
    if (!path.starts_with('/'))
        return nullptr;
    FileNode const* node = &root;
    for (auto const& part : components_of(path)) {
        // A path that goes on past a file fails.
        if (!node->is_directory)
            return nullptr;
        node = node->child(part);
        if (!node)
            return nullptr;
    }
    return node;
}

std::int64_t FileTree::tick()
{
    // Answers the current value and then advances it, so each call gets the next number.
    return clock++;
}

FileNode& FileTree::add_folder(std::string_view path)
{
    FileNode* node = &root;
    for (auto const& part : components_of(path)) {
        FileNode* next = node->child(part);
        // A file that stands where a folder is needed is removed and replaced by an empty folder.
        if (!next || !next->is_directory) {
            if (next)
                std::erase_if(node->children, [&](FileNode const& entry) { return entry.name == part; });
            auto now = tick();
            node->children.push_back(FileNode { part, true, 0, std::nullopt, now, now });
            next = &node->children.back();
        }
        node = next;
    }
    return *node;
}

FileNode& FileTree::add_file(std::string_view path, std::uint64_t size, std::optional<std::string> content)
{
    // Missing parent folders are made first, each with its own tick, before the file gets its
    // tick.
    FileNode& folder = add_folder(parent_of(path));
    auto name = base_name_of(path);
    // Any entry of that name goes, including a folder with its contents, so adding a file replaces
    // an entry rather than duplicating it.
    std::erase_if(folder.children, [&](FileNode const& entry) { return entry.name == name; });
    if (content)
        size = content->size();
    auto now = tick();
    folder.children.push_back(FileNode { name, false, size, std::move(content), now, now });
    return folder.children.back();
}

FileTree default_file_tree()
{
    FileTree tree;
    tree.add_file("/docs/readme.txt", 0, "Files of the fake device.\n");
    tree.add_file("/docs/Projects/plan.txt", 0, "1. List\n2. Rename\n3. Share\n");
    tree.add_folder("/docs/Archive");
    tree.add_file("/photo/2026/beach.jpg", 245'760);
    tree.add_file("/photo/2026/harbour.jpg", 198'112);
    tree.add_file("/video/Movies/Harbour Lights (2024).mp4", 1'288'490'188);
    return tree;
}

FileTree demo_file_tree()
{
    FileTree tree;
    tree.add_file("/home/Documents/Welcome.txt", 0, "Welcome to the demo device.\nEverything here lives in memory.\n");
    tree.add_file("/home/Documents/Budget 2026.xlsx", 48'213);
    tree.add_file("/home/Documents/Trip notes.md", 0, "# Lisbon\n- tram 28\n- pastel de nata\n");
    tree.add_file("/home/Downloads/driver-installer.zip", 12'582'912);
    tree.add_folder("/home/Desktop");
    tree.add_file("/photo/2026/Lisbon/tram.jpg", 3'145'728);
    tree.add_file("/photo/2026/Lisbon/sunset.jpg", 2'883'584);
    tree.add_file("/photo/2026/Lisbon/harbour.heic", 1'966'080);
    tree.add_file("/photo/2025/Winter/snow.png", 5'242'880);
    tree.add_file("/video/Movies/Harbour Lights (2024).mp4", 1'288'490'188);
    tree.add_file("/video/Movies/The Quiet Orbit (2023).mkv", 4'187'593'113);
    tree.add_file("/video/Series/Night Shift/Season 1/Night Shift S01E01.mkv", 734'003'200);
    tree.add_file("/video/Series/Night Shift/Season 1/Night Shift S01E02.mkv", 712'441'856);
    tree.add_file("/video/Home/Birthday.mov", 268'435'456);
    tree.add_file("/music/Lumen Drift/Northern Lines/01 - First Light.flac", 31'457'280);
    tree.add_file("/music/Lumen Drift/Northern Lines/02 - Platform Nine.flac", 28'311'552);
    tree.add_file("/music/Lumen Drift/Northern Lines/03 - Last Train.mp3", 8'388'608);
    tree.add_file("/music/Singles/Paper Boats.m4a", 6'291'456);
    tree.add_file("/public/Shared with family.txt", 0, "Anyone signed in can read this folder.\n");
    tree.add_folder("/docker/containers");
    return tree;
}

}
