#pragma once
// Builds expression bytecode by hand for tests and benchmarks: each instruction is
// an opcode byte, a u16 operand length and the operand.

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace tamsel::test {

struct Expression {
  std::vector<uint8_t> bytes;

  const uint8_t* data() const { return bytes.data(); }
  uint32_t size() const { return static_cast<uint32_t>(bytes.size()); }

  Expression& op(char opcode, const std::string& operand = {}) {
    bytes.push_back(static_cast<uint8_t>(opcode));
    bytes.push_back(static_cast<uint8_t>(operand.size()));
    bytes.push_back(static_cast<uint8_t>(operand.size() >> 8));
    bytes.insert(bytes.end(), operand.begin(), operand.end());
    return *this;
  }
  // The smallest push instruction that holds the value.
  Expression& integer(int64_t value) {
    if (value >= INT8_MIN && value <= INT8_MAX) return op('B', le(value, 1));
    if (value >= INT16_MIN && value <= INT16_MAX) return op('W', le(value, 2));
    if (value >= INT32_MIN && value <= INT32_MAX) return op('I', le(value, 4));
    return op('L', le(value, 8));
  }
  Expression& real(double value) {
    int64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return op('F', le(bits, 8));
  }
  // A literal written between `delimiter`s as it stands in the script (backslashes
  // included).
  Expression& text(const std::string& written, char delimiter = '"') {
    return op('M', std::string(1, delimiter) + written + std::string(1, delimiter));
  }
  Expression& read(uint16_t number, char sigil = '$') { return op('H', variable(number, sigil)); }
  Expression& element(uint16_t number, std::initializer_list<int64_t> subscripts, char sigil = '$') {
    op('V', variable(number, sigil));
    bool first = true;
    for (int64_t s : subscripts) {
      if (!first) op(',');
      first = false;
      integer(s);
    }
    return op(')');
  }
  Expression& reference(uint16_t number, char sigil = '$') { return op('v', variable(number, sigil)); }

  static std::string le(int64_t value, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((static_cast<uint64_t>(value) >> (8 * i)) & 0xFF));
    return out;
  }
  static std::string variable(uint16_t number, char sigil) { return std::string(1, sigil) + le(number, 2); }
};

}  // namespace tamsel::test
