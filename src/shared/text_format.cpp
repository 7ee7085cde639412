/*
 * Formats text by printf rules from an array of tagged arguments instead of C varargs. The parser
 * reads one conversion at a time into a Spec and takes arguments strictly in order: a '*' width
 * first, then a '*' precision, then the value. Each value is converted to what the conversion
 * letter needs, whatever kind it was given as. Numbers go through snprintf with a format rebuilt
 * from the Spec; characters and strings are padded here. A conversion that finds no argument left
 * prints nothing.
 */
#include "shared/text_format.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace tamsel {
namespace {

// Widths and precisions, written or taken from the arguments, stop here: a format
// from a game file cannot make one conversion grow without bound.
constexpr int kMaxFieldWidth = 4096;

// One parsed conversion. A width or precision of -1 means it was not given, which differs from 0:
// "%.0f" drops the decimals, "%f" prints six.
struct Spec {
  std::string flags;
  int width = -1;
  int precision = -1;
  char conversion = 0;
};

// A real toward zero, limited to the 64-bit range; NaN gives 0.
int64_t realToInteger(double value) {
  // The cast at the end is undefined for NaN and for values outside the range. NaN fails every
  // comparison, so it needs its own test. The limits are plus and minus 2 to the 63rd, which a
  // double holds exactly, while INT64_MAX it does not.
  if (std::isnan(value)) return 0;
  if (value >= 9223372036854775808.0) return INT64_MAX;
  if (value <= -9223372036854775808.0) return INT64_MIN;
  return static_cast<int64_t>(value);
}

// Limits only the upper side; callers pass values that are not negative.
int asFieldSize(int64_t value) { return value > kMaxFieldWidth ? kMaxFieldWidth : static_cast<int>(value); }

// A text argument counts as 0 for a numeric conversion; its digits are not parsed.
int64_t asInteger(const FormatArg& arg) {
  switch (arg.kind) {
    case FormatArg::Kind::Integer: return arg.integer;
    case FormatArg::Kind::Real: return realToInteger(arg.real);
    case FormatArg::Kind::Text: return 0;
  }
  return 0;
}

double asReal(const FormatArg& arg) {
  switch (arg.kind) {
    case FormatArg::Kind::Integer: return static_cast<double>(arg.integer);
    case FormatArg::Kind::Real: return arg.real;
    case FormatArg::Kind::Text: return 0.0;
  }
  return 0.0;
}

std::string asText(const FormatArg& arg) {
  char buffer[64];
  switch (arg.kind) {
    case FormatArg::Kind::Integer:
      std::snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(arg.integer));
      return buffer;
    case FormatArg::Kind::Real:
      std::snprintf(buffer, sizeof buffer, "%g", arg.real);
      return buffer;
    case FormatArg::Kind::Text: return std::string(arg.text);
  }
  return {};
}

// Pads `body` to the width the way printf does for strings and characters.
void appendPadded(std::string& out, std::string_view body, const Spec& spec) {
  // Only '-' matters here; the padding is always spaces, even with a '0' flag.
  const bool left = spec.flags.find('-') != std::string::npos;
  const size_t width = spec.width > 0 ? static_cast<size_t>(spec.width) : 0;
  if (!left && body.size() < width) out.append(width - body.size(), ' ');
  out.append(body);
  if (left && body.size() < width) out.append(width - body.size(), ' ');
}

void appendNumber(std::string& out, const Spec& spec, const FormatArg& arg) {
  // Rebuild a safe C format with a fixed argument type, then let snprintf do the digits.
  std::string format = "%" + spec.flags;
  if (spec.width >= 0) format += std::to_string(spec.width);
  if (spec.precision >= 0) format += "." + std::to_string(spec.precision);
  // Room for the widest field and the digits of any double beside it.
  char buffer[2 * kMaxFieldWidth];
  switch (spec.conversion) {
    case 'd':
    case 'i':
      format += "lld";
      std::snprintf(buffer, sizeof buffer, format.c_str(), static_cast<long long>(asInteger(arg)));
      break;
    case 'u':
    case 'x':
    case 'X':
    case 'o':
      // Windows' 32-bit printf shows negative numbers as their 32-bit pattern.
      format += "ll";
      format += spec.conversion;
      // For -1 the narrowing gives 4294967295, so "%x" prints ffffffff. Larger values keep only
      // their low 32 bits, whereas 'd' above prints all 64.
      std::snprintf(buffer, sizeof buffer, format.c_str(),
                    static_cast<unsigned long long>(static_cast<uint32_t>(asInteger(arg))));
      break;
    // The caller lets only e, E, f, g and G get this far, and all of them take a double.
    default:
      format += spec.conversion;
      std::snprintf(buffer, sizeof buffer, format.c_str(), asReal(arg));
      break;
  }
  out += buffer;
}

}  // namespace

std::string formatText(std::string_view format, const FormatArg* args, size_t count) {
  std::string out;
  out.reserve(format.size() + 32);
  size_t next = 0;
  auto takeArg = [&]() -> const FormatArg* { return next < count ? &args[next++] : nullptr; };

  size_t i = 0;
  while (i < format.size()) {
    const char c = format[i];
    if (c != '%') {
      out += c;
      ++i;
      continue;
    }
    // Remembers the '%' so that an incomplete or unknown conversion can be copied out as written.
    const size_t start = i++;
    if (i < format.size() && format[i] == '%') {
      out += '%';
      ++i;
      continue;
    }
    Spec spec;
    while (i < format.size() && std::strchr("-+ #0", format[i])) spec.flags += format[i++];
    // A written number, capped as it is read.
    auto writtenNumber = [&] {
      int value = 0;
      for (; i < format.size() && format[i] >= '0' && format[i] <= '9'; ++i) {
        // Capping at each digit keeps the value small: "99999" runs 9, 99, 999, 4096, 4096.
        value = asFieldSize(int64_t{value} * 10 + (format[i] - '0'));
      }
      return value;
    };
    if (i < format.size() && format[i] == '*') {
      ++i;
      const FormatArg* a = takeArg();
      const int64_t width = a ? asInteger(*a) : 0;
      // A negative width left-aligns; its size is taken without negating the
      // most negative value.
      if (width < 0) spec.flags += '-';
      // An argument of -6 ends as the '-' flag with width 6, and -100000 as width 4096.
      spec.width = asFieldSize(width < 0 ? (width < -kMaxFieldWidth ? kMaxFieldWidth : -width) : width);
    } else if (i < format.size() && format[i] >= '0' && format[i] <= '9') {
      spec.width = writtenNumber();
    }
    if (i < format.size() && format[i] == '.') {
      ++i;
      if (i < format.size() && format[i] == '*') {
        ++i;
        const FormatArg* a = takeArg();
        const int64_t precision = a ? asInteger(*a) : 0;
        // A negative precision counts as not given, as in C.
        spec.precision = precision < 0 ? -1 : asFieldSize(precision);
      } else {
        // A '.' without digits gives 0, so "%.s" prints an empty string.
        spec.precision = writtenNumber();
      }
    }
    // Length modifiers are dropped because appendNumber sets its own. "I64" is skipped whole, or
    // the '6' would be taken for the conversion letter.
    while (i < format.size() && std::strchr("hlLqjztI", format[i])) {
      if (format[i] == 'I' && format.substr(i, 3) == "I64") i += 2;
      ++i;
    }
    if (i >= format.size()) {
      out.append(format.substr(start));
      break;
    }
    spec.conversion = format[i++];
    switch (spec.conversion) {
      case 'd': case 'i': case 'u': case 'x': case 'X': case 'o':
      case 'e': case 'E': case 'f': case 'g': case 'G': {
        if (const FormatArg* a = takeArg()) appendNumber(out, spec, *a);
        break;
      }
      case 'c': {
        if (const FormatArg* a = takeArg()) {
          const char ch = static_cast<char>(asInteger(*a));
          appendPadded(out, std::string_view(&ch, 1), spec);
        }
        break;
      }
      case 's': {
        if (const FormatArg* a = takeArg()) {
          std::string text = asText(*a);
          if (spec.precision >= 0 && static_cast<size_t>(spec.precision) < text.size()) text.resize(spec.precision);
          appendPadded(out, text, spec);
        }
        break;
      }
      default:
        // No value is taken for an unknown letter, so the next conversion still gets the argument
        // that was due.
        out.append(format.substr(start, i - start));
        break;
    }
  }
  return out;
}

std::string formatText(std::string_view format, std::initializer_list<FormatArg> args) {
  return formatText(format, args.begin(), args.size());
}

size_t copyText(std::string_view text, char* out, size_t capacity) {
  // The capacity must be at least 1, as one byte is kept for the terminator. Ten bytes into a
  // capacity of 8 copy 7 and return 10, so a result not below the capacity tells the caller the
  // text was cut.
  const size_t length = text.size() < capacity - 1 ? text.size() : capacity - 1;
  std::memcpy(out, text.data(), length);
  out[length] = 0;
  return text.size();
}

}  // namespace tamsel
