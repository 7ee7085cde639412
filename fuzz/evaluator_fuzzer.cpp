// libFuzzer target: arbitrary bytes as the bytecode of an argument expression,
// evaluated by every entry over a small variable table. The first byte picks the
// value type and whether the evaluation is reference-only (as for a definition and
// as for an out-parameter). Whenever the code can
// be prepared, the prepared run must agree with the general one in integer
// arithmetic; a disagreement aborts.

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/runtime.h"
#include "fuzz_target.h"
#include "platform/files.h"
#include "platform/headless/headless_backend.h"
#include "script/evaluator.h"
#include "script/prepared_expression.h"
#include "script/variable_store.h"

namespace {

struct FuzzScript {
  std::string folder;
  std::unique_ptr<tamsel::Runtime> rt;

  FuzzScript() {
    folder = tamsel::makeTemporaryFolder("tamsel-evaluator-fuzz-");
    if (folder.empty()) throw std::runtime_error("no temporary folder");
    std::string error;
    rt = tamsel::createRuntime(tamsel::headlessBackend(), folder, error);
    if (!rt) throw std::runtime_error(error);
    tamsel::Runtime& r = *rt;
    tamsel::createVariableTable(r, 1010);
    shape(10, {});
    tamsel::defineReal(r, 10, 0.0);
    shape(92, {256});
    tamsel::defineString(r, 92, "");
    shape(93, {});
    tamsel::defineString(r, 93, "");
    // The integer parameters and results of a call level (no task runs: all 0).
    shape(50, {11});
    tamsel::defineInteger(r, 50, 0);
    shape(54, {11});
    tamsel::defineInteger(r, 54, 0);
    shape(1000, {});
    tamsel::defineInteger(r, 1000, 7);
    shape(1001, {});
    tamsel::defineReal(r, 1001, 2.5);
    shape(1002, {});
    tamsel::defineString(r, 1002, "text");
    shape(1003, {2, 3});
    tamsel::defineInteger(r, 1003, 1);
    shape(1004, {4});
    tamsel::defineString(r, 1004, "element");
  }
  ~FuzzScript() {
    rt.reset();
    tamsel::removeEmptyFolder(folder);
  }
  void shape(uint32_t number, std::initializer_list<int32_t> dimensions) {
    tamsel::ScriptVariable& v = *tamsel::findVariable(*rt, number);
    v.dimensionCount = static_cast<uint8_t>(dimensions.size());
    int i = 0;
    for (int32_t d : dimensions) v.dimensions[i++] = d;
  }
};

}  // namespace

TAMSEL_FUZZ_TARGET(evaluator) {
  static FuzzScript script;
  tamsel::Runtime& rt = *script.rt;
  if (size == 0) return 0;
  const uint8_t valueType = data[0] & 0x0F;
  const bool referenceOnly = (data[0] & 0x10) != 0;
  const uint8_t* code = data + 1;
  const uint32_t length = static_cast<uint32_t>(size - 1);

  rt.errors.reported.clear();
  rt.app.stop = false;
  tamsel::setEvaluatorMode(rt, (data[0] & 0x20) == 0);
  if (referenceOnly) {
    int64_t subscripts[8];
    tamsel::evaluateReference(rt, code, length, subscripts, 8);
    tamsel::evaluateTargetReference(rt, code, length);
    return 0;
  }
  char text[tamsel::kTextBufferSize];
  tamsel::evaluateInteger(rt, code, length, valueType);
  tamsel::evaluateReal(rt, code, length, valueType);
  tamsel::evaluateString(rt, text, code, length, valueType);

  std::vector<tamsel::PreparedStep> steps;
  tamsel::PreparedTexts texts;
  tamsel::PreparedExpression prepared;
  if (!tamsel::prepareExpression(code, length, steps, texts, prepared)) return 0;
  prepared.steps = steps.data();
  rt.errors.reported.clear();
  rt.app.stop = false;
  const int64_t general = tamsel::evaluateInteger(rt, code, length, 1);
  const tamsel::EvaluatorState& ev = rt.script.evaluator;
  const bool generalFailed = ev.failed;
  const uint16_t generalTop = ev.top;
  const tamsel::VariableRef a = ev.lastReference;
  int64_t fast = 0;
  if (!tamsel::runPreparedExpression(rt, prepared, fast)) return 0;
  const tamsel::VariableRef& b = ev.lastReference;
  if (generalFailed || fast != general || generalTop != ev.top || a.number != b.number || a.element != b.element ||
      a.sigil != b.sigil || a.isReference != b.isReference) {
    std::abort();
  }
  return 0;
}
