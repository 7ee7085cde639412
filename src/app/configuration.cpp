/*
 * Fills rt.settings from two files of the game. readUserSettings turns raw bytes into 32 slots and
 * hands them to applyUserSlots, which ignores values out of range, so a missing or odd file raises
 * no error. readCompiledConfiguration is strict: it stops at the first failed check, and the
 * settings written before that check stay changed.
 */
#include "app/configuration.h"

#include <cstdio>

#include "app/runtime.h"
#include "platform/files.h"
#include "resource/error_report.h"
#include "resource/file_lookup.h"
#include "resource/loose_files.h"
#include "script/compiled_configuration.h"
#include "script/compiled_load.h"
#include "shared/message_codes.h"

namespace tamsel {
namespace {

constexpr char kUserSettingsFile[] = "tmcfg.dat";
constexpr int kUserSettingsSlots = 32;

// The smallest power of two from 256 to 4096 that holds `size`; 4096 beyond.
int32_t textureSizeFor(int32_t size) {
  // A side of 800 gives 1024 and exactly 256 stays 256; zero and negative sizes also give 256.
  for (int32_t side = 256; side < 4096; side *= 2) {
    if (size <= side) return side;
  }
  return 4096;
}

void applyUserSlots(Settings& settings, const uint32_t (&slot)[kUserSettingsSlots]) {
  // Each slot changes its setting only when it holds one of the listed values.
  if (slot[0] <= 1) settings.movieMethod = static_cast<uint8_t>(slot[0]);
  if (slot[1] <= 1) settings.userSlot1 = static_cast<uint8_t>(slot[1]);
  if (slot[2] <= 1) settings.allowSse = slot[2] == 1;
  if (slot[3] <= 1) settings.allowSse2 = slot[3] == 1;
  // Only zero acts here, limiting the cap to one; other values leave workerCap as it was.
  if (slot[4] == 0) settings.workerCap = 1;
  if (slot[5] <= 1) settings.displayModeOption = static_cast<uint8_t>(slot[5]);
  if (slot[6] <= 1) settings.keepDesktopResolution = slot[6] == 1;
  if (slot[7] <= 3) settings.scaleMode = static_cast<ScaleMode>(slot[7]);
  if (slot[8] <= 3) settings.drawingMethod = static_cast<DrawingMethod>(slot[8]);
  if (slot[9] <= 1) settings.reportTitleDoubleClick = slot[9] == 1;
  if (slot[10] <= 1) settings.publishedUserValue = slot[10];
  if (slot[13] <= 1) settings.slot13Option = slot[13] == 1;
  // Whatever the file says, the presentation options take these values.
  settings.slot13Option = false;
  settings.slot13SizeA = 32;
  settings.slot13SizeB = 21;
}

}  // namespace

void readUserSettings(Runtime& rt) {
  const std::string path = findLoosePath(rt, kUserSettingsFile);
  if (path.empty()) return;
  std::FILE* file = openRegularFile(path);
  if (!file) return;
  uint8_t bytes[kUserSettingsSlots * 4] = {};
  const size_t got = std::fread(bytes, 1, sizeof bytes, file);
  std::fclose(file);
  // Slots a short file does not hold whole keep their defaults: read as zero they
  // would turn the vector code, the workers and GPU drawing off or on by accident.
  constexpr uint32_t kAbsent = 0xFFFFFFFFu;
  uint32_t slot[kUserSettingsSlots];
  // A slot counts only when its last byte was read: with 10 bytes, slots 0 and 1 (ending at 4 and
  // 8) are taken and slot 2, ending at 12, is absent. kAbsent fails each range test in
  // applyUserSlots.
  for (size_t i = 0; i < kUserSettingsSlots; ++i) slot[i] = (i + 1) * 4 <= got ? readU32LE(bytes + i * 4) : kAbsent;
  rt.settings.userSettingsFound = true;
  applyUserSlots(rt.settings, slot);
}

int readCompiledConfiguration(Runtime& rt) {
  FileImage image;
  if (loadFile(rt, image, kConfigurationFile, true) != kLoadOk) return -1;
  ConfigurationFile file;
  std::string problem;
  if (!readConfiguration(image.data.data(), image.data.size(), file, problem)) {
    std::fprintf(stderr, "tamsel: tmbin/tmcfg.tbn: %s\n", problem.c_str());
    report(rt, kDamagedFileCode, true, kConfigurationFile);
    return -1;
  }
  Settings& settings = rt.settings;

  int32_t width = file.screenWidth;
  int32_t height = file.screenHeight;
  // Both zero means the desktop's size, which skips the range check. A single zero fails it,
  // because the unsigned subtraction wraps to a huge number; negative sizes fail the same way. The
  // check accepts widths from 128 to 8192 and heights from 16 to 8192.
  if (width == 0 && height == 0) {
    width = rt.app.desktop.width;
    height = rt.app.desktop.height;
  } else if (static_cast<uint32_t>(width) - 128u > 8064u || static_cast<uint32_t>(height) - 16u > 8176u) {
    reportPlain(rt, kBadScreenConfigurationCode, true);
    return 1;
  }
  settings.screenWidth = width;
  settings.screenHeight = height;
  settings.mainWindowVisible = (file.visible & 0xFF) == 1;

  // The length is counted in bytes, not characters.
  if (file.title.size() > kMaxTitleLength) {
    reportPlain(rt, kTitleTooLongCode, true);
    return 1;
  }
  settings.title = file.title.empty() ? std::string(" ") : file.title;

  if (file.framesOnOwnThread > 1) {
    reportPlain(rt, kBadScreenConfigurationCode, true);
    return 1;
  }
  settings.framesOnOwnThread = file.framesOnOwnThread == 1;
  settings.imageExtensionOrder = file.imageOrder;
  settings.configurationReserved = file.reserved32;
  settings.soundExtensionOrder = {file.soundOrder[0], file.soundOrder[1]};
  // Only the low byte of these flags counts. debugMode needs exactly 1, as visible does above,
  // while the three after it accept any nonzero byte.
  settings.debugMode = (file.debugMode & 0xFF) == 1;
  settings.soundEnabled = (file.soundEnabled & 0xFF) != 0;
  settings.resizableWindow = (file.resizable & 0xFF) != 0;
  settings.windowFrame = (file.windowFrame & 0xFF) != 0;

  // Zero means no size was chosen yet, so an earlier choice survives. A 640 x 480 screen gets 1024
  // x 512.
  if (settings.textureWidth == 0) settings.textureWidth = textureSizeFor(width);
  if (settings.textureHeight == 0) settings.textureHeight = textureSizeFor(height);
  return 0;
}

}  // namespace tamsel
