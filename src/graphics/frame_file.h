#pragma once
// Frame files: a sequence of still frames (a flip-book animation) in one file, each
// frame a JPEG colour stream with an optional JPEG alpha stream. Written by the
// frame tool (tools/tmanim), read by the animation commands. The reader and the
// writer live here so that the tool's output is the runtime's test input.
//
// Layout (little-endian, offsets in bytes):
//   0   8        tag, not read ("TMANIM\0\0" from our tool)
//   8   u32      frame count N
//   12  u32      alpha flag: 1 when every frame carries an alpha stream
//   16  u32 x 3  header words 1..3, reported to scripts as they are (our tool:
//                frame width, frame height, milliseconds per frame)
//   28  u32      not read
//   32  N x u32  offset of frame i's data from the start of the file
//   +4N N x u32  length of frame i's colour stream
//   +8N N x u32  length of frame i's alpha stream
// Frame i's data is its colour stream followed directly by its alpha stream. The
// colour stream is a JPEG of grey or RGB pixels, the alpha stream a grey JPEG of
// the same size. Every stream is stored masked: byte k of a stream is XORed with
// frameMaskByte(k). Streams are unmasked into a copy when a frame is shown, not in
// place: two frames may share one stream.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tamsel {

constexpr size_t kFrameHeaderBytes = 32;
constexpr char kFrameFileTag[8] = {'T', 'M', 'A', 'N', 'I', 'M', 0, 0};

struct FrameStreams {
  uint32_t offset = 0;        // of the colour stream; the alpha stream follows it
  uint32_t colourLength = 0;
  uint32_t alphaLength = 0;
};

// An open frame file: its bytes as stored, and its tables.
struct FrameFile {
  std::string name;                  // the game file name it was opened from, for messages
  std::vector<uint8_t> bytes;
  uint32_t alphaFlag = 0;
  uint32_t headerWords[3] = {};
  std::vector<FrameStreams> frames;  // one per frame; empty when no file is open

  uint32_t frameCount() const { return static_cast<uint32_t>(frames.size()); }
  bool hasAlpha() const { return alphaFlag == 1; }
};

// The unmasked colour or alpha stream of `frame` (< frameCount()).
std::vector<uint8_t> unmaskedColourStream(const FrameFile& file, uint32_t frame);
std::vector<uint8_t> unmaskedAlphaStream(const FrameFile& file, uint32_t frame);

// The mask of byte `position` of every stream: (position * 37 + 101) mod 256.
inline uint8_t frameMaskByte(size_t position) { return static_cast<uint8_t>(position * 37 + 101); }

// Masks or unmasks (the mask is its own inverse) `count` bytes of one stream.
void applyFrameMask(uint8_t* stream, size_t count);

// Takes over `bytes` as a frame file: checks that the header and the three tables
// fit and that every frame's streams lie inside the file. False for a damaged file
// (`out` is then left empty).
bool openFrameBytes(std::vector<uint8_t> bytes, FrameFile& out);

// One frame for the writer: unmasked JPEG streams; `alpha` empty when the file
// has no alpha.
struct FrameSource {
  std::vector<uint8_t> colour;
  std::vector<uint8_t> alpha;
};

// A complete frame file of `frames` with the given header words; the alpha flag is
// set when every frame has an alpha stream.
std::vector<uint8_t> buildFrameFile(const std::vector<FrameSource>& frames, const uint32_t headerWords[3]);

}  // namespace tamsel
