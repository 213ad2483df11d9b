// The one way the colour engine runs work on threads: shares on parked, reusable threads, as many
// as the processor count (the process's CPU affinity, at least 1) or the work allows, and the barrier they meet at.
#pragma once

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

inline unsigned LWProcessorCount() {
  cpu_set_t set;
  CPU_ZERO(&set);
  const int n = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
  return unsigned(std::max(1, n));
}

// One call's shares on the engine's parked workers: threads kept between calls, each running one
// share at a time. A worker is taken for one share and given back when it ends, so callers at
// once (and shares that start shares of their own) each get threads of their own and never wait
// for one another's work; when none is idle, one more is started.
class LWShareJob {
 public:
  using Share = void (*)(const void* body, unsigned share);
  // The shares run with the caller's CPU affinity, as threads it started would.
  LWShareJob(Share share, const void* body) : share_(share), body_(body) {
    CPU_ZERO(&affinity_);
    if (sched_getaffinity(0, sizeof affinity_, &affinity_) != 0) CPU_ZERO(&affinity_);
  }
  ~LWShareJob() { wait(); }
  LWShareJob(const LWShareJob&) = delete;
  LWShareJob& operator=(const LWShareJob&) = delete;

  // Runs share i on a worker of its own, starting now; false when no thread can be had.
  bool start(unsigned i);
  // Returns once every started share has ended.
  void wait();

  // For the worker.
  void run(unsigned i) const { share_(body_, i); }
  void ended();
  const cpu_set_t& affinity() const { return affinity_; }  // empty when unknown

 private:
  Share share_;
  const void* body_;
  cpu_set_t affinity_;
  std::mutex mutex_;
  std::condition_variable done_;
  std::atomic<unsigned> running_{0};
};

// Runs body(i) for every share i < count, each on a thread of its own at once but the last, which
// runs on the caller's; returns when all have ended. A share for which no thread can be had is
// first announced to unstarted(i) (so that a barrier can expect one fewer), then run by late(i)
// on the caller's thread once every started share has ended.
template <typename Body, typename Unstarted, typename Late>
void LWRunShares(unsigned count, Body body, Unstarted unstarted, Late late) {
  if (count == 0) return;
  std::vector<unsigned> failed;
  {
    LWShareJob job([](const void* b, unsigned i) { (*static_cast<const Body*>(b))(i); }, &body);
    for (unsigned i = 0; i + 1 < count; ++i) {
      if (!job.start(i)) {
        failed.push_back(i);
        unstarted(i);
      }
    }
    body(count - 1);
  }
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

struct LWNoCompletion {
  void operator()() noexcept {}
};

// A reusable barrier for the shares of one LWRunShares call: the last to arrive runs the
// completion before any is let go. Waiters spin briefly, then sleep. (libstdc++ 12's std::barrier
// left waiters asleep for milliseconds after the phase had ended, idling a share of the workers.)
template <class Completion = LWNoCompletion>
class LWBarrier {
 public:
  explicit LWBarrier(std::ptrdiff_t n, Completion c = Completion{}) : expected_(n), completion_(c) {}
  LWBarrier(const LWBarrier&) = delete;
  LWBarrier& operator=(const LWBarrier&) = delete;

  void arrive_and_wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    const uint64_t phase = phase_.load(std::memory_order_relaxed);
    if (++arrived_ >= expected_) {
      complete();
      lock.unlock();
      wake_.notify_all();
      return;
    }
    lock.unlock();
    // The others usually arrive within microseconds: a sleep would cost more than it saves.
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(100);
    do {
      for (int i = 0; i < 64; ++i)
        if (phase_.load(std::memory_order_acquire) != phase) return;
    } while (std::chrono::steady_clock::now() < until);
    lock.lock();
    wake_.wait(lock, [&] { return phase_.load(std::memory_order_relaxed) != phase; });
  }

  // For a share that will never arrive: this phase and the later ones expect one fewer.
  void arrive_and_drop() {
    std::unique_lock<std::mutex> lock(mutex_);
    --expected_;
    if (arrived_ >= expected_) {
      complete();
      lock.unlock();
      wake_.notify_all();
    }
  }

 private:
  void complete() {
    completion_();
    arrived_ = 0;
    phase_.fetch_add(1, std::memory_order_release);
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::ptrdiff_t expected_;
  std::ptrdiff_t arrived_ = 0;
  std::atomic<uint64_t> phase_{0};
  Completion completion_;
};
