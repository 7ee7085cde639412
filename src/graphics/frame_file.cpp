/*
 * Turns a byte buffer into a checked frame file and builds such a buffer from separate streams.
 * openFrameBytes validates the tables once and moves the buffer into the FrameFile, and the two
 * unmasked-stream functions then index it with no checks of their own. They hand out unmasked
 * copies, so the stored bytes stay masked. buildFrameFile writes the same layout and applies the
 * same mask in its own output.
 */
#include "graphics/frame_file.h"

#include <utility>

#include "shared/byte_reader.h"
#include "shared/byte_writer.h"

namespace tamsel {
namespace {

std::vector<uint8_t> unmaskedCopy(const uint8_t* stream, size_t count) {
  std::vector<uint8_t> copy(stream, stream + count);
  applyFrameMask(copy.data(), copy.size());
  return copy;
}

}  // namespace

void applyFrameMask(uint8_t* stream, size_t count) {
  for (size_t i = 0; i < count; ++i) stream[i] ^= frameMaskByte(i);
}

bool openFrameBytes(std::vector<uint8_t> bytes, FrameFile& out) {
  out = FrameFile{};
  ByteReader header(bytes.data(), bytes.size());
  header.skip(8);
  const uint32_t count = header.u32();
  const uint32_t alphaFlag = header.u32();
  uint32_t words[3];
  for (uint32_t& word : words) word = header.u32();
  header.skip(4);
  // The tables alone need 12 bytes a frame: a count the file cannot hold is refused
  // before anything is allocated for it.
  if (header.failed || count > header.remaining() / 12) return false;

  std::vector<FrameStreams> frames(count);
  ByteReader offsets(bytes.data(), bytes.size()), colours(offsets), alphas(offsets);
  offsets.seek(kFrameHeaderBytes);
  colours.seek(kFrameHeaderBytes + size_t{4} * count);
  alphas.seek(kFrameHeaderBytes + size_t{8} * count);
  for (FrameStreams& frame : frames) {
    frame.offset = offsets.u32();
    frame.colourLength = colours.u32();
    frame.alphaLength = alphas.u32();
    // The sum is taken in 64 bits because 32 bits could wrap: offset 0xFFFFFFF0 with length 0x20
    // would come out as 0x10 and pass the check.
    const uint64_t end = uint64_t{frame.offset} + frame.colourLength + frame.alphaLength;
    if (end > bytes.size()) return false;
  }
  // `out` is filled once every frame has passed, so each early return leaves it in the reset state
  // from the top. That reset also clears `name`, so a name set before the call is lost.
  out.bytes = std::move(bytes);
  out.alphaFlag = alphaFlag;
  for (int i = 0; i < 3; ++i) out.headerWords[i] = words[i];
  out.frames = std::move(frames);
  return true;
}

std::vector<uint8_t> unmaskedColourStream(const FrameFile& file, uint32_t frame) {
  const FrameStreams& streams = file.frames[frame];
  return unmaskedCopy(file.bytes.data() + streams.offset, streams.colourLength);
}

std::vector<uint8_t> unmaskedAlphaStream(const FrameFile& file, uint32_t frame) {
  const FrameStreams& streams = file.frames[frame];
  return unmaskedCopy(file.bytes.data() + streams.offset + streams.colourLength, streams.alphaLength);
}

std::vector<uint8_t> buildFrameFile(const std::vector<FrameSource>& frames, const uint32_t headerWords[3]) {
  // An empty list gives flag 0, and so does a single frame without alpha, though the alpha lengths
  // and streams of the other frames are still written.
  bool everyAlpha = !frames.empty();
  for (const FrameSource& frame : frames) everyAlpha = everyAlpha && !frame.alpha.empty();
  const auto count = static_cast<uint32_t>(frames.size());

  ByteWriter w;
  w.raw(kFrameFileTag, sizeof kFrameFileTag);
  w.u32(count);
  w.u32(everyAlpha ? 1 : 0);
  for (int i = 0; i < 3; ++i) w.u32(headerWords[i]);
  w.u32(0);
  // Data starts right after the three tables. With two frames that is 32 + 24 = 56, and if the
  // first has 100 colour and 50 alpha bytes, the second starts at 206.
  uint32_t offset = static_cast<uint32_t>(kFrameHeaderBytes) + 12 * count;
  for (const FrameSource& frame : frames) {
    w.u32(offset);
    offset += static_cast<uint32_t>(frame.colour.size() + frame.alpha.size());
  }
  for (const FrameSource& frame : frames) w.u32(static_cast<uint32_t>(frame.colour.size()));
  for (const FrameSource& frame : frames) w.u32(static_cast<uint32_t>(frame.alpha.size()));
  for (const FrameSource& frame : frames) {
    for (const std::vector<uint8_t>* stream : {&frame.colour, &frame.alpha}) {
      const size_t start = w.size();
      w.raw(stream->data(), stream->size());
      // The mask position restarts at 0 for each stream, as the reader expects, so masking begins
      // at `start` and not at the beginning of the file.
      applyFrameMask(w.bytes.data() + start, stream->size());
    }
  }
  return w.bytes;
}

}  // namespace tamsel
