// SYNO.Foto.* (the personal space) and SYNO.FotoTeam.* (the shared space) over the
// in-memory library of library.h: browsing, counting and searching items, albums and
// their edits, details, ratings, deleting, passphrase shares, thumbnails and downloads.

#include "fake_nas/photos/replies.h"

namespace tarvelo::fake {

void register_photos(Registry& registry)
{
    photos::register_browse(registry);
    photos::register_albums(registry);
    photos::register_files(registry);
}

}
