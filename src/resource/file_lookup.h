#pragma once
// Finding and loading data files by their game names: relative Shift-JIS paths
// with '\' separators such as "tmbin\tmc.tbn". Places are tried in order: files
// cached in memory by scripts, files handed over by the compiler, loose files of
// the game folder and entries of the mounted packs (packs before loose files when
// the packs are inside the executable).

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

// Media kind from the name's extension (.bmp .png .jpg .gif .psd .wav .ogg).
MediaKind mediaKindFromName(std::string_view name);

}  // namespace tamsel
