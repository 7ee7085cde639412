#pragma once
// The command line of the tamsel program:
//
//   tamsel [OPTIONS] [GAME_DIR] [-- GAME_ARG...]
//
// GAME_DIR defaults to the current directory; GAME_ARGs become the script's
// arguments 1..8. See usageText() for the options.

#include <string>
#include <vector>

#include "app/settings.h"

namespace tamsel {

// Exit statuses of the program besides a game's own END code.
constexpr int kExitOk = 0;
constexpr int kExitUsage = 64;        // bad command line or --input file
constexpr int kExitNoGame = 66;       // game folder missing or unreadable, or holding no game
constexpr int kExitNoDisplay = 69;    // no display to open a window on (try --headless)
constexpr int kExitFatalError = 70;   // a fatal message ended the run
constexpr int kExitCannotCreate = 73; // a snapshot, --audio-out or --record-input file could not be written

struct CommandLine {
  std::string gameFolder = ".";
  bool showHelp = false;
  bool showVersion = false;
  Settings settings;  // only the command-line fields are set
};

// Parses argv[1..]; on failure returns false with a one-line reason in `error`.
bool parseCommandLine(int argc, const char* const* argv, CommandLine& out, std::string& error);

const char* usageText();

}  // namespace tamsel
