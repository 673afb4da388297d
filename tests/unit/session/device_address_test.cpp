// The device's address as the Web API URLs the families hand out or fetch, and the
// File Station request and URL that more than one family sends.

#include "session/files.h"
#include "session/synology_api.h"

#include <gtest/gtest.h>

namespace tarvelo {
namespace {

// address combines the session's host, port and https flag with its session id, which is nullopt
// until sid is set.
TEST(DeviceAddress, IsTheSessionsAddressAndSessionId)
{
    // Scheme::Http makes the third DeviceAddress field false, and the port 5443 is kept as given.
    auto session = SynologyApi::create("nas.example", 5443, SynologyApi::Scheme::Http);
    EXPECT_EQ(session.address(), (DeviceAddress { "nas.example", 5443, false, std::nullopt }));
    session.sid = "S1D";
    EXPECT_EQ(session.address(), (DeviceAddress { "nas.example", 5443, false, "S1D" }));
    // The session's webapi_url gives the same text as the free webapi_url applied to its address.
    EXPECT_EQ(session.webapi_url("auth.cgi"), webapi_url(session.address(), "auth.cgi"));
}

TEST(WebapiUrl, KeepsTheHostAndPortAsTheyAre)
{
    struct Case {
        DeviceAddress device;
        char const* script;
        char const* expected;
    };
    // webapi_url writes the host exactly as given, keeping its case and any IPv6 brackets. It
    // always writes the port, even the scheme's usual one such as 443 with https, and the session
    // id in the fourth field never appears.
    Case const cases[] = {
        { { "nas.example", 5443, true }, "entry.cgi", "https://nas.example:5443/webapi/entry.cgi" },
        { { "10.1.2.3", 5000, false }, "auth.cgi", "http://10.1.2.3:5000/webapi/auth.cgi" },
        { { "NAS", 443, true, "S" }, "entry.cgi", "https://NAS:443/webapi/entry.cgi" },
        { { "[::1]", 80, false }, "entry.cgi", "http://[::1]:80/webapi/entry.cgi" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(webapi_url(c.device, c.script), c.expected) << c.device.host;
}

TEST(WebapiUrl, WrittenAsUrlsAreSerialised)
{
    struct Case {
        DeviceAddress device;
        ErrorOr<std::string> url;
    };
    // serialised_webapi_url parses its result as a URL. The host is lower-cased, a default port is
    // dropped (443 for https, 80 for http) while 443 over http is kept, and a host that does not
    // parse answers the parser's error text. Rejected hosts include an empty one, one with a space
    // or slash, an unbracketed IPv6 literal, one carrying its own port and a bracketed
    // non-address.
    std::vector<Case> cases {
        { { "NAS.Example.COM", 5001, true }, "https://nas.example.com:5001/webapi/entry.cgi" },
        { { "nas", 443, true }, "https://nas/webapi/entry.cgi" },
        { { "nas", 80, false }, "http://nas/webapi/entry.cgi" },
        { { "nas", 443, false }, "http://nas:443/webapi/entry.cgi" },
        { { "[::1]", 5001, true }, "https://[::1]:5001/webapi/entry.cgi" },
        { { "", 5001, true }, std::unexpected(std::string("empty host")) },
        { { "nas box", 5001, true }, std::unexpected(std::string("invalid domain character")) },
        { { "nas/x", 5001, true }, std::unexpected(std::string("invalid domain character")) },
        { { "::1", 5001, true }, std::unexpected(std::string("empty host")) },
        { { "nas:5001", 5001, true }, std::unexpected(std::string("invalid port number")) },
        { { "[zz]", 5001, true }, std::unexpected(std::string("invalid IPv6 address")) },
    };
    // Comparing two ErrorOr values matches either both values or both error texts.
    for (auto const& c : cases)
        EXPECT_EQ(serialised_webapi_url(c.device, "entry.cgi"), c.url) << c.device.host;
}

// folder_listing builds a GET read request to entry.cgi. api, version and method are fixed, and
// every argument is passed on as text.
TEST(FileStationShared, FolderListingSendsEveryFieldAsGiven)
{
    struct Case {
        DsmRequest built;
        DsmParameters parameters;
    };
    // The second case passes empty strings and extreme numbers to show that nothing is checked or
    // defaulted: offset and limit are only written as decimal text.
    Case const cases[] = {
        { folder_listing("/photo/Family 2024", 0, 2000, "name", "asc", R"(["size"])"),
            { { "api", "SYNO.FileStation.List" }, { "version", "2" }, { "method", "list" }, { "folder_path", "/photo/Family 2024" },
                { "offset", "0" }, { "limit", "2000" }, { "sort_by", "name" }, { "sort_direction", "asc" }, { "additional", R"(["size"])" } } },
        { folder_listing("", 4294967295u, 0, "", "", "[]"),
            { { "api", "SYNO.FileStation.List" }, { "version", "2" }, { "method", "list" }, { "folder_path", "" },
                { "offset", "4294967295" }, { "limit", "0" }, { "sort_by", "" }, { "sort_direction", "" }, { "additional", "[]" } } },
    };
    for (auto const& c : cases)
        EXPECT_EQ(c.built, (DsmRequest { "entry.cgi", c.parameters, Effect::Reads, Verb::Get })) << c.parameters.at("folder_path");
}

// download_url builds the request for a file download on the device's address.
TEST(FileStationShared, DownloadUrlCarriesThePercentEncodedPathAndTheSessionId)
{
    struct Case {
        DeviceAddress device;
        char const* path;
        char const* expected;
    };
    // In the path, '/', space, '&', '+', '?', '=', '#' and '%' are percent-encoded, while '~'
    // stays. Bytes above 0x7F are escaped one at a time. _sid= ends each URL and is empty when the
    // session id is absent or empty.
    Case const cases[] = {
        { { "192.168.1.10", 5001, true, std::nullopt }, "/video/a b&c.mp4",
            "https://192.168.1.10:5001/webapi/entry.cgi?api=SYNO.FileStation.Download&version=2&method=download&path=%2Fvideo%2Fa%20b%26c.mp4&_sid=" },
        { { "10.0.0.2", 5000, false, "" }, "/music/x+y.mp3",
            "http://10.0.0.2:5000/webapi/entry.cgi?api=SYNO.FileStation.Download&version=2&method=download&path=%2Fmusic%2Fx%2By.mp3&_sid=" },
        { { "nas.example", 5000, false, "abc-123_XYZ" }, "/music/\xC3\x9Cn+plus~ok.flac",
            "http://nas.example:5000/webapi/entry.cgi?api=SYNO.FileStation.Download&version=2&method=download"
            "&path=%2Fmusic%2F%C3%9Cn%2Bplus~ok.flac&_sid=abc-123_XYZ" },
        { { "127.0.0.1", 5001, true, "s" }, "/a?b=c#d%e",
            "https://127.0.0.1:5001/webapi/entry.cgi?api=SYNO.FileStation.Download&version=2&method=download&path=%2Fa%3Fb%3Dc%23d%25e&_sid=s" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(download_url(c.device, c.path), c.expected) << c.path;
}

}
}
