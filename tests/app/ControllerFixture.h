// A view controller with builders the test runs by hand, in the order it chooses, and a shift
// that records the settings it was given; user defaults in a private INI file.
#pragma once

#include "TintamarVC.h"
#include "UndoManager.h"
#include "UserDefaults.h"

#include "TestBitmaps.h"

#include <QColor>
#include <QCoreApplication>
#include <QPalette>
#include <QTemporaryDir>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <vector>

struct ManualBuilders {
  struct Job {
    enum Kind { Gamut, Table } kind;
    std::function<void()> run;
  };
  std::deque<Job> jobs;  // started, not yet run
  std::atomic<int> gamutsBuilt{0}, tablesBuilt{0};
  std::atomic<int> tablesAlive{0};  // tables built and not yet freed
  bool failTable = false;

  std::mutex shiftMutex;
  std::vector<HueShiftParameters> shifts;  // every shift the engine was asked for
  // When set, a shift waits until the test opens the gate.
  bool gated = false;
  bool gateOpen = false;
  int waiting = 0;
  std::condition_variable gate;

  // A marker the fake table carries so that its freeing can be counted.
  struct TableToken {
    std::atomic<int>* alive;
    explicit TableToken(std::atomic<int>* a) : alive(a) { ++*alive; }
    ~TableToken() { --*alive; }
  };

  TintamarBuilders builders() {
    TintamarBuilders b = TintamarBuilders::standard();
    const TintamarBuilders real = TintamarBuilders::standard();
    b.start = [this](std::function<void()> job) { pending.push_back(std::move(job)); };
    b.buildGamut = [this, real](const std::shared_ptr<const ColorSpace>& space, int64_t model) {
      ++gamutsBuilt;
      return real.buildGamut(space, model);
    };
    b.buildTable = [this, real](const std::shared_ptr<BitmapImageRep>& source, double gamma, int64_t model) {
      ++tablesBuilt;
      if (failTable) return TableAndSpectrum{};
      TableAndSpectrum t = real.buildTable(source, gamma, model);
      // Tie a counted token to the table's storage by aliasing a shared pointer onto it.
      auto token = std::make_shared<TableToken>(&tablesAlive);
      auto storage = t.table.storage;
      t.table.storage = std::shared_ptr<const LChColorTable::Storage>(
          storage.get(), [storage, token](const LChColorTable::Storage*) {});
      return t;
    };
    b.shift = [this, real](const std::shared_ptr<BitmapImageRep>& source, const HueShiftParameters& p) {
      std::unique_lock<std::mutex> hold(shiftMutex);
      shifts.push_back(p);
      shifts.back().colorTable = LChColorTable{};  // the record is kept; the table's share is not
      if (gated) {
        ++waiting;
        gate.notify_all();
        gate.wait(hold, [this] { return gateOpen; });
        --waiting;
      }
      hold.unlock();
      return real.shift(source, p);
    };
    return b;
  }

  // The starter's queue: jobs in start order; the test runs them.
  std::deque<std::function<void()>> pending;
  void runJob(size_t index) {
    auto job = std::move(pending.at(index));
    pending.erase(pending.begin() + long(index));
    job();
  }
  void runAll() {
    while (!pending.empty()) runJob(0);
  }
  size_t shiftCount() {
    std::lock_guard<std::mutex> hold(shiftMutex);
    return shifts.size();
  }
  void openGate() {
    std::lock_guard<std::mutex> hold(shiftMutex);
    gateOpen = true;
    gate.notify_all();
  }
  void waitUntilAShiftWaits() {
    std::unique_lock<std::mutex> hold(shiftMutex);
    gate.wait(hold, [this] { return waiting > 0; });
  }
};

// Delivers what builders and shifts handed back to the GUI thread.
inline void deliver() {
  for (int i = 0; i < 3; ++i) QCoreApplication::sendPostedEvents();
}

class ControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    defaults = std::make_unique<UserDefaults>(dir.filePath("defaults.ini"));
    vc = std::make_unique<TintamarVC>(nullptr, fake.builders(), defaults.get());
  }
  void TearDown() override {
    vc.reset();
    deliver();
  }
  // A small RGBA image with a red, a green and a blue column and a grey one.
  static std::shared_ptr<BitmapImageRep> image(int w = 8, int h = 4) {
    return test_bitmaps::filledBitmap(w, h, 4, [](int64_t x, int64_t, uint8_t* p) {
      static const uint8_t colours[4][3] = {{220, 30, 30}, {30, 200, 40}, {40, 50, 210}, {128, 128, 128}};
      const uint8_t* c = colours[x % 4];
      p[0] = c[0]; p[1] = c[1]; p[2] = c[2]; p[3] = 255;
    });
  }
  // Loads an image and runs its builders: the controller is Ready and the first shift handed over.
  void load(std::shared_ptr<BitmapImageRep> img = image()) {
    vc->setImageReps({img});
    fake.runAll();
    deliver();
    vc->waitForCurrentResult();
  }

  QTemporaryDir dir;
  ManualBuilders fake;
  std::unique_ptr<UserDefaults> defaults;
  std::unique_ptr<TintamarVC> vc;
};

// The controller with an undo manager, for tests of what each change registers.
class UndoControllerTest : public ControllerTest {
 protected:
  void SetUp() override {
    ControllerTest::SetUp();
    undo = std::make_unique<UndoManager>();
    vc->setUndoManager(undo.get());
  }
  void TearDown() override {
    ControllerTest::TearDown();
    undo.reset();
  }
  std::unique_ptr<UndoManager> undo;
};

// The light palette given, or a dark one made from it, for renders under review.
inline QPalette reviewPalette(QPalette p, bool dark) {
  if (dark) {
    p.setColor(QPalette::Window, QColor(45, 45, 48));
    p.setColor(QPalette::WindowText, QColor(230, 230, 230));
    p.setColor(QPalette::Base, QColor(30, 30, 32));
    p.setColor(QPalette::Text, QColor(230, 230, 230));
    p.setColor(QPalette::Button, QColor(60, 60, 64));
    p.setColor(QPalette::ButtonText, QColor(230, 230, 230));
  }
  return p;
}
