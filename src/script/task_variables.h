#pragma once
// System variables answered by the executor from the running task, the task tree
// and the script timers. Element indices of the slot variables are the slot
// numbers 1..10; anything else, and every read outside a task's turn, gives 0,
// 0.0 or "".
//   1    elements 1..4: script timers 1..4 in ms
//   48   counter of the innermost open loop
//   50, 51, 52  integer, real, text parameter of the current call level
//   54, 55, 56  integer, real, text value that the last RETURN to this level passed
//   58, 59, 60  integer, real, text start parameter (tasks have no text start
//               parameters: 60 is always "")
//   90   the running task's node name
//   91   number of children of the task tree's root

#include <cstddef>
#include <cstdint>

namespace tamsel {

struct Runtime;

int64_t scriptTimerValue(Runtime& rt, int64_t element);
int64_t innermostLoopCounter(Runtime& rt, int64_t element);
int64_t integerParameter(Runtime& rt, int64_t element);
double realParameter(Runtime& rt, int64_t element);
size_t textParameter(Runtime& rt, int64_t element, char* out, size_t capacity);
int64_t integerResult(Runtime& rt, int64_t element);
double realResult(Runtime& rt, int64_t element);
size_t textResult(Runtime& rt, int64_t element, char* out, size_t capacity);
int64_t integerStartParameter(Runtime& rt, int64_t element);
double realStartParameter(Runtime& rt, int64_t element);
size_t textStartParameter(Runtime& rt, int64_t element, char* out, size_t capacity);
size_t runningTaskName(Runtime& rt, int64_t element, char* out, size_t capacity);
int64_t rootTaskCount(Runtime& rt, int64_t element);

}  // namespace tamsel
