#pragma once
// The work of the layer-definition command: creating image and group layers,
// loading images into them, sharing records and setting the attributes of the
// Layer record. The command handler (commands/layer_commands.h) reads its
// arguments and hands them over as a LayerDefinition.

#include <cstdint>
#include <string>

namespace tamsel {

struct Runtime;

// Argument ids of the command, as its definition numbers them.
enum LayerDefinitionArgument : int {
  kDefinePath = 0,
  kDefineVisible = 1,
  kDefineOpacity = 2,
  kDefineX = 3,
  kDefineY = 4,
  kDefineWidth = 5,
  kDefineHeight = 6,
  kDefinePriority = 7,
  kDefineCapture = 13,
  kDefineGpuFirst = 14,  // 14..27: parameters of the GPU layer features
  kDefineGpuText = 26,   // the one text among them
  kDefineGpuLast = 27,
  kDefineKeepBuffer = 28,
  kDefineImageFile = 29,
  kDefineSharedLayer = 30,
  kDefineMaskImage = 31,
  kDefineMaskLevel = 33,
  kDefineMaskLayer = 34,
  kDefineMaskSoftness = 35,
  kDefineBlendMode = 36,
  kDefineArgumentCount = 37,
};

// AssignOperator of an argument.
enum : uint8_t { kAssignSet = 0, kAssignAdd = 1, kAssignSubtract = 2, kAssignMultiply = 3, kAssignDivide = 4 };

struct LayerArgument {
  bool present = false;
  uint8_t assignOperator = kAssignSet;
  int64_t value = 0;   // numeric arguments
  std::string text;    // string arguments (Shift-JIS)
};

struct LayerDefinition {
  std::string commandName;  // for messages
  LayerArgument arguments[kDefineArgumentCount];

  LayerArgument& operator[](int id) { return arguments[id]; }
  const LayerArgument& operator[](int id) const { return arguments[id]; }
};

// The operator applied to an attribute: set gives `value`; add limits the sum to
// `maximum`; subtract limits the difference to `minimum`; multiply and divide
// (truncating) limit to `maximum`, then to `minimum`; dividing by 0, or an unknown
// operator, keeps `current`. Arithmetic wraps around in 64 bits.
int64_t applyOperator(uint8_t op, int64_t current, int64_t value, int64_t minimum, int64_t maximum);

// Carries out one command: 0, or -1 after a reported error (the mask-size
// mismatch shows its message and stops the program as an error does).
int defineLayer(Runtime& rt, const LayerDefinition& definition);

}  // namespace tamsel
