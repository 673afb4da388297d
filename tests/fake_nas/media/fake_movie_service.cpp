/*
 * Runs a scripted movie-metadata search service on loopback: an HTTPS server answers the two
 * search paths and the pictures, and a plain HTTP server answers pictures only, each served on its
 * own thread. Replies come from two maps in Impl, multi keyed by query and movies keyed by query
 * plus an optional year. The demo catalogue fills them at construction, and on_multi and on_movie
 * can change them at any time; a miss answers an empty result page. Every handled request is
 * recorded first, and one mutex guards the maps and the record list against the server threads.
 * Construction binds both ports and then starts serving; destruction stops both servers and joins
 * their threads.
 */
#include "fake_nas/media/fake_movie_service.h"

#include "fake_nas/quickconnect/fake_quickconnect.h"
#include "fake_nas/quickconnect/fake_quickconnect_ca.h"
#include "fake_nas/media/media.h"
#include "support/serving_thread.h"

#include <httplib.h>

#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <chrono>
#include <thread>
#include <tuple>

namespace tarvelo::fake {

namespace {

using MovieKey = std::pair<std::string, std::optional<std::string>>;

// One canned reply: the JSON body and the HTTP status it is sent with.
struct Scripted {
    Json body;
    int status { 200 };
};

Json empty_page()
{
    return { { "page", 1 }, { "results", Json::array() }, { "total_pages", 0 }, { "total_results", 0 } };
}

// Always page 1. total_pages is 1 when there are results and 0 when there are none; for example,
// two results give total_results 2.
Json page_of(Json results)
{
    auto count = results.size();
    return { { "page", 1 }, { "results", std::move(results) }, { "total_pages", count ? 1 : 0 }, { "total_results", count } };
}

// An empty poster or backdrop string becomes JSON null rather than "". Every other field not
// passed in is fixed.
Json movie(int id, std::string title, std::string date, std::string const& poster, std::string const& backdrop, double vote, std::string overview)
{
    return {
        { "adult", false },
        { "backdrop_path", backdrop.empty() ? Json() : Json(backdrop) },
        { "genre_ids", { 18 } },
        { "id", id },
        { "media_type", "movie" },
        { "original_language", "en" },
        { "original_title", title },
        { "overview", overview },
        { "popularity", 12.5 },
        { "poster_path", poster.empty() ? Json() : Json(poster) },
        { "release_date", date },
        { "title", title },
        { "video", false },
        { "vote_average", vote },
        { "vote_count", 412 },
    };
}

Json person(int id, std::string name)
{
    return { { "adult", false }, { "gender", 1 }, { "id", id }, { "known_for", Json::array() }, { "known_for_department", "Acting" },
        { "media_type", "person" }, { "name", name }, { "popularity", 3.1 }, { "profile_path", "/portrait.jpg" } };
}

// Unlike movie, poster and backdrop stay strings here even when empty.
Json tv(int id, std::string name, std::string first_air, std::string poster, std::string backdrop, double vote, std::string overview)
{
    return {
        { "backdrop_path", backdrop },
        { "first_air_date", first_air },
        { "genre_ids", { 80 } },
        { "id", id },
        { "media_type", "tv" },
        { "name", name },
        { "origin_country", { "GB" } },
        { "original_language", "en" },
        { "original_name", name },
        { "overview", overview },
        { "popularity", 20.25 },
        { "poster_path", poster },
        { "vote_average", vote },
        { "vote_count", 96 },
    };
}

// Our own titles, for the videos of the demo device.
void add_demo_catalogue(std::map<std::string, Scripted>& multi, std::map<MovieKey, Scripted>& movies)
{
    // Keys are compared exactly against the decoded query, so only this exact spelling and case
    // finds the entry.
    multi["Harbour Lights"] = { page_of({ movie(9001, "Harbour Lights", "2024-03-08", "/poster-a.jpg", "/backdrop.jpg", 7.4,
        "A lighthouse keeper's daughter follows the lights of the harbour back to a family she never knew.") }) };
    multi["The Quiet Orbit"] = { page_of({ person(77, "Quiet Orbit"), movie(9002, "The Quiet Orbit", "2023-10-20", "/poster-b.jpg", "/backdrop.jpg", 6.8, "Two engineers on a silent station find out why the ground stopped calling.") }) };
    multi["Night Shift"] = { page_of({ tv(9100, "Night Shift", "2021-01-11", "/poster-c.jpg", "/backdrop.jpg", 8.1,
        "A hospital after midnight, one shift at a time.") }) };
    // Only a person in the mixed search: the movie search by year finds the film.
    multi["Paper Kites"] = { page_of({ person(78, "Paper Kites") }) };
    // Keyed with year "2019". A movie search for this title without a year parameter looks up the
    // key with no year, misses, and gets an empty page.
    movies[{ "Paper Kites", std::string("2019") }] = { page_of({ movie(9003, "Paper Kites", "2019-06-14", "/poster-b.jpg", "", 5.9,
        "A summer of kites over a town that is about to be flooded.") }) };
}

// The result is empty only when the named test media file was not made; picture() turns that into
// a 404.
std::string picture_for(std::string const& name)
{
    // Every size answers the same picture; unknown names answer a poster, as the
    // service answers every path it has.
    for (auto const* known : { "poster-a.jpg", "poster-b.jpg", "poster-c.jpg", "backdrop.jpg" }) {
        if (name == known)
            return media::test_media(known).value_or(std::string());
    }
    return media::test_media("poster-a.jpg").value_or(std::string());
}

}

struct FakeMovieService::Impl {
    // Guards multi, movies and requests, which server threads and the public methods use together.
    mutable std::mutex mutex;
    std::map<std::string, Scripted> multi;
    std::map<MovieKey, Scripted> movies;
    std::vector<MovieServiceRequest> requests;
    std::unique_ptr<httplib::SSLServer> https;
    std::unique_ptr<httplib::Server> http;
    std::thread https_thread, http_thread;
    // The ports actually bound, set in the constructor; 0 before that.
    std::uint16_t https_port { 0 }, image_port { 0 };

    // Copies the decoded parameters and keeps the raw text after '?'. For example, a query string
    // of "query=A%20B" is kept as raw_query "query=A%20B" while query["query"] holds "A B". The
    // lock covers only the append.
    void record(httplib::Request const& request, bool secure)
    {
        MovieServiceRequest seen { request.path, {}, {}, secure };
        for (auto const& [name, value] : request.params)
            seen.query[name] = value;
        if (auto mark = request.target.find('?'); mark != std::string::npos)
            seen.raw_query = request.target.substr(mark + 1);
        std::lock_guard guard(mutex);
        requests.push_back(std::move(seen));
    }

    void search(httplib::Request const& request, httplib::Response& response, bool movie_search)
    {
        // Recording comes before the key check, so refused searches also show up in requests().
        record(request, true);
        if (request.get_param_value("api_key") != api_key) {
            response.status = 401;
            response.set_content(Json { { "status_code", 7 }, { "status_message", "Invalid API key: You must be granted a valid key." }, { "success", false } }.dump(),
                "application/json;charset=utf-8");
            return;
        }
        auto query = request.get_param_value("query");
        // The reply is copied out under the lock, so the body is built and sent without holding
        // the mutex while on_multi or on_movie may replace entries.
        std::optional<Scripted> scripted;
        {
            std::lock_guard guard(mutex);
            if (movie_search) {
                std::optional<std::string> year;
                // The year key is present only when the parameter is sent; "year=" with no value
                // gives an empty year rather than none, and so a different key.
                if (request.has_param("year"))
                    year = request.get_param_value("year");
                if (auto found = movies.find({ query, year }); found != movies.end())
                    scripted = found->second;
            } else if (auto found = multi.find(query); found != multi.end()) {
                scripted = found->second;
            }
        }
        // A search with no scripted reply answers an empty page with status 200.
        auto reply = scripted.value_or(Scripted { empty_page(), 200 });
        response.status = reply.status;
        response.set_content(reply.body.dump(), "application/json;charset=utf-8");
    }

    void picture(httplib::Request const& request, httplib::Response& response, bool secure)
    {
        record(request, secure);
        // matches[1] is the file-name group of the route in add_pictures: "/t/p/w500/poster-b.jpg"
        // gives "poster-b.jpg", and the size segment is ignored.
        auto name = request.matches.size() > 1 ? std::string(request.matches[1]) : std::string();
        auto bytes = picture_for(name);
        if (bytes.empty()) {
            response.status = 404;
            return;
        }
        response.set_header("Cache-Control", "max-age=31536000");
        response.set_content(bytes, "image/jpeg");
    }

    template<typename Server>
    void add_pictures(Server& server, bool secure)
    {
        // The size segment must be lower-case letters and digits, and the name letters, digits,
        // '.', '_' or '-'. Other paths get no route.
        server.Get(R"(/t/p/[a-z0-9]+/([A-Za-z0-9._-]+))",
            [this, secure](httplib::Request const& request, httplib::Response& response) { picture(request, response, secure); });
    }

    // Both servers are told to stop before either thread is joined, so neither join waits on a
    // server that is still listening.
    void stop()
    {
        if (https)
            https->stop();
        if (http)
            http->stop();
        if (https_thread.joinable())
            https_thread.join();
        if (http_thread.joinable())
            http_thread.join();
    }
};

FakeMovieService::FakeMovieService()
    : FakeMovieService(Options {})
{
}

FakeMovieService::FakeMovieService(Options options)
    : m_impl(std::make_unique<Impl>())
{
    auto& impl = *m_impl;
    // Filled before any server thread starts, so no lock is needed here.
    if (options.demo_catalogue)
        add_demo_catalogue(impl.multi, impl.movies);
    auto const& certificates = test_certificates();
    impl.https = std::make_unique<httplib::SSLServer>(certificates.server_certificate, certificates.server_key);
    if (!impl.https->is_valid())
        throw std::runtime_error("fake movie service: TLS server could not be set up");
    impl.https->set_tcp_nodelay(true);
    // Handlers hold a reference to the heap-allocated Impl. It stays valid because the destructor
    // stops the servers and joins their threads before m_impl goes away.
    impl.https->Get("/3/search/multi", [&impl](httplib::Request const& request, httplib::Response& response) { impl.search(request, response, false); });
    impl.https->Get("/3/search/movie", [&impl](httplib::Request const& request, httplib::Response& response) { impl.search(request, response, true); });
    impl.add_pictures(*impl.https, true);
    impl.http = std::make_unique<httplib::Server>();
    impl.add_pictures(*impl.http, false);

    // A nonzero port binds exactly that port or throws. Port 0 uses bind_to_any_port, whose result
    // is the chosen port, or a non-positive value on failure, which also throws.
    auto bind = [](auto& server, std::uint16_t port) {
        int bound = port ? (server.bind_to_port("127.0.0.1", port) ? port : -1) : server.bind_to_any_port("127.0.0.1");
        if (bound <= 0)
            throw std::runtime_error("fake movie service: cannot listen on 127.0.0.1");
        return static_cast<std::uint16_t>(bound);
    };
    try {
        // Both ports are bound before any serving thread starts, so a throw here leaves no thread
        // running.
        impl.https_port = bind(*impl.https, options.https_port);
        impl.image_port = bind(*impl.http, options.image_port);
    } catch (...) {
        throw;
    }
    impl.https_thread = tarvelo::testing::serve_on_a_thread(*impl.https);
    impl.http_thread = tarvelo::testing::serve_on_a_thread(*impl.http);
}

FakeMovieService::~FakeMovieService()
{
    // Stopping and joining here keeps the handlers from running while Impl is being destroyed.
    m_impl->stop();
}

// host() has no scheme because it is the value for TARVELO_TMDB_HOST; image_base() names the plain
// HTTP server and its port.
std::string FakeMovieService::host() const { return "127.0.0.1:" + std::to_string(m_impl->https_port); }
std::string FakeMovieService::image_base() const { return "http://127.0.0.1:" + std::to_string(m_impl->image_port) + "/t/p"; }
std::uint16_t FakeMovieService::https_port() const { return m_impl->https_port; }
std::uint16_t FakeMovieService::image_port() const { return m_impl->image_port; }

void FakeMovieService::export_environment() const
{
    // Overwrites any existing values; the variables apply to the whole process.
    setenv("TARVELO_TMDB_HOST", host().c_str(), 1);
    setenv("TARVELO_TMDB_API_KEY", api_key, 1);
    setenv("TARVELO_CA_FILE", test_ca_file().c_str(), 1);
}

void FakeMovieService::on_multi(std::string const& query, Json reply, int status)
{
    std::lock_guard guard(m_impl->mutex);
    // Replaces any earlier reply for the same query, starting with the next request.
    m_impl->multi[query] = { std::move(reply), status };
}

void FakeMovieService::on_movie(std::string const& query, std::optional<std::string> year, Json reply, int status)
{
    std::lock_guard guard(m_impl->mutex);
    // A year of none scripts the movie search sent without a year parameter.
    m_impl->movies[{ query, std::move(year) }] = { std::move(reply), status };
}

std::vector<MovieServiceRequest> FakeMovieService::requests() const
{
    std::lock_guard guard(m_impl->mutex);
    // Returns a copy, so callers can inspect it while the servers keep recording.
    return m_impl->requests;
}

void FakeMovieService::clear_requests()
{
    std::lock_guard guard(m_impl->mutex);
    m_impl->requests.clear();
}

}
