/*
 * Turns the program's arguments into a CommandLine in one pass from left to right, and holds the
 * help text that describes the same options. Each option is checked and stored as soon as it is
 * met, so the first bad one ends the pass with a message in error while out keeps what was stored
 * before it. Help and version requests only set flags here; acting on them is left to the caller.
 * Options that settings.ini can also hold go into commandLineChoices, apart from the other
 * settings.
 */
#include "app/command_line.h"

#include "app/player_settings.h"

#include <charconv>
#include <cstring>

namespace tamsel {
namespace {

// Frame numbers on the command line: 1..kMaxFrameNumber.
constexpr uint64_t kMaxFrameNumber = INT64_MAX;
// Used only in error messages, where it reads "1..9223372036854775807". It is built during static
// initialization, so parseCommandLine must not be called from another file's static initializer.
const std::string kFrameRange = "1.." + std::to_string(kMaxFrameNumber);

// Accepts plain decimal digits only: from_chars skips no spaces and takes no sign for an unsigned
// value. A refused text may still have changed value ("0" stores 0 and returns false), so callers
// read it only after true.
bool parseFrameNumber(const std::string& text, uint64_t& value) {
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // ptr == end refuses trailing characters such as "12x", and a number too large for 64 bits shows
  // up in ec.
  return ec == std::errc() && ptr == end && value >= 1 && value <= kMaxFrameNumber;
}

}  // namespace

// Returns a string literal, so the caller must not free it. The text is not generated from the
// parser: an option added to or changed in parseCommandLine must be edited here too.
const char* usageText() {
  return "usage: tamsel [OPTIONS] [GAME_DIR] [-- GAME_ARG...]\n"
         "\n"
         "Runs the game in GAME_DIR (default: the current directory); GAME_DIR may\n"
         "also name a game's .tpf pack or a single-file bundle.\n"
         "GAME_ARGs after \"--\" are passed to the game's scripts (at most 8).\n"
         "\n"
         "options:\n"
         "  --headless               no window, no sound device, a virtual clock\n"
         "  --frames N               end normally after N frames\n"
         "  --snapshot FILE.png      write the game screen to FILE.png when the program ends\n"
         "  --snapshot-at N:FILE.png write the game screen after frame N (repeatable)\n"
         "  --input FILE             scripted input for a headless run, one event per line\n"
         "  --audio-out FILE.wav     write the mixed sound of a headless run as a 16-bit stereo WAV\n"
         "  --record-input FILE      write what the player does in the --input format (to replay a run)\n"
         "  --seed N                 seed the random generators with N (0..4294967295)\n"
         "  --fullscreen, --window   start in full screen, or in a window\n"
         "  --scale MODE             fit, fill, stretch, unscaled or integer (whole multiples, sharp pixels)\n"
         "  --filter FILTER          bilinear or nearest, scaled in software; gpu or gpu-fast, scaled\n"
         "                           by the graphics card (OpenGL; software when it cannot)\n"
         "  --save-dir DIR           keep the save files in DIR\n"
         "  --lang LANGUAGE          ja or en: the language of the engine's own messages and\n"
         "                           buttons (default: from LC_ALL, LC_MESSAGES or LANG)\n"
         "  --info                   show the licence notice of the libraries used\n"
         "  --help                   show this text\n"
         "  --version                show the version\n"
         "\n"
         "--fullscreen, --window, --scale, --filter and --save-dir may also be kept in\n"
         "~/.config/tamsel/settings.ini, for every game or per game ([game \"NAME\"]); the command\n"
         "line wins over it, and it wins over the game's tmcfg.dat.\n"
         "\n"
         "exit status: the game's END code; 0 after --frames or a normal quit;\n"
         "70 after a fatal error or a failed start; 64 for a bad command line; 66 when GAME_DIR holds no game;\n"
         "69 when no display is available (use --headless); 73 when a snapshot, the --audio-out\n"
         "or the --record-input file could not be written.\n"
         "\n"
         "keys: F12 or Alt+S screenshot (into the pictures folder, tamsel/); F11 or Alt+Enter full screen;\n"
         "Alt+1..4 window at 1x..4x the game size; Ctrl+M sound off and on; Ctrl+Q asks, then quits.\n";
}

// argv[0] is skipped. When an option that holds one value is repeated, the last one wins, while
// --snapshot-at requests and game arguments add up in the order given.
bool parseCommandLine(int argc, const char* const* argv, CommandLine& out, std::string& error) {
  bool gameFolderSeen = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Takes the next argument as it stands, even one that looks like an option: "--input
    // --headless" names a file "--headless". Advancing i keeps the main loop from parsing the
    // value again. An empty value counts as present, so options that can't use one test for it
    // themselves.
    auto needValue = [&](std::string& value) {
      if (i + 1 >= argc) {
        error = "option " + arg + " needs a value";
        return false;
      }
      value = argv[++i];
      return true;
    };
    // Everything after "--" belongs to the game, so a later "--help" is passed on and not
    // interpreted.
    if (arg == "--") {
      for (++i; i < argc; ++i) out.settings.gameArguments.push_back(argv[i]);
      break;
    }
    if (arg == "--headless") {
      out.settings.headless = true;
    } else if (arg == "--help" || arg == "-h") {
      out.showHelp = true;
    } else if (arg == "--version") {
      out.showVersion = true;
    } else if (arg == "--info") {
      out.settings.showInfo = true;
    } else if (arg == "--frames") {
      std::string value;
      uint64_t frames = 0;
      if (!needValue(value)) return false;
      if (!parseFrameNumber(value, frames)) {
        error = "--frames needs a whole number of frames (" + kFrameRange + "), not '" + value + "'";
        return false;
      }
      // The cast loses nothing, because parseFrameNumber refuses values above INT64_MAX.
      out.settings.frameLimit = static_cast<int64_t>(frames);
    } else if (arg == "--snapshot") {
      if (!needValue(out.settings.snapshotPath)) return false;
      if (out.settings.snapshotPath.empty()) {
        error = "--snapshot needs a file name";
        return false;
      }
    } else if (arg == "--snapshot-at") {
      std::string value;
      if (!needValue(value)) return false;
      // The first colon splits the value, so the path may contain more: "120:a:b.png" means frame
      // 120 and file "a:b.png".
      const size_t colon = value.find(':');
      SnapshotRequest request;
      // The missing colon must be tested first, since npos + 1 wraps to 0 and would pass the last
      // test. That test refuses an empty path: for "5:" colon + 1 is 2, which equals the size.
      if (colon == std::string::npos || !parseFrameNumber(value.substr(0, colon), request.frame) ||
          colon + 1 >= value.size()) {
        error = "--snapshot-at needs N:FILE.png with N a frame number (" + kFrameRange + "), not '" + value + "'";
        return false;
      }
      request.path = value.substr(colon + 1);
      out.settings.snapshotsAt.push_back(request);
    } else if (arg == "--input") {
      if (!needValue(out.settings.inputScriptPath)) return false;
    } else if (arg == "--audio-out") {
      if (!needValue(out.settings.audioOutPath)) return false;
      if (out.settings.audioOutPath.empty()) {
        error = "--audio-out needs a file name";
        return false;
      }
    } else if (arg == "--record-input") {
      if (!needValue(out.settings.recordInputPath)) return false;
      if (out.settings.recordInputPath.empty()) {
        error = "--record-input needs a file name";
        return false;
      }
    } else if (arg == "--seed") {
      std::string value;
      uint32_t seed = 0;
      if (!needValue(value)) return false;
      // Parsing straight into 32 bits makes from_chars do the range check: 4294967296 gives an
      // error and is not cut down to 0.
      const auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), seed);
      if (value.empty() || ec != std::errc() || ptr != value.data() + value.size()) {
        error = "--seed needs a whole number from 0 to 4294967295, not '" + value + "'";
        return false;
      }
      out.settings.randomSeed = seed;
    } else if (arg == "--lang") {
      std::string value;
      // Has no initial value, so it may be read only after parseLanguage has returned true.
      Language language;
      if (!needValue(value)) return false;
      if (!parseLanguage(value, language)) {
        error = "--lang takes ja or en, not '" + value + "'";
        return false;
      }
      out.settings.language = language;
    } else if (arg == "--fullscreen" || arg == "--window") {
      // Both options write one field, so "--fullscreen --window" starts in a window.
      out.settings.commandLineChoices.fullScreen = arg == "--fullscreen";
    } else if (arg == "--scale") {
      std::string value;
      ScaleMode mode;
      if (!needValue(value)) return false;
      if (!parseScaleWord(value, mode)) {
        error = "--scale takes one of " + std::string(kScaleWords) + ", not '" + value + "'";
        return false;
      }
      out.settings.commandLineChoices.scaleMode = mode;
    } else if (arg == "--filter") {
      std::string value;
      DrawingMethod method;
      if (!needValue(value)) return false;
      if (!parseFilterWord(value, method)) {
        error = "--filter takes one of " + std::string(kFilterWords) + ", not '" + value + "'";
        return false;
      }
      out.settings.commandLineChoices.drawingMethod = method;
    } else if (arg == "--save-dir") {
      std::string value;
      if (!needValue(value)) return false;
      if (value.empty()) {
        error = "--save-dir needs a folder";
        return false;
      }
      out.settings.commandLineChoices.saveFolder = value;
    } else if (arg.size() > 1 && arg[0] == '-') {
      // A lone "-" is too short to get here and counts as a game folder. A folder whose name
      // begins with a dash has to be written like "./-name".
      error = "unknown option '" + arg + "'";
      return false;
    } else if (!gameFolderSeen) {
      out.gameFolder = arg;
      // A separate flag is needed because an empty argument also counts as the folder, which
      // testing gameFolder for emptiness would miss.
      gameFolderSeen = true;
    } else {
      error = "more than one game folder given ('" + out.gameFolder + "' and '" + arg +
              "'); put game arguments after \"--\"";
      return false;
    }
  }
  // Without a folder argument, out.gameFolder is left as the caller set it.
  return true;
}

}  // namespace tamsel
