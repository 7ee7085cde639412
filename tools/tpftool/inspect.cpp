// tpftool list, verify and extract: every entry is read as the runtime reads it,
// with the stored bytes checked (and repaired in memory) first.

#include "platform/files.h"
#include "platform/text_encoding.h"
#include "resource/pack_reader.h"
#include "shared/sjis.h"
#include "tpftool.h"

namespace tamsel::tpftool {
namespace {

// Lists, checks and unpacks the entries of an existing pack. Each command opens it through
// openForCommand, then walks the directory in order and gets an entry's status and contents from
// readEntry. One vector serves as the buffer for all entries of a run. A bad entry does not stop
// the walk; it is remembered, and the exit status reports it at the end. Repaired entries count as
// usable in all three commands.
const char* kindName(uint8_t kind) {
  static const char* const kNames[] = {"-", "bmp", "png", "jpeg", "gif", "wav", "ogg", "psd"};
  return kind < std::size(kNames) ? kNames[kind] : "?";
}

std::string compressionName(uint8_t compression) {
  if (compression == kPackStored) return "stored";
  if (compression == kPackZlib) return "zlib";
  return "unknown(" + std::to_string(compression) + ")";
}

// The switch has no default, so a compiler that warns about unhandled enum values can point to a
// status added later. The final return covers values outside the enum.
std::string problemText(PackReadStatus status) {
  switch (status) {
    case PackReadStatus::Ok: return "ok";
    case PackReadStatus::Repaired: return "damaged, repairable from its parity record";
    case PackReadStatus::Truncated: return "its data lie past the end of the pack";
    case PackReadStatus::UnknownCompression: return "unknown compression";
    case PackReadStatus::TooLarge: return "its recorded size is too large";
    case PackReadStatus::InflateOverflow: return "inflates to more than its recorded size";
    case PackReadStatus::Damaged: return "checksum mismatch, not repairable";
    case PackReadStatus::InflateFailed: return "zlib cannot inflate it";
  }
  return "?";
}

// Any status other than Ok and Repaired becomes "broken"; verify gives the detailed reason through
// problemText.
const char* checkWord(PackReadStatus status) {
  if (status == PackReadStatus::Ok) return "ok";
  return status == PackReadStatus::Repaired ? "repairable" : "broken";
}

// Steps over one byte, the name and one more byte to reach the entry's info: a record at 100 with
// a 9-byte name gives 100 + 1 + 9 + 1 = 111. The cast comes first so that the sum is made in 64
// bits and cannot wrap.
PackReadStatus readEntry(PackFile& pack, const PackDirectoryEntry& entry, std::vector<uint8_t>& data) {
  const uint64_t info = static_cast<uint64_t>(entry.recordOffset) + 1 + entry.name.size() + 1;
  return readPackEntryData(pack.file, pack.base, pack.length, info, true, data);
}

// The index counts from 0 in directory order, which tells entries apart even if their converted
// names look the same.
std::string entryContext(size_t index, const PackDirectoryEntry& entry) {
  return "entry " + std::to_string(index) + " (" + cp932ToUtf8(entry.name) + ")";
}

// Prints the reason itself, so callers only return kExitFailed.
bool openForCommand(const std::string& command, const std::string& path, PackFile& pack) {
  std::string error;
  if (openPackFile(path, pack, error)) return true;
  complain(command + " " + path + ": " + error);
  return false;
}

// The entry name as a path below the destination, or "" when the name could
// escape it (absolute, "..", empty parts).
std::string safeRelativePath(const std::string& name) {
  // Starts with one empty part, so a leading separator leaves it empty: "\a.bmp" gives "", "a.bmp"
  // and is rejected below. An empty name is rejected the same way.
  std::vector<std::string> parts(1);
  for (size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    // In Shift-JIS the second byte of a character can equal '\', as in 表 (0x95 0x5C). Both bytes
    // are copied together, otherwise such a name would be split in the middle of a character.
    if (isLeadByte(static_cast<uint8_t>(c)) && i + 1 < name.size()) {
      parts.back() += c;
      parts.back() += name[++i];
    } else if (c == '\\' || c == '/') {
      parts.emplace_back();
    } else if (c == '\0') {
      // A zero byte would end the path early when it is passed to fopen as a C string.
      return {};
    } else {
      parts.back() += c;
    }
  }
  std::string path;
  for (const std::string& part : parts) {
    if (part.empty() || part == "." || part == "..") return {};
    const std::string converted = cp932ToUtf8(part);
    // A '/' taken above as the second byte of a pair was not seen as a separator, so the converted
    // text is checked again before it joins the path.
    if (converted.find('/') != std::string::npos) return {};
    path += (path.empty() ? "" : "/") + converted;
  }
  return path;
}

}  // namespace

// Fills the check column by reading each entry in full, so listing costs as much reading as
// verifying.
int listCommand(const std::vector<std::string>& args) {
  if (args.size() != 1) {
    complain("list: usage: tpftool list PACK");
    return kExitUsage;
  }
  PackFile pack;
  if (!openForCommand("list", args[0], pack)) return kExitFailed;
  std::printf("%-5s %10s %10s %-7s %-10s %s\n", "kind", "size", "stored", "packing", "check", "name");
  std::vector<uint8_t> data;
  bool broken = false;
  for (const PackDirectoryEntry& entry : pack.entries) {
    const PackReadStatus status = readEntry(pack, entry, data);
    // Once set, broken stays set, so a later good entry cannot hide an earlier bad one from the
    // exit status.
    broken = broken || (status != PackReadStatus::Ok && status != PackReadStatus::Repaired);
    std::printf("%-5s %10u %10u %-7s %-10s %s\n", kindName(entry.mediaKind), entry.size, entry.storedSize,
                compressionName(entry.compression).c_str(), checkWord(status), cp932ToUtf8(entry.name).c_str());
  }
  return broken ? kExitFailed : kExitOk;
}

// Repairable entries are reported on stderr too, but only broken ones make the command fail.
int verifyCommand(const std::vector<std::string>& args) {
  if (args.size() != 1) {
    complain("verify: usage: tpftool verify PACK");
    return kExitUsage;
  }
  PackFile pack;
  if (!openForCommand("verify", args[0], pack)) return kExitFailed;
  size_t repairable = 0;
  size_t broken = 0;
  std::vector<uint8_t> data;
  for (size_t i = 0; i < pack.entries.size(); ++i) {
    const PackReadStatus status = readEntry(pack, pack.entries[i], data);
    if (status == PackReadStatus::Ok) continue;
    (status == PackReadStatus::Repaired ? repairable : broken) += 1;
    complain("verify " + args[0] + ": " + entryContext(i, pack.entries[i]) + ": " + problemText(status));
  }
  // With 10 entries, 2 repairable and 1 broken, 7 are intact and the command returns kExitFailed;
  // with the 2 repairable ones alone it returns kExitOk.
  const size_t intact = pack.entries.size() - repairable - broken;
  std::printf("%s: %zu entries: %zu intact, %zu repairable, %zu broken\n", args[0].c_str(), pack.entries.size(),
              intact, repairable, broken);
  return broken > 0 ? kExitFailed : kExitOk;
}

int extractCommand(const std::vector<std::string>& args) {
  if (args.empty() || args.size() > 2) {
    complain("extract: usage: tpftool extract PACK [DEST]");
    return kExitUsage;
  }
  const std::string destination = args.size() == 2 ? args[1] : ".";
  PackFile pack;
  if (!openForCommand("extract", args[0], pack)) return kExitFailed;
  const std::string context = "extract " + args[0] + ": ";
  size_t written = 0;
  size_t failed = 0;
  std::vector<uint8_t> data;
  for (size_t i = 0; i < pack.entries.size(); ++i) {
    const PackDirectoryEntry& entry = pack.entries[i];
    const std::string relative = safeRelativePath(entry.name);
    // An empty problem means success: each failing branch sets the text, and the end of the loop
    // counts the entry by it.
    std::string problem;
    if (relative.empty()) {
      problem = "the name would leave the destination folder";
    } else if (const PackReadStatus status = readEntry(pack, entry, data);
               status != PackReadStatus::Ok && status != PackReadStatus::Repaired) {
      problem = problemText(status);
    } else {
      const std::string path = destination + "/" + relative;
      // The path was joined with a '/', so a slash is always found. For DEST out and the entry
      // img\a.bmp the path is out/img/a.bmp, and out/img is created first.
      const size_t slash = path.find_last_of('/');
      // "wb" truncates an existing file, so extracting again overwrites the earlier result.
      std::FILE* out = makeDirectories(path.substr(0, slash)) ? std::fopen(path.c_str(), "wb") : nullptr;
      if (!out) {
        problem = withReason(path + ": cannot create");
      } else {
        const bool ok = data.empty() || std::fwrite(data.data(), 1, data.size(), out) == data.size();
        // fclose stands first in the condition so that the file is closed even after a short
        // write.
        if (std::fclose(out) != 0 || !ok) problem = withReason(path + ": cannot write");
      }
    }
    if (problem.empty()) {
      ++written;
    } else {
      ++failed;
      complain(context + entryContext(i, entry) + ": " + problem);
    }
  }
  std::printf("%s: %zu files written to %s", args[0].c_str(), written, destination.c_str());
  if (failed > 0) std::printf(", %zu failed", failed);
  std::printf("\n");
  return failed > 0 ? kExitFailed : kExitOk;
}

}  // namespace tamsel::tpftool
