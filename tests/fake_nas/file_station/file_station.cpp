// SYNO.FileStation.*: shared folders, listings, information on paths, folder
// creation, renaming, deleting, copying and moving, compressing, share links and
// downloads, over the in-memory tree of tree.h. Per-path problems travel
// as `error.errors`, a list of {code, path}, as DSM sends them.

#include "fake_nas/file_station/replies.h"

namespace tarvelo::fake {

void register_file_station(Registry& registry)
{
    files::register_listing(registry);
    files::register_edits(registry);
    files::register_links(registry);
}

}
