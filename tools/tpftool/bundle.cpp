// tpftool bundle: the runtime executable with a pack appended, so a game ships
// as one file. The executable's own image is copied (anything already appended
// to it is dropped), then the appended block, then the pack.

#include "platform/files.h"
#include "resource/executable_image.h"
#include "tpftool.h"

namespace tamsel::tpftool {
namespace {

// Appends `length` bytes of `path` from its start.
bool copyFrom(const std::string& path, uint64_t length, std::FILE* out, std::string& error) {
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (!in) {
    error = withReason(path + ": cannot open");
    return false;
  }
  uint8_t buffer[1 << 16];
  bool ok = true;
  while (length > 0 && ok) {
    const size_t want = length < sizeof buffer ? static_cast<size_t>(length) : sizeof buffer;
    const size_t got = std::fread(buffer, 1, want, in);
    if (got != want) {
      error = std::ferror(in) ? withReason(path + ": cannot read") : path + ": shorter than expected";
      ok = false;
    } else if (std::fwrite(buffer, 1, got, out) != got) {
      error = withReason("cannot write");
      ok = false;
    }
    length -= got;
  }
  std::fclose(in);
  return ok;
}

}  // namespace

int bundleCommand(const std::vector<std::string>& args) {
  if (args.size() != 3) {
    complain("bundle: usage: tpftool bundle EXECUTABLE PACK OUT");
    return kExitUsage;
  }
  const std::string& executable = args[0];
  const std::string& packPath = args[1];
  const std::string& output = args[2];
  const std::string context = "bundle " + output + ": ";

  const uint64_t imageSize = executableImageSize(executable);
  const int64_t executableLength = fileSize(executable);
  if (imageSize == 0 || executableLength < 0 || static_cast<uint64_t>(executableLength) < imageSize) {
    complain(context + executable + ": not a little-endian ELF executable");
    return kExitFailed;
  }
  {
    // Only a pack the runtime can mount is worth shipping.
    PackFile pack;
    std::string error;
    if (!openPackFile(packPath, pack, error)) {
      complain(context + packPath + ": " + error);
      return kExitFailed;
    }
    if (pack.base != 0) {
      complain(context + packPath + ": a bundle, not a pack");
      return kExitFailed;
    }
  }
  const int64_t packLength = fileSize(packPath);

  const std::string partial = output + ".part";
  std::FILE* out = std::fopen(partial.c_str(), "wb");
  if (!out) {
    complain(withReason(context + "cannot create " + partial));
    return kExitFailed;
  }
  std::string error;
  const std::vector<uint8_t> block = appendedBlock(false);
  bool ok = copyFrom(executable, imageSize, out, error);
  if (ok && std::fwrite(block.data(), 1, block.size(), out) != block.size()) {
    error = withReason("cannot write");
    ok = false;
  }
  ok = ok && copyFrom(packPath, static_cast<uint64_t>(packLength), out, error);
  if (std::fclose(out) != 0 && ok) {
    error = withReason("cannot write");
    ok = false;
  }
  if (ok && !makeExecutable(partial)) {
    error = withReason("cannot make it executable");
    ok = false;
  }
  if (ok && !replaceFile(partial, output)) {
    error = withReason("cannot replace " + output);
    ok = false;
  }
  if (!ok) {
    removeFile(partial);
    complain(context + error);
    return kExitFailed;
  }
  std::printf("%s: %s with %s appended\n", output.c_str(), executable.c_str(), packPath.c_str());
  return kExitOk;
}

}  // namespace tamsel::tpftool
