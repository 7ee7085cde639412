// tmanim: makes frame files (flip-book animations of JPEG frames) from images, and
// lists or extracts their frames.

#include "tmanim.h"

namespace {

// Printed as it stands by runSubcommands. The defaults and ranges quoted here repeat those in
// parseCreate and CreateOptions, so change them together.
const char kUsage[] =
    "usage: tmanim COMMAND ...\n"
    "\n"
    "  create OUT [--ms N] [--quality Q] [--opaque] IMAGES...\n"
    "      one frame per image (BMP, PNG, JPEG or GIF), in the order given; N\n"
    "      milliseconds per frame (default 100) and the first frame's size go into\n"
    "      the header words; JPEG quality Q 1..100 (default 90); alpha streams when\n"
    "      an image carries alpha, unless --opaque\n"
    "  list FILE                 header words, then per frame: offset, stream\n"
    "                            lengths and size\n"
    "  extract FILE DIR [FRAME...]\n"
    "      write the frames (all by default) as DIR/NNNN.png, alpha included\n";

}  // namespace

int main(int argc, char** argv) {
  using namespace tamsel::tmanim;
  // Each name is matched exactly against the first argument, and the chosen command's return value
  // becomes the exit status. A new command needs an entry here and a paragraph in kUsage.
  return tamsel::tools::runSubcommands("tmanim", argc, argv, kUsage,
                                       {{"create", createCommand}, {"list", listCommand}, {"extract", extractCommand}});
}
