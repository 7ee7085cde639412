#pragma once
// What the command-line tools share: exit statuses, messages to the person at the
// terminal ("tool: context: problem"), whole-file reads and writes, subcommand
// dispatch and number arguments.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace tamsel::tools {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// Prints "TOOL: TEXT" on stderr.
void complain(const char* tool, const std::string& text);

// "TEXT: <the C library's reason for errno>".
std::string withReason(const std::string& text);

// Whole files; `error` says what went wrong ("cannot open: No such file...").
bool readWholeFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error);
bool writeWholeFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error);

// Appends the first `length` bytes of the file at `path` to `out`, in blocks.
bool appendFileBytes(const std::string& path, uint64_t length, std::FILE* out, std::string& error);

// A subcommand: its arguments after the subcommand's name; returns the exit status.
struct Subcommand {
  const char* name;
  int (*run)(const std::vector<std::string>& args);
};

// `TOOL COMMAND ARGS...`: "--help", "-h" and "help" print `usage` on stdout; no
// command or an unknown one prints it on stderr and gives kExitUsage.
int runSubcommands(const char* tool, int argc, char** argv, const char* usage,
                   const std::vector<Subcommand>& commands);

// A whole decimal integer within [minimum, maximum].
bool parseInteger(const std::string& text, int64_t minimum, int64_t maximum, int64_t& value);

}  // namespace tamsel::tools
