// Seed files for the fuzz targets, made with the engine's and the tools' own
// writers: the assembler for compiled files and scripts, the pack writer, the image
// encoders, the frame-file writer, SAVE on a runtime. Run as write_seeds_fuzzer DIR
// (scripts/fuzz.sh --seeds); seeds no writer makes (GIF, odd WAV chunks, bytecode
// the assembler does not write, BMP depths other than 24 bits) and the regression
// inputs stay as they are.

#include "fuzz_seeds.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "assembler.h"
#include "expression.h"
#include "lexer.h"
#include "fuzz_game.h"
#include "graphics/frame_file.h"
#include "graphics/graphics_startup.h"
#include "graphics/image_writer.h"
#include "graphics/layer.h"
#include "platform/files.h"
#include "resource/executable_image.h"
#include "resource/pack_writer.h"
#include "save/save_data.h"
#include "script/variable_store.h"
#include "shared/byte_writer.h"
#include "sound/wav_format.h"

namespace tamsel::fuzz {
namespace {

using Bytes = std::vector<uint8_t>;

// Writes each seed as root/target/name. A failed write is printed and remembered, and the
// remaining seeds are still attempted; writeSeeds() turns the flag into its result at the end.
class SeedWriter {
 public:
  explicit SeedWriter(std::string root) : root_(std::move(root)) {}
  void write(const std::string& target, const std::string& name, const Bytes& bytes) {
    const std::string folder = root_ + "/" + target;
    std::FILE* out = makeDirectories(folder) ? std::fopen((folder + "/" + name).c_str(), "wb") : nullptr;
    bool written = out && (bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size());
    // The file is closed even after a short write, and a failing close also counts as a failed
    // seed, because buffered bytes may be lost only then.
    if (out) written &= std::fclose(out) == 0;
    if (!written) {
      std::fprintf(stderr, "cannot write the seed %s/%s\n", folder.c_str(), name.c_str());
      failed_ = true;
    }
  }
  void write(const std::string& target, const std::string& name, const std::string& text) {
    write(target, name, Bytes(text.begin(), text.end()));
  }
  bool failed() const { return failed_; }

 private:
  std::string root_;
  bool failed_ = false;
};

// Appends the file to bytes. An empty file gives false just like one that cannot be opened; a read
// error simply ends the loop.
bool readWholeFile(const std::string& path, Bytes& bytes) {
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (!in) return false;
  uint8_t buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
  std::fclose(in);
  return !bytes.empty();
}

// For targets that use their first input byte as a selector and treat the rest as the real data.
Bytes withFirstByte(uint8_t first, const Bytes& bytes) {
  Bytes out{first};
  out.insert(out.end(), bytes.begin(), bytes.end());
  return out;
}

// A small picture with every alpha level the decoders treat apart.
Bytes gradient(int32_t width, int32_t height) {
  Bytes pixels(static_cast<size_t>(width) * height * 4);
  // i is a byte offset that moves one four-byte pixel at a time, and the casts let the colour
  // values wrap at 256.
  for (size_t i = 0; i < pixels.size(); i += 4) {
    pixels[i] = static_cast<uint8_t>(i * 7);
    pixels[i + 1] = static_cast<uint8_t>(i * 3);
    pixels[i + 2] = static_cast<uint8_t>(255 - i);
    // i % 12 can only be 0, 4 or 8 here, so alpha runs 0, 128, 255 and repeats every three pixels.
    pixels[i + 3] = static_cast<uint8_t>(i % 12 == 0 ? 0 : i % 12 == 4 ? 128 : 255);
  }
  return pixels;
}

// The smallest little-endian 64-bit ELF header whose image ends at byte 128.
Bytes elfImage() {
  ByteWriter w;
  w.raw("\x7F" "ELF", 4);
  // The identification bytes: 2 for 64-bit, 1 for little-endian, 1 for the ELF version.
  w.u8(2);
  w.u8(1);
  w.u8(1);
  w.zeros(0x28 - w.size());
  // The section header table starts at offset 64, directly after the header. With the entry size
  // 64 and the count 1 written at 0x3A and 0x3C, it ends at 64 + 1 * 64 = 128. Each zeros() call
  // pads up to the absolute offset of the next field that matters.
  w.u64(64);
  w.zeros(0x3A - w.size());
  w.u16(64);
  w.u16(1);
  w.zeros(128 - w.size());
  return w.bytes;
}

// Two characters of the task state text for a byte, eight for a u32.
void stateNumber(std::string& text, uint32_t value, int letters) {
  // Each letter holds four bits, highest first, with 'a' for 0 and 'p' for 15: 0x2A in two letters
  // is "ck".
  for (int i = letters - 1; i >= 0; --i) text += static_cast<char>('a' + ((value >> (4 * i)) & 15));
}

// Builds the text in reading order: eight leading bytes, the IF levels, the LOOP levels, the
// position, then the script name. Each depth precedes its levels, so the two must agree. An IF
// level takes 18 letters and a LOOP level 34; with no levels and "game.tms" the text is 42 + 8 =
// 50 bytes long.
std::string taskState(uint32_t ifDepth, uint32_t loopDepth, uint32_t counter, const std::string& script) {
  std::string text = "\x01\x02\x03\x04\x05\x06\x07\x08";
  stateNumber(text, ifDepth, 2);
  for (uint32_t level = 1; level <= ifDepth; ++level) {
    stateNumber(text, 0, 2);
    stateNumber(text, 2, 8);
    stateNumber(text, 6, 8);
  }
  stateNumber(text, 0, 2);  // reserved
  stateNumber(text, 0, 2);  // call depth
  stateNumber(text, loopDepth, 2);
  for (uint32_t level = 1; level <= loopDepth; ++level) {
    // Each loop records the full IF depth, which places the loops inside all the IF levels written
    // above.
    stateNumber(text, ifDepth, 2);
    stateNumber(text, 1, 8);
    stateNumber(text, 9, 8);
    stateNumber(text, counter, 8);
    stateNumber(text, 3, 8);
  }
  stateNumber(text, 0, 2);  // reserved
  stateNumber(text, 0, 8);  // mark
  stateNumber(text, 3, 8);  // program counter
  // The length goes before the name, which is appended as plain characters and not as letters.
  stateNumber(text, static_cast<uint32_t>(script.size()), 8);
  return text + script;
}

// Assembles the sample game once and gives its output files to several targets. If assembly fails,
// the message is printed and none of these seeds is written.
void compiledSeeds(SeedWriter& seeds) {
  std::vector<tmasm::OutputFile> files;
  std::vector<std::string> errors;
  if (!tmasm::assemble({{"game.tms", kSampleGame}}, files, errors)) {
    std::fprintf(stderr, "the sample game does not assemble: %s\n", errors.empty() ? "" : errors[0].c_str());
    return;
  }
  seeds.write("tmasm", "sample.tms", std::string(kSampleGame));
  seeds.write("tmasm", "hello.tms",
              std::string("config screen 640 480\nglobal int count = 0\n*SYSTEM_START\nLOOP 3\n  count += 1\n"
                          "  WAIT frames=30\nLOOPEND\nIF count == 3\n  END code=0\nIFEND\nEND code=1\n"));
  // Sorted as the disassembler target sorts them, so that the first byte picks the file.
  std::vector<std::pair<std::string, Bytes>> byName;
  // Keeps only the part after the last slash. Without a slash rfind gives npos, and npos + 1 wraps
  // to 0, so the whole name stays.
  for (const tmasm::OutputFile& file : files) byName.emplace_back(file.name.substr(file.name.rfind('/') + 1), file.bytes);
  std::sort(byName.begin(), byName.end());
  for (size_t i = 0; i < byName.size(); ++i) {
    seeds.write("tmasm_disassemble", byName[i].first, withFirstByte(static_cast<uint8_t>(i), byName[i].second));
  }
  // Here the first byte is the position in kCompiledFiles, not the sorted position used above. For
  // example "tmt.tbn" is entry 3: it goes unchanged to compiled_totals and with a leading byte 3
  // to compiled. Output files that are not in the table get no seed here.
  for (size_t kind = 0; kind < kCompiledFiles.size(); ++kind) {
    for (const auto& [name, bytes] : byName) {
      if ("tmbin/" + name != kCompiledFiles[kind].path) continue;
      seeds.write(std::string("compiled_") + kCompiledFiles[kind].target, name, bytes);
      seeds.write("compiled", name, withFirstByte(static_cast<uint8_t>(kind), bytes));
    }
  }
}

// Packs the same three sources in three ways. A pack that cannot be built is reported and skipped,
// and the next kind is still tried.
void packSeeds(SeedWriter& seeds) {
  const std::vector<PackSource> sources = {
      {"tmbin\\tmt.tbn", 0, Bytes(40, 7)},
      {"bg\\sky.bmp", 1, encodeBmp(gradient(4, 3).data(), 4, 3)},
      {"data.csv", 0, Bytes{'a', ',', 'b', '\n', '1', ',', '2', '\n'}},
  };
  struct PackKind {
    const char* name;
    bool compress;
    bool repair;
  };
  std::string error;
  for (const PackKind kind : {PackKind{"stored", false, false}, PackKind{"repair", false, true},
                              PackKind{"compressed-repair", true, true}}) {
    PackWriteOptions options;
    options.compress = kind.compress;
    options.repairRecords = kind.repair;
    Bytes pack;
    if (!buildPack(sources, options, pack, error)) {
      std::fprintf(stderr, "cannot build a seed pack: %s\n", error.c_str());
      continue;
    }
    const std::string name = kind.name;
    seeds.write("pack", name + ".tpf", pack);
    // The uncompressed pack with repair records is a seed for the pack target only. The other two
    // kinds go on to tpftool and are also appended to an executable.
    if (kind.repair && !kind.compress) continue;
    const bool compress = kind.compress;
    seeds.write("tpftool", name + ".tpf", pack);
    Bytes bundle = elfImage();
    // The argument is true for the stored pack and false for the compressed one.
    const Bytes block = appendedBlock(!compress);
    // The order matters: the ELF headers put the end of the image at byte 128, the block starts
    // exactly there, and the pack follows it.
    bundle.insert(bundle.end(), block.begin(), block.end());
    bundle.insert(bundle.end(), pack.begin(), pack.end());
    seeds.write("appended_pack", name + ".bin", bundle);
    seeds.write("tpftool", name + "-bundle.bin", bundle);
  }
}

void imageSeeds(SeedWriter& seeds) {
  const Bytes pixels = gradient(8, 6);
  // The writer makes 24-bit files; the other depths are kept as they were made.
  seeds.write("image_bmp", "24bit.bmp", encodeBmp(gradient(5, 3).data(), 5, 3));
  Bytes out;
  if (encodePng(pixels.data(), 8, 6, false, 9, out)) seeds.write("image_png", "alpha.png", out);
  if (encodePng(pixels.data(), 8, 6, true, 0, out)) seeds.write("image_png", "opaque-stored.png", out);
  if (encodeJpeg(pixels.data(), 8, 6, 75, out)) seeds.write("image_jpeg", "colour.jpg", out);
  // One byte for each pixel, 8 * 6 = 48, where the colour encoders take four.
  const Bytes grey(48, 90);
  if (encodeJpegGrey(grey.data(), 8, 6, 30, out)) seeds.write("image_jpeg", "grey.jpg", out);
}

// Frames as the frame-file writer stores them: JPEG colour streams, and grey JPEG
// alpha streams when every frame has one.
void frameFileSeeds(SeedWriter& seeds) {
  // The first two words repeat the width and height of the pictures encoded below, so change them
  // together.
  const uint32_t words[3] = {8, 6, 100};
  const Bytes pixels = gradient(8, 6);
  const Bytes alpha(48, 200);
  std::vector<FrameSource> opaque(2), translucent(1);
  for (FrameSource& frame : opaque) {
    // All streams are encoded before the first file is written, so one failure leaves out every
    // frame-file seed.
    if (!encodeJpeg(pixels.data(), 8, 6, 60, frame.colour)) return;
  }
  if (!encodeJpeg(pixels.data(), 8, 6, 60, translucent[0].colour) ||
      !encodeJpegGrey(alpha.data(), 8, 6, 60, translucent[0].alpha)) {
    return;
  }
  seeds.write("frame_file", "opaque.tma", buildFrameFile(opaque, words));
  seeds.write("frame_file", "alpha.tma", buildFrameFile(translucent, words));
  // A file made from an empty list of frames.
  seeds.write("frame_file", "no-frames.tma", buildFrameFile({}, words));
}

// Save files written by SAVE on a runtime: blocks of each variable type, whole and
// one element, and a layer block.
void saveSeeds(SeedWriter& seeds) {
  // Declared before the runtime and so destroyed after it: the runtime is gone by the time its
  // folder is removed.
  FuzzFolder folder("tamsel-save-seeds-");
  std::unique_ptr<Runtime> rt = makeRuntime(folder.path());
  Runtime& r = *rt;
  // Keeps the saves inside the temporary folder, where they are read back at the end.
  r.settings.saveFolderOverride = folder.path() + "/save";
  if (createVariableTable(r, 1004) != 0) return;
  // Sets the dimensions of a variable before it is defined, in the same order as the evaluator
  // target. An empty list gives dimension count 0, a single value.
  const auto shape = [&](uint32_t number, std::initializer_list<int32_t> dimensions) {
    ScriptVariable& v = *findVariable(r, number);
    v.dimensionCount = static_cast<uint8_t>(dimensions.size());
    int i = 0;
    for (int32_t d : dimensions) v.dimensions[i++] = d;
  };
  shape(1000, {});
  shape(1001, {2, 3});
  shape(1002, {4});
  if (defineInteger(r, 1000, -42) != 0 || defineReal(r, 1001, 2.5) != 0 || defineString(r, 1002, "text") != 0) return;
  // Changes the last of the four elements, so that it differs from the others; block 4 below saves
  // this element alone.
  storeString(r, 1002, 3, "\x82\xa0 last");
  r.display.windows[0].width = 40;
  r.display.windows[0].height = 30;
  if (buildLayerTree(r) != 0) return;
  // The node is created with its window prefix, while the save below names the layer just
  // "picture".
  TreeNode* node = createNode(r, r.graphics.layerRoot, "W0/picture", kMatchNonGroup, 1);
  Layer* layer = createLayerRecord(r, node);
  layer->width = 4;
  layer->height = 3;
  layer->pixels = allocatePixels(r, nullptr, 4, 3, node->name);
  const Bytes picture = gradient(4, 3);
  // Copies 4 * 3 * 4 = 48 bytes, so the gradient and the allocated layer must keep the same size.
  std::copy(picture.begin(), picture.end(), layer->pixels);

  // Runs one SAVE as a script would pass it. A null layerPath leaves that argument at its default,
  // for the blocks that hold a variable.
  const auto save = [&](const char* name, int64_t block, VariableRef variable, const char* layerPath) {
    SaveArguments a;
    a.names = {"SAVE", "file", "block"};
    a.fileName = name;
    a.block = block;
    a.variable = variable;
    if (layerPath) a.layerPath = layerPath;
    return saveData(r, a) == 0;
  };
  // Blocks 1 to 4 share the file "variables". The last field of a reference is 1 for a whole
  // variable and 0 for the single element 3. The chain stops at the first failing save, and then
  // no save seed is written.
  const bool saved = save("variables", 1, {1000, 0, 0, 1}, nullptr) && save("variables", 2, {1001, 0, 0, 1}, nullptr) &&
                     save("variables", 3, {1002, 0, 0, 1}, nullptr) && save("variables", 4, {1002, 3, 0, 0}, nullptr) &&
                     save("layer", 1, {}, "picture");
  if (!saved) {
    std::fprintf(stderr, "SAVE failed for the save seeds\n");
    return;
  }
  for (const char* name : {"variables", "layer"}) {
    Bytes bytes;
    if (!readWholeFile(folder.path() + "/save/" + name + ".sd", bytes)) continue;
    seeds.write("save", std::string(name) + ".sd", bytes);
  }
}

// Argument expressions compiled by the assembler over the evaluator target's
// variables, with the first byte it reads: value type, 0x10 for reference-only,
// 0x20 for real arithmetic.
void evaluatorSeeds(SeedWriter& seeds) {
  struct Known {
    const char* name;
    uint16_t number;
    uint8_t type;
  };
  // Numbers and types must match the variables that FuzzScript defines in the evaluator target,
  // because the compiled code is run against that table.
  static constexpr Known kKnown[] = {{"count", 1000, tmasm::kTypeInteger}, {"speed", 1001, tmasm::kTypeReal},
                                     {"name", 1002, tmasm::kTypeText},     {"grid", 1003, tmasm::kTypeInteger},
                                     {"words", 1004, tmasm::kTypeText}};
  tmasm::ExpressionContext context;
  // Answers the assembler's look-ups, by decimal number for forms such as $1003 and by name
  // otherwise. False means that the variable is unknown.
  context.variables = [](std::string_view nameOrNumber, bool byNumber, tmasm::VariableInfo& out) {
    for (const Known& known : kKnown) {
      if (byNumber ? nameOrNumber == std::to_string(known.number) : nameOrNumber == known.name) {
        out = {known.number, known.type};
        return true;
      }
    }
    return false;
  };
  struct Seed {
    const char* name;
    const char* expression;
    uint8_t flags;
  };
  // The subscripts pick the last elements of the target's arrays: grid is 2 by 3, so [1, 2], and
  // words has four elements, so [3].
  static constexpr Seed kSeeds[] = {
      {"integer-arithmetic", "count + grid[1, 2] * 3 - 7 % 2", 0},
      {"texts", "\"ab\\n\" + name + words[3]", 0},
      {"real-arithmetic", "speed * 1.5 - count / 2", 0x20},
      {"reference", "grid[1, 2]", 0x10},
      {"comparisons", "(count == 7) && (speed > 2.0) || count != $1003[0, 1]", 0},
      {"negation", "-count ^ 0x1F | 255 & -speed", 0x20},
  };
  for (const Seed& seed : kSeeds) {
    std::vector<tmasm::Token> tokens;
    std::string error;
    tmasm::CompiledExpression compiled;
    size_t position = 0;
    if (!tmasm::tokenize(seed.expression, tokens, error) ||
        !tmasm::compileExpression(tokens, position, context, compiled, error)) {
      std::fprintf(stderr, "the evaluator seed %s does not compile: %s\n", seed.name, error.c_str());
      continue;
    }
    // The target reads the value type from the low four bits, so the flags 0x10 and 0x20 can be
    // combined with it without overlap.
    Bytes bytes{static_cast<uint8_t>(compiled.valueType | seed.flags)};
    bytes.insert(bytes.end(), compiled.code.begin(), compiled.code.end());
    seeds.write("evaluator", std::string(seed.name) + ".bin", bytes);
  }
}

// A PCM stream whose data ends inside a sample frame.
void wavSeeds(SeedWriter& seeds) {
  // The fields depend on each other: 2 channels of 16 bits make a block of 4 bytes, and 8000
  // blocks a second make 32000 bytes.
  WaveFormat format;
  format.channels = 2;
  format.sampleRate = 8000;
  format.averageBytesPerSecond = 32000;
  format.blockAlign = 4;
  format.bitsPerSample = 16;
  // 256 whole blocks of 4 bytes and one byte more.
  constexpr uint32_t kDataBytes = 1025;
  Bytes wav = wavHeader(format, kDataBytes);
  for (uint32_t i = 0; i < kDataBytes; ++i) wav.push_back(static_cast<uint8_t>(i));
  seeds.write("wav", "stereo16.wav", wav);
}

void textSeeds(SeedWriter& seeds) {
  seeds.write("player_settings", "sections.ini",
              std::string("# player\nfullscreen = no\nscale = fit\nfilter = bilinear\nsave-dir = ~/saves\n"
                          "[game \"fuzz\"]\nscale = integer\nfilter = nearest\n; other game\n[game \"x\"]\n"
                          "fullscreen = yes\n"));
  // Each line is malformed or unusual in its own way: a key without a value, a section name
  // without quotes, a relative folder, a value without a key.
  seeds.write("player_settings", "damaged.ini", std::string("scale\n[game fuzz]\nsave-dir = relative\n = yes\n"));
  ByteWriter slots;
  // 32 slots of four bytes, 128 bytes in all, with the values 0, 1, 2 repeating.
  for (uint32_t i = 0; i < 32; ++i) slots.u32(i % 3);
  seeds.write("user_settings", "tmcfg.dat", slots.bytes);
  // Ten bytes end in the middle of the third slot.
  seeds.write("user_settings", "short.dat", Bytes(10, 1));
  seeds.write("input_script", "events.txt",
              std::string("# scripted input\n1 key 13 down\n2 key 0x0D up\n3 button left down\n3 mouse 10 20\n"
                          "4 wheel forward\n5 answer 2\n5 answer-text 名前\n9 close\n"));
  // Covers separators inside both kinds of quotes, blanks and a tab around fields, CR LF and a
  // lone CR as line ends, a quote that is never closed, and an empty line.
  seeds.write("data_file", "quoted.csv", std::string("a,\"b,c\",'d,e'\r\n  x\t,y\rlast,\"open\n\n"));
  seeds.write("data_file", "plain.csv", std::string("1,2,3\n4,5,6\n"));
  seeds.write("task_state", "flat.txt", taskState(0, 0, 0, "game.tms"));
  // One LOOP inside one IF, with the counter at 2; the text before it has neither, and the one
  // after it has a loop and names another script.
  seeds.write("task_state", "nested.txt", taskState(1, 1, 2, "game.tms"));
  seeds.write("task_state", "other-script.txt", taskState(0, 1, 0, "other.tms"));
  seeds.write("message_format", "located.txt", std::string("%s: block %s is %d (%d..%d)\n"));
  // Mixes flags, a width and precision taken from arguments, two spellings of the 64-bit prefix, a
  // literal percent sign and %n.
  seeds.write("message_format", "conversions.txt", std::string("%-+ #08.3f|%*.*e|%lld|%I64x|%c|%%|%n|%10s|%G"));
}

}  // namespace

// The groups do not depend on each other, so one that gives up early does not stop the rest. Only
// a failed file write makes the result 1; a seed that could not be built is just printed or left
// out.
int writeSeeds(const std::string& root) {
  SeedWriter seeds(root);
  compiledSeeds(seeds);
  packSeeds(seeds);
  imageSeeds(seeds);
  frameFileSeeds(seeds);
  saveSeeds(seeds);
  wavSeeds(seeds);
  evaluatorSeeds(seeds);
  textSeeds(seeds);
  return seeds.failed() ? 1 : 0;
}

}  // namespace tamsel::fuzz
