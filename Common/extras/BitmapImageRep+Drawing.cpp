// Scaling through QImage, images over brush buffers (in place where QImage has the byte
// layout, converted copies where it has none), and drawing surfaces.
#include "BitmapImageRep+Drawing.h"

#include "Image+BitmapImageRep.h"

#include <QtGlobal>

#include <climits>
#include <cmath>

namespace {

// Builds QImages from raw pixel buffers, bitmaps and plain sizes. Buffer functions go through
// bufferUsable before a pixel is read, and surface functions go through filled, so a refused size
// or buffer ends as a null image. LWCreateImageFromBitmapBuffer only chooses among the per-format
// functions by bytes per pixel. In-place images borrow the caller's memory and row length, while
// those from convertedCopy own their pixels. Scaling is a separate path: bitmap to QImage,
// QImage::scaled, then back into the bitmap's own layout.
bool drawableSize(uint64_t width, uint64_t height) {
  // Both sides are held to INT_MAX before they are multiplied, so the product stays below 2^62 and
  // cannot wrap. 65536 x 32768 is exactly 2^31 pixels and passes; one more row fails.
  return width > 0 && height > 0 && width <= uint64_t(INT_MAX) && height <= uint64_t(INT_MAX) &&
         width * height <= (uint64_t(1) << 31);
}

bool bufferUsable(uint64_t width, uint64_t height, const uint8_t* data, uint64_t rowBytes, uint64_t bytesPerPixel) {
  // The order matters: drawableSize bounds width before it is multiplied. Rows may be padded, so 5
  // RGB pixels need at least 15 bytes and 16 will do. The buffer's length is not known here; the
  // caller must supply height rows at this stride.
  return data && drawableSize(width, height) && rowBytes >= width * bytesPerPixel && rowBytes <= uint64_t(INT_MAX);
}

// Grey + alpha and alpha-first bytes have no QImage format: copied into straight or
// premultiplied ARGB32.
QImage convertedCopy(uint64_t width, uint64_t height, const uint8_t* data, uint64_t rowBytes, bool premultiplied,
                     bool greyAlpha) {
  // premultiplied only selects how the samples are labelled; the loops below copy them without
  // multiplying by alpha.
  QImage image(int(width), int(height), premultiplied ? QImage::Format_ARGB32_Premultiplied : QImage::Format_ARGB32);
  if (image.isNull()) return image;
  for (uint64_t y = 0; y < height; ++y) {
    const uint8_t* row = data + y * rowBytes;
    // QRgb is a native 32-bit word, 0xAARRGGBB, so writing whole words gives the right layout on
    // either byte order.
    QRgb* out = reinterpret_cast<QRgb*>(image.scanLine(int(y)));
    for (uint64_t x = 0; x < width; ++x) {
      if (greyAlpha) {
        const uint8_t g = row[2 * x], a = row[2 * x + 1];
        // Grey 128 with alpha 64 becomes 0x40808080.
        out[x] = qRgba(g, g, g, a);
      } else {
        const uint8_t* p = row + 4 * x;
        // Alpha comes first in the source: bytes FF 10 20 30 become 0xFF102030.
        out[x] = qRgba(p[1], p[2], p[3], p[0]);
      }
    }
  }
  return image;
}

QImage filled(uint64_t width, uint64_t height, QImage::Format format, QColor colour) {
  if (!drawableSize(width, height)) return QImage();
  QImage image(int(width), int(height), format);
  // A new QImage has uninitialised pixels, so the fill is what defines the surface.
  if (!image.isNull()) image.fill(colour);
  return image;
}

}  // namespace

std::shared_ptr<BitmapImageRep> representationScaledProportionatelyToFitWidth(const BitmapImageRep& rep, double width,
                                                                              double height) {
  // Written as !(x > 0) so that NaN is refused along with zero and negatives.
  if (!(width > 0) || !(height > 0) || !std::isfinite(width) || !std::isfinite(height)) return nullptr;
  const double aspect = double(rep.pixelsWide()) / double(rep.pixelsHigh());
  double w, h;
  // The tighter side decides. 300 x 200 pixels into 100 x 100 has aspect 1.5 > 1, so w = 100 and h
  // = trunc(66.7) = 66.
  if (aspect > width / height) {
    w = width;
    h = std::trunc(width / aspect);
  } else {
    w = std::trunc(height * aspect);
    h = height;
  }
  w = std::trunc(w);
  // Very long shapes can lose a side: 1000 x 1 into 100 x 100 gives h = trunc(0.1) = 0, hence
  // nullptr.
  if (w < 1 || h < 1 || w > double(INT_MAX) || h > double(INT_MAX)) return nullptr;
  const QImage source = imageFromBitmapImageRep(rep);
  if (source.isNull()) return nullptr;
  // Smooth when the new width is smaller, nearest pixel otherwise.
  const Qt::TransformationMode mode =
      w < double(rep.pixelsWide()) ? Qt::SmoothTransformation : Qt::FastTransformation;
  // The aspect ratio is already in w and h, so Qt must not work it out again.
  const QImage scaled = source.scaled(int(w), int(h), Qt::IgnoreAspectRatio, mode);
  auto out = bitmapImageRepWithLayout(scaled, rep.layout(), rep.colorSpace());
  // The bitmap's size is separate from its pixel count and shrinks or grows by the same factor:
  // 600 pixels of size 300 scaled to 200 pixels get size 100.
  if (out) out->setSize(rep.width() * w / double(rep.pixelsWide()), rep.height() * h / double(rep.pixelsHigh()));
  return out;
}

QImage LWCreateImageFromBitmapBuffer(const BrushBitmap& b) {
  switch (b.bytesPerPixel) {
    case 1: return LWCreateGrayImageFromBuffer(b.width, b.height, b.data, b.rowBytes);
    case 2: return LWCreateGrayAlphaImageFromBuffer(b.width, b.height, b.data, b.rowBytes, false);
    case 3: return LWCreateRGBImageFromBuffer(b.width, b.height, b.data, b.rowBytes);
    case 4: return LWCreateRGBAImageFromBuffer(b.width, b.height, b.data, b.rowBytes, false);
    default:
      qWarning("Unknown basic bitmap type specified");
      return QImage();
  }
}

QImage LWCreateGrayImageFromBuffer(uint64_t width, uint64_t height, const uint8_t* data, uint64_t rowBytes) {
  if (!bufferUsable(width, height, data, rowBytes, 1)) return QImage();
  // The row length is passed because Qt otherwise assumes rows aligned to 4 bytes. Since data is
  // const, painting on the result makes QImage take its own copy first.
  return QImage(data, int(width), int(height), qsizetype(rowBytes), QImage::Format_Grayscale8);
}

QImage LWCreateGrayAlphaImageFromBuffer(uint64_t width, uint64_t height, const uint8_t* data, uint64_t rowBytes,
                                        bool premultiplied) {
  if (!bufferUsable(width, height, data, rowBytes, 2)) return QImage();
  return convertedCopy(width, height, data, rowBytes, premultiplied, true);
}

QImage LWCreateRGBImageFromBuffer(uint64_t width, uint64_t height, const uint8_t* data, uint64_t rowBytes) {
  if (!bufferUsable(width, height, data, rowBytes, 3)) return QImage();
  return QImage(data, int(width), int(height), qsizetype(rowBytes), QImage::Format_RGB888);
}

QImage LWCreateRGBAImageFromBuffer(uint64_t width, uint64_t height, const uint8_t* data, uint64_t rowBytes,
                                   bool premultiplied) {
  if (!bufferUsable(width, height, data, rowBytes, 4)) return QImage();
  // RGBA8888 is defined by byte order in memory, so it matches the buffer on any machine.
  return QImage(data, int(width), int(height), qsizetype(rowBytes),
                premultiplied ? QImage::Format_RGBA8888_Premultiplied : QImage::Format_RGBA8888);
}

QImage LWCreateARGBImageFromBuffer(uint64_t width, uint64_t height, const uint8_t* data, uint64_t rowBytes,
                                   bool premultiplied) {
  if (!bufferUsable(width, height, data, rowBytes, 4)) return QImage();
  return convertedCopy(width, height, data, rowBytes, premultiplied, false);
}

QImage LWCreateFilledGrayContext(uint64_t width, uint64_t height) {
  return filled(width, height, QImage::Format_Grayscale8, Qt::white);
}

QImage LWCreateFilledRGBContext(uint64_t width, uint64_t height) {
  return filled(width, height, QImage::Format_RGB32, Qt::white);
}

QImage LWCreateClearRGBAContext(uint64_t width, uint64_t height) {
  return filled(width, height, QImage::Format_RGBA8888_Premultiplied, Qt::transparent);
}

QImage LWCreateClearARGBContext(uint64_t width, uint64_t height) {
  // Unlike the RGBA surface, pixels here are native words, which lie in memory as B, G, R, A on a
  // little-endian machine.
  return filled(width, height, QImage::Format_ARGB32_Premultiplied, Qt::transparent);
}
