#pragma once
// System variables 0..999: values the runtime answers when a script reads them.
// One table (system_variables.cpp) binds each number to the functions that answer
// it by kind; a number without a row reads as 0, 0.0 or "". A subsystem that gains
// state scripts must see adds or replaces one row there.
//
// The variable's record (declared by the variable definitions like every other
// variable) decides which of the three functions answers a read.

#include <cstddef>
#include <cstdint>
#include <string>

namespace tamsel {

struct Runtime;

// Writes the text into `out` (room for `capacity` bytes with the terminator,
// capacity >= 1) and returns the text's full length, which may exceed what fits.
using SystemTextFunction = size_t (*)(Runtime& rt, int64_t element, char* out, size_t capacity);
using SystemIntegerFunction = int64_t (*)(Runtime& rt, int64_t element);
using SystemRealFunction = double (*)(Runtime& rt, int64_t element);
// Stores: 0 done, -1 when the variable does not accept a value.
using SystemIntegerStore = int (*)(Runtime& rt, int64_t element, int64_t value);
using SystemTextStore = int (*)(Runtime& rt, int64_t element, const std::string& text);

struct SystemVariableFunctions {
  SystemIntegerFunction integer = nullptr;
  SystemRealFunction real = nullptr;
  SystemTextFunction text = nullptr;
  SystemIntegerStore storeInteger = nullptr;
  SystemTextStore storeText = nullptr;
};

// The functions bound to `number` (0..999); every field may be null.
const SystemVariableFunctions& systemVariable(uint32_t number);

int64_t readSystemInteger(Runtime& rt, uint32_t number, int64_t element);
double readSystemReal(Runtime& rt, uint32_t number, int64_t element);
size_t readSystemText(Runtime& rt, uint32_t number, int64_t element, char* out, size_t capacity);

// For the assignment command: 0 stored, -1 when the variable accepts no value of
// that kind (the caller reports).
int storeSystemInteger(Runtime& rt, uint32_t number, int64_t element, int64_t value);
int storeSystemText(Runtime& rt, uint32_t number, int64_t element, const std::string& text);

}  // namespace tamsel
