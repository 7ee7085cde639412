#pragma once
// Facts about the machine that scripts may read: the local date and time and the
// physical memory. Values the system cannot give read as 0.

#include <cstdint>

namespace tamsel {

struct LocalTime {
  int year = 0;
  int month = 0;        // 1..12
  int day = 0;          // 1..31
  int weekday = 0;      // 0 = Sunday
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
};

// The local date and time now.
LocalTime localTimeNow();

struct MemoryStatus {
  uint64_t totalBytes = 0;      // physical memory
  uint64_t availableBytes = 0;  // physical memory free for new use
  int loadPercent = 0;          // share in use, 0..100
};

MemoryStatus memoryStatus();

}  // namespace tamsel
