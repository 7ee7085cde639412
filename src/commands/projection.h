#pragma once
// The depth-scaled placement of the projection command: every 100 units of depth
// halve or double the scale.

#include <cstdint>

namespace tamsel {

// I[n] and R[n] are the parameters I1..I7 and R1..R27 (index 0 unused; elements
// the script's arrays do not have read as 0).
struct ProjectionInput {
  int64_t I[8] = {};
  double R[28] = {};
};

struct ProjectionResult {
  double x = 0.0;       // R31
  double y = 0.0;       // R32
  double width = 0.0;   // R33
  double height = 0.0;  // R34
};

ProjectionResult computeProjection(const ProjectionInput& in);

}  // namespace tamsel
