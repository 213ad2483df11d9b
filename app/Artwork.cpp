// Artwork from the resource file, rendered with QSvgRenderer; an icon engine renders on demand.
// Drawn afresh at each size and pixel ratio rather than scaled from a bitmap; disabled icons fade.
#include "Artwork.h"

#include <QBrush>
#include <QFileInfo>
#include <QIconEngine>
#include <QPainter>
#include <QSvgRenderer>

// Turns artwork names into pixmaps, icons, brushes and images by way of SVG files built into the
// resources. Lookups go through resourcePath(), which registers the resources on first use and
// gives an empty path for a name without a file; the callers turn that into their own null result.
// render() draws for pixmaps and for the icon engine, while applicationIconImage() paints into a
// QImage itself. The registration stands outside the namespace because Q_INIT_RESOURCE cannot be
// used inside one.
static void initArtworkResources() { Q_INIT_RESOURCE(artwork); }

namespace {

QString resourcePath(const QString& name) {
  // The static runs the registration once, before the first existence test below.
  static const bool once = (initArtworkResources(), true);
  (void)once;
  // Only the last extension is cut: "LinenLightGray.png" gives "LinenLightGray". A name like
  // ".png" has an empty base and is used whole.
  const QString base = QFileInfo(name).completeBaseName().isEmpty() ? name : QFileInfo(name).completeBaseName();
  const QString path = ":/artwork/" + base + ".svg";
  return QFileInfo::exists(path) ? path : QString();
}

QPixmap render(const QString& path, QSize size, qreal dpr) {
  QSvgRenderer r(path);
  if (!r.isValid() || size.isEmpty()) return QPixmap();
  // Device pixels: 16 × 16 points at a ratio of 2 give a 32 × 32 pixmap.
  QPixmap pm(size * dpr);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  r.render(&p, QRectF(QPointF(0, 0), QSizeF(pm.size())));
  p.end();
  // Set only after painting: with the ratio set earlier the painter would count in points, and a
  // drawing pm.size() large would overshoot the pixmap.
  pm.setDevicePixelRatio(dpr);
  return pm;
}

class ArtworkIconEngine : public QIconEngine {
 public:
  explicit ArtworkIconEngine(QString path) : path_(std::move(path)) {}
  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    painter->drawPixmap(rect, scaledPixmap(rect.size(), mode, state, dpr));
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return scaledPixmap(size, mode, state, 1.0);
  }
  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal scale) override {
    QPixmap pm = render(path_, size, scale);
    if (mode == QIcon::Disabled && !pm.isNull()) {
      QPixmap faded(pm.size());
      faded.fill(Qt::transparent);
      QPainter p(&faded);
      p.setOpacity(0.35);
      p.drawPixmap(0, 0, pm);
      p.end();
      faded.setDevicePixelRatio(pm.devicePixelRatio());
      return faded;
    }
    return pm;
  }
  QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
  QIconEngine* clone() const override { return new ArtworkIconEngine(path_); }
  QString key() const override { return QStringLiteral("tintamar-artwork"); }

 private:
  QString path_;
};

}  // namespace

QStringList artworkNames() {
  return {"LinenLightGray.png", "spectrogramIcon", "swatchesIcon", "colorMask",
          "selectedMask",       "blackMask",       "whiteMask",    "tintamar"};
}

bool hasArtwork(const QString& name) { return !resourcePath(name).isEmpty(); }

QSize artworkSize(const QString& name) {
  const QString path = resourcePath(name);
  if (path.isEmpty()) return QSize();
  return QSvgRenderer(path).defaultSize();
}

QPixmap artworkPixmap(const QString& name, QSize size, qreal dpr) {
  const QString path = resourcePath(name);
  return path.isEmpty() ? QPixmap() : render(path, size, dpr);
}

QIcon artworkIcon(const QString& name) {
  const QString path = resourcePath(name);
  // The icon takes ownership of the engine.
  return path.isEmpty() ? QIcon() : QIcon(new ArtworkIconEngine(path));
}

QImage applicationIconImage(int pixels) {
  const QString path = resourcePath("tintamar");
  QImage image(pixels, pixels, QImage::Format_ARGB32);
  // A new QImage holds uninitialised memory, which would show through wherever the SVG paints
  // nothing.
  image.fill(Qt::transparent);
  QSvgRenderer r(path);
  if (!r.isValid()) return QImage();
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  r.render(&p, QRectF(0, 0, pixels, pixels));
  return image;
}

QBrush linenBrush(qreal dpr) {
  const QPixmap tile = artworkPixmap("LinenLightGray.png", artworkSize("LinenLightGray.png"), dpr);
  // An empty QBrush has no pattern, so filling with it leaves the background untouched.
  return tile.isNull() ? QBrush() : QBrush(tile);
}
