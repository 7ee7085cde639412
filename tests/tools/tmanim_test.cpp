// The frame-file tool: its files played by ANIMSET in a headless run match the
// images they were made from, frame by frame; list and extract read them back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "graphics/image_decode.h"
#include "graphics/image_writer.h"
#include "graphics/layer.h"
#include "graphics/node_tree.h"
#include "support/assembled_game.h"

namespace tamsel::test {
namespace {

constexpr int32_t kWidth = 16;
constexpr int32_t kHeight = 8;
constexpr int kFrames = 3;
// Quality 100 on smooth gradients: what JPEG changes stays within this, well below
// the 30 by which neighbouring frames differ.
constexpr int kTolerance = 10;

// Frame k: gradients that differ per frame, alpha falling from left to right.
std::vector<uint8_t> sourcePixels(int k) {
  std::vector<uint8_t> pixels(pixelBufferBytes(kWidth, kHeight));
  for (int32_t y = 0; y < kHeight; ++y) {
    for (int32_t x = 0; x < kWidth; ++x) {
      // Four bytes per pixel, row after row without padding: x = 2, y = 1 starts at byte (16 + 2)
      // * 4 = 72.
      uint8_t* p = &pixels[(static_cast<size_t>(y) * kWidth + x) * 4];
      p[0] = static_cast<uint8_t>(40 + 8 * x);
      // The formulas stay within a byte for all three frames: the largest value here is 30 + 70 +
      // 60 = 160, and alpha below falls from 255 to 75 without reaching 0.
      p[1] = static_cast<uint8_t>(30 + 10 * y + 30 * k);
      p[2] = static_cast<uint8_t>(200 - 50 * k);
      p[3] = static_cast<uint8_t>(255 - 12 * x);
    }
  }
  return pixels;
}

// The largest difference of any byte of the image.
int largestDifference(const uint8_t* a, const uint8_t* b) {
  int largest = 0;
  for (size_t i = 0; i < static_cast<size_t>(kWidth) * kHeight * 4; ++i) {
    largest = std::max(largest, std::abs(int{a[i]} - int{b[i]}));
  }
  return largest;
}

// LAYERDEF and the first ANIMSET run before the first WAIT, so the still image is not seen as a
// state of its own. The long last WAIT keeps the program alive while the test steps through its
// frames.
const char kPlayer[] = R"(config screen 128 64
*SYSTEM_START
LAYERDEF path="a" image="f0.png" priority=1
ANIMSET layer="a" file="anim.tma" frame=0
WAIT frames=1
ANIMSET layer="a" frame=1
WAIT frames=1
ANIMSET layer="a" frame=2
WAIT frames=1000
)";

TEST(Tmanim, ItsFramesPlayAsTheImagesTheyWereMadeFrom) {
  // The game comes first because its folder receives the images and the frame file; all of them
  // must be there before start().
  AssembledGame game(kPlayer);
  std::vector<std::string> arguments = {"create", game.folder().path() + "/anim.tma", "--ms", "40", "--quality", "100"};
  for (int k = 0; k < kFrames; ++k) {
    std::vector<uint8_t> png;
    ASSERT_TRUE(encodePng(sourcePixels(k).data(), kWidth, kHeight, false, 1, png));
    const std::string name = "f" + std::to_string(k) + ".png";
    game.folder().write(name, png);
    // The order of the images on the command line is the order of the frames.
    arguments.push_back(game.folder().path() + "/" + name);
  }
  const ProcessResult made = runProgram("tmanim", arguments);
  ASSERT_EQ(0, made.exitStatus) << made.standardError;

  // Every layer state the run shows, in order, once each.
  ASSERT_TRUE(game.start());
  std::vector<std::vector<uint8_t>> shown;
  // Eight steps are more than the three changes need; the surplus shows that nothing else appears
  // afterwards.
  for (int frame = 0; frame < 8 && game.frames(1); ++frame) {
    const Layer* a = layerOf(findNode(game.runtime(), game.runtime().graphics.layerRoot, "W0/a", kMatchNonGroup));
    ASSERT_NE(nullptr, a);
    ASSERT_EQ(kWidth, a->width);
    ASSERT_EQ(1, a->useAlpha);
    std::vector<uint8_t> pixels(a->pixels, a->pixels + static_cast<size_t>(kWidth) * kHeight * 4);
    // Compares with the last state only, so an image that came back later would count again and
    // break the size check below.
    if (shown.empty() || shown.back() != pixels) shown.push_back(pixels);
  }
  EXPECT_TRUE(game.codes().empty());
  // Stops the test here on a wrong count, since the loop below indexes `shown` by frame number.
  ASSERT_EQ(static_cast<size_t>(kFrames), shown.size()) << "each frame once, in order";
  for (int k = 0; k < kFrames; ++k) {
    // Byte 2 changes by 50 from one frame to the next, so a frame shown in the wrong place misses
    // the tolerance of 10 by far.
    EXPECT_LE(largestDifference(sourcePixels(k).data(), shown[k].data()), kTolerance) << "frame " << k;
  }

  const ProcessResult listed = runProgram("tmanim", {"list", game.folder().path() + "/anim.tma"});
  EXPECT_EQ(0, listed.exitStatus) << listed.standardError;
  // 16 and 8 are the image's size, 40 the value given with --ms.
  EXPECT_NE(std::string::npos, listed.standardOutput.find("frames 3  alpha 1  words 16 8 40")) << listed.standardOutput;

  const ProcessResult extracted =
      runProgram("tmanim", {"extract", game.folder().path() + "/anim.tma", game.folder().path() + "/out", "2"});
  ASSERT_EQ(0, extracted.exitStatus) << extracted.standardError;
  // Frames count from 0 here too: number 2 is the last one and is compared with shown[2].
  const std::string png = game.folder().read("out/0002.png");
  Runtime rt;
  DecodedImage image;
  ASSERT_EQ(0, decodeImage(rt, image.layer, MediaKind::Png, reinterpret_cast<const uint8_t*>(png.data()), png.size(),
                           "0002.png"));
  // No tolerance this time: played and extracted frame come from the same stored data, and PNG
  // adds no loss.
  EXPECT_EQ(shown[2], std::vector<uint8_t>(image.layer.pixels, image.layer.pixels + shown[2].size()));
}

TEST(Tmanim, RefusesWhatItCannotUse) {
  TempFolder folder;
  folder.write("bad.png", std::string("not a png"));
  // The length is given because the text contains zero bytes, at which a plain literal would end:
  // 6 letters, 2 zeros and one more byte make 9.
  folder.write("short.tma", std::string("TMANIM\0\0\x05", 9));
  struct Case {
    std::vector<std::string> arguments;
    int status;
    const char* message;
  };
  const std::string at = folder.path() + "/";
  // Status 2 stands for a command line that is wrong in itself, status 1 for a file that cannot be
  // used.
  const Case cases[] = {
      {{"create", at + "x.tma"}, 2, "usage"},
      {{"create", at + "x.tma", "--quality", "101", at + "bad.png"}, 2, "--quality"},
      {{"create", at + "x.tma", at + "bad.png"}, 1, "bad.png: cannot be decoded"},
      {{"create", at + "x.tma", at + "short.tma"}, 1, "not a .bmp"},
      {{"list", at + "short.tma"}, 1, "not a frame file"},
      {{"list", at + "missing.tma"}, 1, "cannot open"},
      {{"frobnicate"}, 2, "unknown command"},
  };
  for (const Case& c : cases) {
    // Names the case in a failure message, since all cases share the same checks.
    SCOPED_TRACE(c.arguments[0] + " " + c.message);
    const ProcessResult result = runProgram("tmanim", c.arguments);
    EXPECT_EQ(c.status, result.exitStatus);
    EXPECT_NE(std::string::npos, result.standardError.find(c.message)) << result.standardError;
  }
}

}  // namespace
}  // namespace tamsel::test
