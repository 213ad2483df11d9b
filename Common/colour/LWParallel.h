// The one way the colour engine runs work on threads: shares on joinable threads, as many as
// the processor count (the process's CPU affinity, at least 1) or the work allows.
#pragma once

#include <sched.h>

#include <algorithm>
#include <cstddef>
#include <system_error>
#include <thread>
#include <vector>

inline unsigned LWProcessorCount() {
  cpu_set_t set;
  CPU_ZERO(&set);
  const int n = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
  return unsigned(std::max(1, n));
}

// Runs body(i) for every share i < count, each on a thread of its own but the last, which runs
// on the caller's; joins them all. A share whose thread cannot be started is first announced to
// unstarted(i) (so that a barrier can expect one fewer), then run by late(i) on the caller's
// thread once every started share has ended.
template <typename Body, typename Unstarted, typename Late>
void LWRunShares(unsigned count, Body body, Unstarted unstarted, Late late) {
  if (count == 0) return;
  std::vector<std::thread> pool;
  std::vector<unsigned> failed;
  pool.reserve(count - 1);
  for (unsigned i = 0; i + 1 < count; ++i) {
    try {
      pool.emplace_back(body, i);
    } catch (const std::system_error&) {
      failed.push_back(i);
      unstarted(i);
    }
  }
  body(count - 1);
  for (std::thread& th : pool) th.join();
  for (unsigned i : failed) late(i);
}

// Runs body(index, count) on count threads (the caller's thread is the last) and joins them all;
// a share whose thread cannot be started runs on the caller's thread afterwards.
template <typename F>
void LWRunOnThreads(unsigned count, F body) {
  count = std::max(1u, count);
  auto share = [&body, count](unsigned t) { body(t, count); };
  LWRunShares(count, share, [](unsigned) {}, share);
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
