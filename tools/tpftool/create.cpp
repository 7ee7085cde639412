// tpftool create: packs files and folders, naming each entry by its path relative
// to the root folder, with '\' separators, in Shift-JIS.

#include <algorithm>

#include "platform/files.h"
#include "platform/text_encoding.h"
#include "resource/file_lookup.h"
#include "resource/pack_writer.h"
#include "tpftool.h"

namespace tamsel::tpftool {
namespace {

// Builds a pack from the paths on the command line. createCommand parses the arguments, then
// relativeParts turns each path into components below the root. collect walks those components
// into a flat list of InputFile, each pairing a host path to read with the entry name to store.
// writePack encodes that list into OUT.part, and only a complete pack replaces OUT. Below
// createCommand, failures travel up as false plus an error text that callers prefix, and
// createCommand alone prints it and removes the partial file.
struct InputFile {
  std::string path;  // host path to read
  std::string name;  // entry name, Shift-JIS
};

// Keeps empty parts: "a//b" gives "a", "", "b", and "" gives a single empty part. Without a
// further slash the min picks path.size(), so the last part is added and start then lies past the
// end, which stops the loop.
std::vector<std::string> splitPath(const std::string& path) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    const size_t slash = std::min(path.find('/', start), path.size());
    parts.push_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  return parts;
}

// The components of `given` below the root, without "." and empty ones; false
// when the path leaves the root.
bool relativeParts(const std::string& given, const std::string& canonicalRoot, std::vector<std::string>& parts,
                   std::string& error) {
  std::string path = given;
  if (!path.empty() && path[0] == '/') {
    // The character after the matching prefix must be a slash or the end. With root /data/game,
    // "/data/game2/a.bmp" shares the prefix but is refused because '2' follows it.
    if (path.compare(0, canonicalRoot.size(), canonicalRoot) != 0 ||
        (path.size() > canonicalRoot.size() && path[canonicalRoot.size()] != '/')) {
      error = "not inside the root folder " + canonicalRoot;
      return false;
    }
    // The rest still starts with a slash, as in "/img/a.bmp"; the empty first part this gives is
    // dropped by the loop below.
    path = path.substr(canonicalRoot.size());
  }
  parts.clear();
  for (const std::string& part : splitPath(path)) {
    if (part.empty() || part == ".") continue;
    // ".." is resolved on the text alone: "img/../bgm/a.ogg" becomes bgm, a.ogg, while "../a.ogg"
    // fails because there is nothing left to remove.
    if (part == "..") {
      if (parts.empty()) {
        error = "leaves the root folder";
        return false;
      }
      parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  return true;
}

// Turns the parts img, a.bmp into img\a.bmp and converts the joined UTF-8 text. The conversion has
// to be exact, so a character without a Shift-JIS form fails the command instead of being stored
// as something else.
bool entryName(const std::vector<std::string>& parts, std::string& name, std::string& error) {
  std::string joined;
  for (const std::string& part : parts) joined += (joined.empty() ? "" : "\\") + part;
  if (!utf8ToCp932Exact(joined, name)) {
    error = "the name has no Shift-JIS form";
    return false;
  }
  return true;
}

// Deeper than any game's folders: a folder link that loops.
constexpr size_t kMaxFolderDepth = 64;

// Adds the file at `parts`, or every file below the folder there, sorted by name.
// Files in `skip` (canonical paths) are left out.
bool collect(const std::string& root, std::vector<std::string>& parts, const std::vector<std::string>& skip,
             std::vector<InputFile>& files, std::string& error) {
  std::string path = root;
  for (const std::string& part : parts) path += "/" + part;
  if (isDirectory(path)) {
    // A folder 64 levels below the root is still listed and one at 65 is refused, which ends the
    // recursion when a link leads back to a parent folder.
    if (parts.size() > kMaxFolderDepth) {
      error = path + ": folders nested too deep (a link that loops?)";
      return false;
    }
    std::vector<DirectoryEntry> entries;
    if (!listDirectory(path, entries)) {
      error = withReason(path + ": cannot list the folder");
      return false;
    }
    // Sorting compares bytes, so the order of entries in the pack does not depend on the order in
    // which the system lists a folder.
    std::sort(entries.begin(), entries.end(),
              [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.name < b.name; });
    for (const DirectoryEntry& entry : entries) {
      // parts works as a stack shared by the whole recursion. The pop comes before the check of
      // ok, so the caller gets its own path back on failure too.
      parts.push_back(entry.name);
      const bool ok = collect(root, parts, skip, files, error);
      parts.pop_back();
      if (!ok) return false;
    }
    return true;
  }
  if (fileSize(path) < 0) {
    error = path + ": no such file";
    return false;
  }
  // Compares canonical paths, so the pack is recognised even when reached through a link. A
  // skipped file counts as success and the walk goes on.
  if (std::find(skip.begin(), skip.end(), canonicalPath(path)) != skip.end()) return true;
  InputFile file;
  file.path = path;
  if (!entryName(parts, file.name, error)) {
    error = path + ": " + error;
    return false;
  }
  files.push_back(std::move(file));
  return true;
}

// Empty input succeeds without a write, since an empty vector's data() may be null.
bool writeAll(std::FILE* out, const std::vector<uint8_t>& bytes) {
  return bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
}

// Writes in pieces of up to 4096 bytes: a count of 5000 takes one write of 4096 and one of 904.
bool writeZeros(std::FILE* out, uint64_t count) {
  static const uint8_t kZeros[4096] = {};
  while (count > 0) {
    const size_t piece = count < sizeof kZeros ? static_cast<size_t>(count) : sizeof kZeros;
    if (std::fwrite(kZeros, 1, piece, out) != piece) return false;
    count -= piece;
  }
  return true;
}

// Writes the pack to `target`: a reserved header and directory, the entries one by
// one, then the real header and directory.
bool writePack(const std::string& target, const std::vector<InputFile>& files, const PackWriteOptions& options,
               std::string& error) {
  std::vector<std::string> names;
  for (const InputFile& file : files) names.push_back(file.name);
  if (!checkPackNames(names, error)) return false;
  // The directory's size follows from the names alone, so the place of the first entry is known
  // before anything is encoded. encodePackHead must later give exactly this many bytes; more would
  // overwrite the first entry.
  const uint64_t dataStart = kPackHeaderSize + packDirectorySize(names);
  std::FILE* out = std::fopen(target.c_str(), "wb");
  if (!out) {
    error = withReason("cannot create");
    return false;
  }
  std::vector<PackDirectoryEntry> entries(files.size());
  std::vector<uint8_t> data;
  std::vector<uint8_t> encoded;
  uint64_t offset = dataStart;
  bool ok = writeZeros(out, dataStart);
  for (size_t i = 0; ok && i < files.size(); ++i) {
    PackDirectoryEntry& entry = entries[i];
    entry.name = files[i].name;
    entry.mediaKind = static_cast<uint8_t>(mediaKindFromName(files[i].name));
    if (!readWholeFile(files[i].path, data, error) ||
        !encodePackEntry(data.data(), data.size(), options, entry, encoded, error)) {
      error = files[i].path + ": " + error;
      ok = false;
      break;
    }
    // Offsets are stored in 32 bits, so the end of each entry is checked in 64 bits before the
    // cast. An entry of 300 bytes at offset 4294967000 would end at 4294967300, above 4294967295,
    // and is refused.
    if (offset + encoded.size() > UINT32_MAX) {
      error = files[i].path + ": the pack would be larger than 4 GiB";
      ok = false;
      break;
    }
    entry.dataOffset = static_cast<uint32_t>(offset);
    offset += encoded.size();
    if (!writeAll(out, encoded)) {
      error = withReason("cannot write");
      ok = false;
    }
  }
  // The head can be written only now, because the offsets and whatever encodePackEntry records in
  // each entry were unknown when the space was reserved.
  if (ok && (fseeko(out, 0, SEEK_SET) != 0 || !writeAll(out, encodePackHead(entries)))) {
    error = withReason("cannot write");
    ok = false;
  }
  // Closes the file on failure as well. Buffered bytes may reach the disk only here, so a failed
  // close counts as a failed write, but it does not replace an earlier error.
  if (std::fclose(out) != 0 && ok) {
    error = withReason("cannot write");
    ok = false;
  }
  return ok;
}

}  // namespace

// Options may stand anywhere; the first other argument is the output and the rest are inputs.
// Relative inputs are looked up below the root, not the current folder: with -C data, "a.bmp"
// reads data/a.bmp.
int createCommand(const std::vector<std::string>& args) {
  PackWriteOptions options;
  std::string output;
  std::string root = ".";
  std::vector<std::string> paths;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--compress") {
      options.compress = true;
    } else if (a == "--repair") {
      options.repairRecords = true;
    } else if (a == "-C" || a == "--root") {
      if (i + 1 == args.size()) {
        complain("create: " + a + " needs a folder");
        return kExitUsage;
      }
      root = args[++i];
    } else if (a.size() > 1 && a[0] == '-') {
      complain("create: unknown option '" + a + "'");
      return kExitUsage;
    } else if (output.empty()) {
      output = a;
    } else {
      paths.push_back(a);
    }
  }
  if (output.empty() || paths.empty()) {
    complain("create: usage: tpftool create OUT.tpf [--compress] [--repair] [-C DIR] PATHS...");
    return kExitUsage;
  }
  const std::string context = "create " + output + ": ";
  const std::string canonicalRoot = canonicalPath(root);
  if (canonicalRoot.empty() || !isDirectory(canonicalRoot)) {
    complain(context + root + ": no such folder");
    return kExitFailed;
  }
  const std::string partial = output + ".part";
  // Never pack the pack itself (old or being written) when it lies inside the root.
  std::vector<std::string> skip;
  // Append mode creates the partial file if it is absent and leaves existing content alone, so the
  // path exists when it is made canonical and is in skip before any folder is listed.
  if (std::FILE* probe = std::fopen(partial.c_str(), "ab")) {
    std::fclose(probe);
    skip.push_back(canonicalPath(partial));
  }
  if (const std::string existing = canonicalPath(output); !existing.empty()) skip.push_back(existing);

  std::vector<InputFile> files;
  std::string error;
  for (const std::string& given : paths) {
    std::vector<std::string> parts;
    if (!relativeParts(given, canonicalRoot, parts, error) || !collect(canonicalRoot, parts, skip, files, error)) {
      removeFile(partial);
      complain(context + given + ": " + error);
      return kExitFailed;
    }
  }
  if (!writePack(partial, files, options, error)) {
    removeFile(partial);
    complain(context + error);
    return kExitFailed;
  }
  // Until this step an existing output is untouched, so a failed run leaves the previous pack in
  // place.
  if (!replaceFile(partial, output)) {
    complain(withReason(context + "cannot replace " + output));
    removeFile(partial);
    return kExitFailed;
  }
  std::printf("%s: %zu file%s\n", output.c_str(), files.size(), files.size() == 1 ? "" : "s");
  return kExitOk;
}

}  // namespace tamsel::tpftool
