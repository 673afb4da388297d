#include "window/gtk/data_directories.h"

#include <glib.h>

namespace tarvelo::gtk {

namespace {

// GLib reads the XDG variables and falls back to the home folder's defaults; a
// relative XDG value is ignored as the base-directory rules ask.
std::string below(char const* base, std::string const& identifier)
{
    char* path = g_build_filename(base, identifier.c_str(), nullptr);
    std::string text = path;
    g_free(path);
    return text;
}

}

std::string website_data_directory(std::string const& identifier) { return below(g_get_user_data_dir(), identifier); }
std::string website_cache_directory(std::string const& identifier) { return below(g_get_user_cache_dir(), identifier); }

}
