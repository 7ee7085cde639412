#pragma once
// The player's own settings: "settings.ini" in the user's configuration folder and
// the matching command-line options, laid over what the game's files chose.
//
//   # comments start with # or ;
//   fullscreen = no              keys before any section hold for every game
//   scale = fit                  fit | fill | stretch | unscaled | integer
//   filter = bilinear            bilinear | nearest | gpu | gpu-fast (the drawing method)
//   save-dir = ~/saves           an absolute path or one under ~/
//   [game "NAME"]                keys here hold for the game named NAME and win over
//   scale = integer              the global ones, wherever the section stands
//
// NAME is the game folder's name, or the file name of a pack or bundle started as
// the game, without its extension.

#include <string>
#include <string_view>
#include <vector>

#include "app/settings.h"

namespace tamsel {

struct Runtime;

struct SettingsFileProblem {
  int line = 0;
  std::string what;
};

// The choices `text` makes for the game `gameName`. Damaged lines are listed in
// `problems` and skipped; the rest still counts. `home` expands a leading "~/".
PlayerChoices readPlayerSettingsText(std::string_view text, std::string_view gameName, std::string_view home,
                                     std::vector<SettingsFileProblem>& problems);

// The words of --scale and scale =, and of --filter and filter =.
bool parseScaleWord(std::string_view word, ScaleMode& mode);
bool parseFilterWord(std::string_view word, DrawingMethod& method);
extern const char kScaleWords[];   // "fit, fill, stretch, unscaled, integer"
extern const char kFilterWords[];  // "bilinear, nearest, gpu, gpu-fast"

// Lays `choices` over `settings`: a chosen field replaces the game's value.
void applyPlayerChoices(const PlayerChoices& choices, Settings& settings);

// The name a [game "NAME"] section must carry for this run.
std::string playerSettingsGameName(const Runtime& rt);

// The player's settings.ini, or "" in runs without a display (headless runs and
// tests), which must not depend on who runs them.
std::string playerSettingsPath(const Runtime& rt);

// Lays the settings file at `settingsPath` (when there is one; damaged lines are
// named on stderr) and then the command line's choices over rt.settings.
void applyPlayerSettings(Runtime& rt, const std::string& settingsPath);

}  // namespace tamsel
