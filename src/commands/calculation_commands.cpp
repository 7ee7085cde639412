/*
 * Computes one mathematical function per command, or runs the depth-scaled projection between two
 * script arrays. Both handlers decode their arguments first and give up with -1 if that fails. The
 * MATH handler then picks the first selector present and evaluates the operands on demand. Its
 * helpers test the program's stop flag after evaluating and before storing, so a failed operand
 * leaves the result variable untouched.
 */
#include "commands/calculation_commands.h"

#include <cmath>
#include <utility>

#include "app/runtime.h"
#include "commands/arguments.h"
#include "commands/command_catalogue.h"
#include "commands/projection.h"
#include "script/compiled_format.h"
#include "script/variable_store.h"
#include "shared/checksum.h"

namespace tamsel {
namespace {

using RealFunction = double (*)(double x, double y);

// Ties a selector to its function. Only the presence of the descriptor counts, not its value; the
// shared two-operand signature lets atan2 and pow sit beside functions that ignore y.
struct RealSelector {
  int descriptor;
  RealFunction apply;
};

// The real-valued selectors in the order in which they are tested.
constexpr RealSelector kRealSelectors[] = {
    {4, [](double x, double) { return std::sin(x); }},
    {7, [](double x, double) { return std::cos(x); }},
    {10, [](double x, double) { return std::tan(x); }},
    {5, [](double x, double) { return std::asin(x); }},
    {8, [](double x, double) { return std::acos(x); }},
    {6, [](double x, double) { return std::sinh(x); }},
    {9, [](double x, double) { return std::cosh(x); }},
    {13, [](double x, double) { return std::tanh(x); }},
    {11, [](double x, double) { return std::atan(x); }},
    {12, [](double x, double y) { return std::atan2(x, y); }},
    {14, [](double x, double) { return std::sqrt(x); }},
};

// Kept apart from the first table because the absolute value, selector 15, is tested between the
// two.
constexpr RealSelector kLaterRealSelectors[] = {
    {16, [](double x, double) { return std::exp(x); }},
    {17, [](double x, double) { return std::log(x); }},
    {18, [](double x, double) { return std::log10(x); }},
    {19, [](double x, double y) { return std::pow(x, y); }},
};

// The return value follows the stop flag alone: a store refused without a message, such as an
// element outside the variable, still gives 0.
int answerReal(Runtime& rt, const VariableRef& result, double value) {
  if (hasArgument(rt, 0)) storeResultReal(rt, result, value);
  return rt.app.stop ? -1 : 0;
}

int answerInteger(Runtime& rt, const VariableRef& result, int64_t value) {
  if (hasArgument(rt, 0)) storeResultInteger(rt, result, value);
  return rt.app.stop ? -1 : 0;
}

// Evaluates both operands even for one-operand functions, so a fatal error in y stops a sine too.
// An absent operand counts as 0.0.
int runRealSelector(Runtime& rt, const VariableRef& result, const RealSelector& selector) {
  const double x = evaluateArgumentReal(rt, 1);
  const double y = evaluateArgumentReal(rt, 2);
  if (rt.app.stop) return -1;
  return answerReal(rt, result, selector.apply(x, y));
}

// The type of the expression, not its value, picks the path: integers stay out of double, which is
// exact only up to 2^53. An absent x takes the real path and gives 0.0.
int absoluteValue(Runtime& rt, const VariableRef& result) {
  const ArgumentPosition* x = argumentAt(rt, 1);
  if (x && x->valueType == kValueInteger) {
    const int64_t value = evaluateArgumentInteger(rt, 1);
    if (rt.app.stop) return -1;
    // The most negative value stays as it is, as two's complement negation has it.
    const uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    return answerInteger(rt, result, static_cast<int64_t>(magnitude));
  }
  const double value = evaluateArgumentReal(rt, 1);
  if (rt.app.stop) return -1;
  return answerReal(rt, result, std::fabs(value));
}

int randomInteger(Runtime& rt, const VariableRef& result) {
  int64_t low = evaluateArgumentInteger(rt, 1);
  int64_t high = evaluateArgumentInteger(rt, 2);
  if (rt.app.stop) return -1;
  if (low > high) std::swap(low, high);
  // Unsigned arithmetic lets the span wrap instead of overflowing. For 6 and 1, swapped to 1..6,
  // the span is 6 and a draw of 20 gives 1 + 20 % 6 = 3. The full 64-bit range wraps to 0, which
  // must not reach the modulo.
  const uint64_t span = static_cast<uint64_t>(high) - static_cast<uint64_t>(low) + 1;  // 0: every value
  const uint64_t drawn = rt.commands.random();
  const uint64_t offset = span == 0 ? drawn : drawn % span;
  return answerInteger(rt, result, static_cast<int64_t>(static_cast<uint64_t>(low) + offset));
}

// Elements past the end, or of a variable that was not found (count 0), read as 0.0.
double realElement(Runtime& rt, uint32_t number, int64_t count, int64_t element) {
  return element < count ? readReal(rt, number, element) : 0.0;
}

}  // namespace

int commandMath(Runtime& rt) {
  if (readArguments(rt, kCommandMath) != 0) return -1;
  const VariableRef result = argumentReference(rt, 0);
  for (const RealSelector& selector : kRealSelectors) {
    if (hasArgument(rt, selector.descriptor)) return runRealSelector(rt, result, selector);
  }
  if (hasArgument(rt, 15)) return absoluteValue(rt, result);
  for (const RealSelector& selector : kLaterRealSelectors) {
    if (hasArgument(rt, selector.descriptor)) return runRealSelector(rt, result, selector);
  }
  if (hasArgument(rt, 20)) return randomInteger(rt, result);
  if (hasArgument(rt, 21)) return answerInteger(rt, result, crc32(argumentText(rt, 3)));
  // Without a selector the command succeeds and stores nothing.
  return 0;
}

int commandProject(Runtime& rt) {
  if (readArguments(rt, kCommandProject) != 0) return -1;
  if (!hasArgument(rt, 0) || !hasArgument(rt, 1)) return 0;
  // Only the variable numbers are used; a subscript in either argument has no effect.
  const uint32_t integers = argumentReference(rt, 0).number;
  const uint32_t reals = argumentReference(rt, 1).number;
  const ScriptVariable* integerArray = findVariable(rt, integers);
  const ScriptVariable* realArray = findVariable(rt, reals);
  const int64_t integerCount = integerArray ? integerArray->elementCount : 0;
  const int64_t realCount = realArray ? realArray->elementCount : 0;

  ProjectionInput in;
  for (int n = 1; n < 8; ++n) in.I[n] = n < integerCount ? readInteger(rt, integers, n) : 0;
  for (int n = 1; n < 28; ++n) in.R[n] = realElement(rt, reals, realCount, n);
  const ProjectionResult out = computeProjection(in);

  // Into a real array as they are, an integer array truncated, a text array not at
  // all (the store reports each).
  const double results[4] = {out.x, out.y, out.width, out.height};
  for (int i = 0; i < 4; ++i) {
    // A short array takes the results that fit: with 33 elements, 31 and 32 receive x and y, and
    // the width and height are dropped.
    if (31 + i < realCount) storeReal(rt, reals, 31 + i, results[i]);
  }
  return rt.app.stop ? -1 : 0;
}

}  // namespace tamsel
