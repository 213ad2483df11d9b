// The shift worker thread and its hand-over to the GUI thread.
// One long-lived thread waits for work; the destructor drops what is pending and joins it.
#include "ShiftRunner.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>

ShiftRunner::ShiftRunner(QObject* context, std::function<void(const Result&)> finished)
    : context_(context), finished_(std::move(finished)), thread_([this] { run(); }) {}

ShiftRunner::~ShiftRunner() {
  {
    std::lock_guard<std::mutex> hold(mutex_);
    stop_ = true;
    pending_.reset();
  }
  wake_.notify_all();
  thread_.join();
}

void ShiftRunner::submit(uint64_t generation, Shift shift) {
  std::optional<Result> stale;
  {
    std::lock_guard<std::mutex> hold(handover_->mutex);
    stale.swap(handover_->result);
  }
  stale.reset();  // before the new shift makes its image
  {
    std::lock_guard<std::mutex> hold(mutex_);
    pending_.emplace(generation, std::move(shift));
  }
  wake_.notify_all();
}

void ShiftRunner::cancelPending() {
  std::lock_guard<std::mutex> hold(mutex_);
  pending_.reset();
  if (!running_) idle_.notify_all();
}

std::optional<ShiftRunner::Result> ShiftRunner::waitUntilIdle() {
  std::unique_lock<std::mutex> hold(mutex_);
  idle_.wait(hold, [this] { return !running_ && !pending_; });
  if (!latest_) return std::nullopt;
  return Result{latest_->generation, latest_->image.lock()};
}

uint64_t ShiftRunner::startedCount() const {
  std::lock_guard<std::mutex> hold(mutex_);
  return started_;
}

void ShiftRunner::run() {
  std::unique_lock<std::mutex> hold(mutex_);
  for (;;) {
    wake_.wait(hold, [this] { return stop_ || pending_; });
    if (stop_) return;
    auto job = std::move(*pending_);
    pending_.reset();
    running_ = true;
    ++started_;
    hold.unlock();
    Result result{job.first, job.second ? job.second() : nullptr};
    job.second = nullptr;  // the job's inputs (mask snapshot, table share) go now
    hold.lock();
    if (pending_ && !stop_) {
      // A newer shift waits: this result could only be dropped on arrival. It goes before the
      // next one is made, so no more than the shown result and the one in the making exist.
      hold.unlock();
      result.image.reset();
      hold.lock();
      running_ = false;
      continue;
    }
    running_ = false;
    latest_ = Latest{result.generation, result.image};
    if (!stop_) {
      {
        std::lock_guard<std::mutex> put(handover_->mutex);
        handover_->result = std::move(result);
      }
      // Queued through the context's event loop; Qt drops it if the context is destroyed first.
      // Each call takes what the hand-over holds then: the newest result, once.
      QPointer<QObject> context(context_);
      auto finished = finished_;
      QMetaObject::invokeMethod(
          context_,
          [context, finished, handover = handover_] {
            std::optional<Result> taken;
            {
              std::lock_guard<std::mutex> take(handover->mutex);
              taken.swap(handover->result);
            }
            if (taken && context) finished(*taken);
          },
          Qt::QueuedConnection);
    }
    if (!pending_) idle_.notify_all();
  }
}
