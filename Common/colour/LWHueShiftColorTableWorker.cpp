// The colour-table worker of the hue shift (8-bit images): the thread bodies, and the choice of
// how the workers share the writes once they have estimated how many pixels change.
#include <atomic>
#include <cstdio>
#include <new>

#include "LWHueShiftTableWrites.h"

using namespace lw_hueshift;

void LWWriteColorToLocations(const uint8_t rgba[4], const LChColorTable* table, unsigned index, int maskToShow,
                             bool applyMaskToDisplay, const PixelManipulationOffsets& source,
                             const PixelManipulationOffsets& destination, const PixelManipulationOffsets& mask) {
  if (!table || index >= table->count || !table->colors || !table->locations) return;
  const color_table_lch_entry_info& e = table->colors[index];
  if (uint64_t(e.firstLocation) + e.locationCount > table->locationCount) return;
  if (destination.pixelsWide <= 0 || destination.pixelsHigh <= 0) return;
  const uint64_t hi = uint64_t(destination.pixelsHigh - 1) * uint64_t(destination.bytesPerRow) +
                      uint64_t(destination.pixelsWide - 1) * uint64_t(destination.bytesPerPixel) + 1;
  const uint32_t* first = table->locations + e.firstLocation;
  writeRangeByMask(rgba, first, first + e.locationCount, 0, hi, HueShiftDisplay(maskToShow), applyMaskToDisplay,
                   makeTarget(source, destination, mask));
}

namespace {


// A worker's writes, once the way of sharing them is chosen.
void writeShare(HueShiftThreadArgs* args, bool wait) {
  HueShiftTableSchedule& s = *args->table;
  if (s.chosen == HueShiftTableWrites::Bands) {
    computeAndSplitEntries(args);
    if (wait) s.phase.arrive_and_wait();
    writeBand(args);
  } else if (s.chosen == HueShiftTableWrites::ByPixel) {
    computePixelWords(args);
    if (wait) s.phase.arrive_and_wait();
    writeRows(args);
  } else if (s.chosen == HueShiftTableWrites::Patches) {
    computePatchEntries(args);
    if (wait) s.phase.arrive_and_wait();
    writePatches(args);
  } else {
    writeEntries(args);
  }
}

}  // namespace


void HueShiftTablePhaseEnd::operator()() noexcept {
  HueShiftTableSchedule& s = *schedule;
  if (s.chosen != HueShiftTableWrites::Automatic) return;
  // Writing a pixel through the table costs a few times copying it: while few change, patches
  // (or, with nothing to copy, by entry) write only those; else one pass in pixel order wins.
  const bool few = s.changedPixels.load(std::memory_order_relaxed) * 2 < s.pixels;
  LWChooseHueShiftTableWrites(&s, !few            ? HueShiftTableWrites::ByPixel
                                  : s.copySource ? HueShiftTableWrites::Patches
                                                 : HueShiftTableWrites::ByEntry);
}

void LWChooseHueShiftTableWrites(HueShiftTableSchedule* s, HueShiftTableWrites w) {
  if (w == HueShiftTableWrites::Patches) {
    if (s->patchable) {
      s->changeMarks.reset(new (std::nothrow) std::atomic<uint64_t>[(s->pixels + 63) / 64]());
      s->chunks.reset(new (std::nothrow) std::atomic<uint64_t>[s->workers]());
    }
    if (!s->changeMarks || !s->chunks) w = HueShiftTableWrites::Bands;
  }
  // Nothing to copy: only the changed pixels are written.
  if (!s->copySource && w == HueShiftTableWrites::Bands) w = HueShiftTableWrites::ByEntry;
  if (w == HueShiftTableWrites::ByPixel && !s->entryOfPixel) w = HueShiftTableWrites::ByEntry;
  if (w == HueShiftTableWrites::ByPixel) {
    s->pixelWords.reset(new (std::nothrow) uint32_t[s->count]);
    if (!s->pixelWords) w = HueShiftTableWrites::ByEntry;
    s->chunks.reset(new (std::nothrow) std::atomic<uint64_t>[s->workers]());  // none: each keeps to its band
  }
  if (w == HueShiftTableWrites::Bands) {
    s->bandEnds.reset(new (std::nothrow) uint32_t[s->count * s->workers]);
    if (!s->bandEnds) w = HueShiftTableWrites::ByEntry;
  }
  s->chosen = w;
}

void LWHueShiftColorTableThread(HueShiftThreadArgs* args) {
  std::printf("thread: %lu\n", static_cast<unsigned long>(args->index));
  if (args->table->chosen == HueShiftTableWrites::Automatic) {
    estimateChanges(args);
    args->table->phase.arrive_and_wait();
  }
  writeShare(args, true);
}

void LWHueShiftColorTableFinish(HueShiftThreadArgs* args) {
  // Every started worker has been joined: what is left runs here, one step after the other.
  if (args->table->chosen == HueShiftTableWrites::Automatic) {
    estimateChanges(args);
    HueShiftTablePhaseEnd{args->table}();
  }
  writeShare(args, false);
}
