#include "shared/text_format.h"

#include <cstdio>
#include <cstring>

namespace tamsel {
namespace {

struct Spec {
  std::string flags;
  int width = -1;
  int precision = -1;
  char conversion = 0;
};

int64_t asInteger(const FormatArg& arg) {
  switch (arg.kind) {
    case FormatArg::Kind::Integer: return arg.integer;
    case FormatArg::Kind::Real: return static_cast<int64_t>(arg.real);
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
  const bool left = spec.flags.find('-') != std::string::npos;
  const size_t width = spec.width > 0 ? static_cast<size_t>(spec.width) : 0;
  if (!left && body.size() < width) out.append(width - body.size(), ' ');
  out.append(body);
  if (left && body.size() < width) out.append(width - body.size(), ' ');
}

void appendNumber(std::string& out, const Spec& spec, const FormatArg& arg) {
  // Rebuild a safe C format with a fixed argument type, then let snprintf do the digits.
  std::string format = "%" + spec.flags;
  if (spec.width >= 0) format += std::to_string(spec.width > 4096 ? 4096 : spec.width);
  if (spec.precision >= 0) format += "." + std::to_string(spec.precision > 4096 ? 4096 : spec.precision);
  char buffer[8192];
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
      std::snprintf(buffer, sizeof buffer, format.c_str(),
                    static_cast<unsigned long long>(static_cast<uint32_t>(asInteger(arg))));
      break;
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
    const size_t start = i++;
    if (i < format.size() && format[i] == '%') {
      out += '%';
      ++i;
      continue;
    }
    Spec spec;
    while (i < format.size() && std::strchr("-+ #0", format[i])) spec.flags += format[i++];
    if (i < format.size() && format[i] == '*') {
      ++i;
      const FormatArg* a = takeArg();
      spec.width = a ? static_cast<int>(asInteger(*a)) : 0;
      if (spec.width < 0) {
        spec.flags += '-';
        spec.width = -spec.width;
      }
    } else {
      int width = 0;
      bool any = false;
      while (i < format.size() && format[i] >= '0' && format[i] <= '9') {
        width = width < 100000 ? width * 10 + (format[i] - '0') : width;
        ++i;
        any = true;
      }
      if (any) spec.width = width;
    }
    if (i < format.size() && format[i] == '.') {
      ++i;
      spec.precision = 0;
      if (i < format.size() && format[i] == '*') {
        ++i;
        const FormatArg* a = takeArg();
        spec.precision = a ? static_cast<int>(asInteger(*a)) : 0;
        if (spec.precision < 0) spec.precision = -1;
      } else {
        while (i < format.size() && format[i] >= '0' && format[i] <= '9') {
          spec.precision = spec.precision < 100000 ? spec.precision * 10 + (format[i] - '0') : spec.precision;
          ++i;
        }
      }
    }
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
        out.append(format.substr(start, i - start));
        break;
    }
  }
  return out;
}

std::string formatText(std::string_view format, std::initializer_list<FormatArg> args) {
  return formatText(format, args.begin(), args.size());
}

}  // namespace tamsel
