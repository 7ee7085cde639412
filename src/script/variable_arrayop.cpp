/*
 * Runs the variable utility command: arrayOperation looks at which descriptors are present and
 * hands the work to a conversion, a cut or delete, a text transform or an array change. The text
 * paths check the variable types first, work on a copy of the source text and write the result
 * back through the variable store. Inserting and deleting shift the variable's element vectors in
 * place, while resizing goes through resizeArray. A result of -1 ends the command at once; 0 lets
 * later array steps run.
 */
#include "script/variable_arrayop.h"

#include <algorithm>
#include <string>

#include "app/runtime.h"
#include "resource/error_report.h"
#include "script/evaluator_arithmetic.h"
#include "script/evaluator_text.h"
#include "script/variable_store.h"
#include "shared/message_codes.h"
#include "shared/sjis.h"
#include "shared/sjis_convert.h"
#include "shared/engine_texts.h"

namespace tamsel {
namespace {


// A number with no variable behind it counts as undefined, so it is neither text nor number and
// the callers' kind checks turn it down.
uint8_t typeOf(Runtime& rt, const VariableRef& ref) {
  const ScriptVariable* variable = findVariable(rt, ref.number);
  return variable ? variable->type : kVariableUndefined;
}

bool isText(Runtime& rt, const VariableRef& ref) { return typeOf(rt, ref) == kVariableString; }
bool isNumber(Runtime& rt, const VariableRef& ref) {
  const uint8_t type = typeOf(rt, ref);
  return type == kVariableInteger || type == kVariableReal;
}

// Hands back -1 so that a caller can report and end the command in one return statement.
int failWith(Runtime& rt, uint32_t code) {
  reportAtPlain(rt, code, true);
  return -1;
}

int store(Runtime& rt, const VariableRef& ref, const std::string& text) {
  storeString(rt, ref.number, ref.element, text);
  return 0;
}

int convert(Runtime& rt, const ArrayOpArguments& a) {
  const bool textToNumber = isText(rt, a.source) && isNumber(rt, a.destination);
  const bool numberToText = isNumber(rt, a.source) && isText(rt, a.destination);
  if (!textToNumber && !numberToText) return failWith(rt, kSameKindsCode);
  if (numberToText) {
    char text[kTextBufferSize];
    // The returned length is capped at the buffer size less the terminator, so building the string
    // cannot read beyond the buffer.
    const size_t length = typeOf(rt, a.source) == kVariableInteger
                              ? formatInteger(readInteger(rt, a.source.number, a.source.element), text)
                              : formatReal(readReal(rt, a.source.number, a.source.element), text, sizeof text);
    return store(rt, a.destination, std::string(text, std::min(length, sizeof text - 1)));
  }
  const std::string text = readString(rt, a.source.number, a.source.element);
  int64_t integer = 0;
  double real = 0.0;
  switch (parseNumberText(text.c_str(), text.size(), integer, real)) {
    case NumberText::NotANumber:
      return failWith(rt, kNotANumberCode);
    // Nothing is stored and no message appears: the destination keeps its old value and the
    // command counts as done.
    case NumberText::BadHex:
      return 0;
    case NumberText::Integer:
      // The form of the text picks the store function, not the destination's type; a text read as
      // real goes to storeReal even for an integer variable.
      storeInteger(rt, a.destination.number, a.destination.element, integer);
      return 0;
    case NumberText::Real:
      storeReal(rt, a.destination.number, a.destination.element, real);
      return 0;
  }
  return 0;
}

// Byte positions of the part that starts after `skip` characters and runs for
// `take` characters; 1 when the start is at or past the end, 2 when the part runs
// past it, else 0.
int findPart(std::string_view text, int64_t skip, int64_t take, size_t& begin, size_t& end) {
  // Stepping by character length keeps a two-byte character whole. With one such character
  // followed by "ab", skip 1 and take 2 give begin 2 and end 4, while take 3 returns 2. An empty
  // text returns 1 even for skip 0, and negative counts act as 0.
  size_t position = 0;
  for (int64_t i = 0; i < skip && position < text.size(); ++i) position += sjisCharLength(text, position);
  if (position >= text.size()) return 1;
  begin = position;
  for (int64_t i = 0; i < take; ++i) {
    if (position >= text.size()) return 2;
    position += sjisCharLength(text, position);
  }
  end = position;
  return 0;
}

int cutOrDelete(Runtime& rt, const ArrayOpArguments& a, bool cut) {
  if (!isText(rt, a.source) || (a.present[1] && !isText(rt, a.destination))) return failWith(rt, kNeedsTextCode);
  const std::string text = readString(rt, a.source.number, a.source.element);
  size_t begin = 0;
  size_t end = 0;
  // An absent start or count is 0, so without a count a cut gives an empty text and a delete
  // leaves the text as it was.
  switch (findPart(text, a.present[4] ? a.values[4] : 0, a.present[5] ? a.values[5] : 0, begin, end)) {
    case 1:
      return failWith(rt, cut ? kCutStartBeyondEndCode : kDeleteStartBeyondEndCode);
    case 2:
      return failWith(rt, cut ? kCutPastEndCode : kDeletePastEndCode);
    default:
      break;
  }
  // For "abcdef" with start 1 and count 2, cut gives "bc" and delete gives "adef".
  const std::string result = cut ? text.substr(begin, end - begin) : text.substr(0, begin) + text.substr(end);
  return store(rt, a.present[1] ? a.destination : a.source, result);
}

using TextTransform = std::string (*)(std::string_view);

struct TextOperation {
  int descriptor;
  TextTransform transform;
};

// The table order is the order of execution, so moving a row changes the result when several
// transforms are requested together.
constexpr TextOperation kTextOperations[] = {
    {11, toFullWidth}, {12, toHalfWidth},      {7, toUpperAscii},
    {8, toUpperMultibyte}, {9, toLowerAscii}, {10, toLowerMultibyte},
};

// A variable that does not exist gets the same message as one with the wrong number of dimensions;
// null tells the caller to stop.
ScriptVariable* oneDimensional(Runtime& rt, const VariableRef& ref, EngineText complaint) {
  ScriptVariable* variable = findVariable(rt, ref.number);
  if (!variable || variable->dimensionCount != 1) {
    showPlainMessage(rt, "", engineText(complaint, rt.app.language));
    return nullptr;
  }
  return variable;
}

int resize(Runtime& rt, const ArrayOpArguments& a) {
  ScriptVariable* variable = oneDimensional(rt, a.source, EngineText::ArrayResizeNotOneDimension);
  if (!variable) return -1;
  const int64_t current = variable->elementCount;
  const int64_t operand = a.values[13];
  int64_t size = current;
  // With 10 elements and operand 2 the operators 0 to 4 give 2, 12, 8, 20 and 5. An unknown
  // operator keeps the current size.
  switch (a.resizeOperator) {
    case 0: size = operand; break;
    case 1: size = wrapAdd(current, operand); break;
    case 2: size = wrapSubtract(current, operand); break;
    case 3: size = wrapMultiply(current, operand); break;
    case 4: size = operand == 0 ? current : wrapDivide(current, operand); break;
    default: break;
  }
  if (size < 1) {
    showPlainMessage(rt, "", engineText(EngineText::ArrayBadNewSize, rt.app.language));
    return -1;
  }
  if (size == current) return 0;
  return resizeArray(rt, a.source.number, size);
}

// Moves the elements p..n-2 up (insert) or p+1..n-1 down (delete) and empties the
// element that came free.
template <typename T>
void shift(std::vector<T>& values, int64_t p, bool insert) {
  if (insert) {
    std::rotate(values.begin() + p, values.end() - 1, values.end());
    values[p] = T();
  } else {
    std::rotate(values.begin() + p, values.begin() + p + 1, values.end());
    values.back() = T();
  }
}

int insertOrDelete(Runtime& rt, const ArrayOpArguments& a, bool insert) {
  ScriptVariable* variable =
      oneDimensional(rt, a.source, insert ? EngineText::ArrayInsertNotOneDimension : EngineText::ArrayDeleteNotOneDimension);
  if (!variable) return -1;
  const int64_t p = a.values[insert ? 14 : 15];
  // Positions count from 0. One outside the array, or a variable below the user range, is skipped
  // without a message, and the command goes on.
  if (p < 0 || p >= variable->elementCount || a.source.number < kFirstUserVariable) return 0;
  switch (variable->type) {
    case kVariableInteger: shift(variable->integers, p, insert); break;
    case kVariableReal: shift(variable->reals, p, insert); break;
    case kVariableString: shift(variable->strings, p, insert); break;
    default: break;
  }
  return 0;
}

}  // namespace

int arrayOperation(Runtime& rt, const ArrayOpArguments& a) {
  if (a.present[6]) return convert(rt, a);
  if (a.present[3]) return cutOrDelete(rt, a, true);
  if (a.present[2]) return cutOrDelete(rt, a, false);
  for (const TextOperation& operation : kTextOperations) {
    if (!a.present[operation.descriptor]) continue;
    if (!isText(rt, a.source) || !isText(rt, a.destination)) return failWith(rt, kNeedsTextCode);
    // Each transform reads the source afresh. If source and destination are the same element the
    // transforms build on each other; if they differ, the last one present decides the result.
    store(rt, a.destination, operation.transform(readString(rt, a.source.number, a.source.element)));
  }
  // Resizing comes first, so insert and delete positions are checked against the new size: after
  // growing from 3 to 5, position 4 is valid. Delete then sees the array as insert left it.
  if (a.present[13] && resize(rt, a) != 0) return -1;
  if (a.present[14] && insertOrDelete(rt, a, true) != 0) return -1;
  if (a.present[15] && insertOrDelete(rt, a, false) != 0) return -1;
  return 0;
}

}  // namespace tamsel
