// The entries of an 8-bit shift: each distinct colour's state and display bytes, in batches
// where the LCh models allow, only for entries whose hue the range can select; and the estimate
// of how many pixels will change.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "LWHueShiftByteSearch.h"
#include "LWHueShiftTableLanes.h"
#include "LWHueShiftTableWrites.h"

namespace lw_hueshift {

namespace {


// The entry's display colour as bytes; false when nothing is to be written for it.
bool entryColorBytes(const color_table_lch_entry_info& entry, const HueShiftParameters* p, const LWHueShiftConstants& k,
                     const PixelManipulationOffsets& src, const Matrix3x3* xyzToRgb, const HueShiftByteThresholds& t,
                     uint8_t out[4]) {
  const ColorModel model = LWHueShiftModel(*p);
  ModelColor m = modelColorFromComponents(entry.components, model);
  if (LWShowsWeight(LWHueShiftDisplayMode(*p))) {
    double w = shiftModelColor(&m, model, p, k, false);
    const ColorRecord grey{{w, w, w, 1.0}};
    LWRGBAToBytes(grey.c, out);
    return true;
  }
  ColorRecord rgb;
  if (!(shiftedDisplayColor(&m, model, p, k, xyzToRgb, Path::ColorTable, &rgb) > 0.0)) return false;
  if (src.alphaPremultiplied) {
    LWPowGammaRGB(&rgb, p->imageGamma);
    LWPremultiplyRGBA(&rgb);
    LWClampRGBA(&rgb);
    LWRGBAToBytes(rgb.c, out);
    return true;
  }
  for (int i = 0; i < 3; ++i) out[i] = byteOf(rgb.c[i], t);
  double a = rgb.c[3];
  LWClampInPlace(&a, 0.0, 1.0);
  out[3] = uint8_t(lw_detail::roundToScale(a, 255.0));
  return true;
}


// One entry's state and display colour.
inline void computeEntry(HueShiftTableSchedule& s, const HueShiftThreadArgs* args, uint64_t e) {
  const color_table_lch_entry_info& entry = s.colors[e];
  if (uint64_t(entry.firstLocation) + entry.locationCount > s.locationCount) s.state[e] = kEntryInvalid;
  else if (entryColorBytes(entry, &args->parameters, args->constants, args->source, &s.xyzToRgb, s.bytes, s.colorBytes[e])) s.state[e] = kEntryChanged;
  else s.state[e] = kEntryUnchanged;
}

// Whether the entries' colours can go through the shift in batches: the LCh models in the
// shifted-image display, with bytes found among the thresholds.
bool batchable(const HueShiftTableSchedule& s, const HueShiftThreadArgs* args) {
  const HueShiftParameters& p = args->parameters;
  return isLCh(LWHueShiftModel(p)) && LWHueShiftDisplayMode(p) == HueShiftDisplay::ShiftedImage && args->constants.usable && s.bytes.window != 0.0 &&
         !args->source.alphaPremultiplied;
}

// computeEntry for entries [begin, end) in vector lanes, each entry's bytes then checked to be
// those of the one-colour way (an entry near an edge of the shift or of a byte takes it).
void computeInLanes(HueShiftTableSchedule& s, const HueShiftThreadArgs* args, uint64_t begin, uint64_t end) {
  LWTableLanesBatch batch;
  uint64_t entryOf[LWTableLanesBatch::kCapacity];
  for (uint64_t e = begin; e < end;) {
    batch.count = 0;
    for (; e < end && batch.count < LWTableLanesBatch::kCapacity; ++e) {
      const color_table_lch_entry_info& entry = s.colors[e];
      if (uint64_t(entry.firstLocation) + entry.locationCount > s.locationCount) {
        s.state[e] = kEntryInvalid;
        continue;
      }
      const size_t i = batch.count++;
      entryOf[i] = e;
      batch.L[i] = entry.components[2], batch.C[i] = entry.components[1];
      batch.h[i] = entry.components[0], batch.a[i] = entry.components[3];
    }
    LWShiftTableLanes(*s.lanes, &batch);
    for (size_t i = 0; i < batch.count; ++i) {
      const uint64_t entry = entryOf[i];
      if (batch.state[i] == kRowLaneUnselected) {
        s.state[entry] = kEntryUnchanged;
        continue;
      }
      uint8_t* out = s.colorBytes[entry];
      if (batch.state[i] == kRowLaneWritten && byteOfSure(batch.rgba[0][i], s.bytes, &out[0]) &&
          byteOfSure(batch.rgba[1][i], s.bytes, &out[1]) && byteOfSure(batch.rgba[2][i], s.bytes, &out[2])) {
        out[3] = uint8_t(lw_detail::roundToScale(batch.rgba[3][i], 255.0));
        s.state[entry] = kEntryChanged;
      } else {
        computeEntry(s, args, entry);
      }
    }
  }
}

// computeEntry for entries [begin, end) that may be selected: in lanes or batches where the shift
// allows, each entry's bytes then checked to be those of the one-colour way (an entry too near a
// byte's edge takes it).
void computeCandidates(HueShiftTableSchedule& s, const HueShiftThreadArgs* args, uint64_t begin, uint64_t end) {
  if (!batchable(s, args)) {
    for (uint64_t e = begin; e < end; ++e) computeEntry(s, args, e);
    return;
  }
  if (s.lanes) return computeInLanes(s, args, begin, end);
  const HueShiftParameters* p = &args->parameters;
  const ColorModel model = LWHueShiftModel(*p);
  LWLChColorBatch batch;
  uint64_t entryOf[LWLChColorBatch::kCapacity];
  for (uint64_t e = begin; e < end;) {
    batch.count = 0;
    for (; e < end && batch.count < LWLChColorBatch::kCapacity; ++e) {
      const color_table_lch_entry_info& entry = s.colors[e];
      if (uint64_t(entry.firstLocation) + entry.locationCount > s.locationCount) {
        s.state[e] = kEntryInvalid;
        continue;
      }
      entryOf[batch.count] = e;
      batch.colors[batch.count++] = modelColorFromComponents(entry.components, model).rec;
    }
    LWShiftLChColorsUnchecked(&batch, p, args->constants);
    for (size_t i = 0; i < batch.count; ++i) {
      const uint64_t entry = entryOf[i];
      if (!(batch.weights[i] > 0.0)) {
        s.state[entry] = kEntryUnchanged;
        continue;
      }
      const ColorRecord rgb = lchToLinearRGB(batch.colors[i], model, &s.xyzToRgb, p, args->constants);
      uint8_t* out = s.colorBytes[entry];
      if (byteOfSure(rgb.c[0], s.bytes, &out[0]) && byteOfSure(rgb.c[1], s.bytes, &out[1]) &&
          byteOfSure(rgb.c[2], s.bytes, &out[2])) {
        double a = rgb.c[3];
        LWClampInPlace(&a, 0.0, 1.0);
        out[3] = uint8_t(lw_detail::roundToScale(a, 255.0));
        s.state[entry] = kEntryChanged;
      } else {
        computeEntry(s, args, entry);
      }
    }
  }
}

// What computeEntry gives entries [begin, end) outside the selected hue range: weight 0.
void leaveUnselected(HueShiftTableSchedule& s, const HueShiftThreadArgs* args, uint64_t begin, uint64_t end) {
  const HueShiftDisplay mode = LWHueShiftDisplayMode(args->parameters);
  for (uint64_t e = begin; e < end; ++e) {
    const color_table_lch_entry_info& entry = s.colors[e];
    if (uint64_t(entry.firstLocation) + entry.locationCount > s.locationCount) {
      s.state[e] = kEntryInvalid;
    } else if (LWShowsWeight(mode)) {
      // The mask displays show weight 0 as opaque black.
      const uint8_t black[4] = {0, 0, 0, 255};
      std::memcpy(s.colorBytes[e], black, 4);
      s.state[e] = kEntryChanged;
    } else {
      s.state[e] = kEntryUnchanged;
    }
  }
}

// Every entry's state and display colour for entries [begin, end); those whose hue lies outside
// the selected range are not computed.
}  // namespace

void computeEntries(HueShiftTableSchedule& s, const HueShiftThreadArgs* args, uint64_t begin, uint64_t end) {
  if (s.candidates.empty()) return computeCandidates(s, args, begin, end);
  uint64_t e = begin;
  for (const auto& [first, last] : s.candidates) {
    if (last <= e) continue;
    if (first >= end) break;
    if (first > e) leaveUnselected(s, args, e, first);
    e = std::max(e, first);
    const uint64_t stop = std::min(end, last);
    computeCandidates(s, args, e, stop);
    e = stop;
  }
  if (e < end) leaveUnselected(s, args, e, end);
}

// How many pixels will change, from the weights of every kSampleStep-th entry: enough to choose
// how the writes are shared.
constexpr uint64_t kSampleStep = 8;
void estimateChanges(HueShiftThreadArgs* args) {
  HueShiftTableSchedule& s = *args->table;
  const HueShiftParameters* p = &args->parameters;
  uint64_t changed = 0;
  for (;;) {
    const uint64_t begin = s.nextSample.fetch_add(kEntriesPerClaim * kSampleStep, std::memory_order_relaxed);
    if (begin >= s.count) break;
    const uint64_t end = std::min(s.count, begin + kEntriesPerClaim * kSampleStep);
    for (uint64_t e = begin; e < end; e += kSampleStep) {
      if (!isCandidate(s.candidates, e)) continue;
      ModelColor m = modelColorFromComponents(s.colors[e].components, LWHueShiftModel(*p));
      if (shiftModelColor(&m, LWHueShiftModel(*p), p, args->constants, false) > 0.0) changed += s.colors[e].locationCount;
    }
  }
  s.changedPixels.fetch_add(changed * kSampleStep, std::memory_order_relaxed);
}

}  // namespace lw_hueshift


bool LWHueShiftCandidateEntries(const HueShiftParameters& p, const color_table_lch_entry_info* colors, uint64_t count,
                                std::vector<std::pair<uint64_t, uint64_t>>* runs) {
  runs->clear();
  if (count == 0 || !colors) return false;
  const double P = LWHueShiftHuePeriod(&p);
  // A selected hue, moved by whole periods, lies in [A, B]; the margin covers the rounding of the move.
  const double A = std::min(p.hueLowerFalloff, p.hueLower), B = std::max(p.hueUpper, p.hueUpperFalloff);
  if (!std::isfinite(A) || !std::isfinite(B)) return false;
  const double margin = 1e-9 * (1.0 + std::fabs(A) + std::fabs(B));
  if (!(B - A + 2.0 * margin < P)) return false;
  // The entries' finite hues: the sorted order puts NaN last.
  auto hueOf = [colors](uint64_t e) { return double(colors[e].components[0]); };
  uint64_t finite = count;
  while (finite > 0 && std::isnan(hueOf(finite - 1))) --finite;
  if (finite == 0) {  // no entry has a hue: none is selected
    runs->emplace_back(0, 0);
    return true;
  }
  const double lo = hueOf(0), hi = hueOf(finite - 1);
  if (!std::isfinite(lo) || !std::isfinite(hi)) return false;
  const double k0 = std::floor((A - margin - hi) / P), k1 = std::ceil((B + margin - lo) / P);
  if (!(k1 - k0 <= 8.0)) return false;
  const color_table_lch_entry_info* end = colors + finite;
  for (double k = k1; k >= k0; k -= 1.0) {
    // Hues in [A - margin - kP, B + margin - kP], in increasing order as k falls.
    const double from = A - margin - k * P, to = B + margin - k * P;
    const uint64_t first = uint64_t(std::partition_point(colors, end, [from](const color_table_lch_entry_info& c) {
                                      return double(c.components[0]) < from;
                                    }) -
                                    colors);
    const uint64_t last = uint64_t(std::partition_point(colors, end, [to](const color_table_lch_entry_info& c) {
                                     return double(c.components[0]) <= to;
                                   }) -
                                   colors);
    if (first >= last) continue;
    if (!runs->empty() && runs->back().second >= first) runs->back().second = std::max(runs->back().second, last);
    else runs->emplace_back(first, last);
  }
  if (runs->empty()) runs->emplace_back(0, 0);  // nothing selected; a run of none keeps the list non-empty
  return true;
}

