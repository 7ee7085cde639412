#pragma once
// printf-style formatting whose format text may come from a game file. Arguments
// are typed values handed over by the caller, so a hostile format (too many
// conversions, %n, a number where a string is expected) can only produce odd
// text, never read or write memory it should not.
//
// Supported: %% and the conversions d i u x X o c s e f g E G with the flags
// "-+ #0", a width and a precision (numbers or '*' taken from the arguments), each
// capped at 4096. A real converted for an integer conversion goes toward zero and
// stops at the 64-bit limits (NaN gives 0).
// Length modifiers (h l ll I64 …) are accepted and ignored. A conversion without
// an argument left produces nothing; %n and unknown conversions are copied as text.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>

namespace tamsel {

struct FormatArg {
  enum class Kind : uint8_t { Integer, Real, Text };
  Kind kind = Kind::Integer;
  int64_t integer = 0;
  double real = 0.0;
  std::string_view text;

  FormatArg(std::string_view t) : kind(Kind::Text), text(t) {}
  FormatArg(const char* t) : kind(Kind::Text), text(t ? t : "") {}
  FormatArg(const std::string& t) : kind(Kind::Text), text(t) {}
  FormatArg(double r) : kind(Kind::Real), real(r) {}
  FormatArg(float r) : kind(Kind::Real), real(r) {}
  template <typename T, typename = std::enable_if_t<std::is_integral_v<T> || std::is_enum_v<T>>>
  FormatArg(T i) : kind(Kind::Integer), integer(static_cast<int64_t>(i)) {}
};

std::string formatText(std::string_view format, std::initializer_list<FormatArg> args);
std::string formatText(std::string_view format, const FormatArg* args, size_t count);

// Copies as much of `text` as fits into `out` (room for `capacity` bytes with the
// terminator, capacity >= 1), terminates it, and returns the text's full length.
size_t copyText(std::string_view text, char* out, size_t capacity);

}  // namespace tamsel
