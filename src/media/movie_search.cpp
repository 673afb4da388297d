/*
 * Searches the movie service for a title. Settings come from the environment and are checked by
 * movie_service_settings, whose result search_movie needs. search_movie tries a mixed search
 * first, then falls back to a movie search narrowed by an optional year. Both go through one
 * certificate-checking client with a bounded reply size. Failures carry the fixed texts of
 * texts.h, and a parse failure keeps the reader's description but not the input it quoted.
 */
#include "media/movie_search.h"

#include "base/json_read.h"
#include "base/url.h"
#include "media/texts.h"
#include "platform/http_client.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>

namespace tarvelo::media {

namespace {

// Used when TARVELO_TMDB_HOST is unset or empty.
constexpr char const* default_host = "api.themoviedb.org";

// The most a reply of the movie service may hold: a page of twenty results is a few
// tens of KB.
constexpr std::size_t reply_limit = std::size_t(8) << 20;

bool is_key(std::string_view key)
{
    // Exactly 32 digits from 0-9 and a-f; upper-case hex is rejected.
    return key.size() == 32 && std::ranges::all_of(key, [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// A host name or address with an optional port; nothing that would change the URL's shape.
bool is_host(std::string_view host)
{
    // Letters, digits and ". - : [ ]" only, so "localhost:8080" and "[::1]:8080" pass, while "/",
    // "?", "#", "@" and spaces are refused. An empty host is refused.
    return !host.empty() && std::ranges::all_of(host, [](unsigned char c) {
        return std::isalnum(c) || c == '.' || c == '-' || c == ':' || c == '[' || c == ']';
    });
}

std::string search_url(MovieServiceSettings const& settings, std::string_view kind, std::string_view query)
{
    // The key is inserted unencoded, having passed is_key; only the query is percent-encoded.
    // Language and page are fixed.
    return "https://" + settings.host + "/3/search/" + std::string(kind) + "?api_key=" + settings.api_key
        + "&query=" + url::percent_encode(query) + "&language=en-US&page=1";
}

ErrorOr<Json> parse_reply(std::string const& body)
{
    // The reader quotes what it read; the reply is the service's, not ours to repeat.
    auto reply = read_json(body);
    if (!reply)
        return std::unexpected(movie_reply_not_json + without_quoted_input(std::move(reply.error())));
    return reply;
}

ErrorOr<Json> fetch(http::Client const& client, std::string const& url)
{
    // TRY hands a transport failure back unchanged. The status is not examined here, so whatever
    // body arrives goes to the parser.
    auto response = TRY(client.send({ "GET", url, {}, {} }, reply_limit));
    return parse_reply(response.body);
}

}

ErrorOr<MovieServiceSettings> movie_service_settings()
{
    MovieServiceSettings settings;
    auto const* host = std::getenv("TARVELO_TMDB_HOST");
    // An empty value counts as unset.
    settings.host = host && *host ? host : default_host;
    auto const* key = std::getenv("TARVELO_TMDB_API_KEY");
    // Checks run in order: missing key, key shape, then host. With both key and host bad, the
    // key's text wins.
    if (!key || !*key)
        return std::unexpected(std::string(movie_search_without_key));
    if (!is_key(key))
        return std::unexpected(std::string(movie_search_bad_key));
    if (!is_host(settings.host))
        return std::unexpected(std::string(movie_search_bad_host));
    settings.api_key = key;
    return settings;
}

std::string movie_image_base()
{
    auto const* chosen = std::getenv("TARVELO_TMDB_IMAGE_BASE");
    std::string_view base = chosen ? chosen : "";
    // The setting counts only with an http or https prefix and only letters, digits and ".:/-_[]".
    // An unset value is empty, fails this test and gives the service's own base.
    bool plain = (base.starts_with("https://") || base.starts_with("http://"))
        && std::ranges::all_of(base, [](unsigned char c) { return std::isalnum(c) || std::string_view(".:/-_[]").find(static_cast<char>(c)) != std::string_view::npos; });
    if (!plain)
        return "https://image.tmdb.org/t/p";
    while (base.ends_with('/'))
        base.remove_suffix(1);
    return std::string(base);
}

std::string multi_search_url(MovieServiceSettings const& settings, std::string_view query)
{
    return search_url(settings, "multi", query);
}

std::string movie_search_url(MovieServiceSettings const& settings, std::string_view query, std::optional<std::string> const& year)
{
    auto url = search_url(settings, "movie", query);
    if (year)
        url += "&year=" + url::percent_encode(*year);
    return url;
}

std::optional<Json> first_hit(Json const& multi_reply)
{
    if (!multi_reply.is_object())
        return std::nullopt;
    auto results = multi_reply.find("results");
    if (results == multi_reply.end() || !results->is_array())
        return std::nullopt;
    for (auto const& entry : *results) {
        // An entry without a string poster_path is skipped, even a movie.
        if (!entry.is_object() || !member_or_null(entry, "poster_path").is_string())
            continue;
        auto type = member_or_null(entry, "media_type");
        // A non-string media_type never matches. A movie hit is returned unchanged.
        if (type == "movie")
            return entry;
        if (type == "tv") {
            // A television hit is rebuilt in the movie shape: first_air_date becomes release_date
            // and name becomes title, and any member the entry lacks becomes null. Other types are
            // skipped.
            return Json {
                { "backdrop_path", member_or_null(entry, "backdrop_path") },
                { "media_type", "tv" },
                { "overview", member_or_null(entry, "overview") },
                { "poster_path", entry["poster_path"] },
                { "release_date", member_or_null(entry, "first_air_date") },
                { "title", member_or_null(entry, "name") },
                { "vote_average", member_or_null(entry, "vote_average") },
            };
        }
    }
    return std::nullopt;
}

ErrorOr<Json> search_movie(MovieServiceSettings const& settings, std::string const& query, std::optional<std::string> const& year)
{
    // Certificates are checked (the system's store and TARVELO_CA_FILE).
    http::Client client({ std::chrono::seconds(8), std::chrono::milliseconds(0), http::TlsCheck::Verify });
    auto multi = TRY(fetch(client, multi_search_url(settings, query)));
    if (auto hit = first_hit(multi))
        return Json { { "results", Json::array({ std::move(*hit) }) } };
    // Without a hit, a second request is made and its reply is returned unchanged, possibly with
    // no results.
    return fetch(client, movie_search_url(settings, query, year));
}

}
