#pragma once
// The one movie of the movie commands and its rules for each MovieMethod
// (Settings::movieMethod): 0, a media service that stays open after the end, and
// 1, a graph that releases itself at the end. Both play through a MoviePlayback
// drawn over the game screen at `rect`.
//
// While a movie covers the screen, frames neither compose nor present the game:
// with method 0 while `open` is set (from a successful play to MOVIESTOP, so the
// last picture stays after the end), with method 1 while `playing` is set (a
// finished movie keeps it set, so again until MOVIESTOP).

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tamsel {

struct Runtime;
struct ScreenRect;

// Members of `rect` whose argument was not given go back to the whole game
// screen: x and y to 0, width and height to the screen's size. In the order x, y,
// width, height.
void resetScreenRect(const Runtime& rt, ScreenRect& rect, const std::array<bool, 4>& given);

// Results of playMovie.
constexpr int kMoviePlayed = 0;
constexpr int kMovieNoName = -1;      // method 1: no file name
constexpr int kMovieFailed = -2;      // method 1: the file cannot be played
constexpr int kMovieNothingPlays = -3; // method 0: the file cannot be played (no message)

// The volume value each method's service takes for `volume` 0..256: method 0 its
// level 0..1000 (volume * 1000 / 256), method 1 an attenuation in hundredths of a
// decibel (the sound engine's law).
int32_t movieVolumeLevel(uint8_t method, int32_t volume);

// A game's name for a file, folded for the movie and player commands: ASCII
// capitals to lower case and '/' to '\'.
std::string foldMovieName(std::string_view name);

// Whether the file `name` of the game folder opens for reading.
bool gameFileReadable(Runtime& rt, std::string_view name);

// The kind of an MPEG file by its first five bytes (missing bytes count as 0):
// a pack header 00 00 01 BA followed by a byte 0010xxxx is 1, by a byte
// 01xxxxxx is 2; any other content 255; a file that cannot be read 0.
int movieFileKind(Runtime& rt, std::string_view name);

// `file`: a name already folded to lower case with '\' separators. Stops what
// plays (its last picture stays), stores the name, clears `playing`.
void openMovie(Runtime& rt, const std::string& file);
void setMovieVolume(Runtime& rt, int32_t volume);
// Plays the stored file from its start; one of the results above. Sets `open` for
// method 0; `playing` is the command's to set.
int playMovie(Runtime& rt);
// Stops the stream; the last picture stays.
void stopMovie(Runtime& rt);
// MOVIESTOP: releases everything, clears the state, volume back to 256, and the
// game screen is composed whole again.
void closeMovie(Runtime& rt);

}  // namespace tamsel
