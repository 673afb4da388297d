// Brotli decompression: whole streams decode across many steps; damaged, cut-short
// and empty ones decode to nothing.

#include "platform/compression.h"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <string>

namespace tarvelo {
namespace {

std::string compressed(std::string const& text)
{
    std::string out(BrotliEncoderMaxCompressedSize(text.size()), '\0');
    std::size_t size = out.size();
    bool const done = BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT, text.size(),
        reinterpret_cast<std::uint8_t const*>(text.data()), &size, reinterpret_cast<std::uint8_t*>(out.data()));
    EXPECT_TRUE(done);
    out.resize(size);
    return out;
}

TEST(Compression, BrotliStreamsDecodeWholeOrNotAtAll)
{
    // Larger than one 4,096-byte step in and out.
    std::string text;
    for (int line = 0; text.size() < 200'000; ++line)
        text += "<p>line " + std::to_string(line * 7919 % 100'003) + "</p>\n";
    std::string const good = compressed(text);
    ASSERT_GT(good.size(), 4096u);
    std::string const truncated = good.substr(0, good.size() / 2);
    std::string garbage = good;
    for (std::size_t i = 0; i < garbage.size(); i += 3)
        garbage[i] = static_cast<char>(garbage[i] ^ 0x5a);

    auto const decoded = decompress_brotli(good);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(std::string(decoded->begin(), decoded->end()), text);
    EXPECT_FALSE(decompress_brotli(truncated));
    EXPECT_FALSE(decompress_brotli(garbage));
    EXPECT_FALSE(decompress_brotli(""));
}

}
}
