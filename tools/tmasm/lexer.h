#pragma once
// Splitting one line of assembler text into tokens. Text is UTF-8; a ';' outside
// quotes starts a comment that runs to the end of the line.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tamsel::tmasm {

enum class TokenKind {
  End,
  Identifier,  // letters, digits, '_' and any non-ASCII character, not starting with a digit
  Number,      // 12, 0x1F, 1.5, 2e3: the text as written
  String,      // "..." or '...': `text` is what stands between the quotes, backslashes included
  Variable,    // $1234: `text` is the digits
  Operator,    // == != <= >= && || += -= *= /= %= &= |= ^= and single characters
  Raw,         // {...}: `text` is what stands between the braces
};

struct Token {
  TokenKind kind = TokenKind::End;
  std::string text;
  char quote = 0;                  // String: the quote character
  bool quoteAfterBackslash = false;  // String: a backslash stands before a quote inside it
  size_t start = 0;                // byte offsets in the line
  size_t end = 0;
};

// False with a message for an unterminated string or brace, or a character that
// starts no token.
bool tokenize(std::string_view line, std::vector<Token>& tokens, std::string& error);

// Decodes the escapes of text literals (TEXT, error texts, titles, script names):
// \\ \" \' \n \r \t and \xHH; every other character is converted from UTF-8 to
// Shift-JIS. False with a message for an unknown escape or a character without a
// Shift-JIS form.
bool decodeTextLiteral(std::string_view written, std::string& sjisOut, std::string& error);

// The reverse: Shift-JIS bytes as the body of a text literal (without quotes),
// so that decodeTextLiteral gives the same bytes back.
std::string encodeTextLiteral(std::string_view sjis);

bool isAssignOperator(const Token& token);

}  // namespace tamsel::tmasm
