// What an image pane asks of the objects around it: the window's view controller (tool, display
// mode, brush, canvas, re-processing, undo), the window's document (export data) and its delegate.
#pragma once

#include "BitmapImageRep.h"

#include <QByteArray>
#include <QPointF>
#include <QString>
#include <cstdint>
#include <memory>

class LWBrush;
class LWCanvas;

// Tool numbers of currentSelectionTool().
enum LWSelectionTool : int64_t {
  LWToolNone = -1,
  LWToolSetSelectionHue = 1,
  LWToolAddSelectionHue = 2,
  LWToolSubtractSelectionHue = 3,
  LWToolSetTargetHue = 4,
  LWToolMaskBrush = 5,
};

// The six key flags a pane works from. Command maps to Ctrl, Option to Alt, Control to Meta;
// there is no Function key on Linux, so `function` stays false there.
struct LWKeyState {
  bool space = false;
  bool shift = false;
  bool control = false;
  bool option = false;
  bool command = false;
  bool function = false;
  bool operator==(const LWKeyState&) const = default;
};

// A pick: the bitmap column and row (whole numbers) and the image that was picked.
struct LWImagePick {
  QPointF point;
  std::shared_ptr<const BitmapImageRep> image;
};

// Receives picks and hovering. Each call gets the pick, or nullptr for hoverOverImage when the
// pointer leaves the pane.
class LWImageEditorDelegate {
 public:
  virtual ~LWImageEditorDelegate() = default;
  virtual void setSelectionHue(const LWImagePick* pick) = 0;
  virtual void addSelectionHue(const LWImagePick* pick) = 0;
  virtual void subtractSelectionHue(const LWImagePick* pick) = 0;
  virtual void setTargetHue(const LWImagePick* pick) = 0;
  virtual void hoverOverImage(const LWImagePick* pick) = 0;
  virtual void debugPixel(const LWImagePick* pick) = 0;
};

// The window's view controller as a pane sees it.
class LWImageEditorHost {
 public:
  virtual ~LWImageEditorHost() = default;
  // One of LWSelectionTool, or another number (treated as no tool).
  virtual int64_t currentSelectionTool() const = 0;
  // The result pane's display mode, 0 to 4; 2 and 3 show the mask in red.
  virtual int64_t maskToShow() const = 0;
  // The brush and the exclusion-mask canvas (made on first use); nullptr when there is none.
  virtual LWBrush* maskBrush() = 0;
  virtual LWCanvas* exMaskCanvas() = 0;
  // Runs the hue shift again and shows the result.
  virtual void processImage() = 0;
  // The document's undo grouping; a gesture with a hue tool is one group.
  virtual void beginUndoGrouping() = 0;
  virtual void endUndoGrouping() = 0;
};

// The window's document as a pane sees it, for Copy and drag-out.
class LWImageEditorDocument {
 public:
  virtual ~LWImageEditorDocument() = default;
  // The export type identifier of a "saveAsFileTypeTag" (0 TIFF, 1 PNG, 2 JPEG, 3 JPEG 2000),
  // or an empty string for any other tag.
  virtual QString UTIForTag(int64_t tag) const = 0;
  // The file-name extension of a type identifier, without the point.
  virtual QString extensionForUTI(const QString& uti) const = 0;
  // The export data of `image` (the snapshot that was copied or dragged) in that type;
  // empty when it cannot be made.
  virtual QByteArray dataOfType(const QString& uti, const std::shared_ptr<const BitmapImageRep>& image) const = 0;
  // The document's name as shown in the window title ("Sunset (hue-shifted).tiff").
  virtual QString displayName() const = 0;
  // The user's export type; by default the user default "saveAsFileTypeTag".
  virtual int64_t saveAsFileTypeTag() const;
};
