// libFuzzer target: arbitrary bytes as a game's message text (as "tmbin\tme.tbn"
// may carry it), formatted with the arguments engine messages pass: numbers, reals
// and texts in several orders, with and without a script location.

#include <cstdint>
#include <string>
#include <string_view>

#include "app/runtime.h"
#include "fuzz_target.h"
#include "resource/error_report.h"
#include "shared/message_codes.h"
#include "shared/text_format.h"

namespace {

using namespace tamsel;

bool fuzzLocation(const Runtime&, std::string& file, int32_t& line) {
  file = "game.tms";
  line = 12;
  return true;
}

}  // namespace

TAMSEL_FUZZ_TARGET(message_format) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  static const std::string longText(300, 'x');
  const FormatArg mixed[] = {FormatArg("LAYERDEF"), FormatArg(-1234567890123), FormatArg(2.5e300),
                             FormatArg(longText), FormatArg(0), FormatArg(-0.0)};
  formatText(text, mixed, sizeof mixed / sizeof mixed[0]);
  formatText(text, nullptr, 0);

  // Non-fatal reports change nothing but the error state, so one runtime whose
  // error state is made anew serves every input (a fresh runtime costs more than
  // the formatting).
  static Runtime rt;
  rt.errors = ErrorState{};
  rt.errors.location = fuzzLocation;
  rt.errors.fileTexts = {{kOutOfRangeCode, text}, {kWriteFailedCode, text}, {kBlockStagedCode, text}};
  reportAt(rt, kOutOfRangeCode, false, "SAVE", "block", int64_t{2000}, 1, 1024);
  reportAt(rt, kWriteFailedCode, false, "SAVE", std::string_view(text), 28, "No space left on device");
  report(rt, kBlockStagedCode, false, 1.0 / 3.0, "block", INT64_MIN);
  reportPlain(rt, kOutOfRangeCode, false);
  return 0;
}
