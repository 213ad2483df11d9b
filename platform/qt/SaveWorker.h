// One save's slow half on a thread of its own: its outcome is taken on the owner's thread once,
// when the worker posts it or at once by waiting, and never after the owner is gone.
#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <thread>

// Contract:
// - start(work, finish): work runs on a new thread; finish then runs on the context's thread
//   through its event loop, or inside wait(), whichever comes first, exactly once.
// - wait() joins the thread and runs finish now if it has not run. running() until finish ran.
// - The destructor joins the thread (work is never cut short) and finish does not run.
// - start() while running() first waits. Owner's thread only (work aside).
class SaveWorker {
 public:
  using Work = std::function<void()>;
  using Finish = std::function<void()>;

  explicit SaveWorker(QObject* context);
  ~SaveWorker();
  SaveWorker(const SaveWorker&) = delete;
  SaveWorker& operator=(const SaveWorker&) = delete;

  void start(Work work, Finish finish);
  bool running() const { return running_; }
  void wait();

 private:
  struct Shared;
  void deliver(uint64_t generation);

  QObject* context_;
  std::shared_ptr<Shared> shared_;
  std::thread thread_;
  Finish finish_;
  uint64_t generation_ = 0;
  bool running_ = false;
};
