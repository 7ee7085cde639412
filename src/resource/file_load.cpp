/*
 * Loads a named file whole into a FileImage, whichever source holds it. loadFile empties the
 * image, lets lookUpFile settle the source and position, and then branches on the source: loose
 * files are read from disk, pack entries go to loadPackEntry, and compiler or cached files are
 * copied from rt.resource. With `lookUp` false the caller's image must already carry a source and
 * position.
 */
#include <cstdio>
#include <memory>
#include <new>

#include "app/runtime.h"
#include "platform/files.h"
#include "resource/error_report.h"
#include "resource/file_lookup.h"
#include "resource/loose_files.h"
#include "resource/pack_reader.h"
#include "shared/message_codes.h"

namespace tamsel {
namespace {

int loadLooseFile(Runtime& rt, FileImage& image, std::string_view name) {
  const std::string path = findLoosePath(rt, name);
  std::FILE* file = path.empty() ? nullptr : openRegularFile(path);
  // The path is searched for anew, so a file that has gone since the look-up ends here, and is
  // reported even when the caller passed `reportMissing` as false.
  if (!file) {
    report(rt, kDamagedFileCode, true, name);
    return kLoadFailed;
  }
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> closer(file, std::fclose);
  // The contents go into image.data in one read, so a stdio buffer would gain nothing; setvbuf has
  // to come before any other operation on the stream.
  std::setvbuf(file, nullptr, _IONBF, 0);
  if (fseeko(file, 0, SEEK_END) != 0) return kLoadFailed;
  const off_t length = ftello(file);
  if (length < 0 || fseeko(file, 0, SEEK_SET) != 0) return kLoadFailed;
  // Sizes are 32-bit signed in the descriptor.
  if (length > INT32_MAX) {
    report(rt, kAllocationFailedCode, true, name);
    return kLoadFailed;
  }
  try {
    image.data.resize(static_cast<size_t>(length));
  } catch (const std::bad_alloc&) {
    report(rt, kAllocationFailedCode, true, name);
    return kLoadFailed;
  }
  // A file that shrank after it was measured reads short, and clearing keeps a partly filled
  // buffer from the caller. An empty file passes, as 0 equals 0.
  if (std::fread(image.data.data(), 1, image.data.size(), file) != image.data.size()) {
    image.data.clear();
    return kLoadFailed;
  }
  return kLoadOk;
}

int copyFromMemory(Runtime& rt, FileImage& image, std::string_view name, const std::vector<uint8_t>& bytes) {
  try {
    image.data = bytes;
  } catch (const std::bad_alloc&) {
    report(rt, kAllocationFailedCode, true, name);
    return kLoadFailed;
  }
  return kLoadOk;
}

}  // namespace

int loadFile(Runtime& rt, FileImage& image, std::string_view name, bool reportMissing, bool lookUp) {
  image.data.clear();
  if (lookUp) {
    const int found = lookUpFile(rt, image, name);
    if (found <= 0) {
      // 0 means not found and is noted even when not reported; -1 means damaged, and other
      // negative results mean a pack that would not open.
      if (found == 0) noteMissingFile(rt, name);
      if (reportMissing) {
        if (found == 0) report(rt, kMissingFileCode, true, name);
        else if (found == -1) report(rt, kDamagedFileCode, true, name);
        else report(rt, kPackOpenFailedCode, true, name);
      }
      return kLoadNotFound;
    }
  }

  switch (image.source) {
    case FileSource::Loose: return loadLooseFile(rt, image, name);
    case FileSource::Pack: return loadPackEntry(rt, image, name);
    case FileSource::Compiler: {
      const auto& files = rt.resource.compilerFiles;
      // The position may stem from an earlier look-up, so it is checked against the present list.
      // The negative test comes first because the cast would turn -1 into a huge index.
      if (image.compilerItem < 0 || static_cast<size_t>(image.compilerItem) >= files.size()) return kLoadNotFound;
      return copyFromMemory(rt, image, name, files[image.compilerItem].bytes);
    }
    case FileSource::MemoryCache: {
      if (image.cacheGroup < 0 || image.cacheGroup >= kMemoryCacheGroups) return kLoadNotFound;
      const auto& group = rt.resource.memoryCache[image.cacheGroup];
      if (image.cacheSlot < 0 || static_cast<size_t>(image.cacheSlot) >= group.size()) return kLoadNotFound;
      return copyFromMemory(rt, image, name, group[image.cacheSlot].bytes);
    }
    // Reached when `lookUp` is false and the image has no source; it ends as not found, without a
    // message.
    case FileSource::None: break;
  }
  return kLoadNotFound;
}

}  // namespace tamsel
