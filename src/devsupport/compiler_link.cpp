#include "devsupport/compiler_link.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <thread>

#include "app/runtime.h"
#include "devsupport/compiler_file_block.h"
#include "devsupport/compiler_link_layout.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/shared_memory.h"
#include "resource/error_report.h"
#include "resource/loose_files.h"
#include "shared/sjis.h"
#include "shared/engine_texts.h"

namespace tamsel {
namespace {

constexpr auto kPollPeriod = std::chrono::milliseconds(10);

// Everything the link holds; whatever way the link ends, the compiler is stopped
// and collected and both names are removed.
struct Link {
  SharedMemoryBlock control;
  SharedMemoryBlock fileBlock;
  ChildProcess compiler;
  std::string suffix;

  ~Link() {
    stopChild(compiler);
    releaseSharedMemory(fileBlock);
    releaseSharedMemory(control);
  }
};

bool readU32(const SharedMemoryBlock& block, uint32_t offset, uint32_t& value) {
  uint8_t bytes[4];
  if (!readSharedMemory(block, offset, bytes, 4)) return false;
  value = static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
          (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
  return true;
}

bool writeU32(const SharedMemoryBlock& block, uint32_t offset, uint32_t value) {
  const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                            static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
  return writeSharedMemory(block, offset, bytes, 4);
}

// Names unique to this run: the process number keeps running engines apart, the
// random part earlier runs of the same number whose blocks were left behind.
bool createControlBlock(Link& link) {
  std::random_device random;
  for (int attempt = 0; attempt < 8; ++attempt) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, "-%d-%08x", currentProcessId(), static_cast<unsigned>(random()));
    if (createSharedMemory(link.control, kLinkControlBaseName + std::string(suffix), kLinkControlSize)) {
      link.suffix = suffix;
      return true;
    }
  }
  return false;
}

// Takes the desktop's events while the compiler works, so that the program stays
// answerable; true when the player asked to end it.
bool playerWantsToQuit(Runtime& rt) {
  const PlatformBackend* backend = rt.platform.backend;
  if (!backend || !backend->input || !backend->input->pollEvent) return false;
  bool quit = false;
  PlatformEvent event;
  while (backend->input->pollEvent(rt.platform, event)) {
    quit = quit || event.kind == PlatformEventKind::QuitRequested || event.kind == PlatformEventKind::WindowClose;
  }
  return quit;
}

enum class Wait { Done, CompilerEnded, Quit, Broken };

// Polls every 10 ms, without a limit, until `done` says so or the compiler ends.
template <typename Done>
Wait waitForCompiler(Runtime& rt, Link& link, Done done) {
  for (;;) {
    std::this_thread::sleep_for(kPollPeriod);
    if (playerWantsToQuit(rt)) return Wait::Quit;
    int status = 0;
    if (childHasEnded(link.compiler, status)) return Wait::CompilerEnded;
    const int answer = done();
    if (answer != 0) return answer > 0 ? Wait::Done : Wait::Broken;
  }
}

// The folder the compiler named: the game folder or a folder inside it, as a host
// path; "" for anything else.
std::string chooseWorkFolder(Runtime& rt, const char* named) {
  std::string folder = named;
  if (folder.empty()) return rt.app.gameFolder;
  if (folder[0] != '/') folder = rt.app.gameFolder + "/" + folder;
  const std::string canonical = canonicalPath(folder);
  const std::string& game = rt.app.gameFolder;
  if (canonical.empty() || !isDirectory(canonical)) return {};
  if (canonical == game) return canonical;
  if (canonical.compare(0, game.size(), game) == 0 && canonical.size() > game.size() &&
      (game.back() == '/' || canonical[game.size()] == '/')) {
    return canonical;
  }
  return {};
}

int refuse(Runtime& rt, const char* what) {
  std::fprintf(stderr, "tamsel: compiler link: %s\n", what);
  showPlainMessage(rt, "", engineText(EngineText::CompilerNoData, rt.app.language));
  return -1;
}

}  // namespace

std::string findCompilerProgram(Runtime& rt) {
  for (const char* name : {kCompilerProgramName, kCompilerWindowsProgramName}) {
    const std::string path = findLoosePath(rt, name);
    if (!path.empty()) return path;
  }
  return {};
}

int runCompilerLink(Runtime& rt) {
  const std::string program = findCompilerProgram(rt);
  // A Windows program is reported as what it is: one that cannot be started here.
  if (program.empty() || endsWithIgnoreAsciiCase(program, ".exe")) {
    showPlainMessage(rt, "", engineText(EngineText::CompilerNotStarted, rt.app.language));
    return 1;
  }

  Link link;
  if (!createControlBlock(link)) return refuse(rt, "the control block cannot be made");
  const std::string folder = rt.app.gameFolder + (rt.app.gameFolder.back() == '/' ? "" : "/");
  if (folder.size() >= kLinkFolderSize) return refuse(rt, "the game folder's path is too long to hand over");
  if (!writeU32(link.control, kLinkVersionOffset, kLinkVersion) ||
      !writeSharedMemory(link.control, kLinkFolderOffset, folder.c_str(), folder.size() + 1)) {
    return refuse(rt, "the control block cannot be written");
  }

  if (!startChild(link.compiler, {program, kCompilerArgument}, rt.app.gameFolder,
                  {{kLinkSuffixVariable, link.suffix}})) {
    releaseSharedMemory(link.control);
    showPlainMessage(rt, "", engineText(EngineText::CompilerNotStarted, rt.app.language));
    return 1;
  }

  // Until it finishes, the compiler may still end at any time: it has shown its own
  // errors then.
  Wait wait = waitForCompiler(rt, link, [&] {
    uint32_t finished = 0;
    if (!readU32(link.control, kLinkFinishedOffset, finished)) return -1;
    return finished == 1 ? 1 : 0;
  });
  if (wait == Wait::Quit) rt.devsupport.closedWhileCompiling = true;
  if (wait == Wait::Quit || wait == Wait::CompilerEnded) return 1;
  if (wait == Wait::Broken) return refuse(rt, "the control block was cut short");

  uint32_t count = 0, size = 0;
  uint8_t result = 0;
  if (!readU32(link.control, kLinkFileCountOffset, count) || !readU32(link.control, kLinkFileBlockSizeOffset, size) ||
      !readSharedMemory(link.control, kLinkResultOffset, &result, 1)) {
    return refuse(rt, "the control block was cut short");
  }
  // A compiler that failed still gets its file block, so that it can end as it
  // expects to; its numbers mean nothing then.
  if (size == 0 || result != 1) size = kLinkEmptyFileBlockSize;
  if (size > kLinkMaxFileBlockSize) return refuse(rt, "the compiler asked for a file block of more than 1 GiB");
  if (!createSharedMemory(link.fileBlock, kLinkFileBlockBaseName + link.suffix, size) ||
      !writeU32(link.control, kLinkFileBlockReadyOffset, 1)) {
    return refuse(rt, "the file block cannot be made");
  }

  // The file block is complete once the compiler has ended.
  wait = waitForCompiler(rt, link, [] { return 0; });
  if (wait == Wait::Quit) {
    rt.devsupport.closedWhileCompiling = true;
    return 1;
  }

  char named[kLinkFolderSize];
  if (!readSharedMemory(link.control, kLinkResultOffset, &result, 1) ||
      !readSharedMemory(link.control, kLinkFolderOffset, named, sizeof named)) {
    return refuse(rt, "the control block was cut short");
  }
  // A compiler that failed has shown its own errors; what it left is not looked at.
  if (result != 1) return 1;

  std::vector<CompilerFile> files;
  if (count > 0) {
    std::vector<uint8_t> bytes(size);
    if (!readSharedMemory(link.fileBlock, 0, bytes.data(), bytes.size())) {
      return refuse(rt, "the file block is smaller than the compiler said");
    }
    if (!readFileBlock(bytes, count, files)) {
      return refuse(rt, "the file block does not hold the files the compiler counted, or names a place outside the game");
    }
  }

  if (std::memchr(named, 0, sizeof named) == nullptr) return refuse(rt, "the folder to run in has no end");
  const std::string workFolder = chooseWorkFolder(rt, named);
  if (workFolder.empty()) return refuse(rt, "the folder to run in is not inside the game folder");
  if (!changeDirectory(workFolder)) return refuse(rt, "the folder to run in cannot be entered");
  rt.app.workFolder = workFolder;
  forgetFolderListings(rt);
  rt.resource.compilerFiles = std::move(files);
  return 0;
}

}  // namespace tamsel
