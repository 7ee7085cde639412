#pragma once
// The fonts the glyph tests draw with: the IPA fonts the setup script installs,
// copied by file into a game's "fonts" folder, so that every machine draws the
// same shapes whatever else it has installed.

#include <fstream>
#include <sstream>
#include <string>

#include "support/test_support.h"

namespace tamsel::test {

constexpr const char* kIpaGothicFile = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";
constexpr const char* kIpaPGothicFile = "/usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf";
constexpr const char* kIpaMinchoFile = "/usr/share/fonts/opentype/ipafont-mincho/ipam.ttf";

inline std::string readWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Copies the IPA Gothic fonts (fixed and proportional) into `folder`/fonts; false
// when they are not installed.
inline bool addGameFonts(const TempFolder& folder) {
  for (const char* file : {kIpaGothicFile, kIpaPGothicFile}) {
    const std::string bytes = readWholeFile(file);
    if (bytes.empty()) return false;
    const std::string name(file);
    folder.write("fonts/" + name.substr(name.rfind('/') + 1), bytes);
  }
  return true;
}

}  // namespace tamsel::test
