// Every image the window loads by name exists and draws at both pixel ratios; the icon is sharp.
// The application icon is checked at 1024 pixels with clear corners, beside the linen tiles.
#include "Artwork.h"

#include <QDir>
#include <QPainter>
#include <gtest/gtest.h>

TEST(Artwork, EveryNamedImageDrawsAtRatioOneAndTwo) {
  for (const QString& name : artworkNames()) {
    SCOPED_TRACE(name.toStdString());
    ASSERT_TRUE(hasArtwork(name));
    const QSize size = artworkSize(name);
    ASSERT_FALSE(size.isEmpty());
    for (qreal dpr : {1.0, 2.0}) {
      const QPixmap pm = artworkPixmap(name, size, dpr);
      ASSERT_EQ(pm.size(), size * dpr);
      EXPECT_EQ(pm.devicePixelRatio(), dpr);
      const QImage im = pm.toImage();
      int opaque = 0;
      for (int y = 0; y < im.height(); ++y)
        for (int x = 0; x < im.width(); ++x) opaque += qAlpha(im.pixel(x, y)) > 0;
      EXPECT_GT(opaque, im.width() * im.height() / 4);
    }
    EXPECT_FALSE(artworkIcon(name).isNull());
  }
  EXPECT_TRUE(hasArtwork("LinenLightGray"));
  EXPECT_FALSE(hasArtwork("noSuchImage"));
  EXPECT_TRUE(artworkPixmap("noSuchImage", QSize(16, 16), 1).isNull());
  EXPECT_TRUE(artworkIcon("noSuchImage").isNull());
}

TEST(Artwork, ApplicationIconAt1024PixelsAndTheLinenTiles) {
  const QImage icon = applicationIconImage(1024);
  ASSERT_EQ(icon.size(), QSize(1024, 1024));
  EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0);        // the rounded square's corner stays clear
  EXPECT_EQ(qAlpha(icon.pixel(512, 600)), 255);  // the drop is opaque
  EXPECT_FALSE(linenBrush(2).texture().isNull());
  // Renders for a person to look at, when asked.
  if (const char* dir = std::getenv("TINTAMAR_ARTWORK_DIR")) {
    QDir().mkpath(dir);
    for (const QString& name : artworkNames())
      for (qreal dpr : {1.0, 2.0}) {
        const QSize s = artworkSize(name) == QSize(1024, 1024) ? QSize(128, 128) : artworkSize(name) * 4;
        artworkPixmap(name, s, dpr).save(QString("%1/%2@%3x.png").arg(dir, QFileInfo(name).completeBaseName()).arg(dpr));
      }
  }
}
