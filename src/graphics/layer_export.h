#pragma once
// Exporting a layer's pixels as an image file (the file command's export): the
// format chosen by the caller, the extension added when the name lacks it, the
// quality or compression setting defaulted and clamped, then the writers of
// graphics/image_writer.h.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tamsel {

struct Layer;
struct Runtime;

enum class LayerExportFormat : uint8_t { Bmp, Png, Jpeg };

constexpr int kDefaultPngLevel = 5;      // zlib level 0..9
constexpr int kDefaultJpegQuality = 90;  // 1..100

// `name` with ".bmp", ".png" or ".jpg" appended unless it already ends in it (ASCII
// case ignored). Works on Shift-JIS and UTF-8 names alike.
std::string exportFileName(std::string_view name, LayerExportFormat format);

// The writer's setting: PNG the compression level (default 5, clamped to 0..9),
// JPEG the quality (default 90, clamped to 1..100); BMP has none (0).
int exportSetting(LayerExportFormat format, std::optional<int64_t> setting);

// Writes the layer to the host path `pathUtf8` (taken as it is): kWriteOk, or the
// writer's failure (a file that cannot be created shows "File Create Error."; a
// layer without pixels or a library failure is quiet). PNG keeps the alpha bytes
// only when the layer uses alpha; JPEG and BMP drop them.
int exportLayer(Runtime& rt, const Layer& layer, LayerExportFormat format, std::optional<int64_t> setting,
                const std::string& pathUtf8);

}  // namespace tamsel
