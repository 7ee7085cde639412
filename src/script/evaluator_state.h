#pragma once
// The expression evaluator's share of the script state: the value stack, the
// string slots and the side results of the last evaluation. One evaluator serves
// the whole program; it is not re-entrant.

#include <cstdint>
#include <memory>

namespace tamsel {

constexpr int kEvaluatorStackSize = 1024;      // stack entries per evaluation
constexpr int kStringSlotCount = 1024;         // slot 0 means "a number"; 1..1023 hold texts
constexpr int kTextBufferSize = 4096;          // every text buffer: 4095 bytes and a terminator
constexpr int kMaxTextLength = kTextBufferSize - 1;
constexpr int kMaxSubscriptLevels = 255;       // open array references at one time

// The variable element the last variable instruction designated.
struct VariableRef {
  uint32_t number = 0;
  int64_t element = 0;
  uint8_t sigil = 0;         // 1 for a back-quote sigil, 2 for '#', else 0
  uint8_t isReference = 0;   // set by a whole-variable reference (out-parameter)
};

struct SubscriptLevel {
  uint16_t start = 0;        // stack position of the level's placeholder
  uint32_t number = 0;
  uint8_t sigil = 0;
};

struct EvaluatorState {
  // Value stack: an entry is a number (entrySlot 0) in `integers` or `reals`, by the
  // arithmetic in force when it was pushed, or a text held in string slot entrySlot.
  int64_t integers[kEvaluatorStackSize] = {};
  double reals[kEvaluatorStackSize] = {};
  uint16_t entrySlot[kEvaluatorStackSize] = {};
  uint16_t top = 0;

  // 4096-byte text buffers, allocated on first use and kept for the run.
  std::unique_ptr<char[]> slots[kStringSlotCount];
  uint16_t slotLength[kStringSlotCount] = {};
  uint16_t nextSlot = 1;

  SubscriptLevel levels[kMaxSubscriptLevels];
  uint8_t depth = 0;

  uint8_t mode = 1;              // 1..4: integer/real arithmetic, number/text result
  bool integerMode = true;       // modes 1 and 3
  bool referenceOnly = false;    // resolve references without reading values
  bool loadMode = false;         // variable instructions fail (label resolution at load)

  // Side results, valid until the next evaluation.
  VariableRef lastReference;
  bool loadModeFailed = false;   // a variable instruction ran in load mode
  bool failed = false;           // the evaluation stopped early
  // A top-level element reference in reference-only mode leaves its subscripts on
  // the stack: positions subscriptStart .. subscriptStart + subscriptCount - 1.
  uint16_t subscriptStart = 0;
  uint16_t subscriptCount = 0;
};

}  // namespace tamsel
