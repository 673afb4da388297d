// The movie search against the fake movie service: URLs, hit rules, the television
// rewrite, the fall-back to the movie search, settings and failures.

#include "fake_nas/media/fake_movie_service.h"
#include "media/movie_search.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace tarvelo::media {
namespace {

using fake::FakeMovieService;

// Starts the fake movie service, with settings aimed at its host under its own key. The
// constructor exports the environment variables that later tests unset and then restore through
// export_environment.
struct Service {
    FakeMovieService movies;
    MovieServiceSettings settings { movies.host(), FakeMovieService::api_key };
    Service() { movies.export_environment(); }
};

// Wraps results in the shape of a one-page search reply whose total is their count.
Json page(Json results)
{
    auto const total = results.size(); // read before the list is moved into the page
    return { { "page", 1 }, { "results", std::move(results) }, { "total_pages", 1 }, { "total_results", total } };
}

TEST(MovieSearch, BuildsBothUrlForms)
{
    MovieServiceSettings settings { "api.example", "0123456789abcdef0123456789abcdef" };
    // The multi search takes no year; the query is percent-encoded as UTF-8, so é becomes %C3%A9,
    // and the language and page are fixed.
    EXPECT_EQ(multi_search_url(settings, "The Matrix é"),
        "https://api.example/3/search/multi?api_key=0123456789abcdef0123456789abcdef&query=The%20Matrix%20%C3%A9&language=en-US&page=1");
    EXPECT_EQ(movie_search_url(settings, "a&b", std::string("1999")),
        "https://api.example/3/search/movie?api_key=0123456789abcdef0123456789abcdef&query=a%26b&language=en-US&page=1&year=1999");
    // An empty year still appends an empty "year=", while nullopt leaves the parameter out.
    EXPECT_EQ(movie_search_url(settings, "x", std::string("")), "https://api.example/3/search/movie?api_key=0123456789abcdef0123456789abcdef&query=x&language=en-US&page=1&year=");
    EXPECT_EQ(movie_search_url(settings, "x", std::nullopt), "https://api.example/3/search/movie?api_key=0123456789abcdef0123456789abcdef&query=x&language=en-US&page=1");
}

TEST(MovieSearch, FirstHitRules)
{
    Json movie { { "media_type", "movie" }, { "poster_path", "/m.jpg" }, { "title", "M" }, { "extra", 1 } };
    Json person { { "media_type", "person" }, { "poster_path", "/p.jpg" } };
    Json no_poster { { "media_type", "movie" }, { "poster_path", nullptr }, { "title", "N" } };
    Json tv { { "media_type", "tv" }, { "poster_path", "/t.jpg" }, { "name", "Show" }, { "first_air_date", "2021-01-11" }, { "vote_average", 8.1 },
        { "origin_country", { "GB" } } };
    // The person is skipped, and the movie comes back unchanged, its "extra" member included.
    EXPECT_EQ(first_hit(page({ person, movie })), movie); // all members of a movie stay
    // A movie whose poster is null is no hit.
    EXPECT_FALSE(first_hit(page({ no_poster })));
    // A reply without a results array, or with entries that are not objects, gives no hit either.
    EXPECT_FALSE(first_hit(Json { { "status_code", 7 } }));
    EXPECT_FALSE(first_hit(Json { { "results", "none" } }));
    EXPECT_FALSE(first_hit(page({ 5, "text" })));
    // The tv entry comes first, so it wins and is rewritten: name becomes title and first_air_date
    // becomes release_date, vote_average is kept, backdrop_path and overview are null because the
    // entry lacks them, and origin_country is dropped.
    auto rewritten = first_hit(page({ tv, movie }));
    ASSERT_TRUE(rewritten);
    EXPECT_EQ(rewritten->dump(),
        R"({"backdrop_path":null,"media_type":"tv","overview":null,"poster_path":"/t.jpg","release_date":"2021-01-11","title":"Show","vote_average":8.1})");
}

TEST(MovieSearch, AnswersTheFirstHitOfTheMixedSearch)
{
    Service service;
    Json movie { { "media_type", "movie" }, { "poster_path", "/m.jpg" }, { "title", "Harbour" }, { "release_date", "2024-03-08" } };
    service.movies.on_multi("Harbour Lights", page({ { { "media_type", "person" }, { "name", "H" } }, movie }));
    // A year is given, but the mixed search finds a hit, so no movie search follows and the year
    // is never sent.
    auto answer = search_movie(service.settings, "Harbour Lights", std::string("2024"));
    ASSERT_TRUE(answer) << answer.error();
    // The hit is answered as the only member of a results list.
    EXPECT_EQ(*answer, (Json { { "results", { movie } } }));
    auto requests = service.movies.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, "/3/search/multi");
    EXPECT_EQ(requests[0].raw_query, "api_key=0123456789abcdef0123456789abcdef&query=Harbour%20Lights&language=en-US&page=1");
}

TEST(MovieSearch, FallsBackToTheMovieSearchWithTheYear)
{
    Service service;
    // The movie search's reply comes back as is, even though its one entry has a null poster: the
    // fallback's answer is not filtered.
    Json reply = page({ { { "title", "Paper Kites" }, { "poster_path", nullptr } } });
    // The mixed search's only movie has no poster, so it yields no hit and the movie search with
    // the year follows.
    service.movies.on_multi("Paper Kites", page({ { { "media_type", "movie" }, { "poster_path", nullptr } } }));
    service.movies.on_movie("Paper Kites", std::string("2019"), reply);
    auto answer = search_movie(service.settings, "Paper Kites", std::string("2019"));
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ(*answer, reply);
    auto requests = service.movies.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].query.count("year"), 0u); // never with the mixed search
    EXPECT_EQ(requests[1].path, "/3/search/movie");
    EXPECT_EQ(requests[1].query.at("year"), "2019");

    // An error document of the service is an answer, not a failure.
    service.movies.on_multi("Broken", Json { { "status_code", 34 }, { "success", false } }, 404);
    service.movies.on_movie("Broken", std::nullopt, Json { { "status_code", 34 }, { "success", false } }, 404);
    // The mixed search's error document holds no hit, so the movie search runs too, and its 404
    // document is answered as a success.
    auto error_document = search_movie(service.settings, "Broken", std::nullopt);
    ASSERT_TRUE(error_document) << error_document.error();
    EXPECT_EQ((*error_document)["status_code"], 34);
}

TEST(MovieSearch, SettingsComeFromTheEnvironmentAndAKeyIsRequired)
{
    Service service;
    ASSERT_TRUE(movie_service_settings());
    EXPECT_EQ(movie_service_settings()->host, service.movies.host());

    // Without a key the settings fail, and the failure names the variable to set.
    unsetenv("TARVELO_TMDB_API_KEY");
    auto missing = movie_service_settings();
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error().find("TARVELO_TMDB_API_KEY"), std::string::npos);

    // A key of this form is refused, so it never reaches a URL; likewise a host carrying a path
    // and "?".
    setenv("TARVELO_TMDB_API_KEY", "not-a-key&x=1", 1);
    EXPECT_FALSE(movie_service_settings());
    setenv("TARVELO_TMDB_API_KEY", FakeMovieService::api_key, 1);
    setenv("TARVELO_TMDB_HOST", "evil.example/path?", 1);
    EXPECT_FALSE(movie_service_settings());
    // Restores the fake's variables so later tests in the process see a valid environment.
    service.movies.export_environment();
}

TEST(MovieSearch, FailuresRejectWithoutTheKey)
{
    Service service;
    // A certificate the client does not trust.
    unsetenv("TARVELO_CA_FILE");
    auto untrusted = search_movie(service.settings, "x", std::nullopt);
    ASSERT_FALSE(untrusted);
    // The key travels in the request URL, so the failure text is checked not to echo it.
    EXPECT_EQ(untrusted.error().find(FakeMovieService::api_key), std::string::npos) << untrusted.error();
    // Puts the CA file back so the next searches verify the fake's certificate again.
    service.movies.export_environment();

    // Nothing listening.
    MovieServiceSettings nowhere { "127.0.0.1:1", FakeMovieService::api_key };
    // Port 1 refuses the connection, and that failure must not carry the key either.
    auto unreachable = search_movie(nowhere, "x", std::nullopt);
    ASSERT_FALSE(unreachable);
    EXPECT_EQ(unreachable.error().find(FakeMovieService::api_key), std::string::npos) << unreachable.error();

    // A wrong key gets the service's 401 document, which holds no hit: the movie
    // search answers the same document.
    MovieServiceSettings wrong_key { service.movies.host(), "ffffffffffffffffffffffffffffffff" };
    auto refused = search_movie(wrong_key, "x", std::nullopt);
    ASSERT_TRUE(refused) << refused.error();
    // The 7 is the status code of the fake's 401 document, which is answered through the movie
    // search as a success.
    EXPECT_EQ((*refused)["status_code"], 7);
}

}
}
