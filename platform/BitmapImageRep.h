// An in-memory bitmap: 8 or 16 bits per sample, 1 to 4 samples, interleaved or
// planar, straight or premultiplied alpha, with its colour space and size in points.
#pragma once

#include "ColorSpace.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>

class BitmapImageRep {
 public:
  // Bits of bitmapFormat().
  enum FormatFlags : uint64_t { AlphaFirst = 1, AlphaNonpremultiplied = 2 };

  struct Layout {
    int64_t pixelsWide = 0;
    int64_t pixelsHigh = 0;
    int64_t bitsPerSample = 8;
    int64_t samplesPerPixel = 4;
    bool hasAlpha = true;
    bool isPlanar = false;
    uint64_t bitmapFormat = 0;
    int64_t bytesPerRow = 0;  // 0: the tightest stride
  };

  // Pixel data larger than this is refused (the colour table stores 32-bit offsets).
  static constexpr uint64_t kMaxPixelBytes = (uint64_t(1) << 32) - 1;

  // A zero-filled bitmap; nullptr (with *error set when given) for an impossible layout,
  // a size of kMaxPixelBytes or more, or when memory runs out. A null colour space means sRGB.
  static std::shared_ptr<BitmapImageRep> create(const Layout& layout, std::shared_ptr<const ColorSpace> space,
                                                std::string* error = nullptr);
  // The same over pages mapped with mmap (shared memory a decoder fills or has filled), of
  // mappedBytes from mapping on; the bitmap unmaps them when it goes, and at once on failure.
  static std::shared_ptr<BitmapImageRep> createMapped(const Layout& layout, std::shared_ptr<const ColorSpace> space,
                                                      uint8_t* mapping, size_t mappedBytes,
                                                      std::string* error = nullptr);

  BitmapImageRep(const BitmapImageRep&) = delete;
  BitmapImageRep& operator=(const BitmapImageRep&) = delete;

  int64_t pixelsWide() const { return layout_.pixelsWide; }
  int64_t pixelsHigh() const { return layout_.pixelsHigh; }
  int64_t bitsPerSample() const { return layout_.bitsPerSample; }
  int64_t samplesPerPixel() const { return layout_.samplesPerPixel; }
  bool hasAlpha() const { return layout_.hasAlpha; }
  bool isPlanar() const { return layout_.isPlanar; }
  uint64_t bitmapFormat() const { return layout_.bitmapFormat; }
  bool alphaPremultiplied() const { return hasAlpha() && !(bitmapFormat() & AlphaNonpremultiplied); }
  int64_t bytesPerRow() const { return layout_.bytesPerRow; }
  // Interleaved: all samples of a pixel; planar: one sample.
  int64_t bitsPerPixel() const;
  int64_t numberOfPlanes() const { return isPlanar() ? samplesPerPixel() : 1; }
  int64_t bytesPerPlane() const { return bytesPerRow() * pixelsHigh(); }
  uint64_t totalBytes() const { return uint64_t(bytesPerPlane()) * uint64_t(numberOfPlanes()); }
  const Layout& layout() const { return layout_; }

  uint8_t* bitmapData() { return data_.get(); }
  const uint8_t* bitmapData() const { return data_.get(); }
  // Fills planes[0..4] with each plane's first byte (null past the last plane).
  void getBitmapDataPlanes(uint8_t* planes[5]) const;

  const std::shared_ptr<const ColorSpace>& colorSpace() const { return space_; }
  void setColorSpace(std::shared_ptr<const ColorSpace> space);

  // Size in points (pixels at 72 dpi unless the file said otherwise).
  double width() const { return width_; }
  double height() const { return height_; }
  void setSize(double width, double height);

  // Never reused within the process.
  uint64_t serial() const { return serial_; }

  void lock() const { mutex_.lock(); }
  void unlock() const { mutex_.unlock(); }
  std::recursive_mutex& mutex() const { return mutex_; }

  // An exact copy: same layout, stride, colour space and size; a new serial. nullptr when memory runs out.
  std::shared_ptr<BitmapImageRep> copy() const;

 private:
  BitmapImageRep() = default;

  // Pixels from malloc (mapped == 0) or from mmap (mapped bytes).
  struct Storage {
    size_t mapped;  // value-initialised (0) by unique_ptr
    void operator()(uint8_t* p) const;
  };

  Layout layout_;
  std::unique_ptr<uint8_t[], Storage> data_;
  std::shared_ptr<const ColorSpace> space_;
  double width_ = 0;
  double height_ = 0;
  uint64_t serial_ = 0;
  mutable std::recursive_mutex mutex_;
};
