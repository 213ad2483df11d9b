// Splitting work over threads: every share runs exactly once, also when no thread can start;
// the processor counts follow the CPU affinity.
#include "BitmapImageRep+HueShift.h"
#include "LWParallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <sched.h>
#include <sys/resource.h>
#include <thread>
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

}  // namespace

TEST(Parallel, EveryShareRunsOnce) { EXPECT_EQ(indicesRun(), 0xFFFu); }

#if !defined(__SANITIZE_ADDRESS__)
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
    _exit(indicesRun() == 0xFFFu ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the child died instead of running the work itself";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}
#endif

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
