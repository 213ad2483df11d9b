// Hue shifts off the GUI thread, latest wins: one worker runs one shift at a time, a newer
// request replaces one not yet started, and each finished result is handed to the GUI thread
// unless a newer request comes first (then it is dropped before that one starts).
#pragma once

#include "BitmapImageRep.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

class QObject;

class ShiftRunner {
 public:
  using Shift = std::function<std::shared_ptr<BitmapImageRep>()>;
  struct Result {
    uint64_t generation = 0;
    std::shared_ptr<BitmapImageRep> image;  // null when the shift failed
  };
  // finished(result) runs on the GUI thread (the thread of context), through its event loop;
  // nothing is delivered once context is gone.
  ShiftRunner(QObject* context, std::function<void(const Result&)> finished);
  // Waits for a running shift to end; one not yet started is dropped.
  ~ShiftRunner();
  ShiftRunner(const ShiftRunner&) = delete;
  ShiftRunner& operator=(const ShiftRunner&) = delete;

  // Queues shift under generation, replacing a queued one that has not started, and drops a
  // finished result the GUI thread has not taken yet (it is stale now).
  void submit(uint64_t generation, Shift shift);
  // Drops the queued shift, if any (a running one finishes; its result carries its generation).
  void cancelPending();
  // Blocks until nothing is queued or running, and gives the newest result finished so far (its
  // image only while someone still holds it: the GUI thread, or the hand-over on its way there).
  std::optional<Result> waitUntilIdle();
  // Shifts started so far (for tests).
  uint64_t startedCount() const;

 private:
  void run();

  QObject* context_;
  std::function<void(const Result&)> finished_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::optional<std::pair<uint64_t, Shift>> pending_;
  bool running_ = false;
  bool stop_ = false;
  uint64_t started_ = 0;
  struct Latest {
    uint64_t generation;
    std::weak_ptr<BitmapImageRep> image;  // not kept alive here: a stale result goes at once
  };
  std::optional<Latest> latest_;
  // The finished result on its way to the GUI thread. Shared with the queued hand-over, which
  // takes it out; a newer request empties it, so a stale result never waits beside a new one.
  struct Handover {
    std::mutex mutex;
    std::optional<Result> result;
  };
  std::shared_ptr<Handover> handover_ = std::make_shared<Handover>();
  std::thread thread_;
};
