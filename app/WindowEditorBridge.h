// What the two image panes of a window ask of it, in one object: picks and hovering go to the
// view controller (a pick samples the source image), the tool, display mode, brush and canvas
// come from it, export data and the name from the document, drops go to the document.
#pragma once

#include "LWBrush.h"
#include "LWCanvas.h"
#include "LWFileDropView.h"
#include "LWImageEditorInterfaces.h"

#include <QPointer>
#include <memory>

class MainWindowWC;

class WindowEditorBridge : public LWImageEditorDelegate,
                           public LWImageEditorHost,
                           public LWImageEditorDocument,
                           public LWFileDropDelegate {
 public:
  explicit WindowEditorBridge(MainWindowWC* controller);
  ~WindowEditorBridge() override;

  // LWImageEditorDelegate
  void setSelectionHue(const LWImagePick* pick) override;
  void addSelectionHue(const LWImagePick* pick) override;
  void subtractSelectionHue(const LWImagePick* pick) override;
  void setTargetHue(const LWImagePick* pick) override;
  void hoverOverImage(const LWImagePick* pick) override;
  void debugPixel(const LWImagePick* pick) override;

  // LWImageEditorHost
  int64_t currentSelectionTool() const override;
  int64_t maskToShow() const override;
  LWBrush* maskBrush() override { return &brush_; }
  LWCanvas* exMaskCanvas() override;
  void processImage() override;
  void beginUndoGrouping() override;
  void endUndoGrouping() override;

  // LWImageEditorDocument
  QString UTIForTag(int64_t tag) const override;
  QString extensionForUTI(const QString& uti) const override;
  QByteArray dataOfType(const QString& uti, const std::shared_ptr<const BitmapImageRep>& image) const override;
  QString displayName() const override;

  // LWFileDropDelegate
  bool dropViewCanTakeData(LWFileDropView* view, const QMimeData& data, bool dragging) override;
  bool dropViewTakeData(LWFileDropView* view, const QMimeData& data, bool dragging) override;

 private:
  MainWindowWC* wc_;
  LWBrush brush_;
  std::unique_ptr<LWCanvas> canvas_;
};
