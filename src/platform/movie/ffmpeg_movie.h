#pragma once
// The one movie-area implementation, on FFmpeg's libraries, shared by every
// backend that offers movies.

#include "platform/area_movie.h"

namespace tamsel::movie {

extern const MovieArea kMovieArea;

}  // namespace tamsel::movie
