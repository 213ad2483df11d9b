// The view controller's undoable setters, the parameter block, the presets and the tools.
// Each setter keeps its value usable by the engine and registers an undo step under its name.
#include "TintamarVC.h"

#include "HuePicking.h"
#include "LWNotificationCenter.h"
#include "ParameterBlock.h"
#include "SelectionPresets.h"
#include "UndoManager.h"
#include "UserDefaults.h"

#include <algorithm>
#include <cmath>

// --- Settings -------------------------------------------------------------------------------

void TintamarVC::setDisplayGamma(double gamma) {
  // std::clamp passes NaN through, so a non-finite gamma is refused here; a finite 5.0 goes on and
  // is stored as 3.0.
  if (!std::isfinite(gamma)) return;
  // Kept at single precision, as the gamma control hands it over: 2.2 becomes 2.2000000476837158.
  const double g = std::clamp(double(float(gamma)), kMinDisplayGamma, kMaxDisplayGamma);
  // The old value is read from settings_, so the undo step has to be registered before the
  // assignment below.
  registerUndo("displayGamma", settings_.displayGamma, g, QStringLiteral("Image Gamma"));
  settings_.displayGamma = g;
  emit displayGammaChanged();
  // Without an image the gamma is just stored, and the next table build reads it. With one, no
  // shift is started here: tableBuilt does that once the new table is in.
  if (!source_) return;
  emit startProgressIndicator();
  // Destroying comes first because buildColorTableAndLocations returns at once while a table is
  // held. The gamut does not depend on the gamma and stays.
  destroyColorTableAndLocations();
  buildColorTableAndLocations();
}

// The hue is stored as given, without wrapping: 1.25 stays 1.25. The chosen tool also stays,
// unlike in the saturation and brightness setters.
void TintamarVC::setTargetHue(double hue) {
  if (!std::isfinite(hue)) return;
  registerUndo("targetHue", settings_.targetHue, hue, QStringLiteral("Target Hue"));
  settings_.targetHue = hue;
  emit targetHueChanged();
  processImage();
}

void TintamarVC::setTargetSat(double modifier) {
  // Only NaN has to be refused; an infinite modifier clamps to -1 or 1.
  if (std::isnan(modifier)) return;
  const double m = std::clamp(modifier, -1.0, 1.0);
  registerUndo("targetSat", settings_.targetSat, m, QStringLiteral("Target Saturation"));
  settings_.targetSat = m;
  emit targetSatChanged();
  // This must come before processImage: hueShiftParameters reads tool_, and with tool 5 still
  // chosen the shift would get applyMaskToDisplay as false.
  deselectSelectionTools();
  processImage();
}

void TintamarVC::setTargetBri(double modifier) {
  if (std::isnan(modifier)) return;
  const double m = std::clamp(modifier, -1.0, 1.0);
  registerUndo("targetBri", settings_.targetBri, m, QStringLiteral("Target Brightness"));
  settings_.targetBri = m;
  emit targetBriChanged();
  deselectSelectionTools();
  processImage();
}

// The map replaces the whole curve, not single points. A map holding only thumb_050 = 0.7 sets
// that point and returns the other ten to their defaults, whatever the curve was before.
void TintamarVC::setTargetBriTenVals(const QVariantMap& curve) {
  const BrightnessCurve c = curveFromDictionary(curve);
  // One non-finite value refuses the whole curve, before anything is registered or changed.
  for (double v : c)
    if (!std::isfinite(v)) return;
  registerUndo("targetBriTenVals", targetBriTenVals(), dictionaryFromCurve(c), QStringLiteral("Target Brightness"));
  settings_.targetBriTenVals = c;
  emit targetBriTenValsChanged();
  deselectSelectionTools();
  processImage();
}

// Leaves *out untouched when it fails. It checks that the values are finite, not that they are in
// order, so an inverted hue range passes.
bool TintamarVC::acceptRange(const QVariantMap& map, RangeValues* out) const {
  const RangeValues r = rangeFromDictionary(map);
  if (!rangeIsFinite(r)) return false;
  *out = r;
  return true;
}

// The chosen tool is kept here, while the other two range setters clear it; invertSourceHueValues
// therefore clears it itself.
void TintamarVC::setSourceHueValues(const QVariantMap& range) {
  RangeValues r;
  if (!acceptRange(range, &r)) return;
  registerUndo("sourceHueValues", sourceHueValues(), dictionaryFromRange(r), QStringLiteral("Selection Hue"));
  settings_.sourceHueValues = r;
  emit sourceHueValuesChanged();
  emit selectionSetDeselected();
  processImage();
}

void TintamarVC::setSourceSatValues(const QVariantMap& range) {
  RangeValues r;
  if (!acceptRange(range, &r)) return;
  registerUndo("sourceSatValues", sourceSatValues(), dictionaryFromRange(r), QStringLiteral("Selection Saturation"));
  settings_.sourceSatValues = r;
  emit sourceSatValuesChanged();
  deselectSelectionTools();
  emit selectionSetDeselected();
  processImage();
}

void TintamarVC::setSourceBriValues(const QVariantMap& range) {
  RangeValues r;
  if (!acceptRange(range, &r)) return;
  registerUndo("sourceBriValues", sourceBriValues(), dictionaryFromRange(r), QStringLiteral("Selection Brightness"));
  settings_.sourceBriValues = r;
  emit sourceBriValuesChanged();
  deselectSelectionTools();
  emit selectionSetDeselected();
  processImage();
}

// There is no test for an unchanged value: setting the same state again still goes through
// registerUndo and starts a shift.
void TintamarVC::setPreserveHue(bool on) {
  registerUndo("preserveHue", settings_.preserveHue, on, QStringLiteral("Hue preserving blends"));
  settings_.preserveHue = on;
  emit preserveHueChanged();
  processImage();
}

void TintamarVC::setBlendToFalloffHues(bool on) {
  registerUndo("blendToFalloffHues", settings_.blendToFalloffHues, on, QStringLiteral("Blend to falloff hues"));
  settings_.blendToFalloffHues = on;
  emit blendToFalloffHuesChanged();
  processImage();
}

// The display mode registers no undo step, unlike the settings around it. Modes outside 0..4 are
// ignored.
void TintamarVC::setMaskToShow(qint64 mode) {
  if (mode < 0 || mode > 4) return;
  settings_.maskToShow = mode;
  emit maskToShowChanged();
  processImage();
}

void TintamarVC::setColorSpaceModel(qint64 model) {
  // An unchanged model returns early, which spares a rebuild of the table and perhaps the gamut.
  if (model == settings_.colorSpaceModel || model < 0 || model > 4) return;
  // The explicit qint64 fixes the stored type, whichever integer type int64_t is on the platform.
  registerUndo("colorSpaceModel", QVariant::fromValue<qint64>(settings_.colorSpaceModel), QVariant::fromValue<qint64>(model), QStringLiteral("Color Mode"));
  settings_.colorSpaceModel = model;
  emit colorSpaceModelChanged();
  if (!source_) return;
  emit startProgressIndicator();
  destroyColorTableAndLocations();
  // Only models 0 and 1 get a fresh gamut; the others keep the one already held. Going from 0 to 3
  // rebuilds the table alone, going from 3 to 1 rebuilds both.
  if (model == 0 || model == 1) destroyColorGamut();
  // The table first, as for a new image.
  buildColorTableAndLocations();
  if (model == 0 || model == 1) buildColorGamut();
}

// Swaps core and rest while the two falloff slopes stay where they are. In degrees, upper falloff
// 20, upper 10, lower -10, lower falloff -20 become -10, -20, 20, 10: the core now runs from 20 up
// round the circle to -20. A second call restores the four values.
void TintamarVC::invertSourceHueValues() {
  deselectSelectionTools();
  // A reference is enough, because the map copies the four numbers before the setter overwrites
  // the range.
  const RangeValues& old = settings_.sourceHueValues;
  setSourceHueValues(QVariantMap{{QStringLiteral("upperFalloff"), old.lower},
                                 {QStringLiteral("upper"), old.lowerFalloff},
                                 {QStringLiteral("lower"), old.upperFalloff},
                                 {QStringLiteral("lowerFalloff"), old.upper}});
}

// The labels match, line by line, the text that setImageReps puts into sourceRepProperties_.
QString TintamarVC::sourceRepPropertiesHeader() const { return QStringLiteral("px\ndpi\npt\nprofile"); }
void TintamarVC::setHoverIndicators(const std::optional<HoverIndicators>& indicators) {
  hoverIndicators_ = indicators;
  emit hoverIndicatorsChanged();
}

// The header and the three columns share one signal, so a receiver cannot tell from it which of
// the four texts changed.
void TintamarVC::setPixelPropertiesHeader(const QString& s) {
  pixelHeader_ = s;
  emit pixelPropertiesChanged();
}

void TintamarVC::setPixelPropertiesColumn1(const QString& s) {
  pixelColumns_[0] = s;
  emit pixelPropertiesChanged();
}
void TintamarVC::setPixelPropertiesColumn2(const QString& s) {
  pixelColumns_[1] = s;
  emit pixelPropertiesChanged();
}
void TintamarVC::setPixelPropertiesColumn3(const QString& s) {
  pixelColumns_[2] = s;
  emit pixelPropertiesChanged();
}

void TintamarVC::setTargetColor(const QColor& color) {
  if (!color.isValid()) return;
  // The hue is worked out for the model in use now; a later change of model does not recompute it.
  const double hue = normalizedHueForColorModelFromColor(color, settings_.colorSpaceModel);
  if (!std::isfinite(hue)) return;
  // Remembered so that registration is enabled again below only if it was this call that disabled
  // it.
  const bool registering = undoManager_ && undoManager_->isUndoRegistrationEnabled();
  if (registering) {
    const QColor oldColor = targetColor_;
    const double oldHue = settings_.targetHue;
    // Both halves in one step: undo gives back the colour and the hue it replaced.
    auto apply = [this](const QColor& c, double h) {
      targetColor_ = c;
      emit targetColorChanged();
      setTargetHue(h);
    };
    undoManager_->registerUndo(this, QStringLiteral("targetColor"), [apply, oldColor, oldHue] { apply(oldColor, oldHue); },
                               [apply, color, hue] { apply(color, hue); });
    // Keeps setTargetHue from adding its own step, so that a single undo covers colour and hue.
    undoManager_->disableUndoRegistration();
  }
  targetColor_ = color;
  emit targetColorChanged();
  setTargetHue(hue);
  if (registering) {
    undoManager_->enableUndoRegistration();
    undoManager_->setActionName(QStringLiteral("Target Color"));
  }
}

// --- Parameter block ------------------------------------------------------------------------

QString TintamarVC::hexEncodedStringFromHueShiftParameters() const { return parameterBlockFromSettings(settings_); }

// Text that is empty or lacks the marker counts as success and changes nothing. False means a
// marked block that could not be read; as it is decoded in full before the first setter runs, no
// setting has changed then either.
bool TintamarVC::setHueShiftParametersFromHexEncodedString(const QString& block, QString* error) {
  if (block.isEmpty() || !beginsWithParameterBlockMarker(block)) return true;
  const std::optional<TintamarSettings> s = settingsFromParameterBlock(block, error);
  if (!s) return false;
  // Makes isOkToProcessImage false, so the processImage calls inside the setters return and no
  // shift sees a half-applied block. Each setter still registers its own undo step. Table and
  // gamut builds may start meanwhile, but their results arrive through queued calls.
  blockProcessing_ = true;
  setDisplayGamma(s->displayGamma);
  setColorSpaceModel(s->colorSpaceModel);
  setPreserveHue(s->preserveHue);
  setBlendToFalloffHues(s->blendToFalloffHues);
  setMaskToShow(s->maskToShow);
  setTargetHue(s->targetHue);
  setTargetSat(s->targetSat);
  setTargetBri(s->targetBri);
  setTargetBriTenVals(dictionaryFromCurve(s->targetBriTenVals));
  setSourceHueValues(dictionaryFromRange(s->sourceHueValues));
  setSourceSatValues(dictionaryFromRange(s->sourceSatValues));
  setSourceBriValues(dictionaryFromRange(s->sourceBriValues));
  blockProcessing_ = false;
  // If the gamma setter has dropped the table, this returns without a shift and tableBuilt leads
  // to one later.
  processImage();
  return true;
}

// --- Presets --------------------------------------------------------------------------------

QVariantMap TintamarVC::dictionaryOfSelectionSettings() const {
  return dictionaryFromSelectionSet(
      SelectionSet{settings_.sourceHueValues, settings_.sourceSatValues, settings_.sourceBriValues});
}

// The brightness modifier goes under the key "lightness".
QVariantMap TintamarVC::dictionaryOfTargetSettings() const {
  return QVariantMap{{QStringLiteral("hue"), settings_.targetHue},
                     {QStringLiteral("saturation"), settings_.targetSat},
                     {QStringLiteral("lightness"), settings_.targetBri}};
}

void TintamarVC::setSelectionSettings(const QVariantMap& set) {
  const SelectionSet s = selectionSetFromDictionary(set);
  // All three ranges are checked before the first change, so a set is applied whole or not at all.
  if (!rangeIsFinite(s.hue) || !rangeIsFinite(s.saturation) || !rangeIsFinite(s.lightness)) return;
  if (undoManager_ && undoManager_->isUndoRegistrationEnabled()) {
    // The undo closures may outlive the controller; the QPointer turns null with it and they then
    // do nothing.
    QPointer<TintamarVC> self(this);
    const QVariantMap before = dictionaryOfSelectionSettings();
    undoManager_->registerUndo(
        this, QStringLiteral("selectionSettings"), [self, before] { if (self) self->setSelectionSettings(before); },
        [self, set] { if (self) self->setSelectionSettings(set); });
    undoManager_->setActionName(QStringLiteral("Saved Selection Settings"));
  }
  // Assigned directly instead of through the range setters, which would register three steps,
  // start three shifts and emit selectionSetDeselected.
  settings_.sourceHueValues = s.hue;
  emit sourceHueValuesChanged();
  settings_.sourceSatValues = s.saturation;
  emit sourceSatValuesChanged();
  settings_.sourceBriValues = s.lightness;
  emit sourceBriValuesChanged();
  processImage();
}

QStringList TintamarVC::selectionSetNames() const {
  return sortedSelectionSetNames(defaults_->dictionaryForKey(kSavedSetsOfSelectionSettings));
}

// False means that no set has this name. The tool is cleared only once the set is found.
bool TintamarVC::chooseSelectionSet(const QString& name) {
  const QVariantMap sets = defaults_->dictionaryForKey(kSavedSetsOfSelectionSettings);
  const auto it = sets.constFind(name);
  if (it == sets.constEnd()) return false;
  deselectSelectionTools();
  setSelectionSettings(it->toMap());
  return true;
}

// Refuses blank names and names already taken, so a saved set is not overwritten. The name is
// stored untrimmed: "Sky" and " Sky" are two sets.
bool TintamarVC::saveSelectionSet(const QString& name) {
  if (name.trimmed().isEmpty()) return false;
  QVariantMap sets = defaults_->dictionaryForKey(kSavedSetsOfSelectionSettings);
  if (sets.contains(name)) return false;
  sets.insert(name, dictionaryOfSelectionSettings());
  defaults_->setObject(sets, kSavedSetsOfSelectionSettings);
  return true;
}

void TintamarVC::deleteSelectionSet(const QString& name) {
  QVariantMap sets = defaults_->dictionaryForKey(kSavedSetsOfSelectionSettings);
  // An unknown name removes nothing, and the defaults are then not written.
  if (sets.remove(name) == 0) return;
  defaults_->setObject(sets, kSavedSetsOfSelectionSettings);
}

// Brings back deleted built-in sets and overwrites sets of the same name; sets under other names
// stay.
void TintamarVC::restoreBuiltInSelectionSets() {
  QVariantMap sets = defaults_->dictionaryForKey(kSavedSetsOfSelectionSettings);
  const QVariantMap builtIns = builtInSelectionSets();
  for (auto it = builtIns.constBegin(); it != builtIns.constEnd(); ++it) sets.insert(it.key(), it.value());
  defaults_->setObject(sets, kSavedSetsOfSelectionSettings);
}

// --- Tools ----------------------------------------------------------------------------------

void TintamarVC::refreshAfterTool() {
  // The black and white mask displays depend on whether the brush is chosen.
  if (settings_.maskToShow == 2 || settings_.maskToShow == 3)
    processImage();
  else
    redisplayImage();
}

void TintamarVC::toolButtonPressed(int tag) {
  if (tag < 1 || tag > 5) return;
  const qint64 before = tool_;
  // Pressing the chosen tool again turns it off: with tool 5 chosen, tag 5 gives -1 and tag 1
  // gives 1.
  tool_ = before == tag ? -1 : tag;
  if (tag == 5) {
    // The first press makes an empty exclusion mask, and the shift takes it into its parameters.
    // With no image or too little memory no mask comes back and no shift is started here.
    if (!exMask_ && ensureExclusionMask()) processImage();
    refreshAfterTool();
  } else if (before == 5) {
    // Changing from tool 5 to another one also flips applyMaskToDisplay, so the display is
    // refreshed here too.
    refreshAfterTool();
  }
  if (before != tool_) emit currentSelectionToolChanged();
  LWNotificationCenter::defaultCenter().post(QStringLiteral("N_ToolButtonPressed"), this,
                                             QVariantMap{{QStringLiteral("tag"), tag}});
  emit toolButtonWasPressed(tag);
}

// Starts neither a shift nor a redisplay; callers whose picture depends on the tool do that
// afterwards.
void TintamarVC::deselectSelectionTools() {
  if (tool_ == -1) return;
  tool_ = -1;
  emit currentSelectionToolChanged();
}

// Acts like a press of the button, so a second call turns the tool off again.
void TintamarVC::depressSetSelectionHueButton() {
  if (source_) toolButtonPressed(1);
}

void TintamarVC::depressExclusionMaskButton() {
  if (source_) toolButtonPressed(5);
}
