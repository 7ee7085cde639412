#include "platform/text_encoding.h"

#include <cerrno>
#include <iconv.h>

#include "shared/sjis.h"

namespace tamsel {
namespace {

// One descriptor per direction and thread: iconv descriptors carry shift state
// and must not be shared between threads.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts `input`; an unconvertible or broken sequence is replaced by
  // `replacement` and skipped by `skipBytes(...)` bytes of input.
  bool convert(std::string_view input, std::string& out, std::string_view replacement, bool utf8Input) {
    out.clear();
    if (cd_ == reinterpret_cast<iconv_t>(-1)) {
      out.assign(input);
      return false;
    }
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    bool exact = true;
    char* in = const_cast<char*>(input.data());
    size_t inLeft = input.size();
    char buffer[1024];
    while (inLeft > 0) {
      char* outPtr = buffer;
      size_t outLeft = sizeof buffer;
      const size_t result = iconv(cd_, &in, &inLeft, &outPtr, &outLeft);
      out.append(buffer, outPtr - buffer);
      if (result != static_cast<size_t>(-1)) continue;
      if (errno == E2BIG) continue;
      // EILSEQ or EINVAL: replace one character's worth of input and go on.
      exact = false;
      out.append(replacement);
      size_t skip = 1;
      if (utf8Input) {
        const unsigned char lead = static_cast<unsigned char>(*in);
        skip = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
      } else if (inLeft >= 2 && isLeadByte(static_cast<uint8_t>(*in))) {
        skip = 2;
      }
      if (skip > inLeft) skip = inLeft;
      in += skip;
      inLeft -= skip;
      iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    }
    return exact;
  }

 private:
  iconv_t cd_;
};

}  // namespace

std::string cp932ToUtf8(std::string_view text) {
  thread_local Converter converter("UTF-8", "CP932");
  std::string out;
  converter.convert(text, out, "\xEF\xBF\xBD", false);
  return out;
}

bool utf8ToCp932Exact(std::string_view text, std::string& out) {
  thread_local Converter converter("CP932", "UTF-8");
  return converter.convert(text, out, "?", true);
}

std::string utf8ToCp932(std::string_view text) {
  std::string out;
  utf8ToCp932Exact(text, out);
  return out;
}

}  // namespace tamsel
