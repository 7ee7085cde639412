/*
 * Gives a test a fresh headless runtime with 1100 variable records, and short calls to define
 * variables, evaluate expressions and collect reported error codes. The define helpers write the
 * shape into the record first, because the store's define call takes the element count from it.
 * Everything works on the one runtime in rt, so reports pile up from call to call until
 * clearReports empties them.
 */
#pragma once
// A headless runtime with a variable table, and helpers to define variables and
// evaluate hand-built expressions.

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "script/evaluator.h"
#include "script/variable_store.h"
#include "script/expression_builder.h"
#include "support/test_support.h"

namespace tamsel::test {

class ScriptFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    rt = headlessRuntime(folder.path());
    ASSERT_EQ(createVariableTable(*rt, 1100), 0);
  }

  void setShape(uint32_t number, std::initializer_list<int32_t> dimensions) {
    // The result is used unchecked, so number must name a record of the table, 0 to 1099 here. An
    // empty list gives no dimensions, which makes a single value.
    ScriptVariable& v = *findVariable(*rt, number);
    v.dimensionCount = static_cast<uint8_t>(dimensions.size());
    int i = 0;
    for (int32_t d : dimensions) v.dimensions[i++] = d;
  }
  void defineInt(uint32_t number, int64_t value, std::initializer_list<int32_t> dimensions = {}) {
    setShape(number, dimensions);
    ASSERT_EQ(defineInteger(*rt, number, value), 0);
  }
  void defineDouble(uint32_t number, double value, std::initializer_list<int32_t> dimensions = {}) {
    setShape(number, dimensions);
    ASSERT_EQ(defineReal(*rt, number, value), 0);
  }
  void defineText(uint32_t number, const std::string& value, std::initializer_list<int32_t> dimensions = {}) {
    setShape(number, dimensions);
    ASSERT_EQ(defineString(*rt, number, value), 0);
  }

  int64_t integerOf(const Expression& e, uint8_t valueType = 1) {
    return evaluateInteger(*rt, e.data(), e.size(), valueType);
  }
  double realOf(const Expression& e, uint8_t valueType = 2) { return evaluateReal(*rt, e.data(), e.size(), valueType); }
  std::string textOf(const Expression& e, uint8_t valueType = 3) {
    // Filled with 'x' so that the check below proves the evaluator wrote the closing zero itself.
    std::vector<char> buffer(kTextBufferSize, 'x');
    const int32_t length = evaluateString(*rt, buffer.data(), e.data(), e.size(), valueType);
    EXPECT_EQ(buffer[static_cast<size_t>(length)], 0);
    return std::string(buffer.data(), static_cast<size_t>(length));
  }

  std::vector<uint32_t> codes() const {
    std::vector<uint32_t> result;
    for (const auto& m : rt->errors.reported) result.push_back(m.code);
    return result;
  }
  void clearReports() {
    rt->errors.reported.clear();
    rt->app.stop = false;
  }

  // Declared before rt and so destroyed after it: the directory outlives the runtime that was
  // created on its path.
  TempFolder folder;
  std::unique_ptr<Runtime> rt;
};

}  // namespace tamsel::test
