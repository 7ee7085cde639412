#pragma once
// The variable utility command (id 84): number/text conversion, cutting and
// deleting parts of a text, width and case conversions, and resizing, inserting
// into and deleting from one-dimensional arrays.
//
// Arguments by descriptor index: 0 the source element and 1 the destination element
// (variable references), 2..15 switches and values:
//   6 convert between number and text (source and destination of different kinds)
//   3 cut out characters 4.. (count 5) into the destination, or into the source
//     when there is no destination
//   2 delete characters 4.. (count 5), stored likewise
//   11 to full width, 12 to half width, 7 ASCII upper case, 8 upper case with
//   full-width letters, 9 ASCII lower case, 10 lower case with full-width letters
//   13 resize the source array: its size combined with value 13 by the
//     argument's assignment operator (0 set, 1 add, 2 subtract, 3 multiply,
//     4 divide; a zero divisor keeps the size)
//   14 insert an empty element at value 14, the last element dropping out
//   15 delete the element at value 15, an empty element coming in at the end
// 6, 3 and 2 are tested in that order and end the command; the others run in the
// order 11 12 7 8 9 10 13 14 15 for every one present, each reading the source.
// Characters count a two-byte character once.
//
// Messages: 108200 (convert with two texts or two numbers), 108210 (text that is
// not a number), 108220 (a text operation on a number), 120010/120020 (cut: start
// at or past the end / count past the end), 120110/120120 (delete: likewise), all
// fatal; array operations on a variable that is not one-dimensional, and a new size
// below 1, show a plain message box and end the command.

#include <cstdint>

#include "script/evaluator_state.h"

namespace tamsel {

struct Runtime;

constexpr int kArrayOpDescriptors = 16;

struct ArrayOpArguments {
  bool present[kArrayOpDescriptors] = {};
  VariableRef source;                        // descriptor 0
  VariableRef destination;                   // descriptor 1 (zero when absent)
  int64_t values[kArrayOpDescriptors] = {};  // integer values; 4, 5, 13, 14 and 15 are read
  uint8_t resizeOperator = 0;                // assignment operator of descriptor 13
};

// 0, or -1 when the command ended early (after a message).
int arrayOperation(Runtime& rt, const ArrayOpArguments& args);

}  // namespace tamsel
