// The image pane in a shown scroll area: zoom and fit, the mask overlay by its pixels, the paint
// cache, Copy's formats and the drop gate of its base class.
#include "EditorFakes.h"
#include "LWDisplayImage.h"
#include "LWDragTypes.h"
#include "LWFileDropView.h"
#include "LWImageMimeData.h"
#include "TestBitmaps.h"

#include <QClipboard>
#include <QDragEnterEvent>
#include <QFile>
#include <QKeyEvent>
#include <QElapsedTimer>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

QRgb pixelAt(QWidget* w, QPoint p) { return w->grab(QRect(p, QSize(1, 1))).toImage().pixel(0, 0); }

}  // namespace

TEST(ImageEditorView, NewImageFitsAndSameSizeKeepsZoomAndScroll) {
  Pane pane(QSize(300, 200));
  pane.view->setImageReps({solidImage(600, 400, 10, 20, 30)});
  EXPECT_TRUE(pane.view->zoomedToFit());
  EXPECT_DOUBLE_EQ(pane.view->currentZoomFactor(), 0.5);
  EXPECT_EQ(pane.view->size(), QSize(300, 200));

  pane.view->zoomToFactor(2, QPointF(300, 200));
  EXPECT_FALSE(pane.view->zoomedToFit());
  EXPECT_EQ(pane.view->size(), QSize(1200, 800));
  const int h = pane.area.horizontalScrollBar()->value(), v = pane.area.verticalScrollBar()->value();
  // The anchor (the image's centre) stays at the viewport's centre (within a pixel).
  EXPECT_NEAR(h, 600 - 150, 1);
  EXPECT_NEAR(v, 400 - 100, 1);

  pane.view->setImageReps({solidImage(600, 400, 200, 20, 30)});
  EXPECT_DOUBLE_EQ(pane.view->currentZoomFactor(), 2);
  EXPECT_EQ(pane.area.horizontalScrollBar()->value(), h);
  EXPECT_EQ(pane.area.verticalScrollBar()->value(), v);

  // Another pixel size at the same point size (another resolution) is fitted again.
  pane.view->setImageReps({solidImage(1200, 800, 1, 2, 3, 144)});
  EXPECT_TRUE(pane.view->zoomedToFit());
  EXPECT_DOUBLE_EQ(pane.view->currentZoomFactor(), 0.25);
}

TEST(ImageEditorView, ZoomKeysAndRefitOnResize) {
  Pane pane(QSize(300, 200));
  pane.view->setImageReps({solidImage(600, 400, 10, 20, 30)});
  QKeyEvent one(QEvent::KeyPress, Qt::Key_1, Qt::ControlModifier, "1");
  EXPECT_TRUE(pane.view->performKeyEquivalent(one));
  EXPECT_DOUBLE_EQ(pane.view->currentZoomFactor(), 1);
  QKeyEvent in(QEvent::KeyPress, Qt::Key_Equal, Qt::ControlModifier, "=");
  EXPECT_TRUE(pane.view->performKeyEquivalent(in));
  EXPECT_DOUBLE_EQ(pane.view->currentZoomFactor(), 1.5);
  QKeyEvent plain(QEvent::KeyPress, Qt::Key_Equal, Qt::NoModifier, "=");
  EXPECT_FALSE(pane.view->performKeyEquivalent(plain));
  // A zoomed pane keeps its zoom when the area grows; a fitted one is fitted again.
  pane.area.resize(600, 400);
  EXPECT_DOUBLE_EQ(pane.view->currentZoomFactor(), 1.5);
  QKeyEvent fit(QEvent::KeyPress, Qt::Key_0, Qt::ControlModifier, "0");
  EXPECT_TRUE(pane.view->performKeyEquivalent(fit));
  EXPECT_TRUE(pane.view->zoomedToFit());
  pane.area.resize(300, 200);
  EXPECT_DOUBLE_EQ(pane.view->currentZoomFactor(), 0.5);
}

TEST(ImageEditorView, ClickAtTopLeftPicksTheFirstRow) {
  FakeHost host;
  FakeDelegate delegate;
  Pane pane(QSize(300, 200));
  host.tool = LWToolSetSelectionHue;
  pane.view->setTintamar(&host);
  pane.view->setImageEditorDelegate(&delegate);
  pane.view->setImageReps({solidImage(10, 10, 1, 2, 3)});
  pane.view->zoomToFactor(4, QPointF(0, 0));
  // QTest takes (0, 0) for "the centre": the events are made by hand.
  for (QPointF at : {QPointF(0, 0), QPointF(39.5, 39.5)}) {
    QMouseEvent press(QEvent::MouseButtonPress, at, pane.view->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, pane.view->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(pane.view, &press);
    QCoreApplication::sendEvent(pane.view, &release);
  }
  std::vector<QPointF> sets;
  for (const auto& p : delegate.picks)
    if (p.first == "set") sets.push_back(p.second);
  ASSERT_EQ(sets.size(), 2u);
  EXPECT_EQ(sets[0], QPointF(0, 0));
  EXPECT_EQ(sets[1], QPointF(9, 9));
}

TEST(ImageEditorView, MaskOverlayByItsPixels) {
  FakeHost host;
  Pane pane(QSize(100, 100));
  host.tool = LWToolMaskBrush;
  pane.view->setTintamar(&host);
  auto image = solidImage(4, 4, 255, 255, 255);
  auto mask = deviceWhite8RepWithPixelWidth(4, 4);
  std::memset(mask->bitmapData(), 255, mask->totalBytes());
  std::memset(mask->bitmapData(), 0, size_t(mask->bytesPerRow()) * 2);  // the top two rows protected
  pane.view->setImageReps({image, mask});
  pane.view->zoomToFactor(8, QPointF(0, 0));
  ASSERT_EQ(pane.view->size(), QSize(32, 32));

  host.mode = 2;
  pane.view->update();
  const QRgb top = pixelAt(pane.view, QPoint(4, 4)), bottom = pixelAt(pane.view, QPoint(4, 28));
  EXPECT_EQ(qRed(top), 255);
  EXPECT_NEAR(qGreen(top), 127, 1);
  EXPECT_NEAR(qBlue(top), 127, 1);
  EXPECT_EQ(bottom, qRgb(255, 255, 255));

  host.mode = 0;  // darkened
  const QRgb dark = pixelAt(pane.view, QPoint(4, 4));
  EXPECT_NEAR(qRed(dark), 153, 1);
  EXPECT_EQ(qRed(dark), qBlue(dark));

  host.tool = LWToolSetSelectionHue;  // no overlay with another tool
  EXPECT_EQ(pixelAt(pane.view, QPoint(4, 4)), qRgb(255, 255, 255));

  // A mask of another size is not drawn at all.
  host.tool = LWToolMaskBrush;
  pane.view->setImageReps({image, deviceWhite8RepWithPixelWidth(3, 4)});
  EXPECT_EQ(pixelAt(pane.view, QPoint(4, 4)), qRgb(255, 255, 255));
}

TEST(ImageEditorView, OverlayAtFitZoomFollowsMaskChanges) {
  FakeHost host;
  Pane pane(QSize(100, 100));
  host.tool = LWToolMaskBrush;
  pane.view->setTintamar(&host);
  auto mask = deviceWhite8RepWithPixelWidth(400, 400);
  std::memset(mask->bitmapData(), 255, mask->totalBytes());
  pane.view->setImageReps({solidImage(400, 400, 255, 255, 255), mask});
  ASSERT_DOUBLE_EQ(pane.view->currentZoomFactor(), 0.25);
  EXPECT_EQ(pixelAt(pane.view, QPoint(50, 50)), qRgb(255, 255, 255));
  for (int y = 196; y < 204; ++y) std::memset(mask->bitmapData() + y * mask->bytesPerRow() + 196, 0, 8);
  pane.view->maskChanged(QRect(196, 196, 8, 8));
  const QRgb red = pixelAt(pane.view, QPoint(50, 50));
  EXPECT_EQ(qRed(red), 255);
  EXPECT_LT(qGreen(red), 140);
  host.mode = 0;
  const QRgb dark = pixelAt(pane.view, QPoint(50, 50));
  EXPECT_LT(qRed(dark), 200);
  EXPECT_EQ(qRed(dark), qGreen(dark));
}

TEST(ImageEditorView, AlphaShowsTheCheckerboard) {
  Pane pane(QSize(100, 100));
  auto rgba = test_bitmaps::bitmap(16, 16, 8, 4, true, BitmapImageRep::AlphaNonpremultiplied);  // all transparent
  pane.view->setImageReps({rgba});
  pane.view->zoomToFactor(1, QPointF(0, 0));
  const QImage shot = pane.view->grab(QRect(0, 0, 16, 16)).toImage();
  EXPECT_NE(shot.pixel(2, 2), shot.pixel(10, 2));
}

TEST(ImageEditorView, PaintCacheKeepsOnlyWhatTheZoomNeeds) {
  Pane pane(QSize(250, 250));
  pane.view->setImageReps({solidImage(1000, 1000, 10, 200, 30)});
  ASSERT_DOUBLE_EQ(pane.view->currentZoomFactor(), 0.25);
  pane.view->grab(QRect(0, 0, 10, 10));
  EXPECT_EQ(pane.view->cachedScaledSize(), QSize(250, 250));
  EXPECT_EQ(pixelAt(pane.view, QPoint(100, 100)), qRgb(10, 200, 30));
  pane.view->zoomToFactor(1, QPointF(500, 500));
  pane.view->grab(QRect(0, 0, 10, 10));
  EXPECT_TRUE(pane.view->cachedScaledSize().isEmpty());
  EXPECT_EQ(pixelAt(pane.view, QPoint(500, 500)), qRgb(10, 200, 30));
}

TEST(ImageEditorView, ZoomStepOnALargeImageLandsOnTheRightPixelsBeforeAndAfterTheCopyIsReady) {
  // Left half red, right half blue; large enough that the copy at 2/3 is made off the GUI thread.
  auto image = solidImage(2048, 1024, 255, 0, 0);
  for (int64_t y = 0; y < 1024; ++y)
    for (int64_t x = 1024; x < 2048; ++x) {
      uint8_t* p = image->bitmapData() + y * image->bytesPerRow() + 3 * x;
      p[0] = 0, p[2] = 255;
    }
  Pane pane(QSize(300, 200));
  pane.view->setImageReps({image});
  pane.view->grab(QRect(0, 0, 4, 4));  // the copy at fit, and the halvings on the way to it
  pane.view->zoomToFactor(2.0 / 3, QPointF(1024, 512));
  // The boundary lies at 1024 x 2/3 = 682.7 points; whatever is shown, it shows it there.
  const auto check = [&](const char* when) {
    SCOPED_TRACE(when);
    EXPECT_EQ(pixelAt(pane.view, QPoint(678, 300)), qRgb(255, 0, 0));
    EXPECT_EQ(pixelAt(pane.view, QPoint(687, 300)), qRgb(0, 0, 255));
    EXPECT_EQ(pixelAt(pane.view, QPoint(2, 2)), qRgb(255, 0, 0));
    EXPECT_EQ(pixelAt(pane.view, QPoint(1362, 680)), qRgb(0, 0, 255));
  };
  check("a cached copy stretched");
  QElapsedTimer waited;
  waited.start();
  while (pane.view->cachedScaledSize() != QSize(1366, 683) && waited.elapsed() < 20000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    pane.view->grab(QRect(0, 0, 4, 4));
  }
  ASSERT_EQ(pane.view->cachedScaledSize(), QSize(1366, 683));
  check("the copy made for this zoom");
  // Back to fit: the halving kept from before is used at once.
  pane.view->zoomToFit();
  pane.view->grab(QRect(0, 0, 4, 4));
  EXPECT_EQ(pane.view->cachedScaledSize(), QSize(300, 150));
}

TEST(DisplayImage, LargeHalvingIsKeptOnlyWhileTheZoomUsesItAndEveryZoomStaysExact) {
  // 3400 x 2600: the first halving (2.2 megapixels) is too large to keep for later zooms.
  auto rep = test_bitmaps::bitmap(3400, 2600, 8, 3, false);
  ASSERT_TRUE(rep);
  for (int64_t y = 0; y < rep->pixelsHigh(); ++y)
    for (int64_t x = 0; x < rep->pixelsWide() * 3; ++x) rep->bitmapData()[y * rep->bytesPerRow() + x] = uint8_t((x * 7 + y * 3) ^ (x / 5));
  // What a cache with nothing kept makes at each size.
  const auto fresh = [&](QSize size) {
    LWDisplayImageCache cache;
    cache.setImage(rep);
    return cache.scaled(size);
  };
  LWDisplayImageCache cache;
  cache.setImage(rep);
  const QSize fit(300, 229), close(1000, 765);
  const QImage atFit = cache.scaled(fit);
  EXPECT_EQ(cache.halvingCount(), 2u);  // 1/4 and 1/8; the first halving went
  EXPECT_TRUE(atFit == fresh(fit));
  // Between the first and second halving: made from the first, made again, kept while in use.
  EXPECT_TRUE(cache.scaled(close) == fresh(close));
  EXPECT_EQ(cache.halvingCount(), 3u);
  // Back to fit, from the eighth still held: the same pixels, and the large halving goes again.
  EXPECT_TRUE(cache.scaled(fit) == atFit);
  EXPECT_EQ(cache.halvingCount(), 2u);
}

TEST(DisplayImage, SmoothScalingInBandsMatchesOneDrawing) {
  // A pattern that changes on every row and column, so a band reading the wrong rows shows.
  QImage image(300, 1000, QImage::Format_RGB888);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgb((x * 7 + y) & 255, (y * 5) & 255, (x ^ y) & 255));
  const QSize size(200, 700);
  QImage whole(size, QImage::Format_ARGB32_Premultiplied);
  {
    QPainter painter(&whole);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(QPoint(0, 0), size), image);
  }
  const QImage banded = LWSmoothScaledImage(image, size);
  ASSERT_EQ(banded.size(), size);
  int worst = 0;
  for (int y = 0; y < size.height(); ++y)
    for (int x = 0; x < size.width(); ++x) {
      const QRgb a = banded.pixel(x, y), b = whole.pixel(x, y);
      worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                        std::abs(qBlue(a) - qBlue(b))});
    }
  EXPECT_LE(worst, 1);
}

TEST(ImageEditorView, CopyOffersTokenFileAndExportData) {
  FakeDocument document;
  Pane pane;
  pane.view->setEditorDocument(&document);
  EXPECT_FALSE(pane.view->canPutDataOnPasteboard());
  EXPECT_EQ(pane.view->createMimeData(), nullptr);
  auto image = solidImage(8, 8, 1, 2, 3);
  pane.view->setImageReps({image});
  ASSERT_TRUE(pane.view->canPutDataOnPasteboard());
  std::unique_ptr<QMimeData> data(pane.view->createMimeData());
  const QStringList formats = data->formats();
  ASSERT_GE(formats.size(), 3);
  EXPECT_EQ(formats[0], LWNativeImageMimeType());
  EXPECT_EQ(formats[1], "text/uri-list");
  EXPECT_EQ(formats[2], "image/png");
  EXPECT_EQ(document.exports, 0);  // nothing is encoded before it is asked for
  EXPECT_EQ(data->data(LWNativeImageMimeType()).size(), 8);
  EXPECT_TRUE(LWMimeDataHoldsImage(*data, *image));
  EXPECT_FALSE(LWMimeDataHoldsImage(*data, *solidImage(8, 8, 1, 2, 3)));
  EXPECT_EQ(data->data("image/png"), QByteArray("export of public.png"));
  const QList<QUrl> urls = data->urls();
  ASSERT_EQ(urls.size(), 1);
  EXPECT_EQ(QFileInfo(urls[0].toLocalFile()).fileName(), "Sunset (hue-shifted).png");
  QFile file(urls[0].toLocalFile());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), QByteArray("export of public.png"));
  EXPECT_EQ(document.exports, 1);  // one export for both formats

  pane.view->putDataOnPasteboard(QApplication::clipboard());
  EXPECT_TRUE(QApplication::clipboard()->mimeData()->hasFormat(LWNativeImageMimeType()));
}

TEST(ImageEditorView, TokensAreNeverReused) {
  QByteArray first;
  {
    auto a = solidImage(2, 2, 0, 0, 0);
    first = LWImageToken(*a);
  }
  auto b = solidImage(2, 2, 0, 0, 0);
  EXPECT_NE(LWImageToken(*b), first);
}

TEST(ImageEditorView, PromisedFileNames) {
  EXPECT_EQ(LWPromisedFileName("Sunset (hue-shifted).tiff", "png"), "Sunset (hue-shifted).png");
  EXPECT_EQ(LWPromisedFileName("Sunset", "jpg"), "Sunset.jpg");
  EXPECT_EQ(LWPromisedFileName("a/b.tiff", "png"), "a-b.png");
  EXPECT_EQ(LWPromisedFileName("..", "png"), "Untitled.png");
}

namespace {

struct FakeDropDelegate : LWFileDropDelegate {
  bool accept = true;
  int takes = 0;
  QStringList formats;
  bool dropViewCanTakeData(LWFileDropView*, const QMimeData&, bool) override { return accept; }
  bool dropViewTakeData(LWFileDropView*, const QMimeData& data, bool) override {
    ++takes;
    formats = data.formats();
    return true;
  }
};

// Enters `target` at `at`, moves, then drops there; answers whether the drop was accepted.
bool dragAndDropOn(QWidget& target, QPoint at, LWFileDropView& view, const QMimeData& data, bool* entered = nullptr) {
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&target, &enter);
  if (entered) *entered = enter.isAccepted() && view.dragInProgress();
  QDragMoveEvent move(at + QPoint(1, 0), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&target, &move);
  EXPECT_EQ(move.isAccepted(), enter.isAccepted());
  QDropEvent drop(QPointF(at + QPoint(1, 0)), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&target, &drop);
  EXPECT_FALSE(view.dragInProgress());
  return drop.isAccepted();
}

bool dragAndDrop(LWFileDropView& view, const QMimeData& data, bool* entered = nullptr) {
  return dragAndDropOn(view, QPoint(5, 5), view, data, entered);
}

}  // namespace

TEST(FileDropView, DropGate) {
  LWFileDropView view;
  view.resize(100, 100);
  FakeDropDelegate delegate;
  view.setDropDelegate(&delegate);
  QMimeData data;
  data.setData("image/png", "x");
  bool entered = false;
  EXPECT_TRUE(dragAndDrop(view, data, &entered));
  EXPECT_TRUE(entered);
  EXPECT_EQ(delegate.takes, 0);  // the take waits for the event loop
  QCoreApplication::processEvents();
  EXPECT_EQ(delegate.takes, 1);
  EXPECT_TRUE(delegate.formats.contains("image/png"));

  delegate.accept = false;
  EXPECT_FALSE(dragAndDrop(view, data, &entered));
  EXPECT_FALSE(entered);
  delegate.accept = true;
  view.setAcceptsDrop(false);
  EXPECT_FALSE(dragAndDrop(view, data));
  view.setAcceptsDrop(true);
  QMimeData two;
  two.setUrls({QUrl::fromLocalFile("/tmp"), QUrl::fromLocalFile("/")});
  EXPECT_FALSE(dragAndDrop(view, two));  // more items than the count
  QCoreApplication::processEvents();
  EXPECT_EQ(delegate.takes, 1);
}

TEST(FileDropView, DropOnTheMarginBesideACentredImageReachesTheDelegate) {
  Pane pane(QSize(300, 200));
  pane.view->setImageReps({solidImage(100, 50, 10, 20, 30)});
  pane.view->zoomToFactor(1, QPointF(50, 25));
  QWidget* viewport = pane.area.viewport();
  const QPoint margin(5, 5);
  ASSERT_FALSE(pane.view->QWidget::geometry().contains(margin));  // the image is centred, smaller than the pane
  FakeDropDelegate delegate;
  pane.view->setDropDelegate(&delegate);
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile("/tmp/photo.jpg")});

  bool entered = false;
  EXPECT_TRUE(dragAndDropOn(*viewport, margin, *pane.view, data, &entered));
  EXPECT_TRUE(entered);
  QCoreApplication::processEvents();
  EXPECT_EQ(delegate.takes, 1);
  EXPECT_TRUE(delegate.formats.contains("text/uri-list"));

  // A drop on the image itself is taken once, not again through the viewport.
  EXPECT_TRUE(dragAndDropOn(*pane.view, QPoint(10, 10), *pane.view, data));
  QCoreApplication::processEvents();
  EXPECT_EQ(delegate.takes, 2);

  // The margin answers as the pane does: what the delegate refuses, or a pane taking no drops.
  delegate.accept = false;
  EXPECT_FALSE(dragAndDropOn(*viewport, margin, *pane.view, data, &entered));
  EXPECT_FALSE(entered);
  delegate.accept = true;
  pane.view->setAcceptsDrop(false);
  EXPECT_FALSE(dragAndDropOn(*viewport, margin, *pane.view, data));
  QCoreApplication::processEvents();
  EXPECT_EQ(delegate.takes, 2);

  // Leaving the margin ends the drag's highlight.
  pane.view->setAcceptsDrop(true);
  QDragEnterEvent enter(margin, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(viewport, &enter);
  EXPECT_TRUE(pane.view->dragInProgress());
  QDragLeaveEvent leave;
  QCoreApplication::sendEvent(viewport, &leave);
  EXPECT_FALSE(pane.view->dragInProgress());
}

TEST(FileDropView, WithoutDelegateTheTypesDecideAndNothingIsTaken) {
  LWFileDropView view;
  view.setAcceptableDragUTIs({kLWFileURLType, kLWImageType});
  QMimeData file;
  file.setUrls({QUrl::fromLocalFile(QCoreApplication::applicationFilePath())});
  EXPECT_TRUE(view.canTakeDataFromPasteboard(file, true));
  QMimeData text;
  text.setText("hello");
  EXPECT_FALSE(view.canTakeDataFromPasteboard(text, true));
  // No delegate to take it: the drop is refused rather than reported as done.
  EXPECT_FALSE(dragAndDrop(view, file));
}

TEST(ImageEditorView, CopiedDataOutlivesThePaneAndItsDocument) {
  {
    auto document = std::make_unique<FakeDocument>();
    Pane pane;
    pane.view->setEditorDocument(document.get());
    pane.view->setImageReps({solidImage(8, 8, 1, 2, 3)});
    pane.view->putDataOnPasteboard(QApplication::clipboard());
    document.reset();
  }
  // The window and its document are gone; a paste elsewhere still works.
  const QMimeData* data = QApplication::clipboard()->mimeData();
  ASSERT_TRUE(data);
  EXPECT_EQ(data->data("image/png"), QByteArray("export of public.png"));
  EXPECT_EQ(data->urls().size(), 1);
}
