#pragma once
// Handlers of the movie and player commands: MOVIEPLAY, MOVIESTOP, MOVIEGET,
// PLAYEROPEN, PLAYERCLOSE and PLAYERGET. Each returns 0, or -1 after a reported
// error (MOVIEPLAY's errors end the task's turn without stopping the script).

namespace tamsel {

struct Runtime;

// Argument 0 the movie file, 1 play (1), stop (0), 2..5 the rectangle x, y,
// width, height (each with its operator), 6 the volume 0..256.
int commandMoviePlay(Runtime& rt);
int commandMovieStop(Runtime& rt);
// One selector among 0..6 answers into argument 7's variable: 0 playing, 1..4 the
// rectangle, 5 the volume, 6 the MPEG kind of the file it names.
int commandMovieGet(Runtime& rt);

// Argument 0 the player file, 1 start (1), 2..5 the rectangle, 6 the mode value.
int commandPlayerOpen(Runtime& rt);
int commandPlayerClose(Runtime& rt);
// One selector among 0..8 answers into argument 9's variable: 0 playing, 1 the
// control's variable, 2..5 the rectangle, 6 the playback value, 7 the mode, 8
// the status.
int commandPlayerGet(Runtime& rt);

}  // namespace tamsel
