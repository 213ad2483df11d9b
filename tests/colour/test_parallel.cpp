// Splitting work over threads: every share runs exactly once on a thread of its own, also for
// callers at once and shares that start shares, or when no thread can start; the processor
// counts follow the CPU affinity.
#include "BitmapImageRep+HueShift.h"
#include "LWParallel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <sched.h>
#include <set>
#include <sys/resource.h>
#include <thread>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Runs every index of 12 and returns a bit per index that ran (each exactly once, else 0).
uint32_t indicesRun() {
  std::atomic<uint32_t> ran{0};
  std::atomic<bool> twice{false};
  LWRunOnThreads(12, [&](unsigned t, unsigned count) {
    if (count != 12) twice = true;
    if (ran.fetch_or(1u << t) & (1u << t)) twice = true;
  });
  return twice ? 0 : ran.load();
}

// count shares meet at a barrier rounds times; each round's completion checks that every share
// arrived. True when all rounds saw every share (which needs each share on a thread of its own).
bool sharesMeet(unsigned count, int rounds) {
  std::vector<int> arrivals(count, 0);
  int completed = 0;
  bool whole = true;
  auto end = [&]() noexcept {
    for (int a : arrivals) whole = whole && a == completed + 1;
    ++completed;
  };
  LWBarrier<decltype(end)> barrier(std::ptrdiff_t(count), end);
  LWRunOnThreads(count, [&](unsigned t, unsigned) {
    for (int r = 0; r < rounds; ++r) {
      ++arrivals[t];
      barrier.arrive_and_wait();
    }
  });
  return whole && completed == rounds;
}

// Gives up on a test that would otherwise hang: true when f ended within the time.
template <class F>
bool endsWithin(std::chrono::seconds limit, F f) {
  auto done = std::async(std::launch::async, f);
  if (done.wait_for(limit) == std::future_status::ready) return true;
  std::fprintf(stderr, "still waiting after %llds: the shares are stuck\n", (long long)limit.count());
  std::abort();
}

}  // namespace

TEST(Parallel, EveryShareRunsOnce) { EXPECT_EQ(indicesRun(), 0xFFFu); }

TEST(Parallel, SharesMeetAtABarrier) {
  bool met = false;
  endsWithin(std::chrono::seconds(60), [&] { met = sharesMeet(16, 50); });
  EXPECT_TRUE(met);
}

// The workers are kept between calls: a second call runs on the first one's threads.
TEST(Parallel, WorkersAreReused) {
  auto workerThreads = [] {
    std::mutex m;
    std::set<std::thread::id> ids;
    const std::thread::id caller = std::this_thread::get_id();
    LWBarrier<> allStarted(8);
    LWRunOnThreads(8, [&](unsigned, unsigned) {
      {
        std::lock_guard<std::mutex> lock(m);
        if (std::this_thread::get_id() != caller) ids.insert(std::this_thread::get_id());
      }
      allStarted.arrive_and_wait();
    });
    return ids;
  };
  const auto first = workerThreads();
  EXPECT_EQ(first.size(), 7u);
  EXPECT_EQ(workerThreads(), first);
}

// Callers at once each get threads of their own, also when their shares meet at barriers.
TEST(Parallel, CallersAtOnceEachGetTheirOwnThreads) {
  std::atomic<int> whole{0};
  endsWithin(std::chrono::seconds(60), [&] {
    std::vector<std::thread> callers;
    for (int c = 0; c < 6; ++c)
      callers.emplace_back([&, c] {
        for (int i = 0; i < 20; ++i)
          if (sharesMeet(unsigned(3 + (c + i) % 9), 5)) ++whole;
      });
    for (auto& t : callers) t.join();
  });
  EXPECT_EQ(whole.load(), 6 * 20);
}

// A caller never waits for another's work: while one call's share waits for a second call to
// end, the second runs on threads of its own.
TEST(Parallel, ACallNeverWaitsForAnothersShares) {
  bool ended = false;
  endsWithin(std::chrono::seconds(60), [&] {
    std::promise<void> firstRunning, secondEnded;
    std::thread first([&] {
      LWRunOnThreads(4, [&](unsigned t, unsigned) {
        if (t != 0) return;
        firstRunning.set_value();
        secondEnded.get_future().wait();
      });
    });
    firstRunning.get_future().wait();
    ended = sharesMeet(12, 3);
    secondEnded.set_value();
    first.join();
  });
  EXPECT_TRUE(ended);
}

// Shares that start shares: every inner call gets threads of its own and its barrier is met.
TEST(Parallel, NestedCallsRunEveryShare) {
  std::atomic<int> whole{0};
  endsWithin(std::chrono::seconds(60), [&] {
    LWBarrier<> outer(6);
    LWRunOnThreads(6, [&](unsigned, unsigned) {
      for (int i = 0; i < 4; ++i) {
        if (sharesMeet(5, 3)) ++whole;
        outer.arrive_and_wait();
      }
    });
  });
  EXPECT_EQ(whole.load(), 6 * 4);
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// Sanitizer builds cannot run under an address-space limit.
TEST(Parallel, SharesWhoseThreadsCannotStartRunOnTheCallersThread) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Room for the process as it is, not for any thread's 8 MB stack.
    FILE* f = std::fopen("/proc/self/statm", "r");
    unsigned long long pages = 0;
    if (!f || std::fscanf(f, "%llu", &pages) != 1) _exit(2);
    std::fclose(f);
    const rlim_t now = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE));
    rlimit r{now + (1u << 20), RLIM_INFINITY};
    if (setrlimit(RLIMIT_AS, &r) != 0) _exit(3);
    // The child may still start threads on the stacks its parent's threads left: hold them all.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::vector<std::thread> holders;
    for (;;) {
      try {
        holders.emplace_back([released] { released.wait(); });
      } catch (const std::exception&) {
        break;
      }
    }
    if (indicesRun() != 0xFFFu) _exit(1);
    // The shares without a thread are dropped from the barrier; the others still meet.
    std::atomic<unsigned> dropped{0}, late{0};
    int phases = 0;
    auto end = [&]() noexcept { ++phases; };
    LWBarrier<decltype(end)> barrier(6, end);
    LWRunShares(
        6,
        [&](unsigned) {
          for (int r = 0; r < 3; ++r) barrier.arrive_and_wait();
        },
        [&](unsigned) {
          ++dropped;
          barrier.arrive_and_drop();
        },
        [&](unsigned) { ++late; });
    release.set_value();
    for (auto& h : holders) h.join();
    _exit(dropped == 5 && late == 5 && phases == 3 ? 0 : 4);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the child died instead of running the work itself";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}
#endif

// Shares run with their caller's CPU affinity, whoever used the workers before.
TEST(Parallel, SharesRunWithTheCallersAffinity) {
  cpu_set_t all;
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  int first = 0;
  while (!CPU_ISSET(first, &all)) ++first;
  // Each share's processor count, the lowest and highest.
  auto counts = [] {
    std::atomic<unsigned> lo{~0u}, hi{0};
    LWRunOnThreads(6, [&](unsigned, unsigned) {
      const unsigned n = LWProcessorCount();
      for (unsigned v = lo; n < v && !lo.compare_exchange_weak(v, n);) {
      }
      for (unsigned v = hi; n > v && !hi.compare_exchange_weak(v, n);) {
      }
    });
    return std::pair<unsigned, unsigned>(lo, hi);
  };
  const unsigned everyCpu = unsigned(CPU_COUNT(&all));
  EXPECT_EQ(counts(), std::make_pair(everyCpu, everyCpu));
  std::pair<unsigned, unsigned> pinned{0, 0};
  std::thread probe([&] {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    if (sched_setaffinity(0, sizeof one, &one) == 0) pinned = counts();
  });
  probe.join();
  EXPECT_EQ(pinned, std::make_pair(1u, 1u));
  EXPECT_EQ(counts(), std::make_pair(everyCpu, everyCpu));
}

// The counts follow the thread's CPU affinity: one CPU allowed, one processor counted.
TEST(Parallel, ProcessorCountsFollowTheAffinity) {
  cpu_set_t all;
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  EXPECT_EQ(LWProcessorCount(), unsigned(CPU_COUNT(&all)));
  EXPECT_EQ(LWActiveProcessorCount(), uint64_t(CPU_COUNT(&all)));
  int first = 0;
  while (!CPU_ISSET(first, &all)) ++first;
  unsigned pinned = 0;
  uint64_t activePinned = 0;
  std::thread probe([&] {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    if (sched_setaffinity(0, sizeof one, &one) != 0) return;
    pinned = LWProcessorCount();
    activePinned = LWActiveProcessorCount();
  });
  probe.join();
  EXPECT_EQ(pinned, 1u);
  EXPECT_EQ(activePinned, 1u);
}
