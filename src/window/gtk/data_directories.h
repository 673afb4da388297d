#pragma once
// Where the web view keeps its website data (local storage, caches) between runs.

#include <string>

namespace tarvelo::gtk {

// $XDG_DATA_HOME/{identifier}, else ~/.local/share/{identifier}.
std::string website_data_directory(std::string const& identifier);
// $XDG_CACHE_HOME/{identifier}, else ~/.cache/{identifier}.
std::string website_cache_directory(std::string const& identifier);

}
