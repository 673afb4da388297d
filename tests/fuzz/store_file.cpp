// A store file's text as the store reads it: a JSON object of sealed texts, each
// opened with a user's key. Anything else is a damaged file, never a crash, and an
// entry opens only to valid UTF-8.

#include "base/utf8.h"
#include "store/encrypted_store.h"

#include "fuzz_support.h"

#include <string>

using namespace tarvelo;

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    auto const map = store::read_store_text(fuzzing::text_of(data, size));
    if (!map)
        return 0;
    static store::UserKey const key(32, '\x5a');
    for (auto const& [name, sealed] : *map) {
        auto const opened = store::open_entry(key, sealed);
        if (opened)
            FUZZ_REQUIRE(!utf8::find_malformation(*opened));
        else
            FUZZ_REQUIRE(!opened.error().empty());
    }
    return 0;
}
