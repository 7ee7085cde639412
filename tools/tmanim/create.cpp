// tmanim create: images in, one frame file out.

#include <cstdlib>
#include <string>
#include <vector>

#include "app/runtime.h"
#include "graphics/frame_file.h"
#include "graphics/image_decode.h"
#include "graphics/image_writer.h"
#include "resource/file_lookup.h"
#include "tmanim.h"

namespace tamsel::tmanim {
namespace {

constexpr int64_t kDefaultFrameMilliseconds = 100;
constexpr int64_t kDefaultQuality = 90;

struct CreateOptions {
  std::string output;
  int64_t milliseconds = kDefaultFrameMilliseconds;
  int64_t quality = kDefaultQuality;
  bool opaque = false;
  std::vector<std::string> images;
};

// Options may stand anywhere among the names. The first argument that is not an option becomes the
// output and later ones become images, in order, which is also the frame order.
bool parseCreate(const std::vector<std::string>& args, CreateOptions& options) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--opaque") {
      options.opaque = true;
    } else if (a == "--ms" || a == "--quality") {
      const bool ms = a == "--ms";
      // The increment consumes the option's value, so the loop does not see it again as a name.
      // The limits matter later: they make the narrowing of milliseconds to uint32_t and of
      // quality to int lossless.
      if (++i >= args.size() || !tools::parseInteger(args[i], ms ? 0 : 1, ms ? UINT32_MAX : 100,
                                                     ms ? options.milliseconds : options.quality)) {
        complain("create: " + a + (ms ? " needs milliseconds 0..4294967295" : " needs a quality 1..100"));
        return false;
      }
    } else if (a.size() > 1 && a[0] == '-') {
      complain("create: unknown option '" + a + "'");
      return false;
    } else if (options.output.empty()) {
      options.output = a;
    } else {
      options.images.push_back(a);
    }
  }
  // An output without images ends here too, so createCommand can rely on images[0] existing.
  if (options.images.empty()) {
    complain("create: usage: tmanim create OUT [--ms N] [--quality Q] [--opaque] IMAGES...");
    return false;
  }
  return true;
}

bool decodeFile(Runtime& rt, const std::string& path, DecodedImage& image, std::string& error) {
  std::vector<uint8_t> bytes;
  if (!tools::readWholeFile(path, bytes, error)) return false;
  // The format is chosen from the file's name, not from its content.
  const MediaKind kind = mediaKindFromName(path);
  if (kind != MediaKind::Bmp && kind != MediaKind::Png && kind != MediaKind::Jpeg && kind != MediaKind::Gif) {
    error = "not a .bmp, .png, .jpg or .gif file";
    return false;
  }
  if (decodeImage(rt, image.layer, kind, bytes.data(), bytes.size(), path) != 0) {
    error = "cannot be decoded";
    return false;
  }
  return true;
}

// Colour and alpha become two separate JPEG streams, since JPEG itself has no alpha channel. When
// withAlpha is false, frame.alpha stays empty.
bool encodeFrame(const Layer& image, bool withAlpha, int quality, FrameSource& frame) {
  if (!encodeJpeg(image.pixels, image.width, image.height, quality, frame.colour)) return false;
  if (!withAlpha) return true;
  const size_t count = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
  std::vector<uint8_t> samples(count);
  // Pixels take four bytes with alpha last, so pixel 2 has its alpha at byte 11. An image without
  // alpha gets 255 throughout, fully opaque, so it can sit beside images that have alpha.
  for (size_t i = 0; i < count; ++i) samples[i] = image.useAlpha ? image.pixels[i * 4 + 3] : 0xFF;
  return encodeJpegGrey(samples.data(), image.width, image.height, quality, frame.alpha);
}

}  // namespace

// Works in passes: decode every image, encode every frame, check the total size, then write. A
// failure before the last step leaves the output file untouched.
int createCommand(const std::vector<std::string>& args) {
  CreateOptions options;
  if (!parseCreate(args, options)) return tools::kExitUsage;
  const std::string context = "create " + options.output + ": ";

  Runtime rt;
  std::vector<DecodedImage> images(options.images.size());
  bool anyAlpha = false;
  for (size_t i = 0; i < images.size(); ++i) {
    std::string error;
    if (!decodeFile(rt, options.images[i], images[i], error)) {
      complain(context + options.images[i] + ": " + error);
      return tools::kExitFailed;
    }
    anyAlpha = anyAlpha || images[i].layer.useAlpha;
  }
  // Alpha is decided for the whole file: one image with alpha gives every frame an alpha stream,
  // unless --opaque was given.
  const bool withAlpha = anyAlpha && !options.opaque;
  std::vector<FrameSource> frames(images.size());
  for (size_t i = 0; i < images.size(); ++i) {
    if (!encodeFrame(images[i].layer, withAlpha, static_cast<int>(options.quality), frames[i])) {
      complain(context + options.images[i] + ": the JPEG encoder failed");
      return tools::kExitFailed;
    }
  }
  // Summed in 64 bits so that the total cannot wrap before it is compared with the 32-bit limit.
  // Each frame adds 12 bytes besides its streams, so three frames add 36.
  uint64_t total = kFrameHeaderBytes + 12 * uint64_t{frames.size()};
  for (const FrameSource& frame : frames) total += frame.colour.size() + frame.alpha.size();
  if (total > UINT32_MAX) {
    complain(context + "the frames need more than 4 GiB, the most a frame file can address");
    return tools::kExitFailed;
  }
  // Only the first image's size is recorded here; the images are not required to match it.
  const uint32_t words[3] = {static_cast<uint32_t>(images[0].layer.width),
                             static_cast<uint32_t>(images[0].layer.height),
                             static_cast<uint32_t>(options.milliseconds)};
  std::string error;
  if (!tools::writeWholeFile(options.output, buildFrameFile(frames, words), error)) {
    complain(context + error);
    return tools::kExitFailed;
  }
  return tools::kExitOk;
}

}  // namespace tamsel::tmanim
