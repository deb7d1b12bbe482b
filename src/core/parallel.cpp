/*
 * Runs a loop's indices on several threads that share one atomic counter; ThreadCap sets a
 * thread-local cap, restored on destruction, that lowers hardwareThreads on the calling thread.
 */
#include "core/parallel.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace vexilo::core {

namespace {
thread_local unsigned t_cap = 0;
}

unsigned machineThreads() { return std::max(1u, std::thread::hardware_concurrency()); }

unsigned hardwareThreads() { return t_cap ? std::min(t_cap, machineThreads()) : machineThreads(); }

ThreadCap::ThreadCap(unsigned threads) : previous_(t_cap) { t_cap = std::max(threads, 1u); }
ThreadCap::~ThreadCap() { t_cap = previous_; }

void parallelFor(std::size_t count, unsigned threads, const std::function<void(std::size_t)>& body) {
  std::atomic<std::size_t> next{0};
  const auto work = [&] {
    for (std::size_t i; (i = next.fetch_add(1)) < count;) body(i);
  };
  // The caller works too, so count 5 with threads 8 starts 4 helpers; count 0 starts none.
  const std::size_t helpers = std::min<std::size_t>(std::max(threads, 1u), count) - (count > 0);
  std::vector<std::jthread> pool;
  pool.reserve(helpers);
  for (std::size_t t = 0; t < helpers; ++t) pool.emplace_back(work);
  work();
}

}  // namespace vexilo::core
