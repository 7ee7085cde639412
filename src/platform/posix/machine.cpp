/*
 * Reads the local wall-clock time and the machine's memory figures from the system. The memory
 * status combines sysinfo for the total with /proc/meminfo for the available amount, and keeps its
 * default values when sysinfo fails.
 */
#include "platform/machine.h"

#include <sys/sysinfo.h>
#include <time.h>

#include <cstdio>

namespace tamsel {
namespace {

// "MemAvailable" of /proc/meminfo in bytes (free memory plus what the kernel can
// drop), or 0 where the kernel does not report it.
uint64_t availableFromMeminfo() {
  std::FILE* file = std::fopen("/proc/meminfo", "r");
  if (!file) return 0;
  char line[256];
  unsigned long long kib = 0;
  while (std::fgets(line, sizeof line, file)) {
    if (std::sscanf(line, "MemAvailable: %llu kB", &kib) == 1) break;
  }
  std::fclose(file);
  return static_cast<uint64_t>(kib) * 1024;
}

}  // namespace

LocalTime localTimeNow() {
  timespec now{};
  // One clock reading supplies both seconds and milliseconds, so the two cannot disagree around a
  // second's boundary.
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  LocalTime t;
  // tm counts years from 1900 and months from 0.
  t.year = local.tm_year + 1900;
  t.month = local.tm_mon + 1;
  t.day = local.tm_mday;
  t.weekday = local.tm_wday;
  t.hour = local.tm_hour;
  t.minute = local.tm_min;
  t.second = local.tm_sec;
  t.millisecond = static_cast<int>(now.tv_nsec / 1000000);
  return t;
}

MemoryStatus memoryStatus() {
  MemoryStatus status;
  struct sysinfo info {};
  if (sysinfo(&info) != 0) return status;
  const uint64_t unit = info.mem_unit ? info.mem_unit : 1;
  status.totalBytes = static_cast<uint64_t>(info.totalram) * unit;
  status.availableBytes = availableFromMeminfo();
  // freeram leaves out the cache that the kernel could drop, so this fallback reports less than
  // MemAvailable would.
  if (status.availableBytes == 0) status.availableBytes = static_cast<uint64_t>(info.freeram) * unit;
  // The check prevents a division by zero and an unsigned subtraction that wraps. With 8 GiB in
  // total and 2 GiB available the load is 75.
  if (status.totalBytes > 0 && status.availableBytes <= status.totalBytes) {
    status.loadPercent = static_cast<int>((status.totalBytes - status.availableBytes) * 100 / status.totalBytes);
  }
  return status;
}

}  // namespace tamsel
