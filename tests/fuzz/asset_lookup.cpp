// A page request path as the window's asset scheme answers it, over the fixture
// page's table: an answer is always an entry of the table, served whole.

#include "window/asset_table.h"

#include "fuzz_support.h"

#include <algorithm>
#include <string>

namespace tarvelo {
AssetTable const& fixture_asset_table();
}

using namespace tarvelo;

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    auto const path = fuzzing::text_of(data, size);
    auto const& table = fixture_asset_table();

    if (auto const* entry = table.find(path))
        FUZZ_REQUIRE(entry->path == path);
    (void)normalise_request_path(path);

    auto const served = table.serve(path);
    if (!served)
        return 0;
    auto const* entry = table.find(served->path);
    FUZZ_REQUIRE(entry != nullptr);
    FUZZ_REQUIRE(std::ranges::any_of(table.entries(), [&](AssetEntry const& each) { return each.path == served->path; }));
    FUZZ_REQUIRE(table.get(served->path) == served->content);
    FUZZ_REQUIRE(!served->mime_type.empty());
    return 0;
}
