// The view controller of one document window: the user's hue-shift settings (undoable
// properties), the images, the background builders and the shifts, the presets and the tools.
#pragma once

#include "BitmapImageRep.h"
#include "HueShiftParameters.h"
#include "LWBrush.h"
#include "LWCanvas.h"
#include "LWImageEditorInterfaces.h"
#include "LChColorTable.h"
#include "LWColorGamut.h"
#include "LWLChColor.h"
#include "NativeDocument.h"
#include "PixelReadout.h"
#include "ShiftRunner.h"
#include "TintamarBuilders.h"
#include "TintamarRecord.h"
#include "TintamarSettings.h"

#include <QColor>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QWidget;
class TintamarPanel;
class UndoManager;
class UserDefaults;

// Contract:
// - Widget-free: the panel (view()) is made on first request and only binds to these properties.
//   Main thread only, except the builders and the shift thread, which touch none of its fields.
// - Every setting change shifts again once the first shift has been made (Ready). Shifts run on
//   a thread of their own, latest wins: a newer change replaces a shift not yet started, and a
//   result is handed over (imageProcessed) only while its settings are still current.
// - The gamut and the colour table with its spectrum are built off the GUI thread; a result is
//   installed only while its slot is empty and has not been destroyed since its builder started
//   (a stale one is freed on arrival). At most one builder of each kind runs; a request made
//   while one runs starts once it has ended, from the inputs current then.
// - Nothing shifts without a source, a colour table, a spectrum and a gamut, or while a
//   parameter block is being applied.
class TintamarVC : public QObject, public LWImageEditorHost {
  Q_OBJECT
  Q_PROPERTY(double displayGamma READ displayGamma WRITE setDisplayGamma NOTIFY displayGammaChanged)
  Q_PROPERTY(double targetHue READ targetHue WRITE setTargetHue NOTIFY targetHueChanged)
  Q_PROPERTY(double targetSat READ targetSat WRITE setTargetSat NOTIFY targetSatChanged)
  Q_PROPERTY(double targetBri READ targetBri WRITE setTargetBri NOTIFY targetBriChanged)
  Q_PROPERTY(QVariantMap targetBriTenVals READ targetBriTenVals WRITE setTargetBriTenVals NOTIFY targetBriTenValsChanged)
  Q_PROPERTY(QVariantMap sourceHueValues READ sourceHueValues WRITE setSourceHueValues NOTIFY sourceHueValuesChanged)
  Q_PROPERTY(QVariantMap sourceSatValues READ sourceSatValues WRITE setSourceSatValues NOTIFY sourceSatValuesChanged)
  Q_PROPERTY(QVariantMap sourceBriValues READ sourceBriValues WRITE setSourceBriValues NOTIFY sourceBriValuesChanged)
  Q_PROPERTY(bool preserveHue READ preserveHue WRITE setPreserveHue NOTIFY preserveHueChanged)
  Q_PROPERTY(bool blendToFalloffHues READ blendToFalloffHues WRITE setBlendToFalloffHues NOTIFY blendToFalloffHuesChanged)
  Q_PROPERTY(qint64 colorSpaceModel READ colorSpaceModel WRITE setColorSpaceModel NOTIFY colorSpaceModelChanged)
  Q_PROPERTY(qint64 maskToShow READ maskToShow WRITE setMaskToShow NOTIFY maskToShowChanged)
  Q_PROPERTY(QColor targetColor READ targetColor WRITE setTargetColor NOTIFY targetColorChanged)
  Q_PROPERTY(QString sourceRepPropertiesHeader READ sourceRepPropertiesHeader CONSTANT)
  Q_PROPERTY(QString sourceRepProperties READ sourceRepProperties NOTIFY sourceRepPropertiesChanged)
  Q_PROPERTY(QString pixelPropertiesHeader READ pixelPropertiesHeader WRITE setPixelPropertiesHeader NOTIFY pixelPropertiesChanged)
  Q_PROPERTY(QString pixelPropertiesColumn1 READ pixelPropertiesColumn1 WRITE setPixelPropertiesColumn1 NOTIFY pixelPropertiesChanged)
  Q_PROPERTY(QString pixelPropertiesColumn2 READ pixelPropertiesColumn2 WRITE setPixelPropertiesColumn2 NOTIFY pixelPropertiesChanged)
  Q_PROPERTY(QString pixelPropertiesColumn3 READ pixelPropertiesColumn3 WRITE setPixelPropertiesColumn3 NOTIFY pixelPropertiesChanged)
  Q_PROPERTY(qint64 currentSelectionTool READ currentSelectionTool NOTIFY currentSelectionToolChanged)

 public:
  // User-default keys registered by registerDefaults().
  static const QString kSavedSetsOfSelectionSettings;  // "savedSetsOfSelectionSettings"
  static const QString kSavedSetsOfTargetSettings;     // "savedSetsOfTargetSettings"
  static const QString kSaveAsFileTypeTag;             // "saveAsFileTypeTag"
  // Registers the three defaults (the 18 built-in presets among them) once per process in the
  // standard defaults; the constructor calls it. Other instances (tests) are registered each time.
  static void registerDefaults(UserDefaults& defaults);
  static void registerDefaults();

  // Builders null: TintamarBuilders::standard(). Defaults null: the standard user defaults.
  explicit TintamarVC(QObject* parent = nullptr, TintamarBuilders builders = {}, UserDefaults* defaults = nullptr);
  ~TintamarVC() override;

  // Collaborators (not owned). Without an undo manager nothing registers.
  void setUndoManager(UndoManager* undoManager);
  UndoManager* undoManager() const;
  UserDefaults& userDefaults() const { return *defaults_; }

  // The control panel, made on first use; owned by the caller's widget tree once it is placed.
  QWidget* view(QWidget* parent = nullptr);

  // --- Images ---------------------------------------------------------------------------------
  // [source, exclusion mask, inclusion mask]; missing entries count as null, an empty list clears
  // everything. A mask that is not 8-bit grey of the source's pixel size is dropped (maskRejected).
  void setImageReps(const std::vector<std::shared_ptr<BitmapImageRep>>& reps);
  std::shared_ptr<BitmapImageRep> sourceRep() const { return source_; }
  std::shared_ptr<BitmapImageRep> exMaskRep() const { return exMask_; }
  std::shared_ptr<BitmapImageRep> inMaskRep() const { return inMask_; }
  // The last result handed over (whatever display mode it shows); null before the first.
  std::shared_ptr<BitmapImageRep> destinationRep() const { return destination_; }
  // Waits for the shift of the current settings (if one is queued or running) and hands it over
  // first; then destinationRep().
  std::shared_ptr<BitmapImageRep> waitForCurrentResult();
  // The shifted image of the current settings in display mode 0, whatever the result pane shows:
  // what page 0 of a native file, exports, Copy and drag-out hold. Waits; null when not Ready.
  std::shared_ptr<BitmapImageRep> shiftedImageRep();
  // The same, made by the job on any thread without waiting here: the shown result when it is
  // the current one, else a shift of the job's own from what the job holds (the brush meanwhile
  // paints a copy of the mask). Empty when not Ready.
  std::function<std::shared_ptr<BitmapImageRep>()> shiftedImageJob();

  // What a native document holds: the shifted image (display mode 0), the source, the masks and
  // the parameter block. Waits for the current result; result null when not Ready.
  NativeDocumentPages nativeDocumentPages();
  // The same without the shifted image (shiftedImageJob() makes it), waiting for nothing.
  NativeDocumentPages nativeDocumentPagesWithoutResult() const;

  // The exclusion mask, made on first use of the brush: all white, the source's pixel size. Ready
  // to be painted: one a shift still reads is first replaced by a copy (copy on write).
  std::shared_ptr<BitmapImageRep> ensureExclusionMask();
  // The canvases over the masks and the brush, made on first use (a canvas without a mask makes
  // a white one, which becomes the mask); a canvas goes when its mask is replaced. Null without a source.
  LWCanvas* exMaskCanvas() override;
  LWCanvas* inMaskCanvas();
  LWBrush* maskBrush() override { return &brush_; }
  // The document's undo grouping, for the panes' gestures.
  void beginUndoGrouping() override;
  void endUndoGrouping() override;
  // After a brush stroke: shifts again (each shift reads its own copy of the mask).
  void exclusionMaskPainted();

  // --- Processing -----------------------------------------------------------------------------
  bool isOkToProcessImage() const;
  bool isReady() const { return imageProcessed_; }
  void processImage() override;
  HueShiftParameters hueShiftParameters() const;
  const std::shared_ptr<const LWColorGamut>& colorGamut() const { return gamut_; }
  const LChColorTable& colorTable() const { return table_; }
  const LChSpectrum& spectrum() const { return spectrum_; }
  // 361 swatch colours, one per spectrum band, with the gamut; empty without a spectrum.
  const std::vector<LWLChColor>& imageColors() const { return imageColors_; }
  // Posts "N_ImageNeedsDisplay" and emits imageNeedsDisplay().
  void redisplayImage();

  // --- Settings -------------------------------------------------------------------------------
  const TintamarSettings& settings() const { return settings_; }
  double displayGamma() const { return settings_.displayGamma; }
  double targetHue() const { return settings_.targetHue; }
  double targetSat() const { return settings_.targetSat; }
  double targetBri() const { return settings_.targetBri; }
  QVariantMap targetBriTenVals() const { return dictionaryFromCurve(settings_.targetBriTenVals); }
  QVariantMap sourceHueValues() const { return dictionaryFromRange(settings_.sourceHueValues); }
  QVariantMap sourceSatValues() const { return dictionaryFromRange(settings_.sourceSatValues); }
  QVariantMap sourceBriValues() const { return dictionaryFromRange(settings_.sourceBriValues); }
  bool preserveHue() const { return settings_.preserveHue; }
  bool blendToFalloffHues() const { return settings_.blendToFalloffHues; }
  qint64 colorSpaceModel() const { return settings_.colorSpaceModel; }
  int64_t maskToShow() const override { return settings_.maskToShow; }

  // Undo names as the menu shows them: "Image Gamma", "Target Hue", "Target Saturation",
  // "Target Brightness", "Selection Hue", "Selection Saturation", "Selection Brightness",
  // "Hue preserving blends", "Blend to falloff hues", "Color Mode"; the display mode is not undoable.
  // Non-finite values are refused; the gamma is kept at single precision within [1, 3], the
  // modifiers within [-1, 1], the model and the display mode within 0..4.
  void setDisplayGamma(double gamma);
  void setTargetHue(double hue);
  void setTargetSat(double modifier);
  void setTargetBri(double modifier);
  void setTargetBriTenVals(const QVariantMap& curve);
  void setSourceHueValues(const QVariantMap& range);
  void setSourceSatValues(const QVariantMap& range);
  void setSourceBriValues(const QVariantMap& range);
  void setPreserveHue(bool on);
  void setBlendToFalloffHues(bool on);
  void setColorSpaceModel(qint64 model);
  void setMaskToShow(qint64 mode);
  // The hue range becomes the rest of the ring.
  void invertSourceHueValues();
  // A colour whose hue in the current model becomes the target hue (red in HSB by default); one
  // undo step "Target Color" that gives back both the colour and the hue.
  QColor targetColor() const { return targetColor_; }
  void setTargetColor(const QColor& color);

  // Written by the picking read-outs; they shift nothing by themselves.
  void setHighlightValues(const HighlightValues& values) { highlight_ = values; }
  const HighlightValues& highlightValues() const { return highlight_; }

  QString sourceRepPropertiesHeader() const;
  QString sourceRepProperties() const { return sourceRepProperties_; }
  // The read-out's row names: at rest "x,y\nOp\nr'g'b'\nrgb", while hovering those of the model.
  QString pixelPropertiesHeader() const { return pixelHeader_; }
  void setPixelPropertiesHeader(const QString& s);
  QString pixelPropertiesColumn1() const { return pixelColumns_[0]; }
  QString pixelPropertiesColumn2() const { return pixelColumns_[1]; }
  QString pixelPropertiesColumn3() const { return pixelColumns_[2]; }
  void setPixelPropertiesColumn1(const QString& s);
  void setPixelPropertiesColumn2(const QString& s);
  void setPixelPropertiesColumn3(const QString& s);

  // The pointer over an image (the source pane, or the result pane when overSource is false),
  // remembered so the read-out and the sliders' indicators follow each new result under a still
  // pointer; none when it left. Set by the picking read-out.
  struct Hover {
    bool overSource = true;
    QPointF point;
  };
  const std::optional<Hover>& hover() const { return hover_; }
  void setHover(const std::optional<Hover>& hover) { hover_ = hover; }
  // What the sliders indicate for the hovered pixel; none: every indicator hidden.
  const std::optional<HoverIndicators>& hoverIndicators() const { return hoverIndicators_; }
  void setHoverIndicators(const std::optional<HoverIndicators>& indicators);

  // --- Parameter block ------------------------------------------------------------------------
  // The block of the stored settings (not display mode 1's substitutes).
  QString hexEncodedStringFromHueShiftParameters() const;
  // Applies a valid block through the setters (undo steps only if the caller left registration
  // on), then shifts once. An empty text or one not beginning with "lark" does nothing and
  // answers true; a malformed block changes nothing and answers false with *error set.
  bool setHueShiftParametersFromHexEncodedString(const QString& block, QString* error = nullptr);

  // --- Presets --------------------------------------------------------------------------------
  // {"hue", "saturation", "lightness"} of the three ranges.
  QVariantMap dictionaryOfSelectionSettings() const;
  // One undo step "Saved Selection Settings"; then one shift.
  void setSelectionSettings(const QVariantMap& set);
  // {"hue", "saturation", "lightness"} of the target hue and the two modifiers.
  QVariantMap dictionaryOfTargetSettings() const;
  // The saved set names, sorted as strings.
  QStringList selectionSetNames() const;
  // Applies the set saved under name; false when there is none.
  bool chooseSelectionSet(const QString& name);
  // Saves the current ranges under name; false for an empty or taken name.
  bool saveSelectionSet(const QString& name);
  void deleteSelectionSet(const QString& name);
  void restoreBuiltInSelectionSets();

  // --- Tools (-1 none, 1 set selection hue, 2 add to it, 3 subtract from it, 4 target hue, 5 brush)
  int64_t currentSelectionTool() const override { return tool_; }
  // What pressing tool button tag does: it toggles, every other tool goes off, the brush makes
  // the mask on first use; then "N_ToolButtonPressed" {"tag"} is posted.
  void toolButtonPressed(int tag);
  void deselectSelectionTools();
  // Keyboard shortcuts: press tool 1 or 5 when a source is held.
  void depressSetSelectionHueButton();
  void depressExclusionMaskButton();

 signals:
  void displayGammaChanged();
  void targetHueChanged();
  void targetSatChanged();
  void targetBriChanged();
  void targetBriTenValsChanged();
  void sourceHueValuesChanged();
  void sourceSatValuesChanged();
  void sourceBriValuesChanged();
  void preserveHueChanged();
  void blendToFalloffHuesChanged();
  void colorSpaceModelChanged();
  void maskToShowChanged();
  void targetColorChanged();
  void sourceRepPropertiesChanged();
  void pixelPropertiesChanged();
  void hoverIndicatorsChanged();
  void currentSelectionToolChanged();

  // The delegate's two messages: at the end of every setImageReps (a new result is on its way),
  // and for each result handed over (null when the engine failed).
  void imageLoaded();
  void imageProcessed(std::shared_ptr<BitmapImageRep> result);
  // A gamma or model change starts rebuilding: the window starts its spinner.
  void startProgressIndicator();
  // A builder failed (memory, an empty image): no result will come until the image changes.
  void processingFailed(const QString& message);
  // The first shift of new derived structures: the spectrogram and the rings take them.
  void derivedStructuresInstalled();
  void imageColorsChanged();
  void imageNeedsDisplay();
  // The panel's controls are usable (a source is held) or not.
  void panelEnabledChanged(bool enabled);
  // A mask handed in was dropped (its size or layout does not fit the source).
  void maskRejected(const QString& message);
  // The exclusion mask was replaced (also by the brush's first use): canvases over the old go.
  void exMaskRepChanged();
  void inMaskRepChanged();
  // The presets pop-up shows no item / the saved sets changed.
  void selectionSetDeselected();
  void selectionSetsChanged();
  void toolButtonWasPressed(int tag);

 private:
  void registerUndo(const char* property, const QVariant& oldValue, const QVariant& newValue, const QString& name);
  void destroyColorGamut();
  void destroyColorTableAndLocations();
  void buildColorGamut();
  void buildColorTableAndLocations();
  void gamutBuilt(uint64_t generation, std::shared_ptr<const LWColorGamut> gamut);
  void tableBuilt(uint64_t generation, double gamma, TableAndSpectrum built);
  void attemptToProcessImage();
  void extractColorsForCollectionView();
  void shiftFinished(const ShiftRunner::Result& result);
  void dropStaleShifts();
  bool usableMask(const std::shared_ptr<BitmapImageRep>& mask) const;
  LWCanvas* canvasFor(std::shared_ptr<BitmapImageRep>* mask, std::unique_ptr<LWCanvas>* canvas);
  void refreshAfterTool();
  bool acceptRange(const QVariantMap& map, RangeValues* out) const;

  struct Alive;  // lets builders on other threads reach this object only while it exists

  TintamarBuilders builders_;
  UserDefaults* defaults_;
  QPointer<UndoManager> undoManager_;
  QPointer<TintamarPanel> panel_;
  TintamarSettings settings_;
  HighlightValues highlight_;

  std::shared_ptr<BitmapImageRep> source_, exMask_, inMask_, destination_;

  std::shared_ptr<const LWColorGamut> gamut_;
  LChColorTable table_;
  LChSpectrum spectrum_;
  double tableGamma_ = 0.0;
  std::vector<LWLChColor> imageColors_;
  uint64_t gamutGeneration_ = 0, tableGeneration_ = 0;
  bool gamutBuilderRunning_ = false, tableBuilderRunning_ = false;
  bool gamutWanted_ = false, tableWanted_ = false;
  bool imageProcessed_ = false;
  bool blockProcessing_ = false;

  uint64_t shiftGeneration_ = 0, shownGeneration_ = 0;

  int64_t tool_ = -1;
  std::unique_ptr<LWCanvas> exMaskCanvas_, inMaskCanvas_;
  // Held by each shift that reads exMask_ in place: while others hold it, the mask is not painted.
  std::shared_ptr<const bool> exMaskReaders_ = std::make_shared<const bool>(true);
  void unshareExclusionMask();
  LWBrush brush_;
  QString sourceRepProperties_;
  QString pixelHeader_ = QStringLiteral("x,y\nOp\nr'g'b'\nrgb");
  QString pixelColumns_[3];
  QColor targetColor_ = QColor::fromHsvF(0.0f, 1.0f, 1.0f, 1.0f);
  std::optional<Hover> hover_;
  std::optional<HoverIndicators> hoverIndicators_;

  std::shared_ptr<Alive> alive_;
  std::unique_ptr<ShiftRunner> runner_;
};
