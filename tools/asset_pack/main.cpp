// Build-time generator of an asset table: compresses every file of a folder with
// brotli and writes a C++ source holding the compressed bytes under their served
// paths, with a perfect hash for lookups and the script bundle's hash.
//
//   asset-pack FOLDER OUTPUT.cpp FUNCTION
//
// FUNCTION is the qualified name of the generated accessor, e.g.
// tarvelo::embedded_asset_table.

#include "window/perfect_hash.h"

#include <brotli/encode.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Asset {
    std::string path;
    std::string content;
    std::string compressed;
};

bool is_text(std::string const& path)
{
    for (char const* extension : { ".html", ".js", ".mjs", ".css", ".svg", ".json", ".txt", ".map", ".xml", ".webmanifest" }) {
        if (path.ends_with(extension))
            return true;
    }
    return false;
}

std::string compress(std::string const& content, bool text)
{
    // Text gains much from the slowest setting; pictures are already compressed and
    // barely shrink, so they get a quick pass.
    int const quality = text ? BROTLI_MAX_QUALITY : 5;
    std::size_t size = BrotliEncoderMaxCompressedSize(content.size());
    if (size == 0)
        size = content.size() + 1024;
    std::string output(size, '\0');
    if (!BrotliEncoderCompress(quality, BROTLI_DEFAULT_WINDOW, text ? BROTLI_MODE_TEXT : BROTLI_MODE_GENERIC, content.size(),
            reinterpret_cast<std::uint8_t const*>(content.data()), &size, reinterpret_cast<std::uint8_t*>(output.data()))) {
        std::cerr << "asset-pack: brotli failed\n";
        std::exit(1);
    }
    output.resize(size);
    return output;
}

// A brotli stream of stored (uncompressed) meta-blocks (RFC 7932, 9.2). Pictures and
// fonts are compressed already; storing them costs a few percent of size and lets
// every request decode them at copying speed instead of through the entropy decoder.
class BitWriter {
public:
    void write(unsigned value, int count)
    {
        for (int i = 0; i < count; ++i) {
            if (m_used == 0)
                m_bytes.push_back(0);
            m_bytes.back() |= ((value >> i) & 1u) << m_used;
            m_used = (m_used + 1) % 8;
        }
    }
    void align() { m_used = 0; }
    void append(std::string_view bytes) { m_bytes.append(bytes); }
    std::string take() { return std::move(m_bytes); }

private:
    std::string m_bytes;
    int m_used { 0 };
};

std::string stored_stream(std::string_view content)
{
    constexpr std::size_t block = 1 << 16; // MLEN - 1 fits four nibbles
    BitWriter bits;
    bits.write(1, 1); // WBITS = 24
    bits.write(7, 3);
    for (std::size_t offset = 0; offset < content.size(); offset += block) {
        auto const chunk = content.substr(offset, block);
        bits.write(0, 1); // ISLAST
        bits.write(0, 2); // MNIBBLES = 4
        bits.write(unsigned(chunk.size() - 1), 16);
        bits.write(1, 1); // ISUNCOMPRESSED
        bits.align();
        bits.append(chunk);
    }
    bits.write(1, 1); // ISLAST
    bits.write(1, 1); // ISLASTEMPTY
    return bits.take();
}

std::string base64(std::string const& bytes)
{
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        unsigned v = (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8 | (unsigned char)bytes[i + 2];
        text += { alphabet[v >> 18], alphabet[(v >> 12) & 63], alphabet[(v >> 6) & 63], alphabet[v & 63] };
    }
    if (i + 1 == bytes.size()) {
        unsigned v = (unsigned char)bytes[i] << 16;
        text += { alphabet[v >> 18], alphabet[(v >> 12) & 63], '=', '=' };
    } else if (i + 2 == bytes.size()) {
        unsigned v = (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8;
        text += { alphabet[v >> 18], alphabet[(v >> 12) & 63], alphabet[(v >> 6) & 63], '=' };
    }
    return text;
}

std::string sha256(std::string const& content)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned length = 0;
    EVP_Digest(content.data(), content.size(), digest, &length, EVP_sha256(), nullptr);
    return std::string(reinterpret_cast<char*>(digest), length);
}

// A C++ string literal of arbitrary bytes; three-digit octal escapes never run into
// the next character.
void write_literal(std::ostream& out, std::string_view bytes)
{
    constexpr std::size_t line_width = 120;
    std::size_t column = 0;
    out << '"';
    for (unsigned char c : bytes) {
        if (column >= line_width) {
            out << "\"\n    \"";
            column = 0;
        }
        if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\' && c != '?') {
            out << c;
            column += 1;
        } else {
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\%03o", c);
            out << escape;
            column += 4;
        }
    }
    out << '"';
}

std::string read_file(fs::path const& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

}

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::cerr << "usage: asset-pack FOLDER OUTPUT.cpp FUNCTION\n";
        return 2;
    }
    fs::path const root = argv[1];
    std::string const function = argv[3];
    if (!fs::is_directory(root)) {
        std::cerr << "asset-pack: not a folder: " << root << "\n";
        return 1;
    }

    std::vector<Asset> assets;
    for (auto const& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file())
            continue;
        Asset asset;
        asset.path = "/" + fs::relative(entry.path(), root).generic_string();
        asset.content = read_file(entry.path());
        asset.compressed = compress(asset.content, is_text(asset.path));
        // Content that barely shrinks is stored instead (see stored_stream).
        if (asset.compressed.size() * 100 > asset.content.size() * 97)
            asset.compressed = stored_stream(asset.content);
        assets.push_back(std::move(asset));
    }
    std::ranges::sort(assets, {}, &Asset::path);

    std::vector<std::string_view> keys;
    for (auto const& asset : assets)
        keys.push_back(asset.path);
    auto layout = tarvelo::perfect_hash::build(keys);
    if (!layout) {
        std::cerr << "asset-pack: no perfect hash found\n";
        return 1;
    }

    std::vector<std::string> script_hashes;
    for (auto const& asset : assets) {
        if (asset.path.ends_with(".js") || asset.path.ends_with(".mjs"))
            script_hashes.push_back("'sha256-" + base64(sha256(asset.content)) + "'");
    }

    auto const separator = function.rfind("::");
    std::string const space = separator == std::string::npos ? "" : function.substr(0, separator);
    std::string const name = separator == std::string::npos ? function : function.substr(separator + 2);

    std::ostringstream out;
    out << "// Generated by asset-pack from the built front end; do not edit.\n"
        << "#include \"window/asset_table.h\"\n\nnamespace {\n\n";
    for (std::size_t i = 0; i < assets.size(); ++i) {
        out << "// " << assets[i].path << ": " << assets[i].content.size() << " bytes\n"
            << "constexpr char data_" << i << "[] = ";
        write_literal(out, assets[i].compressed);
        out << ";\n\n";
    }
    out << "constexpr tarvelo::AssetEntry entries[] = {\n";
    for (auto key : layout->slot_to_key) {
        out << "    { ";
        write_literal(out, assets[key].path);
        out << ", { data_" << key << ", " << assets[key].compressed.size() << " } },\n";
    }
    if (assets.empty())
        out << "    { \"\", { \"\", 0 } },\n";
    out << "};\n\nconstexpr tarvelo::perfect_hash::Displacement displacements[] = {\n";
    for (auto const& d : layout->displacements)
        out << "    { " << d.factor << "u, " << d.offset << "u },\n";
    out << "};\n\nconstexpr std::string_view script_hashes[] = {\n";
    for (auto const& hash : script_hashes)
        out << "    \"" << hash << "\",\n";
    if (script_hashes.empty())
        out << "    \"\",\n";
    out << "};\n\n}\n\n";
    if (!space.empty())
        out << "namespace " << space << " {\n\n";
    out << "tarvelo::AssetTable const& " << name << "()\n{\n"
        << "    static constexpr tarvelo::AssetTable table { std::span(entries, " << assets.size() << "), displacements, "
        << layout->seed << "ull, std::span(script_hashes, " << script_hashes.size() << ") };\n"
        << "    return table;\n}\n";
    if (!space.empty())
        out << "\n}\n";

    std::ofstream file(argv[2], std::ios::binary | std::ios::trunc);
    file << out.str();
    if (!file) {
        std::cerr << "asset-pack: cannot write " << argv[2] << "\n";
        return 1;
    }
    return 0;
}
