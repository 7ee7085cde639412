/*
 * Turns the text of settings.ini and the command line's choices into changes to rt.settings.
 * applyPlayerSettings drives the work: it reads the file, readPlayerSettingsText sorts each line
 * into a set of PlayerChoices, and applyPlayerChoices copies over only the fields that were
 * chosen. The command line's set is laid on last, so it wins over the file. Because fields are
 * overwritten in place, the game's own user settings must already be read when this runs.
 */
#include "app/player_settings.h"

#include <cstdio>

#include "app/runtime.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "resource/pack_mount.h"

namespace tamsel {
namespace {

constexpr char kSettingsFile[] = "/tamsel/settings.ini";
// Reading stops once the text holds this many bytes; a longer file is cut there, not refused.
constexpr size_t kSettingsFileLimit = 1 << 20;  // beyond this it is not a settings file

bool readSettingsFile(const std::string& path, std::string& text) {
  std::FILE* file = openRegularFile(path);
  if (!file) return false;
  char block[4096];
  size_t got = 0;
  while ((got = std::fread(block, 1, sizeof block, file)) > 0 && text.size() < kSettingsFileLimit) {
    text.append(block, got);
  }
  std::fclose(file);
  return true;
}

// One accepted spelling and its meaning. Enum values are kept as int so that findWord can serve
// all three tables.
struct Word {
  const char* text;
  int value;
};

// The words here and in kFilterTable are listed again in kScaleWords and kFilterWords for the
// messages; change both together.
constexpr Word kScaleTable[] = {{"fit", static_cast<int>(ScaleMode::Fit)},
                                {"fill", static_cast<int>(ScaleMode::Fill)},
                                {"stretch", static_cast<int>(ScaleMode::Stretch)},
                                {"unscaled", static_cast<int>(ScaleMode::Unscaled)},
                                {"integer", static_cast<int>(ScaleMode::Integer)}};
constexpr Word kFilterTable[] = {{"bilinear", static_cast<int>(DrawingMethod::CpuBilinear)},
                                 {"nearest", static_cast<int>(DrawingMethod::CpuNearest)},
                                 {"gpu", static_cast<int>(DrawingMethod::GpuSharp)},
                                 {"gpu-fast", static_cast<int>(DrawingMethod::GpuSmooth)}};
constexpr Word kYesNoTable[] = {{"yes", 1}, {"no", 0}, {"true", 1}, {"false", 0}, {"on", 1}, {"off", 0},
                                {"1", 1},   {"0", 0}};

// The match is exact and case-sensitive, so "Yes" is not found. `value` is untouched when nothing
// matches.
template <size_t N>
bool findWord(const Word (&table)[N], std::string_view word, int& value) {
  for (const Word& entry : table) {
    if (word == entry.text) {
      value = entry.value;
      return true;
    }
  }
  return false;
}

// Dropping '\r' lets files with CRLF line ends parse like the others. The result is a view into
// `text`, not a copy.
std::string_view trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

// Fields set later win; `from` holds only what one section chose.
void layOver(PlayerChoices& into, const PlayerChoices& from) {
  // These tests ask whether a choice was made, not whether it is true: "fullscreen = no" holds
  // false and must still replace an earlier yes.
  if (from.fullScreen) into.fullScreen = from.fullScreen;
  if (from.scaleMode) into.scaleMode = from.scaleMode;
  if (from.drawingMethod) into.drawingMethod = from.drawingMethod;
  if (from.saveFolder) into.saveFolder = from.saveFolder;
}

// One "key = value" line into `choices`; the reason when it is damaged.
std::string readSetting(std::string_view key, std::string_view value, std::string_view home, PlayerChoices& choices) {
  // A field is written only after its value has parsed, so a damaged line leaves an earlier good
  // choice in place. An empty return means the line was accepted.
  int number = 0;
  if (key == "fullscreen") {
    if (!findWord(kYesNoTable, value, number)) return "fullscreen takes yes or no";
    choices.fullScreen = number == 1;
  } else if (key == "scale") {
    ScaleMode mode;
    if (!parseScaleWord(value, mode)) return std::string("scale takes one of ") + kScaleWords;
    choices.scaleMode = mode;
  } else if (key == "filter") {
    DrawingMethod method;
    if (!parseFilterWord(value, method)) return std::string("filter takes one of ") + kFilterWords;
    choices.drawingMethod = method;
  } else if (key == "save-dir") {
    if (value.substr(0, 2) == "~/" && !home.empty()) {
      // Only the "~" is dropped, as `home` brings no slash of its own: "~/saves" gives `home`
      // followed by "/saves". With an empty `home` the value falls through to the refusal below.
      choices.saveFolder = std::string(home) + std::string(value.substr(1));
    } else if (!value.empty() && value[0] == '/') {
      choices.saveFolder = std::string(value);
    } else {
      return "save-dir takes an absolute path or one under ~/";
    }
  } else {
    return "unknown setting '" + std::string(key) + "'";
  }
  return {};
}

}  // namespace

const char kScaleWords[] = "fit, fill, stretch, unscaled, integer";
const char kFilterWords[] = "bilinear, nearest, gpu, gpu-fast";

bool parseScaleWord(std::string_view word, ScaleMode& mode) {
  int value = 0;
  if (!findWord(kScaleTable, word, value)) return false;
  mode = static_cast<ScaleMode>(value);
  return true;
}

bool parseFilterWord(std::string_view word, DrawingMethod& method) {
  int value = 0;
  if (!findWord(kFilterTable, word, value)) return false;
  method = static_cast<DrawingMethod>(value);
  return true;
}

PlayerChoices readPlayerSettingsText(std::string_view text, std::string_view gameName, std::string_view home,
                                     std::vector<SettingsFileProblem>& problems) {
  PlayerChoices global;
  PlayerChoices thisGame;
  PlayerChoices otherGame;  // read for its damage only
  // Keys before the first section header go to the global set.
  PlayerChoices* section = &global;
  int lineNumber = 0;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const std::string_view line = trimmed(text.substr(0, end));
    // The line is cut off `text` before any `continue`, so each pass makes progress. Without a
    // final newline, substr(0, npos) has already taken the rest.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    ++lineNumber;
    if (line.empty() || line[0] == '#' || line[0] == ';') continue;
    if (line[0] == '[') {
      // A line that starts with '[' and ends with ']' has at least two characters, so size() - 2
      // cannot wrap. Without the closing bracket `inside` stays empty and is reported as a bad
      // section.
      const std::string_view inside = line.back() == ']' ? trimmed(line.substr(1, line.size() - 2)) : std::string_view();
      constexpr std::string_view kGamePrefix = "game \"";
      if (inside == "global") {
        section = &global;
      } else if (inside.size() > kGamePrefix.size() && inside.substr(0, kGamePrefix.size()) == kGamePrefix &&
                 inside.back() == '"') {
        // The prefix is 6 characters long. For game "Demo", 11 characters, this takes 11 - 6 - 1 =
        // 4 characters from position 6: Demo. The size test above keeps a lone opening quote from
        // also counting as the closing one, which would make the length wrap.
        const std::string_view name = inside.substr(kGamePrefix.size(), inside.size() - kGamePrefix.size() - 1);
        section = name == gameName ? &thisGame : &otherGame;
      } else {
        problems.push_back({lineNumber, "a section is [global] or [game \"NAME\"]"});
        // Keys under a section we cannot read must not reach another game.
        section = &otherGame;
      }
      continue;
    }
    // The first '=' divides the line, so a folder name may itself contain one.
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
      problems.push_back({lineNumber, "a setting is written key = value"});
      continue;
    }
    const std::string why = readSetting(trimmed(line.substr(0, equals)), trimmed(line.substr(equals + 1)), home,
                                        *section);
    if (!why.empty()) problems.push_back({lineNumber, why});
  }
  // Merging waits until all lines are read; that is why a global key standing after the game's
  // section still loses to it.
  layOver(global, thisGame);
  return global;
}

void applyPlayerChoices(const PlayerChoices& choices, Settings& settings) {
  // startFullScreen has three states: without a choice its -1 stays and the game decides.
  if (choices.fullScreen) settings.startFullScreen = *choices.fullScreen ? 1 : 0;
  if (choices.scaleMode) settings.scaleMode = *choices.scaleMode;
  if (choices.drawingMethod) settings.drawingMethod = *choices.drawingMethod;
  if (choices.saveFolder) settings.saveFolderOverride = *choices.saveFolder;
}

std::string playerSettingsGameName(const Runtime& rt) {
  const std::string stem = gameFileStem(rt);
  if (!stem.empty()) return stem;
  const std::string folder = canonicalPath(rt.app.gameFolder);
  // The last path component: "/games/demo" gives "demo". Without a slash, npos + 1 is 0 and the
  // whole string is kept.
  return folder.substr(folder.find_last_of('/') + 1);
}

std::string playerSettingsPath(const Runtime& rt) {
  return platformHasDisplay(rt.platform) ? configurationFolder() + kSettingsFile : std::string();
}

void applyPlayerSettings(Runtime& rt, const std::string& settingsPath) {
  std::string text;
  // An empty path or a file that cannot be opened is no error; the command line's choices below
  // apply all the same.
  if (!settingsPath.empty() && readSettingsFile(settingsPath, text)) {
    std::vector<SettingsFileProblem> problems;
    const PlayerChoices choices = readPlayerSettingsText(text, playerSettingsGameName(rt), homeFolder(), problems);
    for (const SettingsFileProblem& problem : problems) {
      std::fprintf(stderr, "tamsel: %s:%d: %s; the line is skipped\n", settingsPath.c_str(), problem.line,
                   problem.what.c_str());
    }
    applyPlayerChoices(choices, rt.settings);
  }
  applyPlayerChoices(rt.settings.commandLineChoices, rt.settings);
}

}  // namespace tamsel
