/*
 * Splits one line of assembler source into tokens and converts text literals between their written
 * UTF-8 form and Shift-JIS bytes. tokenize only finds where a literal ends and leaves its escapes
 * untouched; decodeTextLiteral resolves them later, and encodeTextLiteral does the reverse for
 * printing. Failures return false with a message in error, and the output may then hold what was
 * read so far.
 */
#include "lexer.h"

#include <cstdio>

#include "platform/text_encoding.h"
#include "shared/sjis.h"

namespace tamsel::tmasm {
namespace {

// Every byte from 0x80 up counts, so names in UTF-8 stay whole without decoding.
bool isNameByte(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c >= 0x80;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isHexDigit(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

int hexValue(char c) {
  if (isDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

// These are tried before the single characters, otherwise "<=" would come out as "<" and "=".
constexpr std::string_view kTwoCharOperators[] = {"==", "!=", "<=", ">=", "&&", "||", "+=",
                                                  "-=", "*=", "/=", "%=", "&=", "|=", "^="};
constexpr std::string_view kOneCharOperators = "+-*/%<>=!&|^()[],@";

}  // namespace

bool tokenize(std::string_view line, std::vector<Token>& tokens, std::string& error) {
  tokens.clear();
  size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      ++i;
      continue;
    }
    // A semicolon starts a comment, but one inside quotes or braces never gets here because those
    // branches consume their whole token.
    if (c == ';') break;
    Token token;
    token.start = i;
    if (c == '"' || c == '\'') {
      token.kind = TokenKind::String;
      token.quote = c;
      size_t j = i + 1;
      while (j < line.size() && line[j] != c) {
        // A backslash takes the next byte with it, so an escaped quote does not end the text. The
        // flag records that the literal's own quote character was escaped this way.
        if (line[j] == '\\' && j + 1 < line.size()) {
          if (line[j + 1] == c) token.quoteAfterBackslash = true;
          j += 2;
        } else {
          ++j;
        }
      }
      if (j >= line.size()) {
        error = std::string("the text starting at column ") + std::to_string(i + 1) + " has no closing " + c;
        return false;
      }
      token.text = std::string(line.substr(i + 1, j - i - 1));
      i = j + 1;
    } else if (c == '{') {
      // The first closing brace ends the token; braces do not nest and have no escapes.
      const size_t close = line.find('}', i);
      if (close == std::string_view::npos) {
        error = "'{' without '}'";
        return false;
      }
      token.kind = TokenKind::Raw;
      token.text = std::string(line.substr(i + 1, close - i - 1));
      // A dollar sign without a digit after it falls through to the operators and is rejected
      // there as an unexpected character.
      i = close + 1;
    } else if (c == '$' && i + 1 < line.size() && isDigit(line[i + 1])) {
      token.kind = TokenKind::Variable;
      size_t j = i + 1;
      while (j < line.size() && isDigit(line[j])) ++j;
      token.text = std::string(line.substr(i + 1, j - i - 1));
      i = j;
    } else if (isDigit(c) || (c == '.' && i + 1 < line.size() && isDigit(line[i + 1]))) {
      token.kind = TokenKind::Number;
      size_t j = i;
      if (c == '0' && j + 1 < line.size() && (line[j + 1] == 'x' || line[j + 1] == 'X')) {
        j += 2;
        while (j < line.size() && isHexDigit(line[j])) ++j;
      } else {
        while (j < line.size() && (isDigit(line[j]) || line[j] == '.')) ++j;
        if (j < line.size() && (line[j] == 'e' || line[j] == 'E')) {
          // The exponent is taken only if a digit follows the optional sign. "1e+5" is one token,
          // while "1e+x" becomes "1e", "+" and "x", the "e" being picked up by the name-byte loop
          // below.
          size_t k = j + 1;
          if (k < line.size() && (line[k] == '+' || line[k] == '-')) ++k;
          if (k < line.size() && isDigit(line[k])) {
            j = k;
            while (j < line.size() && isDigit(line[j])) ++j;
          }
        }
      }
      // A number runs into letters only when it is a label name such as *1A.
      while (j < line.size() && isNameByte(static_cast<unsigned char>(line[j]))) ++j;
      token.text = std::string(line.substr(i, j - i));
      i = j;
    } else if (isNameByte(static_cast<unsigned char>(c))) {
      // Digits were handled above, so an identifier never starts with one.
      token.kind = TokenKind::Identifier;
      size_t j = i;
      while (j < line.size() && isNameByte(static_cast<unsigned char>(line[j]))) ++j;
      token.text = std::string(line.substr(i, j - i));
      i = j;
    } else {
      token.kind = TokenKind::Operator;
      bool matched = false;
      for (std::string_view op : kTwoCharOperators) {
        // At the last byte of the line substr yields a single character, which matches no pair.
        if (line.substr(i, 2) == op) {
          token.text = std::string(op);
          i += 2;
          matched = true;
          break;
        }
      }
      if (!matched) {
        if (kOneCharOperators.find(c) == std::string_view::npos) {
          error = std::string("unexpected character '") + c + "' at column " + std::to_string(i + 1);
          return false;
        }
        token.text = std::string(1, c);
        ++i;
      }
    }
    token.end = i;
    tokens.push_back(std::move(token));
  }
  Token end;
  // A closing token of zero width at the end of the line follows even an empty line, so a
  // successful result is never an empty list.
  end.start = end.end = line.size();
  tokens.push_back(end);
  return true;
}

bool decodeTextLiteral(std::string_view written, std::string& sjisOut, std::string& error) {
  sjisOut.clear();
  std::string plain;  // UTF-8 run waiting for conversion
  // Converts the pending run and appends it. An empty run succeeds at once, which lets consecutive
  // escapes call this freely.
  auto flush = [&]() -> bool {
    if (plain.empty()) return true;
    std::string converted;
    if (!utf8ToCp932Exact(plain, converted)) {
      error = "\"" + plain + "\" has a character without a Shift-JIS form";
      return false;
    }
    sjisOut += converted;
    plain.clear();
    return true;
  };
  for (size_t i = 0; i < written.size(); ++i) {
    const char c = written[i];
    if (c != '\\') {
      plain += c;
      continue;
    }
    if (i + 1 >= written.size()) {
      error = "a text ends with a lone backslash";
      return false;
    }
    const char e = written[++i];
    char byte = 0;
    switch (e) {
      case '\\': byte = '\\'; break;
      case '"': byte = '"'; break;
      case '\'': byte = '\''; break;
      case 'n': byte = '\n'; break;
      case 'r': byte = '\r'; break;
      case 't': byte = '\t'; break;
      case 'x':
        // Exactly two digits are read, so "\x41B" is the byte 0x41 followed by the letter B.
        if (i + 2 < written.size() && isHexDigit(written[i + 1]) && isHexDigit(written[i + 2])) {
          byte = static_cast<char>(hexValue(written[i + 1]) * 16 + hexValue(written[i + 2]));
          i += 2;
          break;
        }
        error = "\\x needs two hexadecimal digits";
        return false;
      default:
        error = std::string("unknown escape \\") + e + " (write \\\\ for a backslash)";
        return false;
    }
    // The run before the escape must go out first to keep the order. The escaped byte then
    // bypasses conversion, so "\x82\xA0" can spell the two halves of one Shift-JIS character.
    if (!flush()) return false;
    sjisOut += byte;
  }
  return flush();
}

// The result belongs between double quotes: those are escaped, while an apostrophe is written as
// it is. decodeTextLiteral turns it back into the same bytes.
std::string encodeTextLiteral(std::string_view sjis) {
  std::string out;
  char hex[8];
  for (size_t i = 0; i < sjis.size();) {
    const auto c = static_cast<unsigned char>(sjis[i]);
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '"') {
      out += "\\\"";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      // A character is written as itself when it survives the trip to UTF-8 and back.
      const size_t length = isLeadByte(c) && i + 1 < sjis.size() ? 2 : 1;
      const std::string_view character = sjis.substr(i, length);
      const std::string utf8 = cp932ToUtf8(character);
      std::string back;
      // Control bytes and 0x7F fail the first test and are always written in hexadecimal, as is a
      // character whose round trip gives different bytes.
      if (c >= 0x80 && utf8ToCp932Exact(utf8, back) && back == character) {
        out += utf8;
      } else {
        for (size_t k = 0; k < length; ++k) {
          // Without the unsigned cast a byte such as 0x82 could be sign-extended and print as more
          // than two digits.
          std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(character[k]));
          out += hex;
        }
      }
      i += length;
      continue;
    }
    ++i;
  }
  return out;
}

// The comparisons "==", "!=", "<=" and ">=" also end in an equals sign but are not assignments.
// Checking the kind first keeps out a text literal whose content is "=".
bool isAssignOperator(const Token& token) {
  if (token.kind != TokenKind::Operator) return false;
  const std::string& t = token.text;
  return t == "=" || t == "+=" || t == "-=" || t == "*=" || t == "/=" || t == "%=" || t == "&=" || t == "|=" ||
         t == "^=";
}

}  // namespace tamsel::tmasm
