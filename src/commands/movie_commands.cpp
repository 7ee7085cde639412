/*
 * Applies the arguments of the movie and player commands to the shared MovieState and PlayerState
 * and leaves opening, playing and closing to the media functions. The play and open commands
 * update the rectangle first, then take the file, then look at the start switch, so a single
 * command can place, load and start. The get commands store one value from that state, or the kind
 * of a named file, in a result variable.
 */
#include "commands/movie_commands.h"

#include <array>
#include <cstdint>
#include <string>

#include "app/runtime.h"
#include "commands/arguments.h"
#include "media/movie.h"
#include "media/player.h"
#include "resource/error_report.h"
#include "script/variable_store.h"
#include "shared/command_ids.h"
#include "shared/message_codes.h"

namespace tamsel {
namespace {

constexpr int kFile = 0;
constexpr int kSwitch = 1;
constexpr int kRectFirst = 2;  // x, y, width, height: 2..5
constexpr int kMovieVolume = 6;
// Descriptor 6 is the volume for the movie but the mode for the player, hence two names for one
// number.
constexpr int kPlayerMode = 6;
constexpr int kMovieResult = 7;
constexpr int kPlayerResult = 9;

// Arguments 2..5 applied to `rect` with their operators; which were given.
bool updateRect(Runtime& rt, ScreenRect& rect, std::array<bool, 4>& given) {
  // Entry i belongs to argument 2 + i, so i = 3 is the height from argument 5. If a read fails,
  // the members before it keep their new values.
  int64_t* members[4] = {&rect.x, &rect.y, &rect.width, &rect.height};
  for (int i = 0; i < 4; ++i) {
    given[i] = hasArgument(rt, kRectFirst + i);
    if (!given[i]) continue;
    int64_t value = 0;
    if (!readIntegerOfAnyKind(rt, kRectFirst + i, value)) return false;
    // The operator may build on the member's present value, which is why callers pass the stored
    // rectangle itself.
    applyIntegerOperator(*members[i], argumentOperator(rt, kRectFirst + i), value);
  }
  return true;
}

// The first present selector in first..last, or -1.
int firstSelector(const Runtime& rt, int first, int last) {
  for (int d = first; d <= last; ++d) {
    if (hasArgument(rt, d)) return d;
  }
  return -1;
}

int store(Runtime& rt, int resultDescriptor, int64_t value) {
  const VariableRef target = argumentReference(rt, resultDescriptor);
  // Tested between the two calls so that nothing is stored once resolving the variable has stopped
  // the script.
  if (rt.app.stop) return -1;
  storeResultInteger(rt, target, value);
  return rt.app.stop ? -1 : 0;
}

}  // namespace

int commandMoviePlay(Runtime& rt) {
  if (readArguments(rt, kCommandMoviePlay) != 0) return -1;
  MovieState& movie = rt.media.movie;
  std::array<bool, 4> given{};
  if (!updateRect(rt, movie.rect, given)) return -1;
  if (hasArgument(rt, kFile)) {
    const std::string name = foldMovieName(argumentText(rt, kFile));
    // Runs after updateRect, with the flags telling which members this command set itself, and
    // before the file check, so it happens for an unreadable file too.
    resetScreenRect(rt, movie.rect, given);
    // An unreadable movie ends the command quietly, with volume and switch not looked at;
    // commandPlayerOpen reports the same case as an error.
    if (!gameFileReadable(rt, name)) return 0;
    openMovie(rt, name);
  }
  int64_t value = 0;
  if (presentInteger(rt, kMovieVolume, value)) setMovieVolume(rt, static_cast<int32_t>(value));
  // The read gives false for an absent switch as well as a failed one, so the stop flag decides
  // the result.
  if (rt.app.stop || !presentInteger(rt, kSwitch, value)) return rt.app.stop ? -1 : 0;
  if (value == 0) {
    stopMovie(rt);
    movie.playing = false;
    return 0;
  }
  // A switch other than 0 or 1 leaves playback as it is; the file and volume have already been
  // applied.
  if (value != 1) return 0;
  switch (playMovie(rt)) {
    case kMovieNoName: reportAtPlain(rt, kMovieNoNameCode, false); return -1;
    case kMovieFailed: reportAtPlain(rt, kMovieFailedCode, false); return -1;
    // Nothing opened, so nothing will ever report an end: not playing.
    case kMovieNothingPlays: movie.playing = false; return 0;
    default: movie.playing = true; return 0;
  }
}

int commandMovieStop(Runtime& rt) {
  if (readArguments(rt, kCommandMovieStop) != 0) return -1;
  closeMovie(rt);
  return 0;
}

int commandMovieGet(Runtime& rt) {
  if (readArguments(rt, kCommandMovieGet) != 0) return -1;
  const MovieState& movie = rt.media.movie;
  const int selector = firstSelector(rt, 0, 6);
  // Without a selector or a result variable there is nothing to answer, and that is no error.
  if (selector < 0 || !hasArgument(rt, kMovieResult)) return 0;
  const int64_t values[6] = {movie.playing ? 1 : 0, movie.rect.x, movie.rect.y, movie.rect.width, movie.rect.height,
                             movie.volume};
  // Selector 6 carries a file name and has no entry in the table, so it must be handled before
  // indexing.
  const int64_t value = selector == 6 ? movieFileKind(rt, argumentText(rt, 6)) : values[selector];
  return store(rt, kMovieResult, value);
}

int commandPlayerOpen(Runtime& rt) {
  if (readArguments(rt, kCommandPlayerOpen) != 0) return -1;
  PlayerState& player = rt.media.player;
  std::array<bool, 4> given{};
  if (!updateRect(rt, player.rect, given)) return -1;
  // An omitted mode counts as 0, so starting without one overwrites the earlier mode.
  int64_t mode = 0;
  if (hasArgument(rt, kPlayerMode) && !presentInteger(rt, kPlayerMode, mode)) return -1;
  if (hasArgument(rt, kFile)) {
    const std::string name = foldMovieName(argumentText(rt, kFile));
    resetScreenRect(rt, player.rect, given);
    if (!gameFileReadable(rt, name)) {
      reportAt(rt, kMissingFileCode, false, name);
      return -1;
    }
    player.file = name;
    // Naming a new file marks the player inactive until the start switch creates it again, so
    // commandPlayerGet answers 0 for mode and status meanwhile.
    player.active = false;
  }
  int64_t start = 0;
  // Without a start value of 1 the command only prepares: rectangle and file are kept, but the
  // mode read above is not.
  if (!presentInteger(rt, kSwitch, start) || start != 1) return rt.app.stop ? -1 : 0;
  createPlayer(rt);
  player.mode = mode;
  return 0;
}

int commandPlayerClose(Runtime& rt) {
  if (readArguments(rt, kCommandPlayerClose) != 0) return -1;
  destroyPlayer(rt);
  return 0;
}

int commandPlayerGet(Runtime& rt) {
  if (readArguments(rt, kCommandPlayerGet) != 0) return -1;
  const PlayerState& player = rt.media.player;
  // The lowest selector given wins: with 2 and 7 present, the rectangle's x is stored.
  const int selector = firstSelector(rt, 0, 8);
  if (selector < 0 || !hasArgument(rt, kPlayerResult)) return 0;
  // Without a control, whether it plays, its variable and its playback value are 0.
  const int64_t values[9] = {0, 0, player.rect.x, player.rect.y, player.rect.width, player.rect.height, 0,
                             player.active ? player.mode : 0, player.active ? player.status : 0};
  return store(rt, kPlayerResult, values[selector]);
}

}  // namespace tamsel
