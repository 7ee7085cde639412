// libFuzzer targets: arbitrary bytes as the player's settings.ini (read as text and
// laid over a runtime's settings) and as a game's user settings file tmcfg.dat.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/configuration.h"
#include "app/player_settings.h"
#include "app/runtime.h"
#include "fuzz_game.h"
#include "fuzz_target.h"

namespace {

using namespace tamsel;

struct SettingsGame {
  fuzz::FuzzFolder folder{"tamsel-settings-fuzz-"};
  std::unique_ptr<Runtime> rt = fuzz::makeRuntime(folder.path());
};

SettingsGame& game() {
  static SettingsGame g;
  return g;
}

}  // namespace

TAMSEL_FUZZ_TARGET(player_settings) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<SettingsFileProblem> problems;
  for (std::string_view name : {"fuzz", "", "a \"b\""}) readPlayerSettingsText(text, name, "/home/player", problems);

  SettingsGame& g = game();
  g.folder.write("settings.ini", data, size);
  g.rt->settings = Settings{};
  applyPlayerSettings(*g.rt, g.folder.path() + "/settings.ini");
  return 0;
}

TAMSEL_FUZZ_TARGET(user_settings) {
  SettingsGame& g = game();
  g.folder.write("tmcfg.dat", data, size);
  g.rt->settings = Settings{};
  readUserSettings(*g.rt);
  return 0;
}
