// Splitting work over the processor count (the process's CPU affinity, at least 1) with
// joinable threads, for the colour table builder's passes.
#pragma once

#include <sched.h>

#include <algorithm>
#include <cstddef>
#include <exception>
#include <thread>
#include <vector>

inline unsigned LWProcessorCount() {
  cpu_set_t set;
  CPU_ZERO(&set);
  const int n = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
  return unsigned(std::max(1, n));
}

// Runs body(index, count) for every index below count on count threads (the caller's thread
// is the last) and joins them all. An index whose thread cannot start (no threads or memory
// left) runs on the caller's thread instead, as the hue shift does.
template <typename F>
void LWRunOnThreads(unsigned count, F body) {
  count = std::max(1u, count);
  std::vector<std::thread> pool;
  unsigned started = 0;
  try {
    pool.reserve(count - 1);
    for (; started + 1 < count; ++started) pool.emplace_back(body, started, count);
  } catch (const std::exception&) {
  }
  for (unsigned t = started; t + 1 < count; ++t) body(t, count);
  body(count - 1, count);
  for (std::thread& th : pool) th.join();
}

// Runs body(begin, end) over [0, n) in equal shares, on as many threads as give each at least
// minimumShare items (at most the processor count).
template <typename F>
void LWParallelFor(size_t n, size_t minimumShare, F body) {
  const size_t byShare = n / std::max<size_t>(1, minimumShare);
  const unsigned threads = unsigned(std::clamp<size_t>(byShare, 1, LWProcessorCount()));
  LWRunOnThreads(threads, [&](unsigned t, unsigned count) {
    const size_t share = n / count;
    body(t * share, t + 1 == count ? n : (t + 1) * share);
  });
}
