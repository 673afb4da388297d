#pragma once
// A plain DSM client for the fake device's own tests: libcurl underneath, any
// certificate accepted (the fake's is self-signed), the reply parsed as JSON.
//
// A request has no time-out of its own: the fake makes some replies on the spot (a
// photo's file is a picture drawn and encoded as it is asked for, seconds of work in
// a sanitizer build on a busy machine), so any bound would race the machine's speed.
// A fake that hangs is ended by the test's own time-out.

#include "fake_nas/fake_nas.h"
#include "platform/http_client.h"
#include "base/url.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace tarvelo::fake::testing {

using Params = std::map<std::string, std::string>;

struct Reply {
    long status { 0 };
    std::string body;
    Json json() const { return Json::parse(body, nullptr, false); }
};

class DeviceClient {
public:
    explicit DeviceClient(FakeNas const& nas, Scheme scheme = Scheme::Https)
        : m_base(scheme == Scheme::Https ? nas.https_url() : nas.http_url())
        , m_client(http::ClientOptions { .connect_timeout = std::chrono::seconds(5), .tls = http::TlsCheck::AcceptAny })
    {
    }

    ErrorOr<Reply> get(std::string const& script, Params params) const
    {
        add_session(params);
        http::Request request { "GET", m_base + "/webapi/" + script + "?" + url::form_encode(params), headers(), "" };
        return send(request);
    }

    ErrorOr<Reply> post(std::string const& script, Params params) const
    {
        add_session(params);
        auto list = headers();
        list.emplace_back("Content-Type", "application/x-www-form-urlencoded");
        http::Request request { "POST", m_base + "/webapi/" + script, list, url::form_encode(params) };
        return send(request);
    }

    // GET that must reach the device and answer JSON.
    Json call(std::string const& script, Params params) const
    {
        auto reply = get(script, std::move(params));
        EXPECT_TRUE(reply.has_value()) << (reply ? "" : reply.error());
        if (!reply)
            return Json();
        auto json = reply->json();
        EXPECT_FALSE(json.is_discarded()) << reply->body;
        return json;
    }

    Json api(std::string const& api, std::string const& method, Params params = {}, std::string const& version = "1") const
    {
        params["api"] = api;
        params["method"] = method;
        params["version"] = version;
        return call("entry.cgi", std::move(params));
    }

    // Signs in and keeps the session for later calls; answers the sign-in envelope.
    Json login(std::string const& account, std::string const& password, Params const& extra = {})
    {
        Params params { { "api", "SYNO.API.Auth" }, { "version", "7" }, { "method", "login" }, { "account", account },
            { "passwd", password }, { "session", "Core" }, { "format", "sid" }, { "enable_syno_token", "yes" } };
        for (auto& [name, value] : extra)
            params[name] = value;
        auto reply = call("auth.cgi", params);
        if (reply.value("success", false)) {
            m_sid = reply["data"].value("sid", "");
            auto token = reply["data"].value("synotoken", "");
            m_synotoken = token == "--------" ? "" : token;
        }
        return reply;
    }

    void set_session(std::string sid, std::string synotoken)
    {
        m_sid = std::move(sid);
        m_synotoken = std::move(synotoken);
    }
    std::string const& sid() const { return m_sid; }
    std::string const& synotoken() const { return m_synotoken; }

private:
    void add_session(Params& params) const
    {
        if (!m_sid.empty())
            params.try_emplace("_sid", m_sid);
    }
    http::Headers headers() const
    {
        http::Headers list;
        if (!m_synotoken.empty())
            list.emplace_back("X-SYNO-TOKEN", m_synotoken);
        return list;
    }
    ErrorOr<Reply> send(http::Request const& request) const
    {
        auto response = TRY(m_client.send(request));
        return Reply { response.status, response.body };
    }

    std::string m_base;
    http::Client m_client;
    std::string m_sid;
    std::string m_synotoken;
};

inline Json error_code_of(Json const& reply)
{
    return reply.is_object() && reply.contains("error") ? reply["error"].value("code", Json()) : Json();
}

}
