// Document windows with their real widgets: a controller with user defaults in a private INI
// file, and a small gradient photograph written as photo.png for the window to open.
#pragma once

#include "DocumentController.h"
#include "ImageEncoder.h"
#include "MainWindowDoc.h"
#include "MainWindowWC.h"
#include "TintamarVC.h"
#include "UserDefaults.h"

#include <QApplication>
#include <QCoreApplication>
#include <QPalette>
#include <QStyle>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

// The style's own palette, or a dark one, for renders a person looks at.
inline QPalette renderPalette(bool dark) {
  QPalette p = QApplication::style()->standardPalette();
  if (dark) {
    p.setColor(QPalette::Window, QColor(53, 53, 53));
    p.setColor(QPalette::WindowText, Qt::white);
    p.setColor(QPalette::Base, QColor(35, 35, 35));
    p.setColor(QPalette::Text, Qt::white);
    p.setColor(QPalette::Button, QColor(53, 53, 53));
    p.setColor(QPalette::ButtonText, Qt::white);
    p.setColor(QPalette::Mid, QColor(90, 90, 90));
  }
  return p;
}

struct DocumentWindows : ::testing::Test {
  QTemporaryDir dir;
  std::unique_ptr<UserDefaults> defaults;
  std::unique_ptr<DocumentController> controller;
  MainWindowDoc* doc = nullptr;

  // photo.png: w x h pixels, red rising by xStep a column, green by yStep a row, blue falling.
  DocumentWindows(int w, int h, int xStep, int yStep) : w_(w), h_(h), xStep_(xStep), yStep_(yStep) {}

  static void SetUpTestSuite() { QStandardPaths::setTestModeEnabled(true); }
  void SetUp() override {
    defaults = std::make_unique<UserDefaults>(dir.filePath("s.ini"));
    controller = std::make_unique<DocumentController>([] { return new MainWindowDoc; }, *defaults);
    BitmapImageRep::Layout l;
    l.pixelsWide = w_;
    l.pixelsHigh = h_;
    l.samplesPerPixel = 3;
    l.hasAlpha = false;
    auto rep = BitmapImageRep::create(l, nullptr);
    ASSERT_NE(rep, nullptr);
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x) {
        uint8_t* p = rep->bitmapData() + y * rep->bytesPerRow() + x * 3;
        p[0] = uint8_t(x * xStep_), p[1] = uint8_t(y * yStep_), p[2] = uint8_t(255 - x * xStep_);
      }
    ImageEncodeOptions o;
    o.type = ImageFileType::PNG;
    auto bytes = encodeImage(*rep, o);
    ASSERT_TRUE(bytes.has_value());
    QFile f(dir.filePath("photo.png"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(reinterpret_cast<const char*>(bytes->data()), qsizetype(bytes->size()));
  }
  void TearDown() override {
    for (Document* d : controller->documents()) delete d;
    controller.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // Opens photo.png in a window and waits for its first result.
  MainWindowDoc* openPhoto() {
    DocError e;
    doc = qobject_cast<MainWindowDoc*>(controller->openDocument(dir.filePath("photo.png"), true, &e));
    if (doc && !QTest::qWaitFor([this] { return doc->windowController()->tintamarVC()->isReady(); }, 20000))
      ADD_FAILURE() << "no result";
    return doc;
  }

 private:
  int w_, h_, xStep_, yStep_;
};
