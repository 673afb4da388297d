#pragma once
// A stand-in for the public movie-metadata service, for tests and the demo.
//
// Serves "/3/search/multi" and "/3/search/movie" over HTTPS on loopback with a
// certificate of the test CA (the one TARVELO_CA_FILE must name, shared with the fake
// QuickConnect services), and the poster and backdrop pictures under "/t/p/{size}/"
// both there and over plain HTTP (a web view trusts no test CA). Every request is
// recorded. A search checks `api_key` first and answers the service's 401 error
// document without a valid one; a query without a scripted reply answers an empty
// result page. The demo catalogue knows the titles of the demo device's videos.
//
//     fake::FakeMovieService movies;
//     movies.export_environment();   // TARVELO_TMDB_HOST, TARVELO_TMDB_API_KEY, TARVELO_CA_FILE
//     movies.on_multi("Some Title", Json { {"page", 1}, {"results", ...} });

#include "base/result.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarvelo::fake {

struct MovieServiceRequest {
    std::string path;                          // "/3/search/multi"
    std::map<std::string, std::string> query;  // decoded
    std::string raw_query;                     // as sent, for encoding checks
    bool https { true };
};

class FakeMovieService {
public:
    struct Options {
        std::uint16_t https_port { 0 }; // 0: the system picks one
        std::uint16_t image_port { 0 };
        bool demo_catalogue { false };
    };
    // The key the fake accepts (32 lower-case hexadecimal digits, as the service's are).
    static constexpr char const* api_key = "0123456789abcdef0123456789abcdef";

    FakeMovieService();
    explicit FakeMovieService(Options options);
    ~FakeMovieService();
    FakeMovieService(FakeMovieService const&) = delete;
    FakeMovieService& operator=(FakeMovieService const&) = delete;

    std::string host() const;       // "127.0.0.1:{https port}", for TARVELO_TMDB_HOST
    std::string image_base() const; // "http://127.0.0.1:{image port}/t/p"
    std::uint16_t https_port() const;
    std::uint16_t image_port() const;

    // Sets TARVELO_TMDB_HOST, TARVELO_TMDB_API_KEY and TARVELO_CA_FILE for this fake.
    void export_environment() const;

    // Scripted replies, by the decoded query (and year, for the movie search; none
    // matches a search without a year).
    void on_multi(std::string const& query, Json reply, int status = 200);
    void on_movie(std::string const& query, std::optional<std::string> year, Json reply, int status = 200);

    std::vector<MovieServiceRequest> requests() const;
    void clear_requests();

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

}
