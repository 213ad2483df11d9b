// The ten-segment curve slider: eleven thumbs at 0 %, 10 %, ... 100 % of a curve, bound through
// "values" (the curve dictionary); a grabbed thumb locks and walls in later drags.
#pragma once

#include "LWCountedPressWidget.h"
#include "LWSliderDrawing.h"
#include "LWSlotHoverNotifier.h"
#include "LWTenSegmentSliderModel.h"
#include "LWUndoGroup.h"

#include <QColor>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>
#include <memory>

class QMenu;
class UndoManager;

class LWTenSegmentSlider : public LWCountedPressWidget {
  Q_OBJECT
  Q_PROPERTY(QVariantMap values READ values WRITE setValues NOTIFY valuesChanged)
 public:
  // Parts: 0 none, 1 the slot, 2 to 12 thumbs 0 to 10, 13 the value indicator.
  enum : int { kPartNone = 0, kPartSlot = 1, kPartFirstThumb = 2, kPartLastThumb = 12, kPartIndicator = 13 };

  explicit LWTenSegmentSlider(QWidget* parent = nullptr);
  ~LWTenSegmentSlider() override;

  // "thumb_000" ... "thumb_100".
  static QString keyForThumbIndex(int index);
  // The identity curve.
  static QVariantMap defaultValues();
  static QStringList keyPathsForValuesAffectingValueForKey(const QString& key);

  QVariantMap values() const;
  // Thumb i to the number under its key (0.0 when missing), unchecked; no write-back.
  void takeValues(const QVariantMap& curve);
  // Unlocks the thumbs whose value changes, takes the curve, writes it back, sends the action.
  void setValues(const QVariantMap& curve);
  void takeValue(double v, LWSliderThumb* thumb);
  void setValue(double v, LWSliderThumb* thumb);
  void sequenceValues();
  void propagateValuesForBinding(const QString& key);
  void sendActionToTarget() { emit action(); }

  double minValue() const { return model_.minValue(); }
  void setMinValue(double v);
  double maxValue() const { return model_.maxValue(); }
  void setMaxValue(double v);
  void indicateValue(double v);
  bool showsValueIndicator() const { return showsValueIndicator_; }
  void setShowsValueIndicator(bool on);
  bool isContinuous() const { return continuous_; }
  void setIsContinuous(bool on) { continuous_ = on; }
  QColor lowerColor() const { return lowerColor_; }
  void setLowerColor(const QColor& c);
  QColor middleColor() const { return middleColor_; }
  void setMiddleColor(const QColor& c);
  QColor upperColor() const { return upperColor_; }
  void setUpperColor(const QColor& c);
  QString mouseMovedNotificationKey() const { return hover_.key(); }
  void setMouseMovedNotificationKey(const QString& key) { hover_.setKey(key); }
  void setUndoManager(UndoManager* manager);
  void logValues(const char* label) const { model_.logValues(label); }

  // --- Geometry, in the slider's own y-up points.
  bool isVertical() const { return height() > width(); }
  double valueFromLocalPoint(QPointF p) const;
  QPointF localPointFromValue(double v) const;
  double valueForControlPart(int part) const;
  LWSliderThumb* sliderThumbForControlPart(int part);
  int controlPartForSliderThumb(const LWSliderThumb* thumb) const;
  QPainterPath bezierPathForControlPart(int part) const;
  int controlPartUnderPoint(QPointF yUpPoint) const;
  QPointF yUpPoint(QPointF widgetPoint) const;

  // The contextual menu for a part (none for part 0), for tests without showing it.
  std::unique_ptr<QMenu> contextualMenuForPart(int part);
  const LWTenSegmentSliderModel& model() const { return model_; }
  LWTenSegmentSliderModel& model() { return model_; }

  QSize sizeHint() const override { return QSize(220, 34); }

 public slots:
  void resetAllThumbs();
  void unlockThumb();

 signals:
  void valuesChanged();
  void action();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void changed();  // redraw and tell observers
  void press(QMouseEvent* event, int clickCount) override;
  void mouseEvent(QPointF yUp);
  void endPress();
  QTransform thumbPlacement(double value, bool indicator) const;
  QImage slotLayer(qreal ratio);

  LWTenSegmentSliderModel model_;
  QPointF mouseDownPoint_;
  double mouseDownValue_ = 0.0;
  int controlPart_ = kPartNone;
  int controlPartUnderMenu_ = kPartNone;
  double mouseDownPointValueOffset_ = 0.0;
  bool mouseIsDown_ = false;
  bool continuous_ = true;
  bool showsValueIndicator_ = false;
  int clickCount_ = 0;
  int focusedThumb_ = 5;
  QColor lowerColor_ = Qt::black;
  QColor middleColor_;
  QColor upperColor_ = Qt::white;
  LWSlotHoverNotifier hover_{QStringLiteral("N_MouseMovedOverTenSegmentSliderThumbSlot")};
  LWUndoGroup undoGroup_;
  LWThumbHaloCache halos_;
  QImage layer_;
};
