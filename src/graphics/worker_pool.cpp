#include "graphics/worker_pool.h"

#include <chrono>

namespace tamsel {

namespace {

// How long a wait spins before it sleeps: longer than the gap between the jobs of
// one frame, far shorter than a frame.
constexpr auto kSpinTime = std::chrono::microseconds(200);

inline void relax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

// Spins until `done()` or kSpinTime has passed; true when done.
template <class Done>
bool spinUntil(Done done) {
  const auto end = std::chrono::steady_clock::now() + kSpinTime;
  for (;;) {
    for (int i = 0; i < 64; ++i) {
      if (done()) return true;
      relax();
    }
    if (std::chrono::steady_clock::now() >= end) return false;
  }
}

// A thread waits for the next job, runs its part and reports it done; it leaves
// when woken with the stop request.
// `seen` is the job count when the thread was started: jobs before it are not its own.
void workerLoop(WorkerPool& pool, int index, uint64_t seen) {
  for (;;) {
    spinUntil([&] { return pool.generation.load(std::memory_order_acquire) != seen; });
    WorkerJob job;
    JobProcedure procedure;
    {
      std::unique_lock<std::mutex> lock(pool.mutex);
      pool.startSignal.wait(lock, [&] { return pool.stopping || pool.generation.load() != seen; });
      if (pool.stopping) return;
      seen = pool.generation.load();
      job = pool.jobs[static_cast<size_t>(index)];
      procedure = pool.procedure;
    }
    procedure(job);
    if (pool.pending.fetch_sub(1, std::memory_order_acq_rel) == 1) {
      // Under the mutex, so that the caller cannot miss the signal between its
      // test of pending and its sleep.
      std::lock_guard<std::mutex> lock(pool.mutex);
      pool.doneSignal.notify_one();
    }
  }
}

}  // namespace

WorkerPool::~WorkerPool() { stopWorkers(*this); }

void startWorkers(WorkerPool& pool, int count) {
  stopWorkers(pool);
  pool.workerCount = count < 1 ? 1 : count;
  pool.jobs.assign(static_cast<size_t>(pool.workerCount), WorkerJob{});
  pool.stopping = false;
  for (int i = 1; i < pool.workerCount; ++i) pool.threads.emplace_back(workerLoop, std::ref(pool), i, pool.generation.load());
}

void stopWorkers(WorkerPool& pool) {
  {
    std::lock_guard<std::mutex> lock(pool.mutex);
    pool.stopping = true;
  }
  pool.startSignal.notify_all();
  for (std::thread& thread : pool.threads) thread.join();
  pool.threads.clear();
}

void runJob(WorkerPool& pool, const WorkerJob& job, JobProcedure procedure) {
  const int64_t rows = static_cast<int64_t>(job.endRow) - job.firstRow;
  if (rows <= 0) return;
  const int parts = static_cast<int>(pool.threads.size()) + 1;
  if (parts == 1 || (job.width > 0 && rows * job.width < pool.splitThreshold)) {
    WorkerJob whole = job;
    whole.workerIndex = 0;
    procedure(whole);
    return;
  }
  auto partJob = [&](int k) {
    WorkerJob part = job;
    part.workerIndex = k;
    part.firstRow = static_cast<int32_t>(job.firstRow + k * rows / parts);
    part.endRow = static_cast<int32_t>(job.firstRow + (k + 1) * rows / parts);
    return part;
  };
  {
    std::lock_guard<std::mutex> lock(pool.mutex);
    for (int k = 1; k < parts; ++k) pool.jobs[static_cast<size_t>(k)] = partJob(k);
    pool.procedure = procedure;
    pool.pending.store(parts - 1);
    pool.generation.fetch_add(1, std::memory_order_release);
  }
  pool.startSignal.notify_all();
  procedure(partJob(0));
  if (spinUntil([&] { return pool.pending.load(std::memory_order_acquire) == 0; })) return;
  std::unique_lock<std::mutex> lock(pool.mutex);
  pool.doneSignal.wait(lock, [&] { return pool.pending.load() == 0; });
}

}  // namespace tamsel
