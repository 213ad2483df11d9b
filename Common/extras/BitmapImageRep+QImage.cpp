// Bitmap <-> QImage conversion through the pixel description, sample by sample, so every
// layout (planar, alpha first, padded rows, 8 or 16 bits) goes through the same two loops.
#include "BitmapImageRep+QImage.h"

#include "BitmapImageRep+PixelAccess.h"

#include <cmath>
#include <cstring>

// Copies pixels between bitmaps and QImages, with one pixel description per call carrying the
// layout. Reading picks the QImage format from the bitmap's depth and kind of alpha, then fills it
// row by row. Writing goes through 16-bit RGBA and doubles in 0..1, whatever the depth of the new
// bitmap. In both directions the description must be initialised successfully before a pixel is
// touched.
QImage LWQImageFromBitmap(const BitmapImageRep& rep) {
  // Held until the copy is done; the mutex is recursive, so a caller that already holds it may
  // call in.
  std::lock_guard<std::recursive_mutex> hold(rep.mutex());
  PixelManipulationOffsets o;
  if (!initializePixelManipulationOffsets(rep, &o, 1.0)) return QImage();
  const bool premultiplied = o.hasAlpha && o.alphaPremultiplied;
  const bool deep = o.bitsPerSample == 16;
  const QImage::Format format = deep ? (premultiplied ? QImage::Format_RGBA64_Premultiplied : QImage::Format_RGBA64)
                                     : (premultiplied ? QImage::Format_RGBA8888_Premultiplied : QImage::Format_RGBA8888);
  QImage image(int(o.pixelsWide), int(o.pixelsHigh), format);
  if (image.isNull()) return image;
  for (int64_t y = 0; y < o.pixelsHigh; ++y) {
    uchar* line = image.scanLine(int(y));
    for (int64_t x = 0; x < o.pixelsWide; ++x) {
      if (deep) {
        uint16_t px[4];
        // Four 16-bit samples go through a local array and memcpy, as line is only a byte pointer.
        LWReadPixelRGBA16(px, x, y, &o);
        std::memcpy(line + 8 * x, px, 8);
      } else {
        LWReadPixelRGBA8(line + 4 * x, x, y, &o);
      }
    }
  }
  return image;
}

std::shared_ptr<BitmapImageRep> LWBitmapFromQImage(const QImage& image, BitmapImageRep::Layout layout,
                                                   std::shared_ptr<const ColorSpace> space) {
  if (image.isNull()) return nullptr;
  layout.pixelsWide = image.width();
  layout.pixelsHigh = image.height();
  // layout is a private copy. A row length meant for another width need not fit the image, so it
  // is cleared.
  layout.bytesPerRow = 0;
  auto rep = BitmapImageRep::create(layout, std::move(space));
  if (!rep) return nullptr;
  PixelManipulationOffsets o;
  if (!initializePixelManipulationOffsets(*rep, &o, 1.0)) return nullptr;
  const bool premultiplied = o.hasAlpha && o.alphaPremultiplied;
  // Matching the target's kind of alpha here leaves the loop nothing to multiply or divide by
  // alpha.
  const QImage source =
      image.convertToFormat(premultiplied ? QImage::Format_RGBA64_Premultiplied : QImage::Format_RGBA64);
  const bool grey = o.samplesPerPixel <= 2;
  for (int64_t y = 0; y < o.pixelsHigh; ++y) {
    const uchar* line = source.constScanLine(int(y));
    for (int64_t x = 0; x < o.pixelsWide; ++x) {
      uint16_t px[4];
      std::memcpy(px, line + 8 * x, 8);
      ColorRecord c = {{px[0] / 65535.0, px[1] / 65535.0, px[2] / 65535.0, px[3] / 65535.0}};
      // The weights add up to 1, so white stays 1 and full red becomes 0.212671; alpha is left
      // alone.
      if (grey) c[0] = c[1] = c[2] = 0.212671 * c[0] + 0.71516 * c[1] + 0.072169 * c[2];
      LWWritePixelComponents(&c, x, y, &o);
    }
  }
  return rep;
}
