// Percent-encoding of device paths and the form encoding of DSM parameters.

#include "base/url.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

namespace tarvelo {
namespace {

struct EncodingCase {
    std::string input;
    std::string path_form; // url::percent_encode
    std::string form;      // url::form_encode_component
};

TEST(Url, EncodesEachByteByItsRule)
{
    EncodingCase const cases[] = {
        { "", "", "" },
        { "AZaz09", "AZaz09", "AZaz09" },
        { "-._~", "-._~", "-._%7E" },
        { "*", "%2A", "*" },
        { "a b", "a%20b", "a+b" },
        { "/volume1/photo/My File.jpg", "%2Fvolume1%2Fphoto%2FMy%20File.jpg", "%2Fvolume1%2Fphoto%2FMy+File.jpg" },
        { "a+b&c=d?e#f%", "a%2Bb%26c%3Dd%3Fe%23f%25", "a%2Bb%26c%3Dd%3Fe%23f%25" },
        { "[\"size\",\"time\"]", "%5B%22size%22%2C%22time%22%5D", "%5B%22size%22%2C%22time%22%5D" },
        { "caf\xC3\xA9", "caf%C3%A9", "caf%C3%A9" },        // UTF-8 bytes, upper-case hex
        { "\xF0\x9F\x93\xB7", "%F0%9F%93%B7", "%F0%9F%93%B7" }, // four-byte character
        { std::string("a\0b", 3), "a%00b", "a%00b" },
        { "\x7F\xFF", "%7F%FF", "%7F%FF" },
        { "\r\n\t", "%0D%0A%09", "%0D%0A%09" },
    };
    for (auto const& example : cases) {
        EXPECT_EQ(url::percent_encode(example.input), example.path_form) << "input: " << example.input;
        EXPECT_EQ(url::form_encode_component(example.input), example.form) << "input: " << example.input;
    }
}

TEST(Url, DecodesWhatItEncodesAndLeavesBrokenEscapes)
{
    std::string const every_byte = [] {
        std::string text;
        for (int byte = 0; byte < 256; ++byte)
            text += static_cast<char>(byte);
        return text;
    }();
    EXPECT_EQ(url::percent_decode(url::percent_encode(every_byte)), every_byte);
    EXPECT_EQ(url::percent_decode(url::form_encode_component(every_byte), url::PlusSign::MeansSpace), every_byte);

    std::pair<std::string, std::string> const cases[] = {
        { "%41%6a", "Aj" },  // either letter case of hex digits
        { "100%", "100%" },  // no digits follow
        { "%4", "%4" },      // one digit only
        { "%zz%41", "%zzA" }, // not hex
        { "a+b", "a+b" },    // a plus stays in a path
    };
    for (auto const& [input, expected] : cases)
        EXPECT_EQ(url::percent_decode(input), expected) << "input: " << input;
    EXPECT_EQ(url::percent_decode("a+b", url::PlusSign::MeansSpace), "a b");
}

TEST(Url, BuildsQueryStringsAndFormBodies)
{
    std::map<std::string, std::string> const parameters { { "api", "SYNO.API.Auth" }, { "passwd", "p&ss word" } };
    EXPECT_EQ(url::form_encode(parameters), "api=SYNO.API.Auth&passwd=p%26ss+word");
    EXPECT_EQ(url::with_query("http://127.0.0.1:5000/webapi/auth.cgi", parameters),
        "http://127.0.0.1:5000/webapi/auth.cgi?api=SYNO.API.Auth&passwd=p%26ss+word");
    EXPECT_EQ(url::with_query("http://h/x?a=1", std::vector<std::pair<std::string, std::string>> { { "b", "2" } }), "http://h/x?a=1&b=2");
    EXPECT_EQ(url::with_query("http://h/x", std::map<std::string, std::string> {}), "http://h/x");
}

TEST(Url, MasksTheUserInformationOfAShownUrl)
{
    std::pair<std::string, std::string> const cases[] = {
        { "https://user:s3cret@packages.example/a.spk", "https://***@packages.example/a.spk" },
        { "https://user@host:8443/a?b=c", "https://***@host:8443/a?b=c" },
        { "http://a:b@c@host", "http://***@host" },                // the last "@" ends the user information
        { "https://host/path@not-userinfo", "https://host/path@not-userinfo" },
        { "https://host?mail=a@b", "https://host?mail=a@b" },
        { "user:pw@host/x", "***@host/x" },                         // no scheme: read from the start
        { "//user:pw@host/x", "//***@host/x" },
        { "https://packages.example/a.spk", "https://packages.example/a.spk" },
        { "", "" },
    };
    for (auto const& [shown, masked] : cases)
        EXPECT_EQ(url::mask_userinfo(shown), masked) << shown;
}

}
}
