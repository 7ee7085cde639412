/*
 * Shared plumbing for the command-line tools: reading and writing files, parsing numbers and
 * dispatching subcommands. The file functions return false on failure and leave the wording in the
 * caller's error string. Many of those texts end with the reason for errno, so they are built
 * right after the failing call.
 */
#include "tool_support.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>

namespace tamsel::tools {

void complain(const char* tool, const std::string& text) { std::fprintf(stderr, "%s: %s\n", tool, text.c_str()); }

std::string withReason(const std::string& text) { return text + ": " + std::strerror(errno); }

// Reads until fread returns 0, which means either end of file or an error, so ferror decides
// between them after the loop. On a read error, bytes keeps what arrived before it.
bool readWholeFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    error = withReason("cannot open");
    return false;
  }
  bytes.clear();
  uint8_t buffer[1 << 16];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.insert(bytes.end(), buffer, buffer + got);
  const bool failed = std::ferror(file) != 0;
  if (failed) error = withReason("cannot read");
  std::fclose(file);
  return !failed;
}

bool writeWholeFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) {
    error = withReason("cannot create");
    return false;
  }
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // The close runs even after a short write, so the handle is released. Its result counts because
  // buffered data may reach the disk only here.
  if (std::fclose(file) != 0 || !written) {
    error = withReason("cannot write");
    return false;
  }
  return true;
}

// Built-in names are compared before the table, so a subcommand called "help" would never run.
int runSubcommands(const char* tool, int argc, char** argv, const char* usage,
                   const std::vector<Subcommand>& commands) {
  if (argc < 2) {
    std::fputs(usage, stderr);
    return kExitUsage;
  }
  const std::string name = argv[1];
  if (name == "--help" || name == "-h" || name == "help") {
    std::fputs(usage, stdout);
    return kExitOk;
  }
  if (name == "--version") {
    std::printf("%s %s\n", tool, TAMSEL_VERSION);
    return kExitOk;
  }
  for (const Subcommand& command : commands) {
    // With only the subcommand given, argc is 2 and the list is empty.
    if (name == command.name) return command.run(std::vector<std::string>(argv + 2, argv + argc));
  }
  complain(tool, "unknown command '" + name + "'");
  std::fputs(usage, stderr);
  return kExitUsage;
}

bool parseInteger(const std::string& text, int64_t minimum, int64_t maximum, int64_t& value) {
  int64_t parsed = 0;
  const char* end = text.data() + text.size();
  const auto [stop, problem] = std::from_chars(text.data(), end, parsed);
  // The stop check refuses trailing text: "12x" parses as 12 but stops before the end. The
  // caller's value changes only on success.
  if (text.empty() || problem != std::errc() || stop != end || parsed < minimum || parsed > maximum) return false;
  value = parsed;
  return true;
}

bool appendFileBytes(const std::string& path, uint64_t length, std::FILE* out, std::string& error) {
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (!in) {
    error = withReason(path + ": cannot open");
    return false;
  }
  uint8_t buffer[1 << 16];
  bool ok = true;
  while (length > 0 && ok) {
    // A length of 150000 is copied as 65536, 65536 and 18928 bytes.
    const size_t want = length < sizeof buffer ? static_cast<size_t>(length) : sizeof buffer;
    const size_t got = std::fread(buffer, 1, want, in);
    if (got != want) {
      // A short read without a stream error means the file ended early. Blocks already copied stay
      // in out.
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

}  // namespace tamsel::tools
