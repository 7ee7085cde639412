// libFuzzer target: arbitrary bytes as a pack or a bundled program given to
// tpftool's list, verify and extract. Extracting must write only below its
// destination (a file anywhere else in the folder aborts).

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_game.h"
#include "fuzz_target.h"
#include "tpftool.h"

namespace {

using namespace tamsel;

bool holdsOnly(const std::vector<std::string>& names, const std::vector<std::string>& allowed) {
  for (const std::string& name : names) {
    bool known = false;
    for (const std::string& a : allowed) known = known || a == name;
    if (!known) return false;
  }
  return true;
}

}  // namespace

TAMSEL_FUZZ_TARGET(tpftool) {
  static fuzz::FuzzFolder folder("tamsel-tpftool-fuzz-");
  folder.write("a/b/pack.tpf", data, size);
  const std::string pack = folder.path() + "/a/b/pack.tpf";
  tpftool::listCommand({pack});
  tpftool::verifyCommand({pack});
  tpftool::extractCommand({pack, folder.path() + "/a/b/out"});
  if (!holdsOnly(folder.list(""), {"a"}) || !holdsOnly(folder.list("a"), {"b"}) ||
      !holdsOnly(folder.list("a/b"), {"pack.tpf", "out"})) {
    std::abort();
  }
  folder.remove("a/b/out");
  return 0;
}
