/*
 * Settles where a game file's bytes will come from and records the answer in a FileImage.
 * lookUpFile asks the in-memory cache, the compiler's files, then loose files and packs in an
 * order set by packsInsideExecutable, and stops at the first answer. findFileTryingExtensions runs
 * it over candidate names and turns its -2 into a reported -1. Names it cannot find go to
 * noteMissingFile, which writes to stderr in debug mode.
 */
#include "resource/file_lookup.h"

#include <cstdio>

#include "app/runtime.h"
#include "platform/text_encoding.h"
#include "resource/loose_files.h"
#include "resource/error_report.h"
#include "resource/pack_reader.h"
#include "shared/message_codes.h"
#include "shared/sjis.h"

namespace tamsel {

// The name's ending must equal a table entry apart from letter case, so ".jpeg" gives Unknown.
MediaKind mediaKindFromName(std::string_view name) {
  static const struct {
    const char* extension;
    MediaKind kind;
  } kExtensions[] = {
      {".bmp", MediaKind::Bmp}, {".png", MediaKind::Png}, {".jpg", MediaKind::Jpeg}, {".gif", MediaKind::Gif},
      {".psd", MediaKind::Psd}, {".wav", MediaKind::Wav}, {".ogg", MediaKind::OggVorbis},
  };
  for (const auto& e : kExtensions) {
    if (endsWithIgnoreAsciiCase(name, e.extension)) return e.kind;
  }
  return MediaKind::Unknown;
}

// Leaves image.source alone: the caller sets it, as tryLoose does after a result of 1.
int lookUpLooseFile(Runtime& rt, FileImage& image, std::string_view name, bool typeByExtension) {
  if (findLoosePath(rt, name).empty()) return 0;
  if (typeByExtension) image.mediaKind = mediaKindFromName(name);
  return 1;
}

int lookUpPackEntry(Runtime& rt, FileImage& image, std::string_view name) {
  PackEntryLocation location;
  const int result = findPackEntry(rt, name, location);
  // The image is written only on 2; after 0 or -2 it keeps what the caller put there.
  if (result != 2) return result;
  image.source = FileSource::Pack;
  image.entryIndex = location.entryIndex;
  image.packIndex = location.packIndex;
  image.entryInfoOffset = location.entryInfoOffset;
  image.mediaKind = location.mediaKind;
  return 2;
}

int lookUpFile(Runtime& rt, FileImage& image, std::string_view name) {
  // Clears what an earlier look-up left, since the compiler and loose branches below set no media
  // kind. The index fields keep old values, so read them only for the matching source.
  image.source = FileSource::None;
  image.mediaKind = MediaKind::Unknown;

  for (int group = 0; group < kMemoryCacheGroups; ++group) {
    const auto& entries = rt.resource.memoryCache[group];
    for (size_t slot = 0; slot < entries.size(); ++slot) {
      if (entries[slot].used && equalsIgnoreAsciiCase(entries[slot].name, name)) {
        image.source = FileSource::MemoryCache;
        image.cacheGroup = group;
        image.cacheSlot = static_cast<int32_t>(slot);
        image.mediaKind = entries[slot].mediaKind;
        return static_cast<int>(FileSource::MemoryCache);
      }
    }
  }

  const auto& compiled = rt.resource.compilerFiles;
  for (size_t i = 0; i < compiled.size(); ++i) {
    if (equalsIgnoreAsciiCase(compiled[i].name, name)) {
      image.source = FileSource::Compiler;
      image.compilerItem = static_cast<int32_t>(i);
      return static_cast<int>(FileSource::Compiler);
    }
  }

  auto tryLoose = [&]() {
    if (lookUpLooseFile(rt, image, name, false) == 1) {
      image.source = FileSource::Loose;
      return true;
    }
    return false;
  };

  // This test and the one after the packs exclude each other, so loose files are tried at most
  // once.
  if (!rt.resource.packs.packsInsideExecutable && tryLoose()) return static_cast<int>(FileSource::Loose);
  const int packResult = lookUpPackEntry(rt, image, name);
  // A -2 ends the search as well: it is passed up, not treated as "not found".
  if (packResult != 0) return packResult;
  if (rt.resource.packs.packsInsideExecutable && tryLoose()) return static_cast<int>(FileSource::Loose);
  return 0;
}

int findFileTryingExtensions(Runtime& rt, const std::string& name, std::initializer_list<const char*> known,
                             std::initializer_list<const char*> ordered, FileImage& file, std::string& found) {
  auto tryName = [&](const std::string& candidate) {
    const int result = lookUpFile(rt, file, candidate);
    if (result == -2) {
      report(rt, kPackOpenFailedCode, true, candidate);
      return -1;
    }
    if (result > 0) found = candidate;
    return result > 0 ? 1 : 0;
  };
  for (const char* extension : known) {
    if (!endsWithIgnoreAsciiCase(name, extension)) continue;
    const int result = tryName(name);
    if (result == 0) noteMissingFile(rt, name);
    return result;
  }
  std::string tried;
  for (const char* extension : ordered) {
    if (!extension) continue;
    // With ordered {".bmp", ".png"}, "bg01" is tried as "bg01.bmp", then "bg01.png"; if both give
    // 0, tried ends as ".bmp, .png". A -1 also stops the loop, so the fatal report is made once.
    const int result = tryName(name + extension);
    if (result != 0) return result;
    tried += std::string(tried.empty() ? "" : ", ") + extension;
  }
  noteMissingFile(rt, name, tried);
  return 0;
}

void noteMissingFile(Runtime& rt, std::string_view name, std::string_view extensionsTried) {
  // debugMode is tested first, so the set grows only in debug mode. The name alone is the key: a
  // later miss with other extensions stays silent.
  if (!rt.settings.debugMode || !rt.resource.notedMissing.insert(std::string(name)).second) return;
  const std::string shown = cp932ToUtf8(name);
  if (extensionsTried.empty()) {
    std::fprintf(stderr, "tamsel: debug: the game asked for %s, which it does not have\n", shown.c_str());
  } else {
    // A string_view need not end in a zero byte, so its length goes in as the precision.
    std::fprintf(stderr, "tamsel: debug: the game asked for %s, which it does not have (tried %.*s)\n",
                 shown.c_str(), static_cast<int>(extensionsTried.size()), extensionsTried.data());
  }
}

}  // namespace tamsel
