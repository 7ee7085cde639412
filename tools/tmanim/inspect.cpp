// tmanim list and extract: reading a frame file as the runtime reads it.

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/runtime.h"
#include "graphics/animation.h"
#include "graphics/frame_file.h"
#include "graphics/image_decode.h"
#include "graphics/image_writer.h"
#include "graphics/layer.h"
#include "platform/files.h"
#include "tmanim.h"

namespace tamsel::tmanim {
namespace {

// Reads the whole file into memory and hands the buffer to openFrameBytes. Failures are reported
// here, with the command's name in front, so callers only return a status.
bool openFile(const std::string& command, const std::string& path, FrameFile& file) {
  std::vector<uint8_t> bytes;
  std::string error;
  if (!tools::readWholeFile(path, bytes, error)) {
    complain(command + " " + path + ": " + error);
    return false;
  }
  if (!openFrameBytes(std::move(bytes), file)) {
    complain(command + " " + path + ": not a frame file, or its tables point past its end");
    return false;
  }
  file.name = path;
  return true;
}

// Four digits is a minimum width: frame 7 gives "/0007.png" and frame 12345 gives "/12345.png".
// Even a ten-digit number fits the buffer.
std::string frameFileName(const std::string& folder, uint32_t frame) {
  char name[32];
  std::snprintf(name, sizeof name, "/%04" PRIu32 ".png", frame);
  return folder + name;
}

}  // namespace

int listCommand(const std::vector<std::string>& args) {
  if (args.size() != 1) {
    complain("list: usage: tmanim list FILE");
    return tools::kExitUsage;
  }
  FrameFile file;
  if (!openFile("list", args[0], file)) return tools::kExitFailed;
  std::printf("frames %" PRIu32 "  alpha %" PRIu32 "  words %" PRIu32 " %" PRIu32 " %" PRIu32 "\n",
              file.frameCount(), file.alphaFlag, file.headerWords[0], file.headerWords[1], file.headerWords[2]);
  Runtime rt;
  // A damaged frame changes the exit status but does not stop the listing, so the remaining frames
  // are still shown.
  int status = tools::kExitOk;
  for (uint32_t i = 0; i < file.frameCount(); ++i) {
    const FrameStreams& streams = file.frames[i];
    DecodedImage frame;
    // Decoding comes before printing, but the table entry is printed either way; the result only
    // chooses between the size and "damaged".
    const bool decoded = decodeFrame(rt, file, i, frame.layer) == 0;
    std::printf("%4" PRIu32 "  offset %" PRIu32 "  colour %" PRIu32 "  alpha %" PRIu32 "  ", i, streams.offset,
                streams.colourLength, streams.alphaLength);
    if (decoded) {
      std::printf("%dx%d\n", frame.layer.width, frame.layer.height);
    } else {
      std::printf("damaged\n");
      status = tools::kExitFailed;
    }
  }
  return status;
}

int extractCommand(const std::vector<std::string>& args) {
  if (args.size() < 2) {
    complain("extract: usage: tmanim extract FILE DIR [FRAME...]");
    return tools::kExitUsage;
  }
  FrameFile file;
  if (!openFile("extract", args[0], file)) return tools::kExitFailed;
  const std::string context = "extract " + args[0] + ": ";
  std::vector<uint32_t> wanted;
  for (size_t i = 2; i < args.size(); ++i) {
    int64_t frame = 0;
    // Frames count from 0, so a file with 3 frames accepts 0 to 2. With no frames the maximum is
    // -1 and every number is refused.
    if (!tools::parseInteger(args[i], 0, static_cast<int64_t>(file.frameCount()) - 1, frame)) {
      complain(context + "no frame " + args[i] + " among " + std::to_string(file.frameCount()));
      return tools::kExitUsage;
    }
    wanted.push_back(static_cast<uint32_t>(frame));
  }
  // No frame was named, so all are taken.
  if (args.size() == 2) {
    for (uint32_t i = 0; i < file.frameCount(); ++i) wanted.push_back(i);
  }
  // Runs after the frame numbers are checked, so a wrong number creates no directory.
  if (!makeDirectories(args[1])) {
    complain(tools::withReason(context + args[1] + ": cannot be created"));
    return tools::kExitFailed;
  }
  Runtime rt;
  // Frames are written in the order asked for, and a repeated number rewrites the same file. The
  // first failure ends the run, unlike in listCommand, and the PNGs already written stay.
  for (const uint32_t i : wanted) {
    DecodedImage frame;
    std::vector<uint8_t> png;
    std::string error;
    // The fourth argument is true for a layer without alpha. A failed decode skips the encoder,
    // and both failures share one message.
    if (decodeFrame(rt, file, i, frame.layer) != 0 ||
        !encodePng(frame.layer.pixels, frame.layer.width, frame.layer.height, !frame.layer.useAlpha, 6, png)) {
      complain(context + "frame " + std::to_string(i) + ": damaged");
      return tools::kExitFailed;
    }
    const std::string path = frameFileName(args[1], i);
    if (!tools::writeWholeFile(path, png, error)) {
      complain(context + path + ": " + error);
      return tools::kExitFailed;
    }
  }
  return tools::kExitOk;
}

}  // namespace tamsel::tmanim
