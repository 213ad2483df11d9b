// The range slider: a middle value with bounds and falloffs on a hue ring or a straight bar,
// bound through "values" (the range dictionary) or "middleValue", dragged, reset and typed into.
#pragma once

#include "LWCircularSliderModel.h"
#include "LWCountedPressWidget.h"
#include "LWSliderDrawing.h"
#include "LWSlotHoverNotifier.h"
#include "LWUndoGroup.h"

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>
#include <cstdint>
#include <memory>

class LWColorGamut;
class LWSliderValueField;
class QMenu;

class LWCircularSlider : public LWCountedPressWidget {
  Q_OBJECT
  // Every value property changes together: one notification for all of them.
  Q_PROPERTY(QVariantMap values READ values WRITE setValues NOTIFY valuesChanged)
  Q_PROPERTY(double middleValue READ middleValue WRITE setMiddleValue NOTIFY valuesChanged)
  Q_PROPERTY(double upperValue READ upperValue WRITE setUpperValue NOTIFY valuesChanged)
  Q_PROPERTY(double lowerValue READ lowerValue WRITE setLowerValue NOTIFY valuesChanged)
  Q_PROPERTY(double upperFalloffValue READ upperFalloffValue WRITE setUpperFalloffValue NOTIFY valuesChanged)
  Q_PROPERTY(double lowerFalloffValue READ lowerFalloffValue WRITE setLowerFalloffValue NOTIFY valuesChanged)
  // For interface descriptions: setting any of these fixes the shape before the first geometry.
  Q_PROPERTY(bool circular READ circular WRITE setCircular)
  Q_PROPERTY(bool wrapsAround READ wrapsAround WRITE setWrapsAround)
  Q_PROPERTY(double minValue READ minValue WRITE setMinValue)
  Q_PROPERTY(double maxValue READ maxValue WRITE setMaxValue)
  Q_PROPERTY(double defaultValue READ defaultValue WRITE setDefaultValue)
  Q_PROPERTY(bool showsUpperLowerThumbs READ showsUpperLowerThumbs WRITE setShowsUpperLowerThumbs)
  Q_PROPERTY(bool showsUpperLowerFalloffThumbs READ showsUpperLowerFalloffThumbs WRITE setShowsUpperLowerFalloffThumbs)
  Q_PROPERTY(bool showsValueIndicator READ showsValueIndicator WRITE setShowsValueIndicator)
  Q_PROPERTY(bool isContinuous READ isContinuous WRITE setIsContinuous)

 public:
  // The shape follows the frame: a ring within 1.2:1 of square, else a bar.
  explicit LWCircularSlider(const QSize& frame, QWidget* parent = nullptr);
  // For interface descriptions: the shape is decided by the first non-empty geometry, unless a
  // setter decided it before.
  explicit LWCircularSlider(QWidget* parent = nullptr);
  ~LWCircularSlider() override;

  // --- The range dictionary ("upperFalloff", "upper", "middle", "lower", "lowerFalloff").
  // A missing or non-finite entry reads 0; a missing "middle" is the midpoint from lower up to upper.
  static CircularSliderValues valuesFromDictionary(const QVariantMap& dictionary);
  static QVariantMap dictionaryFromValues(const CircularSliderValues& values);
  static QStringList keyPathsForValuesAffectingValueForKey(const QString& key);
  static QStringList keyPathsForValuesAffectedByValueForKey(const QString& key);

  // --- Values.
  QVariantMap values() const { return dictionaryFromValues(model_.values()); }
  double middleValue() const { return model_.middleValue(); }
  double upperValue() const { return model_.upperValue(); }
  double lowerValue() const { return model_.lowerValue(); }
  double upperFalloffValue() const { return model_.upperFalloffValue(); }
  double lowerFalloffValue() const { return model_.lowerFalloffValue(); }

  // Take forms change the state and redraw; set forms also write back through the bindings the
  // change touches and then send the action.
  void takeValues(const QVariantMap& dictionary);
  void setValues(const QVariantMap& dictionary);
  void takeMiddleValue(double v);
  void setMiddleValue(double v);
  void takeUpperValue(double v);
  void setUpperValue(double v);
  void takeLowerValue(double v);
  void setLowerValue(double v);
  void takeUpperFalloffValue(double v);
  void setUpperFalloffValue(double v);
  void takeLowerFalloffValue(double v);
  void setLowerFalloffValue(double v);

  // --- Bounds and modes.
  double minValue() const { return model_.minValue(); }
  void setMinValue(double v);
  double maxValue() const { return model_.maxValue(); }
  void setMaxValue(double v);
  bool wrapsAround() const { return model_.wrapsAround(); }
  void setWrapsAround(bool on);
  bool circular() const;
  void setCircular(bool on);
  bool showsUpperLowerThumbs() const { return model_.showsUpperLowerThumbs(); }
  void setShowsUpperLowerThumbs(bool on);
  bool showsUpperLowerFalloffThumbs() const { return model_.showsUpperLowerFalloffThumbs(); }
  void setShowsUpperLowerFalloffThumbs(bool on);
  bool showsValueIndicator() const { return showsValueIndicator_; }
  void setShowsValueIndicator(bool on);
  double defaultValue() const { return model_.defaultValue(); }
  void setDefaultValue(double v);
  bool isContinuous() const { return continuous_; }
  void setIsContinuous(bool on) { continuous_ = on; }
  int64_t colorSpaceModel() const { return colorSpaceModel_; }
  void setColorSpaceModel(int64_t model);
  std::shared_ptr<const LWColorGamut> colorGamut() const { return gamut_; }
  void setColorGamut(std::shared_ptr<const LWColorGamut> gamut);
  // An invalid colour is "none".
  QColor lowerColor() const { return lowerColor_; }
  void setLowerColor(const QColor& c);
  QColor middleColor() const { return middleColor_; }
  void setMiddleColor(const QColor& c);
  QColor upperColor() const { return upperColor_; }
  void setUpperColor(const QColor& c);
  QString mouseMovedNotificationKey() const { return hover_.key(); }
  void setMouseMovedNotificationKey(const QString& key) { hover_.setKey(key); }

  void indicateValue(double v);
  double indicatedValue() const { return model_.indicatedValue(); }
  void setSpreadInDegrees(double degrees);
  // A segmented control's selected tag as the spread.
  void setSpread(int tag);
  void resetValues();
  // A saturated colour of the middle value's hue, in the gamut's model; grey without a gamut.
  QColor saturatedSRGBforValue() const;
  // Without a gamut, makes one of sRGB (a window here has no colour space of its own) in the
  // slider's model.
  void buildColorGamut();

  void propagateValuesForBinding(const QString& key);
  void propagateValuesAffectedByBinding(const QString& key);
  void sendActionToTarget() { emit action(); }

  // --- Geometry, in the slider's own y-up points.
  bool isVertical() const;
  QPainterPath bezierPathForControlPart(int part) const;
  int controlPartUnderPoint(QPointF yUpPoint) const;
  double valueForControlPart(int part) const { return model_.valueForControlPart(part); }
  QPointF yUpPoint(QPointF widgetPoint) const;

  // The contextual menu for a part, or none for part 0 (tests read it without showing it).
  std::unique_ptr<QMenu> contextualMenuForPart(int part);

  // The value model and the ring's field, for the owner's wiring and for tests.
  const CircularSliderModel& model() const { return model_; }
  LWSliderValueField* valueField() const;
  // The undo manager of a press group; else the one found through the view tree.
  void setUndoManager(UndoManager* manager);

  // The cached slot layer and hue image, for tests and benchmarks: built for the current size
  // and state at the ratio given.
  QImage slotLayerForTesting(qreal devicePixelRatio);
  QImage backgroundImage(qreal devicePixelRatio);

  QSize sizeHint() const override;
  // A bar's thumbs reach 30 points up from its bottom (32 with their halo).
  QSize minimumSizeHint() const override;

 public slots:
  void resetAllThumbs();
  void resetLowerThumb();
  void resetUpperThumb();
  void redrawBackground() { update(); }

 signals:
  void valuesChanged();
  // The target/action of the control.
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
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void initialise(bool ring);
  // Fixes the shape: from the geometry when it has one, else as it is.
  void decideShape();
  void decideShapeFromGeometry();
  void changed();  // redraw and tell observers
  void press(QMouseEvent* event, int clickCount) override;
  void mouseEvent(QPointF yUp);
  void finishPress(bool reset);
  void placeField();
  void updateFieldVisibility();
  void invalidateLayer() { layer_ = QImage(); }
  void invalidateBackground() {
    background_ = QImage();
    layer_ = QImage();
  }
  void drawValue(QPainter& painter);

  CircularSliderModel model_{true};
  bool shapeDecided_ = true;
  bool showsValueIndicator_ = false;
  bool continuous_ = true;
  int64_t colorSpaceModel_ = 0;
  std::shared_ptr<const LWColorGamut> gamut_;
  QColor lowerColor_ = Qt::black;
  QColor middleColor_;
  QColor upperColor_ = Qt::white;
  LWSliderValueField* field_ = nullptr;

  // Tracking state of one press.
  QPointF mouseDownPoint_;
  double pointerOffset_ = 0.0;
  double lastValue_ = 0.0;
  int clickCount_ = 0;
  int menuPart_ = kSliderPartNone;
  LWSlotHoverNotifier hover_{QStringLiteral("N_MouseMovedOverCircularSliderThumbSlot")};
  LWUndoGroup undoGroup_;

  // Drawing caches, each at the pixel ratio it was made for.
  QImage background_;
  QImage layer_;
  LWThumbHaloCache halos_;
};
