// Bitmap storage: checking a layout before allocating it, zero-filled allocation, exact copies
// and the identity serials that tell one bitmap's caches from another's.
#include "BitmapImageRep.h"

#include "CheckedSize.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sys/mman.h>

namespace {

// The atomic pre-increment gives bitmaps created on different threads distinct numbers. The first
// is 1, so the header's default of 0 never names a finished bitmap.
uint64_t nextSerial() {
  static std::atomic<uint64_t> counter{0};
  return ++counter;
}

// The result is false in every case, so a check can report and return in one statement. Callers
// that return a pointer discard it with a comma and hand back nullptr.
bool fail(std::string* error, const char* message) {
  if (error) *error = message;
  return false;
}

// Checks a layout and fills in the tightest stride when none was given.
bool normalise(BitmapImageRep::Layout& l, std::string* error) {
  if (l.pixelsWide <= 0 || l.pixelsHigh <= 0) return fail(error, "The image has no pixels.");
  if (l.bitsPerSample != 8 && l.bitsPerSample != 16) return fail(error, "Only 8 and 16 bits per sample are supported.");
  if (l.samplesPerPixel < 1 || l.samplesPerPixel > 4) return fail(error, "Only 1 to 4 samples per pixel are supported.");
  if (l.hasAlpha && l.samplesPerPixel != 2 && l.samplesPerPixel != 4)
    return fail(error, "An image with alpha needs 2 or 4 samples per pixel.");
  if (!l.hasAlpha && l.samplesPerPixel != 1 && l.samplesPerPixel != 3)
    return fail(error, "An image without alpha needs 1 or 3 samples per pixel.");
  // Clears both alpha bits for an opaque image, whatever the caller passed, and leaves the other
  // bits alone.
  if (!l.hasAlpha) l.bitmapFormat &= ~uint64_t(BitmapImageRep::AlphaFirst | BitmapImageRep::AlphaNonpremultiplied);
  // Bounding both sides here, before anything is multiplied, is what keeps the row size below from
  // overflowing.
  if (l.pixelsWide > (int64_t(1) << 31) || l.pixelsHigh > (int64_t(1) << 31))
    return fail(error, "The image is too large.");
  const int64_t samplesPerRowPlane = l.isPlanar ? 1 : l.samplesPerPixel;
  // At most 2^31 × 4 × 2 bytes: no overflow.
  const int64_t minRow = l.pixelsWide * samplesPerRowPlane * (l.bitsPerSample / 8);
  // For 100 pixels of three 8-bit samples this gives 300 bytes interleaved, or 100 planar, where a
  // row holds one sample per pixel.
  if (l.bytesPerRow == 0) l.bytesPerRow = minRow;
  // This also rejects negative strides, which would turn into huge values in the unsigned casts
  // below.
  if (l.bytesPerRow < minRow) return fail(error, "The row stride is smaller than a row of pixels.");
  if (l.bitsPerSample == 16 && l.bytesPerRow % 2 != 0) return fail(error, "16-bit rows must start on even bytes.");
  const uint64_t planes = l.isPlanar ? uint64_t(l.samplesPerPixel) : 1;
  // A stride given by the caller has no upper bound of its own, so this product can wrap and needs
  // the checked form.
  const auto total = checkedProduct({uint64_t(l.bytesPerRow), uint64_t(l.pixelsHigh), planes});
  if (!total || *total > BitmapImageRep::kMaxPixelBytes)
    return fail(error, "The image's pixel data is 4 GB or more, which is more than Tintamar can handle.");
  return true;
}

}  // namespace

// The mapped length does two jobs: nonzero selects munmap, which also needs it as the size to
// release.
void BitmapImageRep::Storage::operator()(uint8_t* p) const {
  if (mapped)
    ::munmap(p, mapped);
  else
    std::free(p);
}

std::shared_ptr<BitmapImageRep> BitmapImageRep::create(const Layout& layout, std::shared_ptr<const ColorSpace> space,
                                                       std::string* error) {
  // normalise may fill in the stride and clear flags, so it works on a copy and the caller's
  // layout stays as it was.
  Layout l = layout;
  if (!normalise(l, error)) return nullptr;
  std::shared_ptr<BitmapImageRep> rep(new (std::nothrow) BitmapImageRep);
  if (!rep) return fail(error, "Out of memory."), nullptr;
  rep->layout_ = l;
  // Cannot wrap: normalise has already held the same product to kMaxPixelBytes.
  const uint64_t bytes = uint64_t(l.bytesPerRow) * uint64_t(l.pixelsHigh) * uint64_t(rep->numberOfPlanes());
  // calloc: large blocks come zeroed from the system, so no pass over them here; the
  // pages are touched first by whoever fills them (the hue shift does so in parallel).
  rep->data_.reset(static_cast<uint8_t*>(std::calloc(bytes, 1)));
  if (!rep->data_) return fail(error, "Out of memory for the image's pixels."), nullptr;
  rep->space_ = space ? std::move(space) : ColorSpace::sRGB();
  rep->width_ = double(l.pixelsWide);
  rep->height_ = double(l.pixelsHigh);
  rep->serial_ = nextSerial();
  return rep;
}

std::shared_ptr<BitmapImageRep> BitmapImageRep::createMapped(const Layout& layout,
                                                             std::shared_ptr<const ColorSpace> space,
                                                             uint8_t* mapping, size_t mappedBytes,
                                                             std::string* error) {
  // Takes ownership before the checks, so a refused layout or a mapping that is too small releases
  // the pages on return. The caller must not unmap them again.
  std::unique_ptr<uint8_t[], Storage> pages(mapping, Storage{mappedBytes});
  Layout l = layout;
  if (!mapping || mappedBytes == 0) return fail(error, "No memory for the image's pixels."), nullptr;
  if (!normalise(l, error)) return nullptr;
  // The mapping may be larger than the pixels need, but not smaller. It runs after normalise
  // because it needs the final stride.
  if (uint64_t(l.bytesPerRow) * uint64_t(l.pixelsHigh) * uint64_t(l.isPlanar ? l.samplesPerPixel : 1) > mappedBytes)
    return fail(error, "The image's pixels do not fit in their memory."), nullptr;
  std::shared_ptr<BitmapImageRep> rep(new (std::nothrow) BitmapImageRep);
  if (!rep) return fail(error, "Out of memory."), nullptr;
  rep->layout_ = l;
  // The move carries the deleter and its mapped length along with the pointer.
  rep->data_ = std::move(pages);
  rep->space_ = space ? std::move(space) : ColorSpace::sRGB();
  rep->width_ = double(l.pixelsWide);
  rep->height_ = double(l.pixelsHigh);
  rep->serial_ = nextSerial();
  return rep;
}

// Three 16-bit samples give 48 interleaved and 16 planar.
int64_t BitmapImageRep::bitsPerPixel() const {
  return isPlanar() ? bitsPerSample() : bitsPerSample() * samplesPerPixel();
}

void BitmapImageRep::getBitmapDataPlanes(uint8_t* planes[5]) const {
  for (int i = 0; i < 5; ++i) planes[i] = nullptr;
  // An interleaved bitmap fills only planes[0]. At most four planes exist, so planes[4] stays
  // null.
  for (int64_t i = 0; i < numberOfPlanes() && i < 5; ++i) planes[i] = data_.get() + i * bytesPerPlane();
}

// Only the label changes: the pixels are not converted and the serial stays the same, so a cache
// keyed on the serial alone sees no difference.
void BitmapImageRep::setColorSpace(std::shared_ptr<const ColorSpace> space) {
  space_ = space ? std::move(space) : ColorSpace::sRGB();
}

void BitmapImageRep::setSize(double width, double height) {
  width_ = width;
  height_ = height;
}

// Holds the lock while the pixels are read. The mutex is recursive, so a thread that already holds
// it may call this.
std::shared_ptr<BitmapImageRep> BitmapImageRep::copy() const {
  std::lock_guard<std::recursive_mutex> hold(mutex_);
  std::shared_ptr<BitmapImageRep> rep = create(layout_, space_);
  if (!rep) return nullptr;
  // layout_ already has its final stride, so create allocates exactly as many bytes, row padding
  // included.
  std::memcpy(rep->data_.get(), data_.get(), totalBytes());
  // create set the size to the pixel counts, so the size in points has to be put back.
  rep->width_ = width_;
  rep->height_ = height_;
  return rep;
}
