#pragma once
// The pack tool's commands. Each returns the program's exit status and prints its
// own messages; an error names every layer it passed through, outermost first
// ("create data.tpf: tmbin/a.tbn: cannot read: ...").

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "resource/pack_format.h"

namespace tamsel::tpftool {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

int createCommand(const std::vector<std::string>& args);
int listCommand(const std::vector<std::string>& args);
int extractCommand(const std::vector<std::string>& args);
int verifyCommand(const std::vector<std::string>& args);
int bundleCommand(const std::vector<std::string>& args);

// Prints "tpftool: TEXT" on stderr.
void complain(const std::string& text);

// "TEXT: <the C library's reason for errno>".
std::string withReason(const std::string& text);

bool readWholeFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error);

// An open pack file: a ".tpf" file, or an executable with a pack appended.
struct PackFile {
  std::FILE* file = nullptr;
  uint64_t base = 0;
  uint64_t length = 0;  // bytes of the pack from `base`
  PackHeader header;
  std::vector<PackDirectoryEntry> entries;

  PackFile() = default;
  PackFile(const PackFile&) = delete;
  PackFile& operator=(const PackFile&) = delete;
  ~PackFile();
};

bool openPackFile(const std::string& path, PackFile& pack, std::string& error);

}  // namespace tamsel::tpftool
