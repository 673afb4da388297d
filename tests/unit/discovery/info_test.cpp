// What the info page tells about a device: the key lookups, the model names, and
// the name, model and version of the listed entry.

#include "discovery/info.h"
#include "discovery/decode.h"
#include "base/utf8.h"

#include <gtest/gtest.h>

namespace tarvelo::discovery {
namespace {

using Maybe = std::optional<std::string>;

TEST(DiscoveryInfo, InfoStringTriesEachKeyAtTheTopThenUnderData)
{
    struct Case {
        char const* json;
        Maybe expected;
    } const cases[] = {
        { R"({"model":"DS920+"})", "DS920+" },
        { R"({"model":"  DS920+ \n"})", "DS920+" },
        { R"({"model":"","data":{"model_name":"DS920+"}})", "DS920+" },
        // `model` under data comes before `model_name` at the top.
        { R"({"model_name":"top","data":{"model":"DS1621+"}})", "DS1621+" },
        { R"({"model":"   ","data":{"model":7}})", std::nullopt },
        { R"({"model":7,"model_name":["DS"],"data":"DS920+"})", std::nullopt },
        { R"(["DS920+"])", std::nullopt },
        { R"({"data":{"data":{"model":"deep"}}})", std::nullopt },
    };
    // For each key in turn, the top level is tried first and then the object under data, one level
    // deep only. Values are trimmed, and blank or non-string values are passed over. A root that
    // is not an object gives nothing.
    for (auto const& c : cases)
        EXPECT_EQ(info_string(Json::parse(c.json), { "model", "model_name" }), c.expected) << c.json;
}

TEST(DiscoveryInfo, WebmanValueReadsTheFirstKeyValuePair)
{
    struct Case {
        char const* text;
        char const* key;
        Maybe expected;
    } const cases[] = {
        { "major=7&minor=2", "minor", "2" },
        { "minor=1&minor=2", "minor", "1" },
        { "xmajor=7", "major", "7" }, // also inside a longer name
        { "major=  7 &x", "major", "7" },
        { "<a href='?unique=synology_r1000_723%2B'>", "unique", "synology_r1000_723+" },
        { "v=abc\"def", "v", "abc" },
        { "v=\"x\"", "v", std::nullopt },
        { "k=<b>", "k", std::nullopt },
        { "major=", "major", std::nullopt },
        { "major=   &", "major", std::nullopt },
        { "minor=2", "major", std::nullopt },
        // "+" stays, a "%" without two hexadecimal digits stays.
        { "v=%41%2b+%zz%4", "v", "A++%zz%4" },
        { "v=%C3%A9", "v", "\u00e9" },
        { "v=%FF", "v", std::nullopt },
        { "v=%E2%82", "v", std::nullopt },
    };
    // The first "key=" in the text is used, even at the end of a longer name. The value is trimmed
    // and percent-decoded. A quote ends it, so abc"def gives abc. The value is dropped when it is
    // empty, starts with a quote or "<", or decodes to invalid UTF-8.
    for (auto const& c : cases)
        EXPECT_EQ(webman_value(c.text, c.key), c.expected) << c.text << " / " << c.key;
}

TEST(DiscoveryInfo, ModelNamesFromUniqueValues)
{
    struct Case {
        char const* unique;
        Maybe expected;
    } const cases[] = {
        { "dva3221", "DVA3221" },
        { "abc_rs1221+", "RS1221+" },
        { "nvr", "NVR" },
        { "ds", "DS" },
        { "d", "d" },
        { "vdsm", "vdsm" },
        { "synology_apollolake_918+", "DS918+" },
        { "synology_geminilake_ DS920+ ", "DS920+" },
        { "Rs3621xs+", "RS3621xs+" },
        { "fs6400", "FS6400" },
        { "sa3200D", "SA3200D" },
        { "uc3200", "UC3200" },
        { "nvr1218", "NVR1218" },
        { "ab", "ab" },
        { "synology_x86_64_", std::nullopt },
        { "  ", std::nullopt },
        { "", std::nullopt },
        { "\u00e95", "\u00e95" },
        { "x_0", "DS0" },
    };
    // As the cases show, the part after the last underscore is trimmed. A known series prefix is
    // upper-cased, as in Rs3621xs+, and a leading digit gains DS, as in x_0 giving DS0. Other
    // texts stay as they are, and an empty remainder gives nothing.
    for (auto const& c : cases)
        EXPECT_EQ(normalize_discovered_model(c.unique), c.expected) << c.unique;
}

TEST(DiscoveryInfo, DeviceEntryFromTheInfoReply)
{
    struct Case {
        char const* name;
        std::optional<std::string> body;
        std::string expected_name;
        Maybe model;
        Maybe version;
    } const cases[] = {
        { "JSON reply", R"({"data":{"server_name":"archive"},"hostname":"h","model":"DS923+","version":"DSM 7.2.1-69057"})",
            "archive", "DS923+", "DSM 7.2.1-69057" },
        { "JSON fields under data", R"({"data":{"model_name":"RS820+","firmware_ver":"DSM 6.2.4-25556","hostname":" backup "}})",
            "backup", "RS820+", "DSM 6.2.4-25556" },
        { "JSON without a name", R"({"model":"DS220j","dsm_version":"7.1"})", "Synology DS220j", "DS220j", "7.1" },
        { "text reply", "unique=synology_apollolake_918%2B&major=7&minor=2&build=64570", "Synology DS918+", "DS918+", "DSM 7.2-64570" },
        { "text without build", "major=7&minor=2", "Synology at 192.168.1.20", std::nullopt, "DSM 7.2" },
        { "text without minor", "major=7&build=64570", "Synology at 192.168.1.20", std::nullopt, std::nullopt },
        // The text rules also read a JSON body that names no field of its own.
        { "JSON text fallback", R"({"page":"unique=synology_geminilake_920%2B&major=6&minor=2"})", "Synology DS920+", "DS920+", "DSM 6.2" },
        { "HTML page", "<html><body>Not found</body></html>", "Synology at 192.168.1.20", std::nullopt, std::nullopt },
        { "failed request", std::nullopt, "Synology at 192.168.1.20", std::nullopt, std::nullopt },
    };
    for (auto const& c : cases) {
        // Whatever the body, the host, port, protocol and address come only from the arguments.
        // The body decides the name, model and version: the name falls back to the model, and then
        // to "at" and the host.
        auto const device = describe_device("192.168.1.20", 5001, Transport::Https, read_info_reply(c.body));
        EXPECT_EQ(device.host, "192.168.1.20") << c.name;
        EXPECT_EQ(device.port, 5001) << c.name;
        EXPECT_EQ(device.protocol, "https") << c.name;
        EXPECT_EQ(device.address, "https://192.168.1.20:5001") << c.name;
        EXPECT_EQ(device.name, c.expected_name) << c.name;
        EXPECT_EQ(device.model, c.model) << c.name;
        EXPECT_EQ(device.dsm_version, c.version) << c.name;
    }

    // The HTTP transport switches the scheme in both protocol and address.
    auto const plain = describe_device("10.0.0.2", 5000, Transport::Http, read_info_reply(std::nullopt));
    EXPECT_EQ(plain.protocol, "http");
    EXPECT_EQ(plain.address, "http://10.0.0.2:5000");
}

TEST(DiscoveryText, InvalidBytesBecomeReplacementCharacters)
{
    struct Case {
        std::string bytes;
        std::string text;
    } const cases[] = {
        { "plain", "plain" },
        { "a\xff"
          "b",
            "a\uFFFD"
            "b" },
        { "\xe2\x82", "\uFFFD" },          // a cut-short sequence is one character
        { "\xed\xa0\x80", "\uFFFD\uFFFD\uFFFD" }, // surrogates are not UTF-8
        { "\xc0\xaf", "\uFFFD\uFFFD" },    // overlong
        { "\u00e9\u20ac\U0001F600", "\u00e9\u20ac\U0001F600" },
    };
    for (auto const& c : cases) {
        // An invalid byte, an overlong pair or an encoded surrogate becomes one replacement
        // character per byte, while a cut-short sequence becomes one in all. Valid text passes
        // unchanged.
        EXPECT_EQ(utf8::decode_lossy(c.bytes), c.text) << c.text;
        EXPECT_TRUE(utf8::is_valid(utf8::decode_lossy(c.bytes)));
    }
    // Unicode blanks such as no-break and ideographic space are trimmed, and the inner blank
    // stays.
    EXPECT_EQ(utf8::trim_white_space("\u00a0\t x y \u3000\n"), "x y");
    // Text made only of white space trims to empty.
    EXPECT_EQ(utf8::trim_white_space(" \u2003 "), "");
}

}
}
