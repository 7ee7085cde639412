#include "commands/projection.h"

#include <cmath>

namespace tamsel {

ProjectionResult computeProjection(const ProjectionInput& in) {
  const auto& I = in.I;
  const auto& R = in.R;
  ProjectionResult out;
  if (I[7] != 0) {
    // With R[13] = 300, R[18] = 50 and R[16] = 200, x is 300 - 100 = 200.
    out.x = R[13] - R[18] * R[16] / 100;
    out.y = R[14] - R[19] * R[17] / 100;
    out.width = R[16];
    out.height = R[17];
    return out;
  }
  const double sx = R[20] / 100;
  const double sy = R[21] / 100;
  // Halved before conversion: 801 gives 400.
  const double cx = static_cast<double>(I[5] / 2);
  const double cy = static_cast<double>(I[6] / 2);
  // A sum of 100 doubles, -100 halves, 0 keeps the size.
  const double a = std::exp2((R[5] - R[8] + R[27]) / 100);
  double x = cx + R[11] * sx + (R[6] - R[9] - sx * R[3]) * a;
  double y = cy + R[12] * sy + (R[7] - R[10] - sy * R[4]) * a;
  double b = std::exp2((R[5] - R[15] + R[27]) / 100);
  if (I[1] != I[2]) {
    x += R[9] * a;
    y += R[10] * a;
    // Replaces b, so the size below changes too.
    if (I[4] != 0) {
      b = std::exp2((R[5] - R[24] + R[27]) / 100);
      x += ((R[13] + R[22]) * sx - R[18] - R[25]) * b;
      y += ((R[14] + R[23]) * sy - R[19] - R[26]) * b;
    } else {
      x += (R[13] * sx - R[18]) * b;
      y += (R[14] * sy - R[19]) * b;
    }
  }
  out.x = x + (100 - R[16]) * R[18] * b / 100;
  out.y = y + (100 - R[17]) * R[19] * b / 100;
  out.width = R[16] * b;
  out.height = R[17] * b;
  return out;
}

}  // namespace tamsel
