#pragma once
// Expressions of the assembler: infix text compiled to the postfix bytecode the
// engine's evaluator runs, and bytecode decoded back to infix text.
//
// Bytecode: instructions of one opcode byte, a u16 operand length and the
// operand. B W I L push integers (the smallest that holds the value), F a double,
// M a text literal (quote, bytes, quote), H a variable, V ... ) an array element
// (subscripts separated by ','), v a whole-variable reference; R negates; s and i
// convert; the operators are + - * / % = ! < > S Z & | A O ^.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "lexer.h"

namespace tamsel::tmasm {

// Variable types as in the variable definitions: 1 integer, 2 real, 3 text.
constexpr uint8_t kTypeInteger = 1;
constexpr uint8_t kTypeReal = 2;
constexpr uint8_t kTypeText = 3;

constexpr char kVariableSigil = '$';

struct Node {
  enum class Kind { Integer, Real, Text, Read, Element, Reference, Negate, Binary, Convert };
  Kind kind = Kind::Integer;
  int64_t integer = 0;
  double real = 0.0;
  std::string text;    // Text: the bytes between the quotes, as the evaluator reads them
  char quote = '"';
  uint16_t variable = 0;
  char sigil = kVariableSigil;
  char op = 0;         // Binary: the opcode; Convert: 's' or 'i'
  std::vector<std::unique_ptr<Node>> children;  // operands or subscripts
};

// What the compiler knows of a variable name or number.
struct VariableInfo {
  uint16_t number = 0;
  uint8_t type = kTypeInteger;
};

// Looks up a name (`byNumber` false) or, for $N, a number written as decimal text.
using VariableLookup = std::function<bool(std::string_view nameOrNumber, bool byNumber, VariableInfo& out)>;
// Tells whether a label exists (for *NAME).
using LabelCheck = std::function<bool(std::string_view sjisName)>;

struct CompiledExpression {
  std::string code;      // bytecode
  uint8_t valueType = 1; // 1 integer, 2 real, 3 text (integer arithmetic), 4 text (real arithmetic)
  bool isText = false;
  bool isBareVariable = false;  // a variable, element or whole-variable reference alone
};

struct ExpressionContext {
  VariableLookup variables;
  LabelCheck labels;  // may be empty: labels are not checked
};

// Parses an expression from tokens[pos...] and advances pos past it. The
// expression ends at the first token that cannot continue it. False with a
// message for a bad expression.
bool compileExpression(const std::vector<Token>& tokens, size_t& pos, const ExpressionContext& context,
                       CompiledExpression& out, std::string& error);

// An argument written as {T HEX}: value type T and the bytecode in hexadecimal,
// for code that no infix text gives back exactly.
bool decodeRawExpression(std::string_view raw, uint8_t& valueType, std::string& code, std::string& error);
std::string encodeRawExpression(uint8_t valueType, std::string_view code);

// Encoding and decoding -------------------------------------------------------------

std::string encodeNode(const Node& node);

// Builds the tree of a bytecode expression; null when the code is not one
// well-formed expression this module could have written.
std::unique_ptr<Node> decodeExpression(std::string_view code);

// Names for variables when printing: the name to write, or "" for $N.
using VariableNamer = std::function<std::string(uint16_t number)>;

// Infix text of a tree; *NAME is written for text literals when `labelStyle` is set.
std::string printExpression(const Node& node, const VariableNamer& names, bool labelStyle);

// Shift-JIS label name written after '*': plain when it is a name, else quoted.
std::string printLabelName(std::string_view sjisName);

}  // namespace tamsel::tmasm
