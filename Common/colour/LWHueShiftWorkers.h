// The two worker bodies of the hue shift and what the workers of one shift share: the
// colour-table worker (8-bit images) and the row worker (16-bit images).
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "BitmapImageRep+HueShift.h"
#include "HueShiftParameters.h"
#include "LChColorTable.h"
#include "LWColorRecords.h"
#include "LWHueShiftSelection.h"
#include "LWParallel.h"
#include "PixelManipulationOffsets.h"

// Entry states after phase one.
enum : uint8_t { kEntryUnchanged = 0, kEntryChanged = 1, kEntryInvalid = 2 };

struct HueShiftTableSchedule;
struct LWRowLanes;

// The workers of one shift meet at the engine's barrier.
template <class Completion = LWNoCompletion>
using HueShiftBarrier = LWBarrier<Completion>;

// The 8-bit sample of a linear value as the workers write it, byte = round(255 clamp(v^gamma)),
// found among the linear values where each byte begins instead of by a pow. Values within a
// small window around one of those (where pow's rounding might matter) and negative ones take
// the pow, so every byte is the same.
struct HueShiftByteThresholds {
  double gamma = 1.0;
  double window = 0.0;   // relative; 0: not filled, every value takes the pow
  double start[256]{};   // start[b]: the smallest value whose byte is b or more (start[0] = 0)
  // Where the search for a value's byte starts, by the value's exponent and first mantissa bits
  // (128 keys a binade, the top 64 binades up to 1): firstByte[k] is the last byte whose start is
  // at most the smallest value of key guessKey0 + k. From there a step or two finds the byte.
  static constexpr int kKeyShift = 45;
  static constexpr uint64_t kMaxKeys = 64 * 128;
  uint64_t guessKey0 = 0;
  uint64_t guessKeys = 0;  // 0: none, every value is searched
  uint8_t firstByte[kMaxKeys]{};
};
void LWFillHueShiftByteThresholds(HueShiftByteThresholds* t, double gamma);

// Runs once when every worker has reached the barrier: decides how the writes are shared.
struct HueShiftTablePhaseEnd {
  HueShiftTableSchedule* schedule;
  void operator()() noexcept;
};

// Shared by the colour-table workers of one shift. When the driver leaves the choice open, the
// workers first estimate how many pixels change. Then either bands (the entries' colours and where
// each changed entry's pixels fall into the workers' bands, then each worker copies and writes its
// own band), by entry (entries claimed in chunks, each computed and written to all its pixels) or
// by pixel (the entries' colours, then the bands written in pixel order through the table's
// index, in chunks that a worker done with its own band takes from the others').
struct HueShiftTableSchedule {
  explicit HueShiftTableSchedule(uint64_t n) : workers(n), phase(std::ptrdiff_t(n), HueShiftTablePhaseEnd{this}) {}

  // --- Set by the driver before the workers start; only read after. ---
  uint64_t workers;
  uint64_t count = 0;  // entries
  const color_table_lch_entry_info* colors = nullptr;
  const uint32_t* locations = nullptr;
  uint64_t locationCount = 0;
  const uint32_t* entryOfPixel = nullptr;  // the table's index, when it has one
  uint64_t pixels = 0;
  // The destination is a fresh bitmap: every byte of the source must reach it.
  bool copySource = false;
  // The layout and display allow patches (LWHueShiftCanPatch) and the table has its index.
  bool patchable = false;
  // workers + 1 byte offsets within a plane: band i is [bandStart[i], bandStart[i + 1]); the last
  // one ends just after the last pixel's first byte.
  std::vector<uint64_t> bandStart;
  uint64_t planeBytes = 0;
  int64_t planes = 1;
  Matrix3x3 xyzToRgb{};
  HueShiftByteThresholds bytes;  // filled unless alpha is premultiplied
  // Set when the entries' LCh shift runs in vector lanes.
  const LWRowLanes* lanes = nullptr;
  // The runs of entries whose hue may lie in the selected range (the entries are sorted by hue);
  // every other entry is unselected. Empty when every entry may be selected.
  std::vector<std::pair<uint64_t, uint64_t>> candidates;

  // --- Set once, by the driver or by the last worker to reach the barrier (the phase end): the
  // way of writing and the arrays that way needs. ---
  HueShiftTableWrites chosen = HueShiftTableWrites::Automatic;
  // Bands: (workers x count) the index in locations where each entry's pixels of band i end.
  std::unique_ptr<uint32_t[]> bandEnds;
  // By pixel into a new destination without a mask: per entry, the four bytes its pixels get
  // (valid when no entry is invalid).
  std::unique_ptr<uint32_t[]> pixelWords;
  // Patches: one bit for each pixel (y * pixelsWide + x), set for those that change.
  std::unique_ptr<std::atomic<uint64_t>[]> changeMarks;

  // --- Written by the workers, each entry (and each band's slice of bandEnds) by the one worker
  // that claimed it. ---
  std::unique_ptr<uint8_t[][4]> colorBytes;  // the entry's display colour's bytes
  std::unique_ptr<uint8_t[]> state;          // kEntryUnchanged, kEntryChanged or kEntryInvalid

  // --- Shared counters, updated atomically by every worker. ---
  std::atomic<bool> anyInvalid{false};
  // By pixel and patches: per band, the chunks of it claimed so far.
  std::unique_ptr<std::atomic<uint64_t>[]> chunks;
  std::atomic<uint64_t> nextEntry{0};
  std::atomic<uint64_t> nextSample{0};
  std::atomic<uint64_t> nextWrite{0};
  std::atomic<uint64_t> changedPixels{0};
  HueShiftBarrier<HueShiftTablePhaseEnd> phase;
};

// Shared by the row workers of one shift: first the table of linear values of the 16-bit samples
// (when no alpha has to be divided out first), then the rows, both claimed in chunks. The rows
// wait for the table's last chunk, not for every worker: one that starts late holds nobody up.
struct HueShiftRowSchedule {
  explicit HueShiftRowSchedule(uint64_t n) : workers(n) {}

  uint64_t workers;
  uint64_t rows = 0;
  double gamma = 1.0;  // the source description's
  std::vector<double> linearOfSample;  // empty: read each pixel with LWReadPixelLinear
  std::atomic<uint64_t> nextSample{0};
  std::atomic<uint64_t> decodedSamples{0};  // of the table, so far
  std::mutex decodedMutex;
  std::condition_variable decodedAll;
  bool copySource = false;
  Matrix3x3 rgbToXyz{};
  Matrix3x3 xyzToRgb{};
  std::atomic<uint64_t> nextRow{0};
};

// One worker's arguments, owned by the driver for the duration of the call.
struct HueShiftThreadArgs {
  PixelManipulationOffsets source;
  PixelManipulationOffsets destination;
  // The exclusion mask: pixelsWide, pixelsHigh, bytesPerRow and bitmapData; bitmapData null without one.
  PixelManipulationOffsets mask;
  // The normalised record and what the per-colour functions derive from it alone.
  HueShiftParameters parameters;
  LWHueShiftConstants constants;
  uint64_t index = 0;
  HueShiftTableSchedule* table = nullptr;
  HueShiftRowSchedule* rows = nullptr;
};

// The runs [first, second) of the entries (sorted by component 0, the hue) whose hue may lie in
// the normalised record's hue range, its falloffs included, once moved by whole periods; false
// when that range spans a whole period (every entry may be selected).
bool LWHueShiftCandidateEntries(const HueShiftParameters& p, const color_table_lch_entry_info* colors, uint64_t count,
                                std::vector<std::pair<uint64_t, uint64_t>>* runs);

// Settles how the writes are shared (Automatic: decided by the workers' estimate): Bands for
// Patches that cannot be had, ByEntry when the destination needs no copy or the bands' table
// cannot be had.
void LWChooseHueShiftTableWrites(HueShiftTableSchedule* s, HueShiftTableWrites w);

// The thread bodies. Each prints "thread: <index>" to standard output first.
void LWHueShiftColorTableThread(HueShiftThreadArgs* args);
void LWHueShiftRowsThread(HueShiftThreadArgs* args);

// For the driver, when worker args->index could not be started: its share, once every started
// worker has been joined.
void LWHueShiftColorTableFinish(HueShiftThreadArgs* args);
// The decoding table's chunks still unclaimed, then the wait for the others' to be done; the
// rows' chunks still unclaimed.
void LWHueShiftRowsDecodeTable(HueShiftRowSchedule& s);
void LWHueShiftRows(HueShiftThreadArgs* args);

// Whether patches can write this shift: interleaved samples, and a display that leaves unselected
// pixels as they are.
bool LWHueShiftCanPatch(const PixelManipulationOffsets& src, HueShiftDisplay mode);

// Asks for huge pages for [p, p + n): fewer page faults and TLB misses for scattered writes.
void LWPreferHugePages(uint8_t* p, uint64_t n);

// Writes one shifted colour to every pixel of table entry index (8-bit images), by display mode
// and exclusion mask. Locations outside the destination are skipped.
void LWWriteColorToLocations(const uint8_t rgba[4], const LChColorTable* table, unsigned index, int maskToShow,
                             bool applyMaskToDisplay, const PixelManipulationOffsets& source,
                             const PixelManipulationOffsets& destination, const PixelManipulationOffsets& mask);
