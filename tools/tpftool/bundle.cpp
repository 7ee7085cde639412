// tpftool bundle: the runtime executable with a pack appended, so a game ships
// as one file. The executable's own image is copied (anything already appended
// to it is dropped), without its debug information unless asked to keep it, then
// the appended block, then the pack.

#include "platform/files.h"
#include "platform/process.h"
#include "resource/executable_image.h"
#include "tpftool.h"

namespace tamsel::tpftool {
namespace {

// A copy of `executable` without debug information (a player has no use for it,
// and it is most of the runtime's size), made by the binary tools' objcopy; "" when
// it cannot be made, after a note: the bundle then carries the executable as it is.
std::string strippedCopy(const std::string& executable, const std::string& output) {
  const std::string stripped = output + ".stripped";
  if (runAndWait({"objcopy", "--strip-debug", executable, stripped}) == 0) return stripped;
  removeFile(stripped);
  std::fprintf(stderr, "tpftool: bundle: objcopy --strip-debug failed or is missing (Debian: binutils); "
                       "the bundle keeps the debug information\n");
  return {};
}

}  // namespace

int bundleCommand(const std::vector<std::string>& allArgs) {
  std::vector<std::string> args;
  bool keepDebug = false;
  for (const std::string& arg : allArgs) {
    if (arg == "--keep-debug") keepDebug = true;
    else args.push_back(arg);
  }
  if (args.size() != 3) {
    complain("bundle: usage: tpftool bundle [--keep-debug] EXECUTABLE PACK OUT");
    return kExitUsage;
  }
  const std::string& packPath = args[1];
  const std::string& output = args[2];
  const std::string context = "bundle " + output + ": ";
  auto isExecutable = [](const std::string& path, uint64_t& imageSize) {
    imageSize = executableImageSize(path);
    const int64_t length = fileSize(path);
    return imageSize != 0 && length >= 0 && static_cast<uint64_t>(length) >= imageSize;
  };
  uint64_t imageSize = 0;
  if (!isExecutable(args[0], imageSize)) {
    complain(context + args[0] + ": not a little-endian ELF executable");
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

  std::string stripped = keepDebug ? std::string() : strippedCopy(args[0], output);
  if (!stripped.empty() && !isExecutable(stripped, imageSize)) {
    removeFile(stripped);
    stripped.clear();
    isExecutable(args[0], imageSize);
  }
  const std::string& executable = stripped.empty() ? args[0] : stripped;
  struct RemoveWhenDone {
    const std::string& path;
    ~RemoveWhenDone() {
      if (!path.empty()) removeFile(path);
    }
  } removeStripped{stripped};

  const std::string partial = output + ".part";
  std::FILE* out = std::fopen(partial.c_str(), "wb");
  if (!out) {
    complain(withReason(context + "cannot create " + partial));
    return kExitFailed;
  }
  std::string error;
  const std::vector<uint8_t> block = appendedBlock(false);
  bool ok = tools::appendFileBytes(executable, imageSize, out, error);
  if (ok && std::fwrite(block.data(), 1, block.size(), out) != block.size()) {
    error = withReason("cannot write");
    ok = false;
  }
  ok = ok && tools::appendFileBytes(packPath, static_cast<uint64_t>(packLength), out, error);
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
  std::printf("%s: %s%s with %s appended\n", output.c_str(), args[0].c_str(),
              stripped.empty() ? "" : " without debug information", packPath.c_str());
  return kExitOk;
}

}  // namespace tamsel::tpftool
