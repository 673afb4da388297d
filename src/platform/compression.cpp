/*
 * Decodes a Brotli stream in 4,096-byte steps through a single decoder, adding each step's output
 * to the result and answering nothing on a decode error or a stream that ends early.
 */
#include "platform/compression.h"

#include <brotli/decode.h>

#include <algorithm>
#include <memory>

namespace tarvelo {

namespace {

constexpr std::size_t step_size = 4096;

}

std::optional<std::vector<std::uint8_t>> decompress_brotli(std::string_view compressed)
{
    std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> decoder(
        BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
    if (!decoder)
        return std::nullopt;
    std::vector<std::uint8_t> output;
    output.reserve(compressed.size());
    auto const* input = reinterpret_cast<std::uint8_t const*>(compressed.data());
    std::size_t remaining = compressed.size();
    std::uint8_t buffer[step_size];
    while (true) {
        std::size_t available_in = std::min(remaining, step_size);
        std::uint8_t const* next_in = input;
        std::size_t available_out = step_size;
        std::uint8_t* next_out = buffer;
        auto const result = BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
        // What was consumed is the input offered minus what the decoder left unread: if 4,096
        // bytes are offered and 96 remain, the input advances by 4,000.
        std::size_t const consumed = std::min(remaining, step_size) - available_in;
        input += consumed;
        remaining -= consumed;
        // Output is appended before the result is checked, so the last step's bytes are kept when
        // the stream succeeds.
        output.insert(output.end(), buffer, next_out);
        if (result == BROTLI_DECODER_RESULT_SUCCESS)
            return output;
        if (result == BROTLI_DECODER_RESULT_ERROR)
            return std::nullopt;
        // When the decoder needs more output, the loop runs again with a fresh buffer; needing
        // more input with none left means the stream was cut short.
        if (result == BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT && remaining == 0)
            return std::nullopt; // the stream is cut short
    }
}

}
