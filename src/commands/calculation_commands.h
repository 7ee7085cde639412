#pragma once
// Mathematical functions, random numbers and the depth-scaled projection.
//
// Arguments (descriptor index):
//   MATH (46)     0 result variable; 1 x; 2 y; 3 text; the first present selector,
//                 in the order 4, 7, 10, 5, 8, 6, 9, 13, 11, 12, 14..21, computes:
//                 4 sin, 7 cos, 10 tan, 5 asin, 8 acos, 6 sinh, 9 cosh, 13 tanh,
//                 11 atan, 12 atan2(x, y), 14 square root, 15 absolute value (of an
//                 integer expression an integer), 16 e^x, 17 ln, 18 log10, 19 x^y,
//                 20 a random integer from x to y (either order, both included),
//                 21 the CRC-32 of the text (as label names are hashed)
//   PROJECT (47)  0 an integer array (I1..I7); 1 a real array (R3..R27 in, R31..R34
//                 out), both named as whole variables (commands/projection.h)
//
// Random numbers come from the scripts' MT19937 generator, seeded at start-up from
// the millisecond clock, so that a headless run (whose clock is virtual) draws the
// same numbers every time.

namespace tamsel {

struct Runtime;

int commandMath(Runtime& rt);
int commandProject(Runtime& rt);

}  // namespace tamsel
