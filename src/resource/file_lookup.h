#pragma once
// Finding and loading data files by their game names: relative Shift-JIS paths
// with '\' separators such as "tmbin\tmc.tbn". Places are tried in order: files
// cached in memory by scripts, files handed over by the compiler, loose files of
// the game folder and entries of the mounted packs (packs before loose files when
// the packs are inside the executable).

#include <initializer_list>
#include <string>
#include <string_view>

#include "resource/file_image.h"

namespace tamsel {

struct Runtime;

// Result codes of loadFile.
constexpr int kLoadOk = 0;
constexpr int kLoadNotFound = -1;
constexpr int kLoadDamaged = -2;
constexpr int kLoadFailed = -3;

// Fills the source and position fields; returns the source (1..4) when found, 0 when
// not, -2 when a pack holding a matching entry cannot be opened.
int lookUpFile(Runtime& rt, FileImage& image, std::string_view name);

// 1 when `name` exists as a readable loose file, else 0; with `typeByExtension` the
// media kind is set from the name's extension.
int lookUpLooseFile(Runtime& rt, FileImage& image, std::string_view name, bool typeByExtension);

// 2 when a mounted pack holds `name` (same letter case as stored), 0 when not, -2
// when the pack cannot be opened.
int lookUpPackEntry(Runtime& rt, FileImage& image, std::string_view name);

// Loads the file into image.data. With `lookUp` false the caller has filled the
// descriptor by one of the look-ups above. Returns kLoadOk or a negative kLoad* code;
// failures are reported (missing files only with `reportMissing`).
int loadFile(Runtime& rt, FileImage& image, std::string_view name, bool reportMissing, bool lookUp = true);

// Finds a file named by a script that may leave its extension out: a name that
// ends in one of `known` (each with its dot, letter case ignored) is looked up as
// it is; any other is tried with `ordered` appended in turn (null entries
// skipped), and the first found wins. 1 with `found` naming it, 0 when there is
// none, -1 after reporting (fatal) a pack that cannot be opened.
int findFileTryingExtensions(Runtime& rt, const std::string& name, std::initializer_list<const char*> known,
                             std::initializer_list<const char*> ordered, FileImage& file, std::string& found);

// In debug mode, says once per name on stderr that the game asked for a file it does
// not have (loose or in a pack), with the extensions tried when there were some.
void noteMissingFile(Runtime& rt, std::string_view name, std::string_view extensionsTried = {});

// Media kind from the name's extension (.bmp .png .jpg .gif .psd .wav .ogg).
MediaKind mediaKindFromName(std::string_view name);

}  // namespace tamsel
