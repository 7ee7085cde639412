#pragma once
// The worker pool shared by the compositor's blend jobs and the presenter's and
// layer scaler's row jobs.
//
// A job is a row range [firstRow, endRow) of one kind; runJob cuts it into
// `workerCount` parts, part k getting rows first + k * R / N up to
// first + (k + 1) * R / N (integer division: with two workers and R odd, part 0 has
// floor(R / 2) rows), and returns when every part is done. The parts run on the
// pool's threads and on the calling thread (part 0), so a pool of N workers has
// N - 1 threads. Each part writes only its own rows; everything else a job reads
// must stay unchanged while it runs, which holds because the caller waits.
//
// Waking a sleeping thread takes tens of microseconds, so both sides spin for a
// short while before they sleep: a thread that has finished its part watches for
// the next job (the jobs of one frame follow each other within microseconds), and
// the caller watches for the parts to end. Jobs with a width and fewer than
// `splitThreshold` pixels (rows x width) still run whole on the calling thread:
// handing a part over costs more than the part saves below that size. Without
// started threads every job runs on the calling thread.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace tamsel {

struct Layer;
struct MaskWeights;
struct PrimitiveTable;

// Job kinds: 11 nearest-neighbour rows, 21 bilinear rows, 41 box-downscale rows of
// the scalers; 101 Plain, 102 Masked, 103 Alpha, 104 AlphaMasked blend jobs.
constexpr int32_t kJobNearestRows = 11;
constexpr int32_t kJobBilinearRows = 21;
constexpr int32_t kJobBoxDownscaleRows = 41;
constexpr int32_t kJobBlendPlain = 101;
constexpr int32_t kJobBlendMasked = 102;
constexpr int32_t kJobBlendAlpha = 103;
constexpr int32_t kJobBlendAlphaMasked = 104;

struct WorkerJob {
  int32_t workerIndex = 0;  // part number, set by runJob
  int32_t kind = 0;
  int32_t firstRow = 0;     // set by runJob for each part
  int32_t endRow = 0;       // exclusive
  int32_t width = 0;        // pixels per row (blend jobs: the clipped width); 0: the job is always split

  // Blend jobs.
  int32_t sourceX = 0, sourceY = 0;
  int32_t destinationX = 0, destinationY = 0;
  Layer* destination = nullptr;
  const Layer* source = nullptr;
  const Layer* mask = nullptr;
  const uint8_t* maskPixels = nullptr;
  const PrimitiveTable* primitives = nullptr;
  const MaskWeights* maskWeights = nullptr;
  int32_t opacity = 256;
  int32_t blendMode = 0;

  // Scaling jobs (positions in pixels, or hundredths for the bilinear rows).
  int32_t firstColumn = 0, endColumn = 0;
  int32_t sourceOriginX = 0, sourceOriginY = 0;
  int32_t sourceFarX = 0, sourceFarY = 0;
  int32_t sourceWidth = 0, sourceHeight = 0;
  int32_t destinationWidth = 0, destinationHeight = 0;
  uint8_t* destinationPixels = nullptr;
  const uint8_t* sourcePixels = nullptr;

  // Anything else a kind needs (tables of the scalers); read-only while it runs.
  const void* context = nullptr;
};

// Runs one part of a job.
using JobProcedure = void (*)(const WorkerJob& job);

struct WorkerPool {
  int workerCount = 1;             // parts per job
  int64_t splitThreshold = 65536;  // smaller jobs run whole on the calling thread

  // Threads and their hand-over, used by worker_pool.cpp only. generation and
  // pending change under the mutex but are also read without it by the waits
  // that spin before they sleep.
  std::vector<std::thread> threads;
  std::mutex mutex;
  std::condition_variable startSignal;
  std::condition_variable doneSignal;
  std::atomic<uint64_t> generation{0};  // one more for every job handed out
  std::atomic<int> pending{0};          // parts still running on threads
  bool stopping = false;
  JobProcedure procedure = nullptr;
  std::vector<WorkerJob> jobs;  // one per part

  WorkerPool() = default;
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;
  ~WorkerPool();
};

// Starts count - 1 threads (count at least 1); a pool already started is stopped first.
void startWorkers(WorkerPool& pool, int count);

// Wakes every thread with the stop request and waits for all of them to end.
void stopWorkers(WorkerPool& pool);

// Runs `procedure` over rows [job.firstRow, job.endRow) split into parts as above;
// each part gets a copy of `job` with its workerIndex, firstRow and endRow.
void runJob(WorkerPool& pool, const WorkerJob& job, JobProcedure procedure);

}  // namespace tamsel
