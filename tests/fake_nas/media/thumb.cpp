// SYNO.FileStation.Thumb: the thumbnail of a file, as image bytes. The path travels
// as plain text; `size` ("small", "medium", "large", "original") is accepted and the
// fake answers the same picture for every size.

#include "fake_nas/file_station/replies.h"
#include "fake_nas/media/media.h"

namespace tarvelo::fake {

namespace {

bool is_picture(std::string const& name)
{
    FileNode probe { name };
    auto extension = files::extension_of(probe);
    return extension == "JPG" || extension == "JPEG" || extension == "PNG";
}

Json thumbnail(Call& call)
{
    auto path = call.param("path");
    auto const* node = call.state.file_station.files.find(path);
    if (!node || node == &call.state.file_station.files.root || node->is_directory)
        return fail(files::file_error::no_such_file);
    RawReply reply;
    if (auto found = call.state.media.thumbnails.find(path); found != call.state.media.thumbnails.end()) {
        reply.content_type = found->second.content_type;
        reply.read = [bytes = found->second.bytes](std::uint64_t offset, std::size_t length) {
            return offset >= bytes.size() ? std::string() : bytes.substr(offset, length);
        };
        reply.length = found->second.bytes.size();
    } else if (node->content && is_picture(node->name)) {
        reply.content_type = node->name.ends_with(".png") || node->name.ends_with(".PNG") ? "image/png" : "image/jpeg";
        reply.read = [bytes = *node->content](std::uint64_t offset, std::size_t length) {
            return offset >= bytes.size() ? std::string() : bytes.substr(offset, length);
        };
        reply.length = node->content->size();
    } else {
        return fail(files::file_error::no_such_file);
    }
    call.raw_reply = std::move(reply);
    return ok();
}

}

void register_media(Registry& registry)
{
    // Picture elements of a page carry the session id alone.
    registry.add("SYNO.FileStation.Thumb", "get", Access::SessionIdOnly, thumbnail);
}

}
