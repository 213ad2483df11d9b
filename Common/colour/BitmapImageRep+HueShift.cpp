// The hue-shift driver: validation of the bitmap, mask and colour table, the destination,
// the normalised record, and starting and joining the workers.
#include "BitmapImageRep+HueShift.h"


#include <cstring>
#include <mutex>
#include <new>

#include "BitmapImageRep+PixelAccess.h"
#include "LWColorGamut.h"
#include "LWColorSpaceMatrices.h"
#include "LWHueShiftRowLanes.h"
#include "LWHueShiftWorkers.h"
#include "LWParallel.h"
#include "LWMatrix3x3.h"

namespace {

// Carries a shift from request to finished bitmap while holding the source's lock. The public
// entry points funnel into hueShiftWithStatus, which turns an exhausted heap into a status, and
// from there into shiftLocked. That function makes its checks on the inputs before any pixel is
// written, then splits the work by colour-table entry for 8-bit images and by row for 16-bit ones.
// Each worker gets its own argument record, pointing to one schedule shared by all. The schedule
// lives on shiftLocked's stack, which works because runWorkers returns only when every share is
// done.
bool maskFits(const HueShiftParameters& p, const PixelManipulationOffsets& src) {
  if (!p.exMaskData) return true;
  // The mask has one byte per pixel, so a row needs at least pixelsWide bytes; longer, padded rows
  // are accepted.
  return p.exMaskPixelsWide == uint64_t(src.pixelsWide) && p.exMaskPixelsHigh == uint64_t(src.pixelsHigh) &&
         p.exMaskBytesPerRow >= uint64_t(src.pixelsWide);
}

bool tableFits(const HueShiftParameters& p, const PixelManipulationOffsets& src) {
  const LChColorTable& t = p.colorTable;
  // The sign is tested before the cast, since a negative model would become a huge unsigned
  // number. Gamma is compared exactly, so even a tiny difference refuses the table. There must be
  // one location for each pixel.
  return t.colors && t.locations && t.colorSpaceModel >= 0 && uint64_t(t.colorSpaceModel) == p.colorSpaceModel &&
         p.colorTablePixelsWide == src.pixelsWide && p.colorTablePixelsHigh == src.pixelsHigh &&
         p.colorTableBytesPerRow == src.bytesPerRow && p.colorTableBytesPerPixel == src.bytesPerPixel &&
         p.colorTableImageGamma == p.imageGamma &&
         t.locationCount == uint64_t(src.pixelsWide) * uint64_t(src.pixelsHigh);
}

// Describes the mask as an image of one 8-bit sample, so that it travels in the same kind of
// record as the source and destination. Without a mask the record keeps its defaults.
PixelManipulationOffsets maskOffsets(const HueShiftParameters& p, const PixelManipulationOffsets& src) {
  PixelManipulationOffsets m;
  if (!p.exMaskData) return m;
  m.valid = true;
  m.pixelsWide = src.pixelsWide;
  m.pixelsHigh = src.pixelsHigh;
  m.bitsPerSample = 8;
  m.samplesPerPixel = 1;
  m.bytesPerRow = int64_t(p.exMaskBytesPerRow);
  m.bitsPerPixel = 8;
  m.bytesPerPixel = 1;
  m.numberOfPlanes = 1;
  // Only read; the record's data pointer is writable for the writers' sake.
  m.bitmapData = const_cast<uint8_t*>(p.exMaskData);
  return m;
}

// The matrices of the LCh conversions: the gamut's, or the colour space's without a gamut.
bool conversionMatrices(const HueShiftParameters& p, const BitmapImageRep& src, Matrix3x3* rgbToXyz,
                        Matrix3x3* xyzToRgb) {
  // For the other models this succeeds and leaves both matrices as the caller zeroed them.
  if (!LWIsLChModel(LWHueShiftModel(p))) return true;
  if (p.colorGamut) {
    p.colorGamut->copy_RGB_to_XYZ_matrix(rgbToXyz);
    p.colorGamut->copy_XYZ_to_RGB_matrix(xyzToRgb);
    return true;
  }
  return LWRGBToXYZMatrixFromColorSpace(rgbToXyz, src.colorSpace()) &&
         LWXYZToRGBMatrixFromColorSpace(xyzToRgb, src.colorSpace());
}

// One worker per args entry on body; a worker that cannot be started is dropped (drop()) and left
// to finish(args) on this thread after the others are joined.
template <class Body, class Drop, class Finish>
void runWorkers(std::vector<HueShiftThreadArgs>& args, Body body, Drop drop, Finish finish) {
  // The threads hold pointers into args, so the vector must not be resized while they run.
  LWRunShares(
      unsigned(args.size()), [&args, body](unsigned i) { body(&args[i]); }, [&drop](unsigned) { drop(); },
      [&args, &finish](unsigned i) { finish(&args[i]); });
}

// 8-bit images: the workers' bands are equal runs of pixels; band i starts at its first pixel.
bool prepareTableSchedule(HueShiftTableSchedule& s, const HueShiftParameters& p, const PixelManipulationOffsets& src) {
  // The schedule borrows the table's arrays rather than copying them, so p must outlive the
  // workers.
  const LChColorTable& t = p.colorTable;
  s.count = t.count;
  s.colors = t.colors;
  s.locations = t.locations;
  s.locationCount = t.locationCount;
  s.entryOfPixel = t.entryOfPixel;
  const uint64_t W = uint64_t(src.pixelsWide), H = uint64_t(src.pixelsHigh);
  const uint64_t bpr = uint64_t(src.bytesPerRow), bpp = uint64_t(src.bytesPerPixel);
  const uint64_t pixels = W * H, n = s.workers;
  s.bandStart.resize(n + 1);
  for (uint64_t i = 0; i < n; ++i) {
    // Multiplying before dividing spreads the remainder. With W = 10, H = 3 and 4 workers the
    // bands start at pixels 0, 7, 15 and 22; pixel 15 is row 1, column 5, which at 32 bytes a row
    // and 3 a pixel is byte 47.
    const uint64_t first = pixels * i / n;
    s.bandStart[i] = (first / W) * bpr + (first % W) * bpp;
  }
  // One past the first byte of the last pixel, so "offset < end" still takes that pixel in: in the
  // same example it starts at 91 and the end is 92.
  s.bandStart[n] = (H - 1) * bpr + (W - 1) * bpp + 1;
  s.planeBytes = bpr * H;
  s.planes = src.isPlanar ? src.samplesPerPixel : 1;
  s.pixels = pixels;
  // These allocations report failure by null, which the caller turns into OutOfMemory; the resize
  // above throws instead and ends in the same status.
  s.colorBytes.reset(new (std::nothrow) uint8_t[s.count][4]);
  s.state.reset(new (std::nothrow) uint8_t[s.count]);
  return s.colorBytes && s.state;
}

HueShiftResult shiftLocked(const std::shared_ptr<BitmapImageRep>& src, HueShiftParameters p,
                           const std::shared_ptr<BitmapImageRep>& dest, const HueShiftOptions& options);

HueShiftResult refused(HueShiftStatus status, const char* error) {
  HueShiftResult r;
  r.status = status;
  r.error = error;
  return r;
}

HueShiftResult shifted(std::shared_ptr<BitmapImageRep> image) {
  HueShiftResult r;
  r.image = std::move(image);
  return r;
}

HueShiftResult outOfMemory() { return refused(HueShiftStatus::OutOfMemory, "Couldn't get memory for the shift."); }

}  // namespace

uint64_t LWActiveProcessorCount() { return LWProcessorCount(); }

// Ten items on 4 processors give 2, 2, 2, 4; three items on 8 give 1, 1, 1. Zero items must return
// early, or n would be 0 and the division would fail.
std::vector<uint64_t> LWHueShiftWorkShares(uint64_t items, uint64_t processors) {
  if (items == 0) return {};
  const uint64_t n = std::min(std::max<uint64_t>(processors, 1), items);
  std::vector<uint64_t> shares(n, items / n);
  shares.back() = items - (n - 1) * (items / n);
  return shares;
}

std::shared_ptr<BitmapImageRep> hueShift(const std::shared_ptr<BitmapImageRep>& src, HueShiftParameters p,
                                         const std::shared_ptr<BitmapImageRep>& dest) {
  return hueShiftWithOptions(src, std::move(p), dest, HueShiftOptions{});
}

std::shared_ptr<BitmapImageRep> hueShiftWithOptions(const std::shared_ptr<BitmapImageRep>& src, HueShiftParameters p,
                                                    const std::shared_ptr<BitmapImageRep>& dest,
                                                    const HueShiftOptions& options) {
  return hueShiftWithStatus(src, std::move(p), dest, options).image;
}

// Exceptions other than bad_alloc pass through to the caller. When one is thrown, unwinding
// releases the source's lock.
HueShiftResult hueShiftWithStatus(const std::shared_ptr<BitmapImageRep>& src, HueShiftParameters p,
                                  const std::shared_ptr<BitmapImageRep>& dest, const HueShiftOptions& options) {
  try {
    return shiftLocked(src, std::move(p), dest, options);
  } catch (const std::bad_alloc&) {
    return outOfMemory();
  }
}

namespace {

HueShiftResult shiftLocked(const std::shared_ptr<BitmapImageRep>& src, HueShiftParameters p,
                           const std::shared_ptr<BitmapImageRep>& dest, const HueShiftOptions& options) {
  if (!src) return refused(HueShiftStatus::NoImage, "There is no image to shift.");
  // Held until the function returns, and so for as long as the workers read the source. The mutex
  // is recursive, so a caller that already holds it on this thread does not deadlock.
  std::lock_guard<std::recursive_mutex> hold(src->mutex());

  constexpr const char* kNotShiftable = "Only RGB images of 3 or 4 samples of 8 or 16 bits with pixels can be shifted.";
  PixelManipulationOffsets so;
  if (!initializePixelManipulationOffsets(*src, &so, p.imageGamma) ||
      (so.samplesPerPixel != 3 && so.samplesPerPixel != 4) || (so.bitsPerSample != 8 && so.bitsPerSample != 16) ||
      so.pixelsWide <= 0 || so.pixelsHigh <= 0)
    return refused(HueShiftStatus::NotShiftable, kNotShiftable);
  if (!maskFits(p, so))
    return refused(HueShiftStatus::MaskDoesNotFit, "The exclusion mask was made for an image of another size.");
  const bool tablePath = so.bitsPerSample == 8;
  const uint64_t items = tablePath ? p.colorTable.count : uint64_t(so.pixelsHigh);
  // An empty table is not compared with the image, because no entry of it will be used.
  if (tablePath && items > 0 && !tableFits(p, so))
    return refused(HueShiftStatus::TableDoesNotFit,
                   "The colour table was built for another image, gamma or colour model.");
  Matrix3x3 rgbToXyz{}, xyzToRgb{};
  if (!conversionMatrices(p, *src, &rgbToXyz, &xyzToRgb))
    return refused(HueShiftStatus::NoConversion,
                   "The image's colour space gives no RGB-to-XYZ matrix for the LCh models.");

  // The destination: src itself, dest when its format matches, else a new bitmap that the
  // workers fill with the source's bytes band by band.
  std::shared_ptr<BitmapImageRep> out;
  PixelManipulationOffsets dofs;
  bool fresh = false;
  // src is not null here, so a null dest cannot be mistaken for a shift in place.
  if (dest == src) {
    out = src;
    dofs = so;
  } else if (dest && initializePixelManipulationOffsets(*dest, &dofs, p.imageGamma) && LWPixelFormatsMatch(&so, &dofs)) {
    out = dest;
  } else {
    out = BitmapImageRep::create(src->layout(), src->colorSpace());
    if (!out) return outOfMemory();
    out->setSize(src->width(), src->height());
    if (!initializePixelManipulationOffsets(*out, &dofs, p.imageGamma)) return outOfMemory();
    fresh = true;
    LWPreferHugePages(out->bitmapData(), out->totalBytes());
  }

  // Comes after the checks, which see the caller's values as given, and before the constants are
  // derived and p is copied to each worker. p is this function's own copy.
  LWNormalizeHueShiftParameters(&p);
  // Only an empty colour table gets here, since an image has at least one row. A new bitmap
  // receives the source's bytes; src or a matching dest is returned unwritten.
  if (items == 0) {
    if (fresh) std::memcpy(out->bitmapData(), src->bitmapData(), src->totalBytes());
    return shifted(out);
  }
  const uint64_t maxWorkers = options.maxWorkers ? options.maxWorkers : LWActiveProcessorCount();
  const uint64_t n = LWHueShiftWorkShares(items, maxWorkers).size();

  // Found once here rather than for every selected colour.
  const LWHueShiftConstants constants = LWHueShiftConstantsOf(&p);
  std::vector<HueShiftThreadArgs> args(n);
  for (uint64_t i = 0; i < n; ++i) {
    args[i].constants = constants;
    args[i].source = so;
    args[i].destination = dofs;
    args[i].mask = maskOffsets(p, so);
    args[i].parameters = p;
    args[i].index = i;
  }

  if (tablePath) {
    HueShiftTableSchedule s(n);
    s.copySource = fresh;
    s.xyzToRgb = xyzToRgb;
    if (!(so.hasAlpha && so.alphaPremultiplied)) LWFillHueShiftByteThresholds(&s.bytes, p.imageGamma);
    // Fills in the colours, count and pixel index that the next two steps read, so it has to come
    // first.
    if (!prepareTableSchedule(s, p, so)) return outOfMemory();
    // On failure the list is emptied, so that no partial result is used.
    if (!LWHueShiftCandidateEntries(p, s.colors, s.count, &s.candidates)) s.candidates.clear();
    s.patchable = s.entryOfPixel && LWHueShiftCanPatch(so, LWHueShiftDisplayMode(p));
    // Declared beside the schedule, because s.lanes points to it while the workers run.
    LWRowLanes lanes;
    if (LWMakeRowLanes(&lanes, p, constants, rgbToXyz, xyzToRgb, so.gamma)) s.lanes = &lanes;
    // The display masks write every pixel: by pixel, or without the table's index by entry, with
    // no copy. Otherwise the workers estimate.
    if (options.tableWrites != HueShiftTableWrites::Automatic)
      LWChooseHueShiftTableWrites(&s, options.tableWrites);
    else if (LWShowsWeight(LWHueShiftDisplayMode(p)))
      LWChooseHueShiftTableWrites(&s, HueShiftTableWrites::ByPixel);
    else if (!fresh && !s.entryOfPixel)
      LWChooseHueShiftTableWrites(&s, HueShiftTableWrites::ByEntry);
    for (HueShiftThreadArgs& a : args) a.table = &s;
    // A worker that never started must leave the barrier, or the others would wait for it forever.
    runWorkers(
        args, LWHueShiftColorTableThread, [&s] { s.phase.arrive_and_drop(); }, LWHueShiftColorTableFinish);
  } else {
    HueShiftRowSchedule s(n);
    s.rows = uint64_t(so.pixelsHigh);
    s.gamma = so.gamma;
    // One slot for each value of a 16-bit sample. Premultiplied images leave the table empty.
    if (so.bitsPerSample == 16 && !(so.hasAlpha && so.alphaPremultiplied)) s.linearOfSample.resize(65536);
    s.copySource = fresh;
    s.rgbToXyz = rgbToXyz;
    s.xyzToRgb = xyzToRgb;
    for (HueShiftThreadArgs& a : args) a.rows = &s;
    runWorkers(
        args, LWHueShiftRowsThread, [] {},
        [&s](HueShiftThreadArgs* a) {
          // The share of a worker that could not be started runs on this thread, with the table
          // step before the rows.
          LWHueShiftRowsDecodeTable(s);
          LWHueShiftRows(a);
        });
  }
  return shifted(out);
}

}  // namespace
