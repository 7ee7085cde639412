/*
 * Turns an export format into a file extension, a writer setting and a call of the matching image
 * writer. exportLayer puts the caller's optional setting through exportSetting first, so the PNG
 * and JPEG writers receive a number already in range. exportFileName stands apart from that path,
 * because exportLayer does not call it.
 */
#include "graphics/layer_export.h"

#include "graphics/image_writer.h"
#include "graphics/layer.h"
#include "shared/sjis.h"

namespace tamsel {
namespace {

const char* extensionOf(LayerExportFormat format) {
  switch (format) {
    case LayerExportFormat::Bmp: return ".bmp";
    case LayerExportFormat::Png: return ".png";
    case LayerExportFormat::Jpeg: return ".jpg";
  }
  return "";
}

int64_t clamped(int64_t value, int64_t low, int64_t high) { return value < low ? low : value > high ? high : value; }

}  // namespace

std::string exportFileName(std::string_view name, LayerExportFormat format) {
  std::string result(name);
  // The whole extension is compared, so "a.jpeg" exported as JPEG becomes "a.jpeg.jpg".
  if (!endsWithIgnoreAsciiCase(name, extensionOf(format))) result += extensionOf(format);
  return result;
}

int exportSetting(LayerExportFormat format, std::optional<int64_t> setting) {
  switch (format) {
    // Clamped while still 64 bits wide, so the narrowing cast cannot change the number: 12 gives
    // 9, -3 gives 0.
    case LayerExportFormat::Png: return static_cast<int>(clamped(setting.value_or(kDefaultPngLevel), 0, 9));
    case LayerExportFormat::Jpeg: return static_cast<int>(clamped(setting.value_or(kDefaultJpegQuality), 1, 100));
    case LayerExportFormat::Bmp: break;
  }
  return 0;
}

int exportLayer(Runtime& rt, const Layer& layer, LayerExportFormat format, std::optional<int64_t> setting,
                const std::string& pathUtf8) {
  const int value = exportSetting(format, setting);
  switch (format) {
    case LayerExportFormat::Bmp: return writeBmpFile(rt, layer.pixels, layer.width, layer.height, pathUtf8);
    case LayerExportFormat::Png:
      return writePngFile(rt, layer.pixels, layer.width, layer.height, layer.useAlpha != 0, value, pathUtf8);
    case LayerExportFormat::Jpeg: return writeJpegFile(rt, layer.pixels, layer.width, layer.height, value, pathUtf8);
  }
  return kWriteEncodeFailed;
}

}  // namespace tamsel
