// Loading pack entries through the engine (look-up, read, inflate, check) against
// bare zlib uncompress and bare libdeflate of the same entries from memory, and
// look-ups in a mount of 100000 entries. Run by hand: build/bench/pack_bench.

#include <benchmark/benchmark.h>
#include <libdeflate.h>
#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <random>

#include "app/runtime.h"
#include "platform/files.h"
#include "platform/headless/headless_backend.h"
#include "resource/file_lookup.h"
#include "resource/pack_mount.h"
#include "resource/pack_writer.h"

namespace tamsel {
namespace {

// Generates packs of made-up files, mounts them in a headless runtime, and times loading and
// look-ups against them. Two packs exist, each built on first use and kept until the program ends:
// a compressed one for the three loading benchmarks and one of many data-less entries for the two
// look-up benchmarks. PackGame also keeps the stored bytes and unpacked sizes in memory, so the
// bare zlib and libdeflate runs inflate the same entries without touching the disk. Fixed seeds
// make the contents repeatable.
constexpr uint64_t kLoadPackBytes = 100ull << 20;
constexpr size_t kLookUpEntries = 100000;
constexpr size_t kLookUps = 10000;

// Words of a made-up language, common ones far more often: compresses like script text.
std::vector<uint8_t> textLike(size_t size, std::mt19937& random) {
  // The word list has its own generator, so it neither depends on the caller's random state nor
  // disturbs it, and every text draws on the same 2000 words.
  static const std::vector<std::string> words = [] {
    std::mt19937 r(7);
    std::vector<std::string> list(2000);
    for (std::string& w : list) {
      w.resize(2 + r() % 9);
      for (char& c : w) c = static_cast<char>('a' + r() % 26);
    }
    return list;
  }();
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<uint8_t> out;
  // The last word may run past size by at most 10 bytes (10 letters and a separator, begun at size
  // - 1), so 16 spare bytes avoid a reallocation before the final cut.
  out.reserve(size + 16);
  int inLine = 0;
  while (out.size() < size) {
    // Cubing the uniform number favours the front of the list: 0.5 gives index 2000 * 0.125 = 250,
    // so half of the picks fall on the first 250 words.
    const std::string& w = words[static_cast<size_t>(words.size() * std::pow(unit(random), 3.0))];
    out.insert(out.end(), w.begin(), w.end());
    out.push_back(++inLine % 12 == 0 ? '\n' : ' ');
  }
  out.resize(size);
  return out;
}

// 32-bit pixels of smooth gradients with a little noise: compresses like artwork.
std::vector<uint8_t> imageLike(size_t size, std::mt19937& random) {
  std::vector<uint8_t> out(size);
  const size_t width = 256 << (random() % 3);
  const int dx = static_cast<int>(random() % 5) - 2;
  const int dy = static_cast<int>(random() % 5) - 2;
  const int base = static_cast<int>(random() % 256);
  for (size_t i = 0; i + 4 <= size; i += 4) {
    const size_t pixel = i / 4;
    const int x = static_cast<int>(pixel % width);
    const int y = static_cast<int>(pixel / width);
    const int value = base + (x * dx + y * dy) / 4;
    // Values beyond a byte wrap around, 300 becoming 44, so a long gradient repeats instead of
    // saturating. When size is not a multiple of 4, the last bytes stay zero.
    for (int c = 0; c < 3; ++c) out[i + c] = static_cast<uint8_t>(value + c * 40 + static_cast<int>(random() % 6));
    out[i + 3] = 255;
  }
  return out;
}

// A game folder holding one pack, mounted in a headless runtime.
struct PackGame {
  std::string folder;
  std::unique_ptr<Runtime> rt;
  std::vector<std::string> names;
  std::vector<std::vector<uint8_t>> stored;  // each entry's zlib stream
  std::vector<uint32_t> sizes;
  uint64_t totalSize = 0;

  // Writes the pack to a fresh temporary folder, then mounts it there; a failed step throws.
  PackGame(const char* tag, const std::vector<PackSource>& sources, const PackWriteOptions& options) {
    folder = makeTemporaryFolder(std::string("tamsel-bench-") + tag + "-");
    if (folder.empty()) throw std::runtime_error("no temporary folder");
    std::vector<uint8_t> pack;
    std::string error;
    if (!buildPack(sources, options, pack, error)) throw std::runtime_error(error);
    std::FILE* out = std::fopen((folder + "/data.tpf").c_str(), "wb");
    if (!out || std::fwrite(pack.data(), 1, pack.size(), out) != pack.size()) throw std::runtime_error("write");
    // Closing flushes the buffered bytes, which has to happen before mountPacks reads the pack
    // from the folder.
    std::fclose(out);

    PackHeader header;
    parsePackHeader(pack.data(), pack.size(), header);
    std::vector<PackDirectoryEntry> entries;
    parsePackDirectory(pack.data() + kPackHeaderSize, header.directorySize, header.entryCount,
                       makeNamePermutation(), entries);
    // The three vectors grow together, so one index names the same entry in each. Data offsets
    // count from the start of the pack, not from the end of the directory.
    for (const PackDirectoryEntry& e : entries) {
      names.push_back(e.name);
      stored.emplace_back(pack.begin() + e.dataOffset, pack.begin() + e.dataOffset + e.storedSize);
      sizes.push_back(e.size);
      totalSize += e.size;
    }

    rt = createRuntime(headlessBackend(), folder, error);
    if (!rt) throw std::runtime_error(error);
    buildNamePermutation(*rt);
    if (mountPacks(*rt) != 0) throw std::runtime_error("mount failed");
  }

  ~PackGame() {
    // Taken down in reverse order of use: the runtime that mounted the pack, then the pack file,
    // then the folder, which must be empty by then.
    rt.reset();
    removeFile(folder + "/data.tpf");
    removeEmptyFolder(folder);
  }
};

// About 100 MB of entries from 4 KB to 4 MB (log-uniform), half text, half image.
PackGame& loadGame() {
  static PackGame game = [] {
    std::mt19937 random(1);
    std::uniform_real_distribution<double> logSize(std::log(4096.0), std::log(4194304.0));
    std::vector<PackSource> sources;
    uint64_t total = 0;
    while (total < kLoadPackBytes) {
      PackSource s;
      // Drawing the logarithm evenly makes each doubling equally likely, so 4 to 8 KB comes up
      // about as often as 2 to 4 MB. The total passes the 100 MB goal by less than one entry.
      const size_t size = static_cast<size_t>(std::exp(logSize(random)));
      const bool text = sources.size() % 2 == 0;
      s.name = (text ? "text\\" : "image\\") + std::to_string(sources.size()) + (text ? ".txt" : ".bmp");
      s.data = text ? textLike(size, random) : imageLike(size, random);
      total += size;
      sources.push_back(std::move(s));
    }
    PackWriteOptions options;
    options.compress = true;
    options.level = 6;
    // Returned as an unnamed temporary so that it is constructed directly in the static. PackGame
    // can be neither copied (it holds a unique_ptr) nor moved (its destructor suppresses the
    // move), so a named local would not compile.
    return PackGame("load", sources, options);
  }();
  return game;
}

PackGame& lookUpGame() {
  static PackGame game = [] {
    std::vector<PackSource> sources(kLookUpEntries);
    for (size_t i = 0; i < sources.size(); ++i) sources[i].name = "data\\file" + std::to_string(i) + ".dat";
    return PackGame("lookup", sources, PackWriteOptions{});
  }();
  return game;
}

void BM_LoadEveryEntryFromPack(benchmark::State& state) {
  PackGame& game = loadGame();
  for (auto _ : state) {
    for (const std::string& name : game.names) {
      FileImage image;
      if (loadFile(*game.rt, image, name, true) != kLoadOk) state.SkipWithError("load failed");
      benchmark::DoNotOptimize(image.data.data());
    }
  }
  // Counts unpacked bytes, as the two bare benchmarks do, so the three rates compare directly.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * game.totalSize));
  state.counters["entries"] = static_cast<double>(game.names.size());
}

void BM_BareUncompressFromMemory(benchmark::State& state) {
  PackGame& game = loadGame();
  // One buffer sized for the largest entry serves them all, which keeps allocation out of the bare
  // timings.
  std::vector<uint8_t> out(*std::max_element(game.sizes.begin(), game.sizes.end()));
  for (auto _ : state) {
    for (size_t i = 0; i < game.stored.size(); ++i) {
      // Set anew for each entry, because uncompress takes the buffer's capacity here and
      // overwrites it with the length produced.
      uLongf size = game.sizes[i];
      if (uncompress(out.data(), &size, game.stored[i].data(), game.stored[i].size()) != Z_OK) {
        state.SkipWithError("uncompress failed");
      }
      benchmark::DoNotOptimize(out.data());
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * game.totalSize));
}

void BM_BareLibdeflateFromMemory(benchmark::State& state) {
  PackGame& game = loadGame();
  std::vector<uint8_t> out(*std::max_element(game.sizes.begin(), game.sizes.end()));
  libdeflate_decompressor* decompressor = libdeflate_alloc_decompressor();
  for (auto _ : state) {
    for (size_t i = 0; i < game.stored.size(); ++i) {
      size_t produced = 0;
      if (libdeflate_zlib_decompress(decompressor, game.stored[i].data(), game.stored[i].size(), out.data(),
                                     game.sizes[i], &produced) != LIBDEFLATE_SUCCESS) {
        state.SkipWithError("libdeflate failed");
      }
      benchmark::DoNotOptimize(out.data());
    }
  }
  libdeflate_free_decompressor(decompressor);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * game.totalSize));
}

void BM_LookUp10000Of100000(benchmark::State& state) {
  PackGame& game = lookUpGame();
  std::mt19937 random(2);
  std::vector<std::string> wanted(kLookUps);
  // Names are drawn with replacement and before timing starts, so some may repeat, and the draws
  // cost nothing in the loop.
  for (std::string& name : wanted) name = game.names[random() % game.names.size()];
  for (auto _ : state) {
    for (const std::string& name : wanted) {
      FileImage image;
      if (lookUpPackEntry(*game.rt, image, name) != 2) state.SkipWithError("not found");
    }
  }
  // One iteration is 10000 look-ups, so 1 ms per iteration means 100 ns per look-up.
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kLookUps));
}

void BM_LookUp10000MissingOf100000(benchmark::State& state) {
  PackGame& game = lookUpGame();
  std::vector<std::string> wanted(kLookUps);
  // Shares the folder and extension of the real names but matches none of them, as those all begin
  // with "file".
  for (size_t i = 0; i < wanted.size(); ++i) wanted[i] = "data\\missing" + std::to_string(i) + ".dat";
  for (auto _ : state) {
    for (const std::string& name : wanted) {
      FileImage image;
      benchmark::DoNotOptimize(lookUpPackEntry(*game.rt, image, name));
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kLookUps));
}

BENCHMARK(BM_LoadEveryEntryFromPack)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareUncompressFromMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareLibdeflateFromMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LookUp10000Of100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LookUp10000MissingOf100000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tamsel

// Defines main, so it has to stand outside the namespaces.
BENCHMARK_MAIN();
