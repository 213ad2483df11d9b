// Stand-ins for what an image pane talks to: a view controller that counts undo groups and
// re-runs, a delegate that records picks, a document with fixed export data.
#pragma once

#include "LWBrush.h"
#include "LWCanvas.h"
#include "LWImageEditorInterfaces.h"
#include "LWImageEditorView.h"
#include "TestBitmaps.h"
#include "TandemScrollView.h"

#include <QApplication>
#include <string>
#include <vector>

// Tests set the public fields to steer the pane and read the counters afterwards. The canvas is
// null until a test supplies one, so exMaskCanvas returns null by default.
struct FakeHost : LWImageEditorHost {
  int64_t tool = LWToolNone;
  int64_t mode = 2;
  LWBrush brush;
  std::unique_ptr<LWCanvas> canvas;
  int begins = 0, ends = 0, processed = 0;
  // A depth of 0 at the end means that begins and ends balanced; a maxDepth of 1 means that groups
  // were opened but never nested.
  int depth = 0, maxDepth = 0;
  int64_t currentSelectionTool() const override { return tool; }
  int64_t maskToShow() const override { return mode; }
  LWBrush* maskBrush() override { return &brush; }
  LWCanvas* exMaskCanvas() override { return canvas.get(); }
  void processImage() override { ++processed; }
  void beginUndoGrouping() override {
    ++begins;
    maxDepth = std::max(maxDepth, ++depth);
  }
  void endUndoGrouping() override {
    ++ends;
    --depth;
  }
};

struct FakeDelegate : LWImageEditorDelegate {
  std::vector<std::pair<std::string, QPointF>> picks;
  int hoverOuts = 0;
  void record(const char* name, const LWImagePick* p) {
    // Null picks are dropped, so the list holds real points in the order they arrived.
    if (p) picks.emplace_back(name, p->point);
  }
  void setSelectionHue(const LWImagePick* p) override { record("set", p); }
  void addSelectionHue(const LWImagePick* p) override { record("add", p); }
  void subtractSelectionHue(const LWImagePick* p) override { record("subtract", p); }
  void setTargetHue(const LWImagePick* p) override { record("target", p); }
  void hoverOverImage(const LWImagePick* p) override {
    // A null pick is the signal that the pointer has left the image, and is counted apart from the
    // hovers.
    if (p)
      record("hover", p);
    else
      ++hoverOuts;
  }
  void debugPixel(const LWImagePick* p) override { record("debug", p); }
  size_t count(const std::string& name) const {
    size_t n = 0;
    for (const auto& p : picks) n += p.first == name;
    return n;
  }
};

struct FakeDocument : LWImageEditorDocument {
  int64_t tag = 1;
  QString name = QStringLiteral("Sunset (hue-shifted).tiff");
  // Mutable because dataOfType is const yet has to count its calls.
  mutable int exports = 0;
  QString UTIForTag(int64_t t) const override {
    static const char* types[] = {"public.tiff", "public.png", "public.jpeg", "public.jpeg-2000"};
    // Tags outside 0 to 3 give a null string instead of reading past the table.
    return t >= 0 && t < 4 ? QString::fromLatin1(types[t]) : QString();
  }
  QString extensionForUTI(const QString& uti) const override {
    if (uti == "public.png") return "png";
    if (uti == "public.jpeg") return "jpg";
    if (uti == "public.jpeg-2000") return "jp2";
    // TIFF is also the answer for an unknown or empty type.
    return "tiff";
  }
  QByteArray dataOfType(const QString& uti, const std::shared_ptr<const BitmapImageRep>&) const override {
    ++exports;
    return QByteArray("export of ") + uti.toLatin1();
  }
  QString displayName() const override { return name; }
  int64_t saveAsFileTypeTag() const override { return tag; }
};

// An RGB image of w x h pixels filled with one colour; its size in points follows dpi.
inline std::shared_ptr<BitmapImageRep> solidImage(int64_t w, int64_t h, uint8_t r, uint8_t g, uint8_t b,
                                                  double dpi = 72) {
  auto rep = test_bitmaps::bitmap(w, h, 8, 3, false);
  for (int64_t y = 0; y < h; ++y)
    for (int64_t x = 0; x < w; ++x) {
      // Rows are found through bytesPerRow, not 3 * w, since a row may carry padding.
      uint8_t* p = rep->bitmapData() + y * rep->bytesPerRow() + 3 * x;
      p[0] = r, p[1] = g, p[2] = b;
    }
  // At 144 dpi, 200 pixels measure 100 points; at the default 72 the two are equal.
  rep->setSize(double(w) * 72 / dpi, double(h) * 72 / dpi);
  return rep;
}

// A pane in a shown scroll area of the given viewport size.
struct Pane {
  TandemScrollView area;
  LWImageEditorView* view = new LWImageEditorView;
  explicit Pane(QSize size = QSize(300, 200)) {
    // A frame would take space from the viewport and make it smaller than the requested size.
    area.setFrameShape(QFrame::NoFrame);
    area.setEditorView(view);
    area.resize(size);
    area.show();
    // Delivers the pending show and resize events, so tests start with the pane laid out.
    QApplication::processEvents();
  }
};
