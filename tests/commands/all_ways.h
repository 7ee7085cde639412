#pragma once
// Differential runs of small assembled games: every script runs three ways, with
// the handlers chosen per command when the body loads, with each id's own
// handler only, and with the general evaluator as well; all must leave the same
// variables, messages, exit state and control state of the main task (its
// blocks, calls and, unless a fatal error stopped the program, their parameter
// and result slots).

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/frame.h"
#include "app/lifecycle.h"
#include "app/runtime.h"
#include "commands/command_table.h"
#include "graphics/node_tree.h"
#include "script/compiled_files.h"
#include "script/compiled_state.h"
#include "script/executor.h"
#include "script/script_task.h"
#include "script/variable_store.h"
#include "support/test_support.h"

namespace tamsel::test {

// Variables every script may use; the script follows SYSTEM_START.
extern const char* const kDeclarations;

std::string describeVariable(uint32_t number, const ScriptVariable& v);

// How a run executes LET and IF.
enum class Way {
  Chosen,   // the handlers chosen per command, as games run
  General,  // each id's own handler, with the prepared forms of the expressions
  Plain,    // each id's own handler and the general evaluator only
};

// One run of an assembled game in a fresh headless runtime.
class GameRun {
 public:
  GameRun(const test::TempFolder& game, Way way, int frames) : rt_(test::headlessRuntime(game.path())) {
    rt_->commands.instanceHandlers = way == Way::Chosen;  // before the first body loads
    started_ = startUp(*rt_) == 0;
    if (started_ && way == Way::Plain) dropPreparedForms();
    running_ = started_;
    for (int i = 0; running_ && i < frames; ++i) running_ = runFrame(*rt_) == 0;
  }

  Runtime& runtime() { return *rt_; }

  // Everything the two ways must agree on, one fact a line.
  std::string outcome() const {
    std::string out = "started " + std::to_string(started_) + " running " + std::to_string(running_) + " stop " +
                      std::to_string(rt_->app.stop) + " exit " + std::to_string(rt_->app.exitCode) + "\n";
    for (const auto& m : rt_->errors.reported) {
      out += "message " + std::to_string(m.code) + (m.fatal ? " fatal " : " ") + m.text + "\n";
    }
    const auto& table = rt_->script.variables.table;
    for (size_t n = kFirstUserVariable; n < table.size(); ++n) {
      if (table[n].type != kVariableUndefined) out += describeVariable(static_cast<uint32_t>(n), table[n]);
    }
    if (const ScriptTask* task = mainTask()) {
      out += "task pc " + std::to_string(task->pc) + " if " + std::to_string(task->ifDepth) + " loop " +
             std::to_string(task->loopDepth) + " call " + std::to_string(task->callDepth) + "\n";
      for (int k = 1; k <= task->ifDepth; ++k) {
        const IfLevel& level = task->ifLevels[k];
        out += " if level " + std::to_string(k) + ": " + std::to_string(level.start) + " " +
               std::to_string(level.end) + " " + std::to_string(level.savedLoopDepth) + "\n";
      }
      for (int k = 1; k <= task->loopDepth; ++k) {
        const LoopLevel& level = task->loopLevels[k];
        out += " loop level " + std::to_string(k) + ": " + std::to_string(level.start) + " " +
               std::to_string(level.end) + " " + std::to_string(level.counter) + " " + std::to_string(level.limit) +
               " " + std::to_string(level.savedIfDepth) + "\n";
      }
      // The call levels' slots, and the results of the level above; after a
      // fatal error nothing reads them, and a handler may have stopped filling
      // them at another point.
      for (int k = 1; !rt_->app.stop && k <= task->callDepth + 1 && k < kNestingLevels; ++k) {
        out += " call level " + std::to_string(k) + " parameters" + describeSlots(task->parameters[k]) + " results" +
               describeSlots(task->results[k]) + "\n";
      }
    } else {
      out += "no main task\n";
    }
    return out;
  }

  const ScriptTask* mainTask() const {
    TreeNode* node = mainTaskNode(*rt_);
    return node ? node->payloadAs<ScriptTask>() : nullptr;
  }

  // Commands of script 0 that run a handler of their own instead of their id's.
  int instanceHandlerCount() const {
    const auto& bodies = rt_->script.compiled.bodies;
    if (bodies.empty() || !bodies[0] || bodies[0]->failed) return 0;
    const ScriptBody& body = bodies[0]->body;
    int count = 0;
    for (int32_t i = 0; i < body.commandCount; ++i) {
      if (body.handlers[1][i] != handlerFor(*rt_, body.commandIds[i])) ++count;
    }
    return count;
  }

  int64_t integer(uint32_t number, int64_t element = 0) const { return readInteger(*rt_, number, element); }

 private:
  static std::string describeSlots(const ParameterSlot* slots) {
    std::string out;
    for (int i = 0; i < kParameterSlots; ++i) {
      const ParameterSlot& slot = slots[i];
      out += " " + std::to_string(slot.integer) + "/" + std::to_string(slot.real) + "/\"" + slot.text + "\"/" +
             std::to_string(slot.given);
    }
    return out;
  }

  // Script 0 goes on as a body that could not allocate its prepared forms:
  // every expression is evaluated from its code.
  void dropPreparedForms() {
    auto& bodies = rt_->script.compiled.bodies;
    ASSERT_FALSE(bodies.empty());
    ASSERT_TRUE(bodies[0]);
    bodies[0]->body.preparedExpressions = nullptr;
    TreeNode* node = mainTaskNode(*rt_);
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(node->payloadAs<ScriptTask>()->scriptNumber, 0);
    node->payloadAs<ScriptTask>()->body.preparedExpressions = nullptr;
  }

  std::unique_ptr<Runtime> rt_;
  bool started_ = false;
  bool running_ = false;
};

// Changes the command definitions a game is assembled with (argument kinds).
using DefinitionEdit = std::function<void(CommandDefinitionFile&)>;

// Runs `script` (after the declarations) each way and compares the outcomes.
// `check`, when given, sees the run with instance handlers; `specialised` says
// whether at least one command of the script must have a handler of its own.
void expectAllWaysAgree(const std::string& name, const std::string& script,
                        const std::function<void(GameRun&)>& check = nullptr, bool specialised = true,
                        const DefinitionEdit& edit = nullptr);

std::string replaceAll(std::string text, const std::string& from, const std::string& to);

}  // namespace tamsel::test
