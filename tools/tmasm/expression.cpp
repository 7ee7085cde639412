/*
 * Translates expressions both ways between infix tokens, a tree of Node objects and a postfix byte
 * code. Going in, Parser builds and type-checks the tree and encodeInto() writes operands before
 * their operators; going out, decodeExpression() rebuilds the tree with a stack and printInto()
 * spells it, adding the parentheses that grouping needs. One operator table serves the parser,
 * printer and decoder, so a change there affects all three. The printer also keeps apart trees
 * that look alike but encode differently, such as a negated 5 and the literal -5. Code can also
 * pass as a hexadecimal {...} form, which skips the tree.
 */
#include "expression.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/text_encoding.h"
#include "shared/sjis.h"

namespace tamsel::tmasm {
namespace {

// True when a '"' or '\\' stands in Shift-JIS text as a character of its own (not
// as the second byte of a two-byte character).
bool hasQuoteOrBackslash(std::string_view sjis) {
  // Steps by whole characters, because the second byte of a two-byte Shift-JIS character can be
  // 0x5C, the code of a backslash, and must not count as one.
  for (size_t i = 0; i < sjis.size(); i += sjisCharLength(sjis, i)) {
    if (sjis[i] == '"' || sjis[i] == '\\') return true;
  }
  return false;
}

// --- infix parsing ---------------------------------------------------------------

struct Typed {
  // A subtree together with what is known of its value. The parse methods set the flags only where
  // they become true, so each expects a fresh Typed with both still false.
  std::unique_ptr<Node> node;
  bool text = false;
  bool real = false;  // real arithmetic needed (outside subscripts)
};

// Ties the spelling in the source to the one-byte opcode; the two often differ, since <= is stored
// as S and a single | as O.
struct BinaryOperator {
  std::string_view written;
  char opcode;
  int precedence;
};

// A higher precedence binds tighter, and operators of equal precedence group from the left.
// Spellings and opcodes must each stay unique because both are search keys. A new opcode must also
// differ from the letters decodeExpression() handles in its own cases, such as B, V or R, or it
// would never reach the binary branch.
constexpr BinaryOperator kBinaryOperators[] = {
    {"||", '|', 1}, {"&&", '&', 2}, {"|", 'O', 3}, {"^", '^', 4}, {"&", 'A', 5},  {"==", '=', 6},
    {"!=", '!', 6}, {"<", '<', 7},  {">", '>', 7}, {"<=", 'S', 7}, {">=", 'Z', 7}, {"+", '+', 8},
    {"-", '-', 8},  {"*", '*', 9},  {"/", '/', 9}, {"%", '%', 9},
};
// Must stay above every precedence in the table. It serves printing only; the parser gives unary
// minus its tight binding by reading it in unary(), below the binary loop.
constexpr int kUnaryPrecedence = 10;

// The kind is tested first so that a quoted text whose content is "+" is not taken for an
// operator.
const BinaryOperator* binaryByText(const Token& token) {
  if (token.kind != TokenKind::Operator) return nullptr;
  for (const BinaryOperator& op : kBinaryOperators) {
    if (op.written == token.text) return &op;
  }
  return nullptr;
}

// Null means the byte is no binary operator, which the decoder uses to reject unknown opcodes.
const BinaryOperator* binaryByOpcode(char opcode) {
  for (const BinaryOperator& op : kBinaryOperators) {
    if (op.opcode == opcode) return &op;
  }
  return nullptr;
}

bool isOperator(const Token& token, std::string_view text) {
  return token.kind == TokenKind::Operator && token.text == text;
}

std::unique_ptr<Node> makeNode(Node::Kind kind) {
  auto node = std::make_unique<Node>();
  node->kind = kind;
  return node;
}

// Recursive descent with precedence climbing. Each method starts at pos_, moves it past what it
// consumes, and on failure leaves a message in error_ and returns false. The tokens, position,
// context and error string are references to the caller's objects, so they must outlive the
// parser.
class Parser {
 public:
  Parser(const std::vector<Token>& tokens, size_t& pos, const ExpressionContext& context, std::string& error)
      : tokens_(tokens), pos_(pos), context_(context), error_(error) {}

  // Reads one operand, then keeps absorbing operators whose precedence is at least `minimum`. It
  // stops without error at the first other token and leaves that token for the caller, which is
  // how a closing bracket or comma ends a nested expression.
  bool parse(int minimum, Typed& out) {
    if (!unary(out)) return false;
    while (true) {
      const BinaryOperator* op = binaryByText(peek());
      if (!op || op->precedence < minimum) return true;
      ++pos_;
      Typed right;
      // The + 1 makes equal operators group from the left. In 8 - 2 - 1 the right side is parsed
      // with minimum 9, so it takes only the 2; the second minus (8) returns to this loop and
      // gives (8 - 2) - 1. In 1 + 2 * 3 the * (9) still passes and joins the right side.
      if (!parse(op->precedence + 1, right)) return false;
      if (!combine(*op, out, right)) return false;
    }
  }

 private:
  const Token& peek(size_t ahead = 0) const {
    const size_t i = pos_ + ahead;
    // Looking past the end gives the last token again, so lookahead needs no bounds checks, but
    // the token list must not be empty.
    return i < tokens_.size() ? tokens_[i] : tokens_.back();
  }

  bool fail(std::string message) {
    error_ = std::move(message);
    return false;
  }

  // Folds both sides into `left`, which becomes the result. Operands must be both texts or both
  // numbers for +, == and !=, and numbers for the rest.
  bool combine(const BinaryOperator& op, Typed& left, Typed& right) {
    const bool texts = left.text && right.text;
    const bool numbers = !left.text && !right.text;
    if (op.opcode == '+' || op.opcode == '=' || op.opcode == '!') {
      if (!texts && !numbers) {
        return fail(std::string("'") + std::string(op.written) + "' joins a text and a number; convert one with s() or i()");
      }
    } else if (!numbers) {
      return fail(std::string("'") + std::string(op.written) + "' needs numbers, not texts");
    }
    auto node = makeNode(Node::Kind::Binary);
    node->op = op.opcode;
    node->children.push_back(std::move(left.node));
    node->children.push_back(std::move(right.node));
    left.node = std::move(node);
    // Only joining two texts yields a text; comparing two texts yields a number.
    left.text = op.opcode == '+' && texts;
    // The real flag survives comparisons too: 1.5 < 2 is still marked as real arithmetic although
    // its result is a truth value.
    left.real = left.real || right.real;
    return true;
  }

  bool unary(Typed& out) {
    if (isOperator(peek(), "-")) {
      ++pos_;
      // A minus directly before a number becomes part of the literal, so -5 is one push and not a
      // push plus a negation. It also makes -9223372036854775808 writable, whose digits alone
      // exceed the positive range.
      if (peek().kind == TokenKind::Number) return number(true, out);
      Typed operand;
      if (!unary(operand)) return false;
      if (operand.text) return fail("'-' needs a number, not a text");
      out.node = makeNode(Node::Kind::Negate);
      out.node->children.push_back(std::move(operand.node));
      out.real = operand.real;
      return true;
    }
    return primary(out);
  }

  bool number(bool negative, Typed& out) {
    const std::string& text = tokens_[pos_].text;
    ++pos_;
    // Tested before the search for e and E, which are hexadecimal digits as well: 0x1E must give
    // 30 and not be read as a real.
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    if (hex) {
      // 18 characters are the 0x prefix plus 16 digits, which fill 64 bits exactly, so the loop
      // below cannot overflow.
      if (text.size() > 18) return fail("the number " + text + " has more than 16 hexadecimal digits");
      uint64_t value = 0;
      for (size_t i = 2; i < text.size(); ++i) {
        const char c = text[i];
        int digit;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else return fail("bad number " + text);
        value = value * 16 + static_cast<uint64_t>(digit);
      }
      out.node = makeNode(Node::Kind::Integer);
      // All 64 bit patterns are accepted, so 0xFFFFFFFFFFFFFFFF becomes -1. The negation is done
      // unsigned, where wrapping is defined.
      out.node->integer = static_cast<int64_t>(negative ? 0 - value : value);
      return true;
    }
    const bool real = text.find_first_of(".eE") != std::string::npos;
    // Limits the characters before the C library sees them, since strtod would also accept words
    // such as inf and nan.
    for (char c : text) {
      if (!((c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-')) {
        return fail("bad number " + text);
      }
    }
    if (real) {
      char* end = nullptr;
      const double value = std::strtod(text.c_str(), &end);
      if (!end || *end != 0) return fail("bad number " + text);
      out.node = makeNode(Node::Kind::Real);
      out.node->real = negative ? -value : value;
      out.real = true;
      return true;
    }
    // strtoull reports overflow through errno but does not clear it on success, so an old ERANGE
    // would otherwise reject a good number.
    errno = 0;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text.c_str(), &end, 10);
    if (!end || *end != 0 || errno == ERANGE) return fail("the number " + text + " is too large");
    // The negative range reaches one further: 9223372036854775808 passes with a minus and fails
    // without one.
    const uint64_t limit = static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) + (negative ? 1 : 0);
    if (value > limit) return fail("the number " + text + " does not fit 64 bits");
    out.node = makeNode(Node::Kind::Integer);
    // Negating as unsigned avoids signed overflow for the smallest 64-bit value.
    out.node->integer = negative ? static_cast<int64_t>(0 - static_cast<uint64_t>(value)) : static_cast<int64_t>(value);
    return true;
  }

  // Keeps the text as the token holds it, converting only the encoding; backslash sequences are
  // not decoded here, unlike in label(). The quote character is kept because it becomes part of
  // the encoded operand.
  bool textLiteral(const Token& token, Typed& out) {
    if (token.quoteAfterBackslash) {
      return fail(std::string("a backslash cannot hide a ") + token.quote +
                  " inside an expression text; use the other quote character");
    }
    std::string sjis;
    if (!utf8ToCp932Exact(token.text, sjis)) return fail("the text \"" + token.text + "\" has a character without a Shift-JIS form");
    out.node = makeNode(Node::Kind::Text);
    out.node->text = std::move(sjis);
    out.node->quote = token.quote;
    out.text = true;
    return true;
  }

  // A label is encoded as a double-quoted text, so *start and "start" give the same bytes. What
  // the star adds is the check against the known labels, made only if the context supplies one.
  bool label(Typed& out) {
    const Token& name = peek();
    std::string sjis;
    if (name.kind == TokenKind::String) {
      std::string problem;
      if (!decodeTextLiteral(name.text, sjis, problem)) return fail(problem);
    } else if (!utf8ToCp932Exact(name.text, sjis)) {
      return fail("the label " + name.text + " has a character without a Shift-JIS form");
    }
    ++pos_;
    // The name is written between double quotes without escaping, so either character would change
    // where the literal ends or how it reads.
    if (hasQuoteOrBackslash(sjis)) return fail("a label named in an expression cannot hold \" or \\");
    if (context_.labels && !context_.labels(sjis)) return fail("unknown label *" + cp932ToUtf8(sjis));
    out.node = makeNode(Node::Kind::Text);
    out.node->text = std::move(sjis);
    out.node->quote = '"';
    out.text = true;
    return true;
  }

  // Resolves a name or a $number. An unknown name is an error, while an unknown number is accepted
  // as an integer variable, so code can address variables that have no declaration.
  bool lookUp(const Token& token, VariableInfo& info) {
    const bool byNumber = token.kind == TokenKind::Variable;
    if (byNumber) {
      const unsigned long number = std::strtoul(token.text.c_str(), nullptr, 10);
      // The length test rejects numbers with more than five digits whatever strtoul returns for
      // them; the second test catches 65536 to 99999.
      if (token.text.size() > 5 || number > 0xFFFF) return fail("variable number $" + token.text + " is beyond 65535");
    }
    if (!context_.variables || !context_.variables(token.text, byNumber, info)) {
      if (byNumber) {
        info.number = static_cast<uint16_t>(std::strtoul(token.text.c_str(), nullptr, 10));
        info.type = kTypeInteger;
        return true;
      }
      return fail("unknown variable " + token.text);
    }
    return true;
  }

  bool variable(Typed& out) {
    const Token& token = tokens_[pos_];
    ++pos_;
    VariableInfo info;
    if (!lookUp(token, info)) return false;
    if (!isOperator(peek(), "[")) {
      out.node = makeNode(Node::Kind::Read);
    } else {
      out.node = makeNode(Node::Kind::Element);
      // a[1][2] and a[1, 2] collect the same children and therefore encode alike; the printer
      // writes the comma form.
      while (isOperator(peek(), "[")) {
        ++pos_;
        while (true) {
          Typed subscript;
          // Each subscript is a full expression that stops at the comma or bracket. Empty brackets
          // fail here, because an operand is required.
          if (!parse(1, subscript)) return false;
          if (subscript.text) return fail("a subscript of " + token.text + " is a text");
          out.node->children.push_back(std::move(subscript.node));
          if (isOperator(peek(), ",")) {
            ++pos_;
            continue;
          }
          if (!isOperator(peek(), "]")) return fail("']' expected after the subscripts of " + token.text);
          ++pos_;
          break;
        }
      }
    }
    out.node->variable = info.number;
    out.text = info.type == kTypeText;
    // The flags come from the variable's own type; a real subscript does not make the element
    // real.
    out.real = info.type == kTypeReal;
    return true;
  }

  bool primary(Typed& out) {
    const Token& token = peek();
    switch (token.kind) {
      case TokenKind::Number:
        return number(false, out);
      case TokenKind::String:
        ++pos_;
        return textLiteral(token, out);
      case TokenKind::Variable:
        return variable(out);
      case TokenKind::Identifier:
        // s and i are converters only when an opening parenthesis follows; otherwise they are
        // looked up as ordinary variables.
        if ((token.text == "s" || token.text == "i") && isOperator(peek(1), "(")) {
          pos_ += 2;
          Typed operand;
          if (!parse(1, operand)) return false;
          if (!isOperator(peek(), ")")) return fail("')' expected after " + token.text + "(...");
          ++pos_;
          const bool toText = token.text == "s";
          if (toText == operand.text) {
            return fail(toText ? "s() converts a number, not a text" : "i() converts a text, not a number");
          }
          out.node = makeNode(Node::Kind::Convert);
          out.node->op = token.text[0];
          out.node->children.push_back(std::move(operand.node));
          out.text = toText;
          // Text made from real arithmetic keeps the real flag, which compileExpression() turns
          // into a value type of its own.
          out.real = operand.real;
          return true;
        }
        return variable(out);
      case TokenKind::Operator:
        if (token.text == "(") {
          ++pos_;
          if (!parse(1, out)) return false;
          if (!isOperator(peek(), ")")) return fail("')' expected");
          ++pos_;
          return true;
        }
        // Multiplication never arrives here, as parse() consumes a star that follows an operand.
        // In operand position the star marks a label, but only when the name touches it, so "*
        // start" is refused.
        if (token.text == "*" && peek(1).start == token.end &&
            (peek(1).kind == TokenKind::Identifier || peek(1).kind == TokenKind::Number ||
             peek(1).kind == TokenKind::String)) {
          ++pos_;
          return label(out);
        }
        // In operand position & takes a reference. The result keeps both flags false, so it counts
        // as an integer even when the variable holds text.
        if (token.text == "&" && (peek(1).kind == TokenKind::Identifier || peek(1).kind == TokenKind::Variable)) {
          ++pos_;
          const Token& name = tokens_[pos_];
          ++pos_;
          VariableInfo info;
          if (!lookUp(name, info)) return false;
          out.node = makeNode(Node::Kind::Reference);
          out.node->variable = info.number;
          return true;
        }
        break;
      case TokenKind::Raw:
        return fail("{...} stands only as a whole argument");
      case TokenKind::End:
        return fail("an expression is missing");
    }
    return fail("unexpected '" + token.text + "' in an expression");
  }

  const std::vector<Token>& tokens_;
  size_t& pos_;
  const ExpressionContext& context_;
  std::string& error_;
};

// --- encoding ----------------------------------------------------------------------

void instruction(std::string& out, char opcode, std::string_view operand = {}) {
  out += opcode;
  out += static_cast<char>(operand.size() & 0xFF);
  out += static_cast<char>((operand.size() >> 8) & 0xFF);
  out += operand;
}

std::string littleEndian(uint64_t value, int bytes) {
  std::string out;
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
  return out;
}

// Three bytes in all, the sigil and a 16-bit number; the decoder checks for exactly this length.
std::string variableOperand(const Node& node) {
  return std::string(1, node.sigil) + littleEndian(node.variable, 2);
}

// Writes the tree in postfix order: 1 + 2 becomes push 1, push 2, then '+'. Children must go out
// left to right, since the decoder takes the topmost value as the right operand.
void encodeInto(const Node& node, std::string& out) {
  switch (node.kind) {
    case Node::Kind::Integer: {
      const int64_t v = node.integer;
      const auto bits = static_cast<uint64_t>(v);
      // Picks the smallest push that holds the signed value: 127 fits B, 128 needs W and 40000
      // needs I. decodeExpression() relies on this choice when it rejects wider pushes.
      if (v >= INT8_MIN && v <= INT8_MAX) instruction(out, 'B', littleEndian(bits, 1));
      else if (v >= INT16_MIN && v <= INT16_MAX) instruction(out, 'W', littleEndian(bits, 2));
      else if (v >= INT32_MIN && v <= INT32_MAX) instruction(out, 'I', littleEndian(bits, 4));
      else instruction(out, 'L', littleEndian(bits, 8));
      break;
    }
    case Node::Kind::Real: {
      uint64_t bits;
      std::memcpy(&bits, &node.real, sizeof bits);
      instruction(out, 'F', littleEndian(bits, 8));
      break;
    }
    case Node::Kind::Text:
      instruction(out, 'M', std::string(1, node.quote) + node.text + std::string(1, node.quote));
      break;
    case Node::Kind::Read:
      instruction(out, 'H', variableOperand(node));
      break;
    case Node::Kind::Reference:
      instruction(out, 'v', variableOperand(node));
      break;
    case Node::Kind::Element:
      // An element brackets its subscripts instead of following them: a[1, 2] becomes V, push 1,
      // ',', push 2, ')'.
      instruction(out, 'V', variableOperand(node));
      for (size_t i = 0; i < node.children.size(); ++i) {
        if (i > 0) instruction(out, ',');
        encodeInto(*node.children[i], out);
      }
      instruction(out, ')');
      break;
    case Node::Kind::Negate:
      encodeInto(*node.children[0], out);
      instruction(out, 'R');
      break;
    case Node::Kind::Convert:
      encodeInto(*node.children[0], out);
      instruction(out, node.op);
      break;
    case Node::Kind::Binary:
      encodeInto(*node.children[0], out);
      encodeInto(*node.children[1], out);
      instruction(out, node.op);
      break;
  }
}

// --- printing ----------------------------------------------------------------------

int precedenceOf(const Node& node) {
  // The opcode must be in the table, as the pointer is not tested; the parser and the decoder
  // create binary nodes only from table entries.
  if (node.kind == Node::Kind::Binary) return binaryByOpcode(node.op)->precedence;
  if (node.kind == Node::Kind::Negate) return kUnaryPrecedence;
  // Whatever is neither a binary operation nor a negation ranks highest and needs no parentheses
  // as an operand.
  return kUnaryPrecedence + 1;
}

bool isPlainLabelName(std::string_view sjis) {
  if (sjis.empty()) return false;
  const std::string utf8 = cp932ToUtf8(sjis);
  std::string back;
  // A name whose bytes do not survive the trip through UTF-8 is not plain, because reading it back
  // would give a different label.
  if (!utf8ToCp932Exact(utf8, back) || back != sjis) return false;
  for (unsigned char c : utf8) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c >= 0x80;
    if (!ok) return false;
  }
  return true;
}

std::string printReal(double value) {
  char buffer[64];
  // 17 significant digits are enough to restore any finite double exactly.
  std::snprintf(buffer, sizeof buffer, "%.17g", value);
  std::string text = buffer;
  // 2.0 prints as "2" and would be read back as an integer, so it gets a ".0"; 1e+20 already shows
  // that it is real.
  if (text.find_first_of(".eEni") == std::string::npos) text += ".0";
  return text;
}

std::string printText(const Node& node) {
  return std::string(1, node.quote) + cp932ToUtf8(node.text) + std::string(1, node.quote);
}

void printInto(const Node& node, const VariableNamer& names, std::string& out);

void printVariable(const Node& node, const VariableNamer& names, std::string& out) {
  const std::string name = names ? names(node.variable) : std::string();
  out += name.empty() ? "$" + std::to_string(node.variable) : name;
}

void printOperand(const Node& node, bool parenthesize, const VariableNamer& names, std::string& out) {
  if (parenthesize) out += '(';
  printInto(node, names, out);
  if (parenthesize) out += ')';
}

void printInto(const Node& node, const VariableNamer& names, std::string& out) {
  switch (node.kind) {
    case Node::Kind::Integer: out += std::to_string(node.integer); break;
    case Node::Kind::Real: out += printReal(node.real); break;
    case Node::Kind::Text: out += printText(node); break;
    case Node::Kind::Read: printVariable(node, names, out); break;
    case Node::Kind::Reference:
      out += '&';
      printVariable(node, names, out);
      break;
    case Node::Kind::Element:
      printVariable(node, names, out);
      out += '[';
      for (size_t i = 0; i < node.children.size(); ++i) {
        if (i > 0) out += ", ";
        printInto(*node.children[i], names, out);
      }
      out += ']';
      break;
    case Node::Kind::Negate: {
      const Node& operand = *node.children[0];
      // Without parentheses a negated 5 would print as -5, which the parser folds into a single
      // literal and encodes differently. Binary operands need them because the minus binds
      // tighter.
      const bool wrap = operand.kind == Node::Kind::Integer || operand.kind == Node::Kind::Real ||
                        operand.kind == Node::Kind::Negate || operand.kind == Node::Kind::Binary;
      out += '-';
      printOperand(operand, wrap, names, out);
      break;
    }
    case Node::Kind::Convert:
      out += node.op;
      out += '(';
      printInto(*node.children[0], names, out);
      out += ')';
      break;
    case Node::Kind::Binary: {
      const int own = precedenceOf(node);
      // The two sides differ because operators group from the left. With equal precedence the left
      // side stays bare and the right side is wrapped: (a - b) - c prints as a - b - c, but a - (b
      // - c) keeps its parentheses. Even a + (b + c) keeps them, as its instructions come in
      // another order.
      printOperand(*node.children[0], precedenceOf(*node.children[0]) < own, names, out);
      out += ' ';
      out += binaryByOpcode(node.op)->written;
      out += ' ';
      printOperand(*node.children[1], precedenceOf(*node.children[1]) <= own, names, out);
      break;
    }
  }
}

// --- decoding ----------------------------------------------------------------------

// True when the evaluator would end the literal exactly at the operand's last byte.
bool wellFormedLiteral(std::string_view operand) {
  if (operand.size() < 2) return false;
  const char quote = operand[0];
  if (quote != '"' && quote != '\'') return false;
  size_t j = 1;
  while (j < operand.size()) {
    const auto c = static_cast<unsigned char>(operand[j]);
    if (c == static_cast<unsigned char>(quote)) return j == operand.size() - 1;
    if (isLeadByte(c)) {
      // Skips the second byte, which may look like a backslash. If the pair would swallow the
      // closing quote, the loop runs off the end and the literal is refused.
      j += 2;
    } else if (c == '\\') {
      // A backslash before the enclosing quote is refused, matching textLiteral(), which does not
      // accept that spelling either.
      if (j + 1 < operand.size() && operand[j + 1] == quote) return false;
      j += 2;
    } else if (c < 0x20 && c != '\t') {
      return false;
    } else {
      ++j;
    }
  }
  return false;
}

}  // namespace

// Compiles one expression starting at `pos` and leaves `pos` at the first token that does not
// belong to it; the caller decides whether that token may follow. If parsing fails, `out` is
// untouched but `pos` may have moved.
bool compileExpression(const std::vector<Token>& tokens, size_t& pos, const ExpressionContext& context,
                       CompiledExpression& out, std::string& error) {
  Parser parser(tokens, pos, context, error);
  Typed typed;
  if (!parser.parse(1, typed)) return false;
  out.code.clear();
  encodeInto(*typed.node, out.code);
  if (out.code.size() > 0xFFFFFFFFu) {
    error = "the expression is too long";
    return false;
  }
  out.isText = typed.text;
  // 1 is an integer, 2 a real, 3 a text and 4 a text with real arithmetic inside: s(1.5) gives 4
  // and s(1) gives 3.
  out.valueType = typed.text ? (typed.real ? 4 : 3) : (typed.real ? 2 : 1);
  const Node::Kind kind = typed.node->kind;
  // Parentheses leave no node behind, so (a) counts as a bare variable just like a.
  out.isBareVariable = kind == Node::Kind::Read || kind == Node::Kind::Element || kind == Node::Kind::Reference;
  return true;
}

bool decodeRawExpression(std::string_view raw, uint8_t& valueType, std::string& code, std::string& error) {
  size_t i = 0;
  while (i < raw.size() && raw[i] == ' ') ++i;
  if (i >= raw.size() || raw[i] < '0' || raw[i] > '9') {
    error = "{...} starts with a value type digit";
    return false;
  }
  // Exactly one digit is the type; what follows is code even without a space, so "142" means type
  // 1 and the byte 0x42.
  valueType = static_cast<uint8_t>(raw[i++] - '0');
  code.clear();
  int high = -1;
  for (; i < raw.size(); ++i) {
    const char c = raw[i];
    if (c == ' ') continue;
    int v;
    if (c >= '0' && c <= '9') v = c - '0';
    else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
    else {
      error = std::string("'") + c + "' in {...} is not a hexadecimal digit";
      return false;
    }
    // `high` holds the first digit of a pair until the second arrives, and -1 means none is
    // waiting. Spaces are skipped anywhere, even between the two digits of a byte.
    if (high < 0) {
      high = v;
    } else {
      code += static_cast<char>(high * 16 + v);
      high = -1;
    }
  }
  if (high >= 0) {
    error = "{...} holds an odd number of hexadecimal digits";
    return false;
  }
  return true;
}

// The bytes 42 01 00 05 with type 1 give "{1 42010005}". decodeRawExpression() takes the same
// content without the braces.
std::string encodeRawExpression(uint8_t valueType, std::string_view code) {
  std::string out = "{" + std::to_string(valueType) + " ";
  char hex[4];
  for (unsigned char c : code) {
    std::snprintf(hex, sizeof hex, "%02X", c);
    out += hex;
  }
  return out + "}";
}

std::string encodeNode(const Node& node) {
  std::string out;
  encodeInto(node, out);
  return out;
}

// Rebuilds the tree by running the postfix code on a stack of subtrees instead of values. Null
// means the code is damaged or uses a form this decoder does not turn into a tree; empty code
// gives null too.
std::unique_ptr<Node> decodeExpression(std::string_view code) {
  std::vector<std::unique_ptr<Node>> stack;
  struct OpenElement {
    std::unique_ptr<Node> node;
    size_t start;       // stack position of its first subscript
    size_t commas = 0;  // separators seen
  };
  // A stack of its own, because subscripts can contain further elements, as in a[b[1]].
  std::vector<OpenElement> open;
  size_t i = 0;
  auto operandOf = [](std::string_view operand, int bytes) {
    uint64_t value = 0;
    for (int k = bytes - 1; k >= 0; --k) value = (value << 8) | static_cast<unsigned char>(operand[k]);
    return value;
  };
  while (i < code.size()) {
    // Opcode and length take three bytes. Both size tests subtract from what remains, so no sum
    // can pass the end of the code.
    if (code.size() - i < 3) return nullptr;
    const char opcode = code[i];
    const size_t length = static_cast<unsigned char>(code[i + 1]) | (static_cast<unsigned char>(code[i + 2]) << 8);
    if (code.size() - i - 3 < length) return nullptr;
    const std::string_view operand = code.substr(i + 3, length);
    i += 3 + length;
    auto push = [&](Node::Kind kind) -> Node& {
      stack.push_back(makeNode(kind));
      return *stack.back();
    };
    // Only the sigil the assembler writes has a spelling in the text.
    auto setVariable = [&](Node& node) {
      node.sigil = operand[0];
      node.variable = static_cast<uint16_t>(operandOf(operand.substr(1), 2));
      return node.sigil == kVariableSigil;
    };
    switch (opcode) {
      case 'B': case 'W': case 'I': case 'L': {
        const int bytes = opcode == 'B' ? 1 : opcode == 'W' ? 2 : opcode == 'I' ? 4 : 8;
        if (length != static_cast<size_t>(bytes)) return nullptr;
        uint64_t value = operandOf(operand, bytes);
        // Extends the sign of short pushes: the byte FF becomes -1. Eight-byte values are left out
        // because they are complete and shifting by 64 bits is undefined.
        if (bytes < 8 && (value >> (bytes * 8 - 1)) & 1) value |= ~uint64_t{0} << (bytes * 8);  // sign
        Node& node = push(Node::Kind::Integer);
        node.integer = static_cast<int64_t>(value);
        // Encodes the value again to compare sizes. A W push of 5 is refused, since assembling the
        // printed 5 would give the shorter B form.
        if (encodeNode(node).size() != 3 + static_cast<size_t>(bytes)) return nullptr;  // not the smallest push
        break;
      }
      case 'F': {
        if (length != 8) return nullptr;
        const uint64_t bits = operandOf(operand, 8);
        double value;
        std::memcpy(&value, &bits, sizeof value);
        push(Node::Kind::Real).real = value;
        break;
      }
      case 'M': {
        if (!wellFormedLiteral(operand)) return nullptr;
        Node& node = push(Node::Kind::Text);
        node.quote = operand[0];
        node.text = std::string(operand.substr(1, length - 2));
        break;
      }
      case 'H': case 'v':
        // The length test must come first, because setVariable() reads three operand bytes without
        // checking.
        if (length != 3 || !setVariable(push(opcode == 'H' ? Node::Kind::Read : Node::Kind::Reference))) return nullptr;
        break;
      case 'V': {
        if (length != 3) return nullptr;
        auto node = makeNode(Node::Kind::Element);
        if (!setVariable(*node)) return nullptr;
        // Records the stack height before the first subscript, so later steps can tell this
        // element's subscripts from operands pushed earlier.
        open.push_back({std::move(node), stack.size()});
        break;
      }
      case ',':
        // Separators stand exactly between subscripts.
        if (length != 0 || open.empty() || stack.size() - open.back().start != open.back().commas + 1) return nullptr;
        ++open.back().commas;
        break;
      case ')': {
        // Commas must be one fewer than the subtrees gathered since the element opened. With none
        // seen there must be exactly one subscript, so an empty pair of brackets is refused.
        if (length != 0 || open.empty() || stack.size() - open.back().start != open.back().commas + 1) return nullptr;
        auto node = std::move(open.back().node);
        const size_t start = open.back().start;
        open.pop_back();
        for (size_t k = start; k < stack.size(); ++k) node->children.push_back(std::move(stack[k]));
        stack.resize(start);
        stack.push_back(std::move(node));
        break;
      }
      case 'R': case 's': case 'i': {
        // Inside an open element an operator may not reach below its first subscript, or it would
        // take an operand that belongs outside the brackets.
        if (length != 0 || stack.size() < (open.empty() ? 1 : open.back().start + 1)) return nullptr;
        auto node = makeNode(opcode == 'R' ? Node::Kind::Negate : Node::Kind::Convert);
        if (opcode != 'R') node->op = opcode;
        node->children.push_back(std::move(stack.back()));
        stack.back() = std::move(node);
        break;
      }
      default: {
        if (length != 0 || !binaryByOpcode(opcode)) return nullptr;
        if (stack.size() < (open.empty() ? 2 : open.back().start + 2)) return nullptr;
        auto node = makeNode(Node::Kind::Binary);
        node->op = opcode;
        // The right operand was pushed last, so the left one lies beneath it. Swapping them would
        // turn 8 - 2 into 2 - 8.
        node->children.push_back(std::move(stack[stack.size() - 2]));
        node->children.push_back(std::move(stack.back()));
        stack.pop_back();
        stack.back() = std::move(node);
        break;
      }
    }
  }
  // Complete code leaves exactly one subtree and no element still open.
  if (stack.size() != 1 || !open.empty()) return nullptr;
  return std::move(stack.back());
}

std::string printExpression(const Node& node, const VariableNamer& names, bool labelStyle) {
  // Only a double-quoted text can take the star form, because label() always stores double quotes;
  // a single-quoted one would assemble to other bytes. The style applies when the whole expression
  // is the text, not to texts nested inside it.
  if (labelStyle && node.kind == Node::Kind::Text && node.quote == '"' && !hasQuoteOrBackslash(node.text) &&
      !node.text.empty()) {
    return "*" + printLabelName(node.text);
  }
  std::string out;
  printInto(node, names, out);
  return out;
}

std::string printLabelName(std::string_view sjisName) {
  // A name such as 0x10 is quoted although its characters are plain, while 10x stays bare. The
  // test for a plain name comes first and refuses empty names, so reading the first character is
  // valid.
  if (isPlainLabelName(sjisName) && !(sjisName[0] >= '0' && sjisName[0] <= '9' && sjisName.size() > 1 &&
                                      (sjisName[1] == 'x' || sjisName[1] == 'X'))) {
    return cp932ToUtf8(sjisName);
  }
  // label() reads this quoted form through decodeTextLiteral().
  return "\"" + encodeTextLiteral(sjisName) + "\"";
}

}  // namespace tamsel::tmasm
