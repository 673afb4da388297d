// A device's certificate, trusted on first use: the sign-in answers the certificate
// the device presented, and a sign-in or any later request of the session that meets
// another certificate on the same address stops in the handshake, before a password
// or the session id is sent. Two fakes on one port stand for a device whose
// certificate was replaced (or a stranger answering at its address).

#include "media/media_proxy.h"
#include "signin/login.h"
#include "support/commands.h"
#include "support/sessions.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

namespace tarvelo::signin {
namespace {

using testing_support::command;
using testing_support::standard_error_of;

Json pin_login_args(std::string const& address, Json pin = nullptr)
{
    return { { "request",
        { { "address", address }, { "username", "admin" }, { "password", "admin-password" }, { "certificate_sha256", std::move(pin) } } } };
}

Json pin_sign_in(AppState& state, Json const& args)
{
    Json response;
    (void)standard_error_of([&] {
        auto result = command("nas_login")(args, state);
        ASSERT_TRUE(result) << result.error();
        response = Json::parse(result->dump());
    });
    return response;
}

// A fake on the port of `port`, with a certificate of its own.
std::unique_ptr<fake::FakeNas> fake_at_port(std::uint16_t https_port)
{
    fake::FakeNas::Options options;
    options.https_port = https_port;
    options.serve_http = false;
    return std::make_unique<fake::FakeNas>(std::move(options));
}

std::string loopback_address(fake::FakeNas const& nas) { return "127.0.0.1:" + std::to_string(nas.https_port()); }

// Every part of a request that carries a secret, as the fake recorded it.
bool reached_with_secret(fake::FakeNas const& nas)
{
    for (auto const& request : nas.requests()) {
        if (request.has_param("passwd") || request.has_param("_sid") || request.script == "auth.cgi")
            return true;
    }
    return false;
}

TEST(CertificatePin, AFirstSignInAnswersTheDevicesCertificateAndHoldsTheSessionToIt)
{
    fake::FakeNas nas;
    AppState state;
    auto response = pin_sign_in(state, pin_login_args(loopback_address(nas)));
    ASSERT_EQ(response["success"], true) << response.dump();
    ASSERT_FALSE(nas.certificate_sha256().empty());
    EXPECT_EQ(response["certificate_sha256"], nas.certificate_sha256());
    EXPECT_EQ(state.session->lock()->value().address().certificate_sha256, nas.certificate_sha256());
    EXPECT_EQ(state.proxy_session->lock()->value().certificate_sha256, nas.certificate_sha256());

    // Plain HTTP, typed: no certificate, none pinned.
    auto plain = pin_sign_in(state, pin_login_args("http://127.0.0.1:" + std::to_string(nas.http_port())));
    ASSERT_EQ(plain["success"], true) << plain.dump();
    EXPECT_TRUE(plain["certificate_sha256"].is_null());
    EXPECT_EQ(state.proxy_session->lock()->value().certificate_sha256, std::nullopt);
}

TEST(CertificatePin, APinnedSignInToAnotherCertificateSendsNothingAndNamesBoth)
{
    auto first = fake_at_port(0);
    auto const port = first->https_port();
    auto const pinned = first->certificate_sha256();
    first.reset();
    auto second = fake_at_port(port); // the same address, another certificate
    auto const presented = second->certificate_sha256();
    ASSERT_NE(pinned, presented);

    AppState state;
    auto response = pin_sign_in(state, pin_login_args(loopback_address(*second), pinned));
    EXPECT_EQ(response["success"], false);
    auto error = response["error"].get<std::string>();
    EXPECT_NE(error.find("certificate has changed"), std::string::npos) << error;
    EXPECT_NE(error.find(pinned), std::string::npos) << error;
    EXPECT_NE(error.find(presented), std::string::npos) << error;
    EXPECT_EQ(response["certificate_sha256"], presented) << "the certificate the user may choose to trust";
    EXPECT_TRUE(second->requests().empty()) << "no request reached the device";
    EXPECT_FALSE(*state.session->lock());

    // Trusted by the user: the same sign-in with the new pin goes through.
    auto trusted = pin_sign_in(state, pin_login_args(loopback_address(*second), presented));
    EXPECT_EQ(trusted["success"], true) << trusted.dump();
    EXPECT_EQ(trusted["certificate_sha256"], presented);
}

TEST(CertificatePin, ACertificateThatVerifiesForTheHostNeedsNoPin)
{
    auto nas = fake_at_port(0);
    auto const file = std::filesystem::temp_directory_path() / ("tarvelo-pin-test-" + std::to_string(::getpid()) + ".pem");
    std::ofstream(file) << nas->certificate_pem();
    ::setenv("TARVELO_CA_FILE", file.c_str(), 1);
    AppState state;
    auto const stale_pin = std::string(95, 'A');
    auto response = pin_sign_in(state, pin_login_args(loopback_address(*nas), stale_pin));
    ::unsetenv("TARVELO_CA_FILE");
    std::filesystem::remove(file);
    EXPECT_EQ(response["success"], true) << response.dump();
    EXPECT_EQ(response["certificate_sha256"], nas->certificate_sha256());
}

// After the sign-in, the device's certificate is replaced at its address: no client
// that carries the session's id may reach the newcomer.
TEST(CertificatePin, EveryLaterRequestOfTheSessionHoldsTheDeviceToItsCertificate)
{
    auto device = fake_at_port(0);
    auto const port = device->https_port();
    AppState state;
    auto const downloads = testing::TempDir() + "pin-downloads";
    std::filesystem::create_directories(downloads);
    state.download_folder = downloads;
    ASSERT_EQ(pin_sign_in(state, pin_login_args(loopback_address(*device)))["success"], true);

    media::MediaProxy proxy(state.proxy_session, media::ProxyOptions { std::string(32, 'a'), "tarvelo://app", {} });
    auto proxy_port = proxy.start();
    ASSERT_TRUE(proxy_port) << proxy_port.error();

    device.reset();
    auto stranger = fake_at_port(port);

    struct Case {
        char const* name;
        std::function<bool()> refused; // true when the request failed
    };
    auto fails = [&](std::string_view name, Json const& args) { return !command(name)(args, state).has_value(); };
    auto proxy_refuses = [&](std::string const& route) {
        // No time-out: the proxy's refusal is what ends the request, however slowly it comes.
        http::Client client({ .timeout = {}, .connect_timeout = {}, .tls = http::TlsCheck::Verify });
        auto reply = client.send({ "GET", "http://127.0.0.1:" + std::to_string(*proxy_port) + route + "&token=" + std::string(32, 'a'), {}, {} });
        return reply && reply->status != 200;
    };
    Case const cases[] = {
        { "the session client", [&] { return fails("file_list_shares", Json::object()); } },
        { "a File Station thumbnail", [&] { return fails("media_get_thumbnail_url", { { "path", "/photo/cover.png" } }); } },
        { "a whole file in memory", [&] { return fails("media_proxy_stream", { { "path", "/video/clip.mp4" } }); } },
        { "a photo thumbnail", [&] { return fails("photo_get_thumbnail", { { "request", { { "id", 11 }, { "cache_key", "11_1" } } } }); } },
        { "a download", [&] { return fails("file_download", { { "path", "/home/readme.txt" }, { "id", "pinned" } }); } },
        { "the media proxy's stream", [&] { return proxy_refuses("/stream?path=%2Fvideo%2Fclip.mp4"); } },
        { "the media proxy's thumbnail", [&] { return proxy_refuses("/thumb?path=%2Fphoto%2Fcover.png"); } },
    };
    for (auto const& example : cases) {
        stranger->clear_requests();
        EXPECT_TRUE(example.refused()) << example.name;
        EXPECT_FALSE(reached_with_secret(*stranger)) << example.name;
        EXPECT_TRUE(stranger->requests().empty()) << example.name;
    }
    EXPECT_TRUE(std::filesystem::is_empty(downloads));
}

}
}
