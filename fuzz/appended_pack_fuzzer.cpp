// libFuzzer target: arbitrary bytes as a game that ships as one program, a pack
// appended to an executable image, named in place of the game folder: detected,
// mounted and read the way the engine does at start-up and while it runs.

#include <cstdint>
#include <memory>
#include <vector>

#include "app/runtime.h"
#include "fuzz_game.h"
#include "fuzz_target.h"
#include "resource/file_lookup.h"
#include "resource/pack_format.h"
#include "resource/pack_mount.h"

namespace {

using namespace tamsel;

// Entries loaded per input: enough to reach every kind of record.
constexpr size_t kMaxLoadsPerInput = 8;

struct BundleGame {
  fuzz::FuzzFolder folder{"tamsel-appended-pack-fuzz-"};
  std::unique_ptr<Runtime> rt = fuzz::makeRuntime(folder.path());

  BundleGame() {
    rt->app.gameFile = folder.path() + "/game.bin";
    buildNamePermutation(*rt);
  }
};

}  // namespace

TAMSEL_FUZZ_TARGET(appended_pack) {
  static BundleGame game;
  Runtime& rt = *game.rt;
  game.folder.write("game.bin", data, size);
  fuzz::clearReports(rt);
  PackTables& packs = rt.resource.packs;
  packs.packsInsideExecutable = false;
  packs.compiledFilesInPacks = false;
  packs.baseOffset = 0;
  detectAppendedPacks(rt);
  if (!packs.packsInsideExecutable || mountPacks(rt) != 0) return 0;

  // The names to ask for come from the directory itself (the mount accepted it).
  if (packs.baseOffset >= size) return 0;
  const uint8_t* pack = data + packs.baseOffset;
  const size_t packSize = size - packs.baseOffset;
  PackHeader header;
  std::vector<PackDirectoryEntry> entries;
  if (parsePackHeader(pack, packSize, header) != PackHeaderResult::Ok ||
      header.directorySize > packSize - kPackHeaderSize ||
      !parsePackDirectory(pack + kPackHeaderSize, header.directorySize, header.entryCount, packs.namePermutation,
                          entries)) {
    return 0;
  }
  for (size_t i = 0; i < entries.size() && i < kMaxLoadsPerInput; ++i) {
    FileImage image;
    loadFile(rt, image, entries[i].name, false);
  }
  return 0;
}
