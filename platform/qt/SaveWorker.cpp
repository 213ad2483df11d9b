// The save thread and the hand-over of its outcome: a queued call guarded by a lock the owner
// takes as it goes, so a worker never posts to an owner that no longer exists.
#include "SaveWorker.h"

#include <QMetaObject>
#include <mutex>
#include <utility>

struct SaveWorker::Shared {
  std::mutex mutex;
  SaveWorker* owner = nullptr;  // null once the owner is gone
};

SaveWorker::SaveWorker(QObject* context) : context_(context), shared_(std::make_shared<Shared>()) {
  shared_->owner = this;
}

SaveWorker::~SaveWorker() {
  {
    std::lock_guard<std::mutex> hold(shared_->mutex);
    shared_->owner = nullptr;
  }
  if (thread_.joinable()) thread_.join();
}

void SaveWorker::start(Work work, Finish finish) {
  wait();
  const uint64_t generation = ++generation_;
  finish_ = std::move(finish);
  running_ = true;
  thread_ = std::thread([shared = shared_, context = context_, work = std::move(work), generation] {
    if (work) work();
    std::lock_guard<std::mutex> hold(shared->mutex);
    if (!shared->owner) return;
    // Runs on the context's thread, where the owner lives and goes: it is checked again there.
    QMetaObject::invokeMethod(context, [shared, generation] {
      if (SaveWorker* owner = shared->owner) owner->deliver(generation);
    }, Qt::QueuedConnection);
  });
}

void SaveWorker::deliver(uint64_t generation) {
  if (generation != generation_ || !running_) return;
  wait();
}

void SaveWorker::wait() {
  if (!running_) return;
  if (thread_.joinable()) thread_.join();
  running_ = false;
  if (Finish finish = std::exchange(finish_, nullptr)) finish();
}
