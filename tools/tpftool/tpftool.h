#pragma once
// The pack tool's commands. Each returns the program's exit status and prints its
// own messages; an error names every layer it passed through, outermost first
// ("create data.tpf: tmbin/a.tbn: cannot read: ...").

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "resource/pack_format.h"
#include "tool_support.h"

namespace tamsel::tpftool {

using tools::kExitFailed;
using tools::kExitOk;
using tools::kExitUsage;
using tools::readWholeFile;
using tools::withReason;

int createCommand(const std::vector<std::string>& args);
int listCommand(const std::vector<std::string>& args);
int extractCommand(const std::vector<std::string>& args);
int verifyCommand(const std::vector<std::string>& args);
int bundleCommand(const std::vector<std::string>& args);

// Prints "tpftool: TEXT" on stderr.
inline void complain(const std::string& text) { tools::complain("tpftool", text); }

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
