#include "devsupport/compiler_link.h"

#include <string>

#include "app/runtime.h"
#include "platform/files.h"
#include "resource/error_report.h"
#include "resource/loose_files.h"

namespace tamsel {

std::string findCompilerProgram(Runtime& rt) {
  for (const char* name : {"system\\VUVor\\VUVor.exe", "system\\VUVor\\VUVor"}) {
    const std::string path = findLoosePath(rt, name);
    if (!path.empty()) return path;
  }
  return {};
}

int runCompilerLink(Runtime& rt) {
  // The link with the compiler is not built yet, so the compiler cannot be started.
  showPlainMessage(rt, "", "TAMSELコンパイラを起動できませんでした。");
  return 1;
}

}  // namespace tamsel
