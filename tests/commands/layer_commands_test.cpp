// LAYERDEL, LAYERGET and the animation commands as scripts use them: games written
// as assembler text, run headless, with image and frame files built in the test.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "graphics/frame_file.h"
#include "graphics/image_writer.h"
#include "graphics/layer.h"
#include "graphics/node_tree.h"
#include "support/assembled_game.h"

namespace tamsel::test {
namespace {

// Runs games written as assembler text for a few headless frames and examines the layers and
// variables that result. A test constructs the game, writes the images and frame files its script
// names into the game's folder, and then starts it. The scripts end in a long WAIT, which keeps
// them from finishing before the checks. Several put a LAYERDEF of "after" behind the command
// under test, so that this layer's presence tells whether the script went on.
constexpr char kScreen[] = "config screen 128 64\n";

// Pixels of width x height in the layer format, one colour (0xAARRGGBB).
std::vector<uint8_t> solid(int32_t width, int32_t height, uint32_t colour) {
  // The loop fills four bytes per pixel, row after row without gaps. memcpy keeps the machine's
  // byte order, so on a little-endian machine byte 0 is blue and byte 3 is alpha, which is how the
  // ANIMSET test reads a pixel.
  std::vector<uint8_t> pixels(pixelBufferBytes(width, height));
  for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) std::memcpy(&pixels[i * 4], &colour, 4);
  return pixels;
}

void writePng(const AssembledGame& game, const std::string& name, const std::vector<uint8_t>& pixels,
              int32_t width, int32_t height) {
  std::vector<uint8_t> file;
  ASSERT_TRUE(encodePng(pixels.data(), width, height, false, 1, file));
  game.folder().write(name, file);
}

// Paths are taken below window 0, and a missing node gives null. The default flag passes over
// groups, so a group needs kMatchGroup.
Layer* layerAt(AssembledGame& game, const std::string& path, int groupFlag = kMatchNonGroup) {
  return layerOf(findNode(game.runtime(), game.runtime().graphics.layerRoot, "W0/" + path, groupFlag));
}

// A 10 x 10 layer "dot" at (3, 2), transparent but for its pixel (5, 7), and a
// fully transparent one "clear".
void writeDotImages(const AssembledGame& game) {
  std::vector<uint8_t> dot = solid(10, 10, 0x00000000);
  const uint32_t opaque = 0xFF102030;
  // Row 7, column 5 of an image 10 wide starts at byte (7 * 10 + 5) * 4 = 300.
  std::memcpy(&dot[(7 * 10 + 5) * 4], &opaque, 4);
  writePng(game, "dot.png", dot, 10, 10);
  // White with alpha 0, so the bounds query that expects nothing here has to go by alpha and not
  // by colour.
  writePng(game, "clear.png", solid(4, 4, 0x00FFFFFF), 4, 4);
}

constexpr char kDotLayers[] =
    "LAYERDEF path=\"dot\" image=\"dot.png\" priority=1 x=3 y=2\n"
    "LAYERDEF path=\"clear\" image=\"clear.png\" priority=2\n";

// The closing slash makes a path name a group: "kept/" finds no group and leaves the layer "kept"
// alone, while "g/" removes the group with its contents.
TEST(LayerDel, RemovesALayerOrAGroupWithEverythingBelowAndIgnoresWhatIsMissing) {
  AssembledGame game(kScreen + std::string(R"(
*SYSTEM_START
LAYERDEF path="g/" width=8 height=8 priority=1
LAYERDEF path="g/a" image="dot.png" priority=1
LAYERDEF path="g/h/" width=4 height=4 priority=2
LAYERDEF path="g/h/b" image="dot.png" priority=1
LAYERDEF path="kept" image="dot.png" priority=2
LAYERDEF path="single" image="dot.png" priority=3
LAYERDEL path="missing"
LAYERDEL path="kept/"
LAYERDEL path="g/"
LAYERDEL path="single"
LAYERDEF path="after" image="dot.png" priority=4
WAIT frames=100
)"));
  writeDotImages(game);
  ASSERT_TRUE(game.run(2));
  EXPECT_TRUE(game.codes().empty());
  EXPECT_EQ(nullptr, layerAt(game, "g", kMatchGroup));
  EXPECT_EQ(nullptr, findNode(game.runtime(), game.runtime().graphics.layerRoot, "W0/g", kMatchEither));
  EXPECT_EQ(nullptr, layerAt(game, "single"));
  EXPECT_NE(nullptr, layerAt(game, "kept")) << "a group path does not name the layer of the same name";
  EXPECT_NE(nullptr, layerAt(game, "after")) << "a missing path stopped the script";
}

// The display layer of the main window may go too: the frames go on without it.
TEST(LayerDel, TheDisplayLayerCanBeDeleted) {
  AssembledGame game(kScreen + std::string("*SYSTEM_START\nLAYERDEF path=\"a\" image=\"dot.png\" priority=1\n"
                                           "LAYERDEL path=\":W0/\"\nWAIT frames=100\n"));
  writeDotImages(game);
  ASSERT_TRUE(game.run(4));
  EXPECT_TRUE(game.codes().empty());
  // The window has to drop its pointer together with the layer, or frames after the deletion would
  // reach for something that is gone.
  EXPECT_EQ(nullptr, game.runtime().display.windows[0].displayLayer);
}

TEST(LayerGet, EverySelectorAnswersForItsLayer) {
  // The second LAYERDEF of "dot" gives neither position nor image, so posx 3, posy 2 and width 10
  // have to survive from the first.
  struct Case {
    const char* selector;
    // Window point (8, 9) less the layer's origin (3, 2) is its pixel (5, 7), the opaque one.
    // pixelat gives all 32 bits as a signed number, so 0xFF102030 is expected as -15720400. With
    // one opaque pixel both edges of the bounds coincide: x=1 and x=2 answer row 7, x=3 and x=4
    // column 5. The alpha stays 255 although the layer is hidden and has opacity 200.
    int64_t expected;
  };
  const Case cases[] = {
      {"exists", 1},
      {"visible", 0},
      {"opacity", 200},
      {"masklevel", 77},
      {"masksoftness", 9},
      {"posx", 3},
      {"posy", 2},
      {"priority", 1},
      {"blend", 4},
      {"width", 10},
      {"height", 10},
      // Window points: the layer starts at (3, 2) in the window.
      {"colourat=0 x=8 y=9", 0x102030},
      {"alphaat=0 x=8 y=9", 255},
      {"pixelat=0 x=8 y=9", static_cast<int32_t>(0xFF102030)},
      {"alphaat=0 x=3 y=2", 0},
      {"colourat=0 x=2 y=9", -1},   // left of the layer
      {"colourat=0 x=128 y=9", -1},  // right of the window
      {"colourat=7 x=8 y=9", -1},        // clamped to window 3, which has no size
      {"colourat=-2 x=8 y=9", 0x102030},  // clamped to window 0
      {"pixelat=0 y=9", static_cast<int32_t>(0xFF102030)},  // x from the pointer (8, 40)
      {"colour x=5 y=7", 0x102030},
      {"colour x=10 y=7", -1},
      {"bounds x=1", 7},
      {"bounds x=2", 7},
      {"bounds x=3", 5},
      {"bounds x=4", 5},
      {"bounds x=5", 0},
      {"bounds", 0},
      {"", 0},
      // The first selector in the answer order wins, whatever the written order.
      {"width masklevel", 77},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selector);
    AssembledGame game(kScreen + std::string("global int r @1000 = 12345\n*SYSTEM_START\n") + kDotLayers +
                       "LAYERDEF path=\"dot\" visible=0 opacity=200 masklevel=77 masksoftness=9 blend=4\n" +
                       "LAYERGET path=\"dot\" " + c.selector + " result=r\nWAIT frames=100\n");
    writeDotImages(game);
    ASSERT_TRUE(game.start());
    // Set before the frames that run LAYERGET, because the case without x takes it from here: 8 -
    // 3 is column 5 again.
    game.runtime().display.windows[0].mouseX = 8;
    game.runtime().display.windows[0].mouseY = 40;
    ASSERT_TRUE(game.frames(2));
    EXPECT_TRUE(game.codes().empty());
    EXPECT_EQ(c.expected, game.integer(1000));
  }
}

TEST(LayerGet, AnswersTextsEmptinessAndBoundsOfNothing) {
  // The targets start at 9, "x" and 2.5, which no answer equals. A missing layer gives 0 to a
  // number and an empty text to a text, with no code reported. The transparent layer answers -1,
  // which cannot be mistaken for row or column 0.
  AssembledGame game(kScreen + std::string(R"(
global int r[4] @1000 = 9
global str name @1001 = "x"
global str none @1002 = "x"
global real real @1003 = 2.5
*SYSTEM_START
)") + kDotLayers + R"(
LAYERDEF path="dot" mask="clear"
LAYERGET path="dot" mask result=name
LAYERGET path="missing" exists result=r[0]
LAYERGET path="missing" width result=none
LAYERGET path="missing" exists result=real
LAYERGET path="clear" bounds x=1 result=r[1]
LAYERGET path="clear" bounds x=4 result=r[2]
WAIT frames=100
)");
  writeDotImages(game);
  ASSERT_TRUE(game.run(2));
  EXPECT_TRUE(game.codes().empty());
  EXPECT_EQ("clear", game.text(1001));
  EXPECT_EQ(0, game.integer(1000, 0));
  EXPECT_EQ("", game.text(1002));
  EXPECT_EQ(0.0, game.real(1003));
  EXPECT_EQ(-1, game.integer(1000, 1));
  EXPECT_EQ(-1, game.integer(1000, 2));
}

TEST(LayerGet, TheOwnPixelNeedsBothCoordinates) {
  AssembledGame game(kScreen + std::string("global int r @1000\n*SYSTEM_START\n") + kDotLayers +
                     "LAYERGET path=\"dot\" colour x=5 result=r\nLAYERDEF path=\"after\" image=\"dot.png\" "
                     "priority=1\nWAIT frames=100\n");
  writeDotImages(game);
  testing::internal::CaptureStderr();
  ASSERT_TRUE(game.start());
  // The result is not asserted, because the script is expected to stop with an error here.
  game.frames(2);
  const std::string messages = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::vector<uint32_t>{101295}, game.codes());
  EXPECT_NE(std::string::npos, messages.find("LAYERGET")) << messages;
  EXPECT_EQ(nullptr, layerAt(game, "after"));
}

// --- frame files ---------------------------------------------------------------------

// A JPEG stream of one colour.
std::vector<uint8_t> jpeg(int32_t width, int32_t height, uint32_t colour) {
  std::vector<uint8_t> stream;
  // EXPECT and not ASSERT, as ASSERT cannot be used in a function that returns a value.
  EXPECT_TRUE(encodeJpeg(solid(width, height, colour).data(), width, height, 100, stream));
  return stream;
}

std::vector<uint8_t> greyJpeg(int32_t width, int32_t height, uint8_t sample) {
  std::vector<uint8_t> samples(static_cast<size_t>(width) * height, sample), stream;
  EXPECT_TRUE(encodeJpegGrey(samples.data(), width, height, 100, stream));
  return stream;
}

// Ten frames; frame i is i + 1 pixels wide, so the frame shown is told by its width.
std::vector<uint8_t> tenFrames() {
  std::vector<FrameSource> frames;
  // The blue byte grows by 20 a frame, from 0 to 180, far enough apart to tell the frames from
  // each other after lossy coding.
  for (int i = 0; i < 10; ++i) frames.push_back({jpeg(i + 1, 2, 0xFF000000u | (i * 20u)), greyJpeg(i + 1, 2, 128)});
  const uint32_t words[3] = {1, 2, 33};
  return buildFrameFile(frames, words);
}

TEST(AnimSet, ClampsTheFrameNumberAndTakesTheFrameSizeAndAlpha) {
  struct Case {
    const char* frame;
    int32_t width;
  };
  // Frames count from 0: 999 comes down to frame 9 with width 10, -3 goes up to frame 0 with width
  // 1, and 4 is in range with width 5.
  for (const Case& c : {Case{"999", 10}, Case{"-3", 1}, Case{"4", 5}}) {
    SCOPED_TRACE(c.frame);
    AssembledGame game(kScreen + std::string(R"(
*SYSTEM_START
LAYERDEF path="a" image="dot.png" priority=1
ANIMSET layer="a" file="anim/ten.tma" frame=)") + c.frame + "\nWAIT frames=100\n");
    writeDotImages(game);
    game.folder().write("anim/ten.tma", tenFrames());
    ASSERT_TRUE(game.run(2));
    EXPECT_TRUE(game.codes().empty());
    const Layer* a = layerAt(game, "a");
    ASSERT_NE(nullptr, a);
    EXPECT_EQ(c.width, a->width);
    EXPECT_EQ(2, a->height);
    EXPECT_EQ(1, a->useAlpha);
    EXPECT_NEAR(128, a->pixels[3], 2);
    EXPECT_NEAR((c.width - 1) * 20, a->pixels[0], 3);
  }
}

TEST(AnimGet, ReportsTheOpenFileUntilItIsFreed) {
  // The 99 exposes elements that were not written, as with the query that has no selector. With no
  // file open, frames answers 0. Given word1 and frames together, the answer is 10, so frames
  // comes first.
  AssembledGame game(kScreen + std::string(R"(
global int r[6] @1000 = 99
*SYSTEM_START
ANIMGET result=r[0] frames
ANIMSET file="ten.tma"
ANIMGET result=r[1] frames
ANIMGET result=r[2] word1 frames
ANIMGET result=r[3] word3
ANIMGET result=r[4]
ANIMFREE
ANIMGET result=r[5] frames
WAIT frames=100
)"));
  game.folder().write("ten.tma", tenFrames());
  ASSERT_TRUE(game.run(2));
  EXPECT_TRUE(game.codes().empty());
  EXPECT_EQ((std::vector<int64_t>{0, 10, 10, 33, 99, 0}),
            (std::vector<int64_t>{game.integer(1000, 0), game.integer(1000, 1), game.integer(1000, 2),
                                  game.integer(1000, 3), game.integer(1000, 4), game.integer(1000, 5)}));
}

// Damaged frame files and missing targets: the message, the script stopped, the
// layer as it was.
TEST(AnimSet, DamagedFilesAndMissingLayersAreReported) {
  const std::vector<uint8_t> good = tenFrames();
  // Overwrites four bytes in a copy of the good file. There the frame count stands at 8, the
  // offsets from 32, the colour lengths from 32 + 40 and the alpha lengths from 32 + 80, with ten
  // entries of 4 bytes in each table.
  auto patched = [&](size_t at, uint32_t value) {
    std::vector<uint8_t> bytes = good;
    std::memcpy(&bytes[at], &value, 4);
    return bytes;
  };
  auto oneFrame = [](std::vector<uint8_t> colour, std::vector<uint8_t> alpha) {
    const uint32_t words[3] = {};
    return buildFrameFile({{std::move(colour), std::move(alpha)}}, words);
  };
  // A JPEG whose frame header says another size.
  auto resized = [](std::vector<uint8_t> stream, uint16_t width, uint16_t height) {
    // After the marker FF C0 come two length bytes and one of precision, then the height at i + 5
    // and the width at i + 7, high byte first: 8193 becomes 0x20, 0x01. The bound on i + 8 keeps
    // these writes inside the stream.
    for (size_t i = 0; i + 8 < stream.size(); ++i) {
      if (stream[i] == 0xFF && stream[i + 1] == 0xC0) {
        stream[i + 5] = static_cast<uint8_t>(height >> 8);
        stream[i + 6] = static_cast<uint8_t>(height);
        stream[i + 7] = static_cast<uint8_t>(width >> 8);
        stream[i + 8] = static_cast<uint8_t>(width);
        break;
      }
    }
    return stream;
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    const char* layer;
    // A bad header or table gives 104010 even when the damaged offset belongs to frame 3 and frame
    // 0 is asked for, so the check covers more than the frame shown. A bad stream in a sound file
    // gives 100210.
    std::vector<uint32_t> codes;
  };
  const Case cases[] = {
      {"no such file", {}, "a", {104010}},
      {"shorter than its header", std::vector<uint8_t>(good.begin(), good.begin() + 20), "a", {104010}},
      {"a frame count past the end", patched(8, 0x10000000), "a", {104010}},
      {"a frame count just past the tables", patched(8, 11), "a", {104010}},
      {"an offset past the end", patched(32 + 4 * 3, static_cast<uint32_t>(good.size())), "a", {104010}},
      {"a colour length past the end", patched(32 + 40, 0xFFFFFFF0u), "a", {104010}},
      {"an alpha length past the end", patched(32 + 80, 0x7FFFFFFFu), "a", {104010}},
      {"a colour stream that is no JPEG", oneFrame({'n', 'o', 't', ' ', 'J', 'P', 'E', 'G'}, {}), "a", {100210}},
      {"an empty colour stream", oneFrame({}, greyJpeg(2, 2, 1)), "a", {100210}},
      {"an alpha stream that is no JPEG", oneFrame(jpeg(2, 2, 0), {1, 2, 3}), "a", {100210}},
      {"an alpha stream of another size", oneFrame(jpeg(2, 2, 0), greyJpeg(3, 2, 1)), "a", {100210}},
      {"a frame of 0 x 0", oneFrame(resized(jpeg(2, 2, 0), 0, 0), {}), "a", {100210}},
      {"a frame wider than 8192", oneFrame(resized(jpeg(2, 2, 0), 8193, 1), {}), "a", {100010}},
      {"a missing layer", good, "b", {101250}},
      {"a missing group", good, "g/", {100230}},
      {"a layer in a missing group", good, "g/a", {100230}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AssembledGame game(kScreen + std::string("*SYSTEM_START\nLAYERDEF path=\"a\" image=\"clear.png\" priority=1\n") +
                       "ANIMSET layer=\"" + c.layer + "\" file=\"f.tma\" frame=0\n" +
                       "LAYERDEF path=\"after\" image=\"clear.png\" priority=1\nWAIT frames=100\n");
    writeDotImages(game);
    // An empty vector stands for a file that is not to exist, so nothing is written for it.
    if (!c.file.empty()) game.folder().write("f.tma", c.file);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(game.start());
    game.frames(2);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(c.codes, game.codes());
    EXPECT_EQ(nullptr, layerAt(game, "after"));
    const Layer* a = layerAt(game, "a");
    ASSERT_NE(nullptr, a);
    // 4 is the width of clear.png, and none of the frames asked for is that wide.
    EXPECT_EQ(4, a->width) << "the layer changed";
  }
}

}  // namespace
}  // namespace tamsel::test
