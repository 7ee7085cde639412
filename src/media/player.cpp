/*
 * Runs the player's file as a movie through startPlayback and stopPlayback, keeping its state in
 * rt.media.player. The player becomes active with status 0 even when nothing could be played.
 */
#include "media/player.h"

#include <cstdio>

#include "app/runtime.h"
#include "media/movie_playback.h"
#include "platform/text_encoding.h"
#include "resource/loose_files.h"

namespace tamsel {

void createPlayer(Runtime& rt) {
  PlayerState& player = rt.media.player;
  const std::string path = findLoosePath(rt, player.file);
  std::string error;
  if ((path.empty() || !startPlayback(rt, player.playback, path, 1.0f, error)) && !player.noControlSaid) {
    player.noControlSaid = true;
    std::fprintf(stderr, "tamsel: no player control on this platform, and %s is no movie: the player's area stays empty\n",
                 cp932ToUtf8(player.file).c_str());
  }
  player.status = 0;
  player.active = true;
}

void destroyPlayer(Runtime& rt) {
  PlayerState& player = rt.media.player;
  // Read before the flag is cleared below: the last picture stays in the layer after stopPlayback,
  // so the screen needs composing again only if one was drawn.
  const bool drew = player.playback.pictureShown;
  stopPlayback(rt, player.playback);
  player.playback.pictureShown = false;
  if (drew) recomposeScreen(rt);
  player.file.clear();
  player.active = false;
  player.mode = 0;
  player.status = 0;
}

}  // namespace tamsel
