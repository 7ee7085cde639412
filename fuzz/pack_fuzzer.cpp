// libFuzzer target: arbitrary bytes as the one pack of a game folder, mounted and
// read the way the engine does at start-up and while it runs.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <vector>

#include "app/runtime.h"
#include "fuzz_target.h"
#include "platform/files.h"
#include "platform/headless/headless_backend.h"
#include "resource/file_lookup.h"
#include "resource/pack_format.h"
#include "resource/pack_mount.h"

namespace {

// Entries loaded per input: enough to reach every kind of record.
constexpr size_t kMaxLoadsPerInput = 8;

struct FuzzGame {
  std::string folder;
  std::string packPath;
  std::unique_ptr<tamsel::Runtime> rt;

  FuzzGame() {
    folder = tamsel::makeTemporaryFolder("tamsel-pack-fuzz-");
    if (folder.empty()) throw std::runtime_error("no temporary folder");
    packPath = folder + "/data.tpf";
    std::string error;
    rt = tamsel::createRuntime(tamsel::headlessBackend(), folder, error);
    if (!rt) throw std::runtime_error(error);
    tamsel::buildNamePermutation(*rt);
  }
  ~FuzzGame() {
    rt.reset();
    tamsel::removeFile(packPath);
    tamsel::removeEmptyFolder(folder);
  }
};

}  // namespace

TAMSEL_FUZZ_TARGET(pack) {
  static FuzzGame game;
  tamsel::Runtime& rt = *game.rt;

  std::FILE* out = std::fopen(game.packPath.c_str(), "wb");
  if (!out) return 0;
  const bool written = size == 0 || std::fwrite(data, 1, size, out) == size;
  std::fclose(out);
  if (!written) return 0;

  rt.errors.reported.clear();
  rt.app.stop = false;
  if (tamsel::mountPacks(rt) != 0) return 0;

  // The names to ask for come from the directory itself (the mount accepted it).
  tamsel::PackHeader header;
  std::vector<tamsel::PackDirectoryEntry> entries;
  if (tamsel::parsePackHeader(data, size, header) != tamsel::PackHeaderResult::Ok ||
      !tamsel::parsePackDirectory(data + tamsel::kPackHeaderSize, header.directorySize, header.entryCount,
                                  rt.resource.packs.namePermutation, entries)) {
    return 0;
  }
  for (size_t i = 0; i < entries.size() && i < kMaxLoadsPerInput; ++i) {
    tamsel::FileImage image;
    tamsel::loadFile(rt, image, entries[i].name, false);
  }
  return 0;
}
