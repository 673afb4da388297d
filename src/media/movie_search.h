#pragma once
// The movie-metadata search behind the video library's posters.

#include "base/result.h"

#include <optional>
#include <string>
#include <string_view>

namespace tarvelo::media {

struct MovieServiceSettings {
    std::string host; // "api.themoviedb.org", or "host:port"
    std::string api_key;
};

// From TARVELO_TMDB_HOST (default api.themoviedb.org) and TARVELO_TMDB_API_KEY (no
// default: without it the search is off and says so).
ErrorOr<MovieServiceSettings> movie_service_settings();

// The address of the service's pictures ("{base}/w300/{poster path}"): the setting
// TARVELO_TMDB_IMAGE_BASE when it is an http(s) address, else the service's own.
std::string movie_image_base();

// ".../3/search/multi?api_key={key}&query={query}&language=en-US&page=1"
std::string multi_search_url(MovieServiceSettings const&, std::string_view query);
// ".../3/search/movie?...&page=1" and "&year={year}" when a year is given.
std::string movie_search_url(MovieServiceSettings const&, std::string_view query, std::optional<std::string> const& year);

// The first hit of a mixed search reply (a "movie" or "tv" object with a poster text):
// a movie as it is, a television hit in the movie shape. None without a hit.
std::optional<Json> first_hit(Json const& multi_reply);

// The whole search: the first hit of the mixed search as {"results": [hit]}, else the
// movie search's reply unchanged.
ErrorOr<Json> search_movie(MovieServiceSettings const&, std::string const& query, std::optional<std::string> const& year);

}
