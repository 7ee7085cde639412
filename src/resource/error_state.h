#pragma once
// What error reporting keeps for the run: the game's own message texts, the last
// location, the dialog title and the shown-once flag.

#include <cstdint>
#include <string>
#include <vector>

namespace tamsel {

struct Runtime;

// Where the running command stands (Shift-JIS file name and source line); false
// while no command runs. The script subsystem installs it at start-up, so that
// reporting needs nothing of the script's own structures.
using ErrorLocationHook = bool (*)(const Runtime& rt, std::string& file, int32_t& line);

constexpr size_t kMaxErrorTexts = 256;

struct ErrorText {
  uint32_t code = 0;
  std::string text;  // Shift-JIS
};

struct ReportedMessage {
  uint32_t code = 0;
  bool fatal = false;
  std::string text;  // Shift-JIS, location prefix included
};

struct ErrorState {
  std::vector<ErrorText> fileTexts;               // from "tmbin\tme.tbn", at most 256
  std::string dialogTitle = "TAMSEL Debug Info."; // "/info" makes it "License Information"
  std::string lastLocationFile = "none";          // script file of the last located message
  int32_t lastLocationLine = 1;
  bool lastLocationKnown = false;
  bool shown = false;                             // only the first message of a run is shown
  std::vector<ReportedMessage> reported;          // every message of the run, oldest first (first 256 kept)
  ErrorLocationHook location = nullptr;           // null: messages carry no location
};

}  // namespace tamsel
