// Work spread over threads: the items of a list taken in turn by up to `threads` workers.
#pragma once

#include <cstddef>
#include <functional>

namespace vexilo::core {

// The number of threads the machine runs at once (at least 1).
unsigned machineThreads();
// The same, or fewer under a ThreadCap.
unsigned hardwareThreads();

// While it lives, hardwareThreads() answers at most `threads` on this thread: work already spread
// over every core (one input a core) does not spread each item again.
class ThreadCap {
 public:
  explicit ThreadCap(unsigned threads);
  ~ThreadCap();
  ThreadCap(const ThreadCap&) = delete;
  ThreadCap& operator=(const ThreadCap&) = delete;

 private:
  unsigned previous_;
};

// Calls `body(i)` once for every i below `count`, on up to `threads` threads (the calling one
// among them), each taking the next index not yet taken; returns when all calls have.
// `body` must not throw.
void parallelFor(std::size_t count, unsigned threads, const std::function<void(std::size_t)>& body);

}  // namespace vexilo::core
