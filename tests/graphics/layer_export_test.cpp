// Exporting layers as image files: names, the writers' settings and the files
// written, read back by the decoders.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "graphics/image_test_support.h"
#include "graphics/image_writer.h"
#include "graphics/layer_export.h"
#include "support/test_support.h"

namespace tamsel {
namespace {

using Format = LayerExportFormat;

TEST(LayerExport, NamesGetTheirExtensionOnce) {
  struct Case {
    const char* name;
    Format format;
    const char* expected;
  };
  // An extension is matched without regard to case and only against the chosen format, so
  // "shot.png" as JPEG gets ".jpg" added.
  const Case cases[] = {
      {"shot", Format::Bmp, "shot.bmp"},    {"shot.BMP", Format::Bmp, "shot.BMP"},
      {"shot.png", Format::Jpeg, "shot.png.jpg"}, {"a.jpg", Format::Jpeg, "a.jpg"},
      {"", Format::Png, ".png"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, exportFileName(c.name, c.format)) << c.name;
}

TEST(LayerExport, SettingsDefaultAndClampPerFormat) {
  struct Case {
    Format format;
    std::optional<int64_t> given;
    int expected;
  };
  // PNG runs from 0 to 9 with 5 as default, JPEG from 1 to 100 with 90; for BMP a given 50 comes
  // out as 0.
  const Case cases[] = {
      {Format::Png, std::nullopt, 5}, {Format::Png, 150, 9},  {Format::Png, -3, 0},   {Format::Png, 7, 7},
      {Format::Jpeg, std::nullopt, 90}, {Format::Jpeg, 150, 100}, {Format::Jpeg, 0, 1}, {Format::Bmp, 50, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, exportSetting(c.format, c.given));
}

using LayerExportTest = test::ImageDecodeTest;

TEST_F(LayerExportTest, WritesEachFormatFromTheLayer) {
  test::TempFolder folder;
  Layer layer;
  layer.width = 3;
  layer.height = 2;
  std::vector<uint8_t> pixels(pixelBufferBytes(3, 2), 0x40);  // alpha 0x40, unused
  layer.pixels = pixels.data();

  const std::string bmp = folder.path() + "/" + exportFileName("shot", Format::Bmp);
  ASSERT_EQ(kWriteOk, exportLayer(*rt, layer, Format::Bmp, std::nullopt, bmp));
  // Three pixels of 3 bytes are padded from 9 to 12 bytes a row: 2 * 12 + 54 header bytes = 78.
  EXPECT_EQ(78u, folder.read("shot.bmp").size());

  const std::string png = folder.path() + "/shot.png";
  ASSERT_EQ(kWriteOk, exportLayer(*rt, layer, Format::Png, 150, png));
  const std::string pngBytes = folder.read("shot.png");
  ASSERT_EQ(0, decode(MediaKind::Png, std::vector<uint8_t>(pngBytes.begin(), pngBytes.end())));
  EXPECT_EQ(0xFF404040u, pixel(2, 1)) << "a layer without alpha is written opaque";
  // Byte 3 is the alpha of the first pixel; making the output opaque must not happen in the
  // layer's own buffer.
  EXPECT_EQ(0x40, pixels[3]) << "the layer itself is left alone";

  EXPECT_EQ(kWriteFileFailed, exportLayer(*rt, layer, Format::Jpeg, 90, folder.path() + "/no/such/folder.jpg"));
  // The layer only borrows the vector's memory. The vector is declared later and so destroyed
  // first; without this line the layer would be left with a dangling pointer.
  layer.pixels = nullptr;
}

}  // namespace
}  // namespace tamsel
