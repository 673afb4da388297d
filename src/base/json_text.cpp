#include "base/json_text.h"

#include "base/result.h"
#include "base/utf8.h"

#include <rapidjson/reader.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace tarvelo::json_text_reader {

// Names the reader's stack below; the reader takes its stack type from this parameter.
struct StackStorage { };

}

// RapidJSON's reader keeps its parsing states on a stack whose type it takes from its
// allocator parameter. The library's own stack starts without storage and finds the
// end of its first push by adding to a null pointer, which is undefined behaviour
// (the sanitizers of the fuzz build stop on it). This one holds storage from the start
// and grows by doubling; the reader uses only these members.
template<>
class rapidjson::internal::Stack<tarvelo::json_text_reader::StackStorage> {
public:
    Stack(tarvelo::json_text_reader::StackStorage*, std::size_t capacity)
        : m_bytes(std::max<std::size_t>(capacity, 64))
    {
    }

    template<typename T>
    T* Push(std::size_t count = 1)
    {
        std::size_t const size = sizeof(T) * count;
        if (m_bytes.size() - m_top < size)
            m_bytes.resize(std::max(m_bytes.size() * 2, m_top + size));
        T* const pushed = reinterpret_cast<T*>(m_bytes.data() + m_top);
        m_top += size;
        return pushed;
    }

    template<typename T>
    T* Pop(std::size_t count)
    {
        m_top -= sizeof(T) * count;
        return reinterpret_cast<T*>(m_bytes.data() + m_top);
    }

    template<typename T>
    T* Top()
    {
        return reinterpret_cast<T*>(m_bytes.data() + m_top - sizeof(T));
    }

    void Clear() { m_top = 0; }

private:
    std::vector<char> m_bytes;
    std::size_t m_top { 0 };
};

namespace tarvelo {

namespace {

enum class Kind : std::uint8_t {
    Null,
    False,
    True,
    Number,
    String,
    Array,
    Object,
};

// The longest document read here; texts inside it are kept as an offset and a length
// that share 32 bits with the node's kind. Longer ones (past any reply's bound) take
// the slow road.
constexpr std::size_t longest_document = (std::size_t(1) << 29) - 1;

// The document as a flat list in reading order. A container's `end` is the index
// after its last descendant; an object's children alternate name and value. Twelve
// bytes a node: a listing of 40,000 entries has more than a million of them.
struct Node {
    std::uint32_t start { 0 };  // a number's token, a text's or a name's decoded bytes,
    std::uint32_t packed { 0 }; // at `start` in the read copy, `packed >> 3` long
    std::uint32_t end { 0 };

    Kind kind() const { return static_cast<Kind>(packed & 7); }
    std::string_view text(char const* base) const { return { base + start, packed >> 3 }; }
};
static_assert(sizeof(Node) == 12);

// Room for the node list before reading, so that a large document's list is not
// copied at every doubling while it grows: listings and log pages hold about one node
// for every eight bytes (a document may hold up to one for every two; the list then
// grows past this).
std::size_t expected_nodes(std::size_t document_size)
{
    return document_size / 8 + 16;
}

class TreeBuilder : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, TreeBuilder> {
public:
    TreeBuilder(std::vector<Node>& list, char const* document)
        : nodes(list)
        , m_base(document)
    {
        nodes.clear();
    }

    std::vector<Node>& nodes;
    bool too_deep { false };

    bool Null() { return add(Kind::Null); }
    bool Bool(bool value) { return add(value ? Kind::True : Kind::False); }
    bool RawNumber(char const* text, rapidjson::SizeType length, bool) { return add_number({ text, length }); }
    bool String(char const* text, rapidjson::SizeType length, bool) { return add_text({ text, length }); }
    bool Key(char const* text, rapidjson::SizeType length, bool) { return add_text({ text, length }); }
    bool StartObject() { return open(Kind::Object); }
    bool EndObject(rapidjson::SizeType) { return close(); }
    bool StartArray() { return open(Kind::Array); }
    bool EndArray(rapidjson::SizeType) { return close(); }

private:
    char const* m_base;
    std::vector<std::uint32_t> m_open;

    bool add(Kind kind, std::string_view text = {})
    {
        auto const start = text.empty() ? 0 : static_cast<std::uint32_t>(text.data() - m_base);
        nodes.push_back({ start, static_cast<std::uint32_t>(text.size() << 3) | static_cast<std::uint32_t>(kind), 0 });
        return true;
    }

    // Every text and name is checked here, written or not: a member that a repeated
    // name drops is never written, yet nlohmann/json refuses the document for it.
    bool add_text(std::string_view text)
    {
        bool const beyond_ascii = std::ranges::any_of(text, [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
        if (beyond_ascii && !utf8::is_valid(text))
            return false;
        return add(Kind::String, text);
    }

    // The same for numbers: one past a double's range fails the whole document there.
    // Only a token with an exponent, or hundreds of digits long, can reach it.
    bool add_number(std::string_view token)
    {
        if (token.size() > 300 || token.find_first_of("eE") != std::string_view::npos) {
            std::string const text(token);
            if (!std::isfinite(std::strtod(text.c_str(), nullptr)))
                return false;
        }
        return add(Kind::Number, token);
    }

    bool open(Kind kind)
    {
        if (m_open.size() >= json_text_depth_limit) {
            too_deep = true;
            return false;
        }
        m_open.push_back(static_cast<std::uint32_t>(nodes.size()));
        return add(kind);
    }

    bool close()
    {
        nodes[m_open.back()].end = static_cast<std::uint32_t>(nodes.size());
        m_open.pop_back();
        return true;
    }
};

struct Member {
    std::string_view name;
    std::uint32_t value;
};

// What one call needs besides its answer, kept by each thread between calls so that a
// large document does not fault in fresh pages for its tree every time.
struct Scratch {
    std::string input;
    std::vector<Node> nodes;
    std::vector<Member> members; // a stack: each object's members above its callers'
    std::size_t nodes_reached { 0 }; // the most nodes held since `nodes` was made

    // Keeps the room of ordinary replies; gives back what a huge one took. The node
    // list is judged by the part of it that was written: the rest of its room was
    // never touched and costs no memory.
    void release_if_large()
    {
        constexpr std::size_t kept = 8u << 20;
        if (input.capacity() > kept)
            std::string().swap(input);
        nodes_reached = std::max(nodes_reached, nodes.size());
        if (nodes_reached * sizeof(Node) > kept) {
            std::vector<Node>().swap(nodes);
            nodes_reached = 0;
        }
        if (members.capacity() * sizeof(Member) > kept)
            std::vector<Member>().swap(members);
    }
};

class Writer {
public:
    Writer(std::vector<Node> const& nodes, char const* document, std::vector<Member>& members)
        : m_nodes(nodes)
        , m_base(document)
        , m_members(members)
    {
    }

    std::string out;

    // Writes the value at `index`; false when it holds something left to the slow road.
    bool write(std::uint32_t index)
    {
        Node const& node = m_nodes[index];
        switch (node.kind()) {
        case Kind::Null:
            out += "null";
            return true;
        case Kind::False:
            out += "false";
            return true;
        case Kind::True:
            out += "true";
            return true;
        case Kind::Number:
            return write_number(node.text(m_base));
        case Kind::String:
            return write_text(node.text(m_base));
        case Kind::Array:
            return write_array(index);
        case Kind::Object:
            return write_object(index);
        }
        return false;
    }

private:
    std::vector<Node> const& m_nodes;
    char const* m_base;
    std::vector<Member>& m_members;

    std::uint32_t after(std::uint32_t index) const
    {
        Node const& node = m_nodes[index];
        return node.kind() == Kind::Array || node.kind() == Kind::Object ? node.end : index + 1;
    }

    bool write_array(std::uint32_t index)
    {
        out += '[';
        bool first = true;
        for (std::uint32_t child = index + 1; child < m_nodes[index].end; child = after(child)) {
            if (!first)
                out += ',';
            first = false;
            if (!write(child))
                return false;
        }
        out += ']';
        return true;
    }

    bool write_object(std::uint32_t index)
    {
        std::size_t const base = m_members.size();
        for (std::uint32_t name = index + 1; name < m_nodes[index].end; name = after(name + 1))
            m_members.push_back({ m_nodes[name].text(m_base), name + 1 });
        std::size_t const count = m_members.size() - base;
        // Ascending byte order, as std::map<std::string> orders names; of repeated
        // names the last one read stays (both sorts keep reading order).
        auto const first_member = m_members.begin() + static_cast<std::ptrdiff_t>(base);
        auto const by_name = [](Member const& a, Member const& b) { return a.name < b.name; };
        if (count <= 32) {
            for (auto next = first_member + 1; next < m_members.end(); ++next) {
                Member const moving = *next;
                auto place = next;
                for (; place > first_member && by_name(moving, *(place - 1)); --place)
                    *place = *(place - 1);
                *place = moving;
            }
        } else {
            std::stable_sort(first_member, m_members.end(), by_name);
        }
        out += '{';
        bool first = true;
        bool written = true;
        // By index: writing a value pushes (and pops) the members of objects inside it.
        for (std::size_t i = base; written && i < base + count; ++i) {
            if (i + 1 < base + count && m_members[i + 1].name == m_members[i].name)
                continue;
            if (!first)
                out += ',';
            first = false;
            Member const member = m_members[i];
            written = write_text(member.name);
            if (written) {
                out += ':';
                written = write(member.value);
            }
        }
        m_members.resize(base);
        out += '}';
        return written;
    }

    bool write_text(std::string_view text)
    {
        append_json_string(out, text);
        return true;
    }

    // nlohmann/json reads a token without fraction or exponent as a signed (when
    // negative) or unsigned 64-bit integer when it fits, and anything else as a
    // double (refusing one past a double's range); it writes integers in decimal and
    // doubles in their shortest form that reads back the same.
    bool write_number(std::string_view token)
    {
        bool const integral = token.find_first_of(".eE") == std::string_view::npos;
        // Up to 18 digits always fit: the token is already what would be written,
        // except that "-0" reads as the integer 0.
        std::size_t const digits = token.size() - (token.front() == '-' ? 1 : 0);
        if (integral && digits <= 18) {
            if (token == "-0")
                out += '0';
            else
                out.append(token);
            return true;
        }
        std::string const text(token);
        if (integral) {
            errno = 0;
            char* end = nullptr;
            if (token.front() == '-') {
                long long const value = std::strtoll(text.c_str(), &end, 10);
                if (errno == 0 && end == text.c_str() + text.size()) {
                    out += std::to_string(value);
                    return true;
                }
            } else {
                unsigned long long const value = std::strtoull(text.c_str(), &end, 10);
                if (errno == 0 && end == text.c_str() + text.size()) {
                    out += std::to_string(value);
                    return true;
                }
            }
        }
        char* end = nullptr;
        double const value = std::strtod(text.c_str(), &end);
        if (end != text.c_str() + text.size())
            return false;
        // A finite-looking token past a double's range (2e308): nlohmann/json refuses
        // the whole document, so it is left to that road and its error.
        if (!std::isfinite(value))
            return false;
        char buffer[64];
        char* const written = nlohmann::detail::to_chars(buffer, buffer + sizeof buffer, value);
        out.append(buffer, static_cast<std::size_t>(written - buffer));
        return true;
    }
};

}

void append_json_string(std::string& out, std::string_view text)
{
    out += '"';
    std::size_t plain = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto const c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        out.append(text.substr(plain, i - plain));
        plain = i + 1;
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default: {
            static constexpr char hex[] = "0123456789abcdef";
            char escape[] = { '\\', 'u', '0', '0', hex[c >> 4], hex[c & 0xF] };
            out.append(escape, sizeof escape);
        }
        }
    }
    out.append(text.substr(plain));
    out += '"';
}

std::optional<std::string> canonical_json_text(std::string_view text)
{
    thread_local Scratch scratch;
    struct Release {
        Scratch& scratch;
        ~Release() { scratch.release_if_large(); }
    } release { scratch };

    if (text.size() > longest_document)
        return std::nullopt;
    // The reader decodes texts in place, into a copy that ends in a zero byte.
    scratch.input.assign(text);
    scratch.nodes.clear();
    scratch.nodes.reserve(expected_nodes(text.size()));
    TreeBuilder builder(scratch.nodes, scratch.input.data());
    rapidjson::GenericReader<rapidjson::UTF8<>, rapidjson::UTF8<>, json_text_reader::StackStorage> reader;
    rapidjson::InsituStringStream stream(scratch.input.data());
    constexpr unsigned flags = rapidjson::kParseInsituFlag | rapidjson::kParseNumbersAsStringsFlag | rapidjson::kParseIterativeFlag;
    if (reader.Parse<flags>(stream, builder).IsError() || builder.too_deep || scratch.nodes.empty())
        return std::nullopt;
    // An in-place read takes a zero byte for the end of the text: one inside it is
    // not JSON (after the document the reader has passed the trailing white space).
    if (stream.Tell() != text.size())
        return std::nullopt;
    scratch.members.clear();
    Writer writer(scratch.nodes, scratch.input.data(), scratch.members);
    writer.out.reserve(text.size());
    if (!writer.write(0))
        return std::nullopt;
    return std::move(writer.out);
}

}
