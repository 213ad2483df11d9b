// The engine's parked workers behind LWRunShares: started when first needed, woken for a share,
// spinning briefly after it before they sleep, and joined when the process exits.
#include "LWParallel.h"

#include <pthread.h>

#include <new>
#include <system_error>

namespace {

void spinPause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

// Calls often follow one another closely (the colour table's, then the shift's): a worker that
// has ended its share keeps looking for the next this long before it sleeps.
constexpr auto kIdleSpin = std::chrono::microseconds(200);
// A caller whose own share has ended looks this long for the others before it sleeps.
constexpr auto kEndSpin = std::chrono::microseconds(100);

// Spins until ready() or the time is up; returns ready().
template <class Ready>
bool spinUntil(Ready ready, std::chrono::microseconds time) {
  const auto until = std::chrono::steady_clock::now() + time;
  do {
    for (int i = 0; i < 64; ++i) {
      if (ready()) return true;
      spinPause();
    }
  } while (std::chrono::steady_clock::now() < until);
  return ready();
}

struct alignas(64) Worker {
  std::thread thread;
  std::mutex mutex;
  std::condition_variable wake;
  std::atomic<LWShareJob*> job{nullptr};  // set by the taker while the worker is idle
  unsigned share = 0;                     // written before job
  bool stop = false;                      // under mutex
  cpu_set_t affinity{};                   // the worker's own, as last set (empty: as started)
  Worker* nextOfAll = nullptr;            // under the pool's mutex
  Worker* nextIdle = nullptr;             // under the pool's mutex
};

class Pool {
 public:
  static Pool& instance() {
    static Pool pool;
    return pool;
  }

  // An idle worker, or a new one when none is idle; null when no thread can be had.
  Worker* take() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (closed_) return nullptr;
      if (Worker* w = idle_) {
        idle_ = w->nextIdle;
        return w;
      }
    }
    Worker* w = new (std::nothrow) Worker;
    if (!w) return nullptr;
    try {
      w->thread = std::thread([this, w] { run(w); });
    } catch (const std::system_error&) {
      delete w;
      return nullptr;
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!closed_) {
        w->nextOfAll = all_;
        all_ = w;
        return w;
      }
    }
    // The process is exiting: this one is not needed.
    stop(w);
    w->thread.join();
    delete w;
    return nullptr;
  }

  ~Pool() {
    Worker* all;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      closed_ = true;
      all = all_;
      all_ = idle_ = nullptr;
    }
    for (Worker* w = all; w; w = w->nextOfAll) stop(w);
    // A call racing with the exit may still hold a worker it took: the workers' memory stays.
    for (Worker* w = all; w; w = w->nextOfAll) w->thread.join();
    std::lock_guard<std::mutex> lock(mutex_);
    all_ = all;
  }

 private:
  Pool() {
    // A child forked while workers exist has none of their threads: it forgets them (their
    // memory stays, unowned) and starts its own when it needs them.
    pthread_atfork([] { instance().mutex_.lock(); }, [] { instance().mutex_.unlock(); },
                   [] {
                     Pool& p = instance();
                     p.all_ = p.idle_ = nullptr;
                     p.mutex_.unlock();
                   });
  }

  static void stop(Worker* w) {
    {
      std::lock_guard<std::mutex> lock(w->mutex);
      w->stop = true;
    }
    w->wake.notify_one();
  }

  void run(Worker* w) {
    for (;;) {
      LWShareJob* job = nullptr;
      auto ready = [&] { return (job = w->job.load(std::memory_order_acquire)) != nullptr; };
      if (!spinUntil(ready, kIdleSpin)) {
        std::unique_lock<std::mutex> lock(w->mutex);
        w->wake.wait(lock, [&] { return ready() || w->stop; });
        if (!job) return;
      }
      const unsigned share = w->share;
      w->job.store(nullptr, std::memory_order_relaxed);
      const cpu_set_t& wanted = job->affinity();
      if (CPU_COUNT(&wanted) > 0 && !CPU_EQUAL(&wanted, &w->affinity) &&
          sched_setaffinity(0, sizeof wanted, &wanted) == 0)
        w->affinity = wanted;
      job->run(share);
      // Idle again before the caller hears of the end, so that its next call finds this worker.
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!closed_) {
          w->nextIdle = idle_;
          idle_ = w;
        }
      }
      job->ended();
    }
  }

  std::mutex mutex_;
  Worker* all_ = nullptr;
  Worker* idle_ = nullptr;
  bool closed_ = false;
};

}  // namespace

bool LWShareJob::start(unsigned i) {
  Worker* w = Pool::instance().take();
  if (!w) return false;
  {
    std::lock_guard<std::mutex> lock(w->mutex);
    if (w->stop) return false;  // the process is exiting
    running_.fetch_add(1, std::memory_order_relaxed);
    w->share = i;
    w->job.store(this, std::memory_order_release);
  }
  w->wake.notify_one();
  return true;
}

void LWShareJob::ended() {
  // Under the mutex: the job cannot end (and go away) between the count and the notice.
  std::lock_guard<std::mutex> lock(mutex_);
  if (running_.fetch_sub(1, std::memory_order_acq_rel) == 1) done_.notify_all();
}

void LWShareJob::wait() {
  spinUntil([this] { return running_.load(std::memory_order_acquire) == 0; }, kEndSpin);
  // Always through the mutex, so that a worker still inside ended() has left it.
  std::unique_lock<std::mutex> lock(mutex_);
  done_.wait(lock, [this] { return running_.load(std::memory_order_acquire) == 0; });
}
