// The view controller's state and rules: images, builders and their hand-over, shifts, the
// undoable setters, the parameter block, presets and tools.
#include "TintamarVC.h"

#include "LWNotificationCenter.h"
#include "ParameterBlock.h"
#include "SelectionPresets.h"
#include "TintamarPanel.h"
#include "TintamarPicking.h"
#include "UndoManager.h"
#include "UserDefaults.h"

#include <QMetaObject>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>

// These strings are the keys in the stored user defaults; changing one would cut users off from
// what they saved under it.
const QString TintamarVC::kSavedSetsOfSelectionSettings = QStringLiteral("savedSetsOfSelectionSettings");
const QString TintamarVC::kSavedSetsOfTargetSettings = QStringLiteral("savedSetsOfTargetSettings");
const QString TintamarVC::kSaveAsFileTypeTag = QStringLiteral("saveAsFileTypeTag");

// Shared by the controller and the closures of its builders, so it outlasts the controller while a
// build runs. A worker holds the mutex while it tests owner and posts its result; the destructor
// takes the same mutex to clear owner, so nothing is posted to a destroyed object.
struct TintamarVC::Alive {
  std::mutex mutex;
  TintamarVC* owner;
};

void TintamarVC::registerDefaults(UserDefaults& defaults) {
  defaults.registerDefaults(QVariantMap{{kSavedSetsOfSelectionSettings, builtInSelectionSets()},
                                        {kSavedSetsOfTargetSettings, QVariantMap{}},
                                        {kSaveAsFileTypeTag, 0}});
}

// The standard store gets its defaults once per process, however many controllers are made;
// call_once also covers simultaneous first calls.
void TintamarVC::registerDefaults() {
  static std::once_flag once;
  std::call_once(once, [] { registerDefaults(UserDefaults::standardUserDefaults()); });
}

TintamarVC::TintamarVC(QObject* parent, TintamarBuilders builders, UserDefaults* defaults)
    : QObject(parent), builders_(std::move(builders)), defaults_(defaults), alive_(std::make_shared<Alive>()) {
  // Each empty callback is filled in separately, so a caller can replace one step and keep the
  // standard ones for the rest.
  const TintamarBuilders standard = TintamarBuilders::standard();
  if (!builders_.buildGamut) builders_.buildGamut = standard.buildGamut;
  if (!builders_.buildTable) builders_.buildTable = standard.buildTable;
  if (!builders_.start) builders_.start = standard.start;
  if (!builders_.shift) builders_.shift = standard.shift;
  // A store that was passed in gets the defaults registered on every construction; null selects
  // the shared standard store.
  if (defaults_) {
    registerDefaults(*defaults_);
  } else {
    registerDefaults();
    defaults_ = &UserDefaults::standardUserDefaults();
  }
  // Any write to the saved selection sets reaches listeners through this connection, which is why
  // the methods that save or delete sets emit nothing themselves.
  connect(defaults_, &UserDefaults::changed, this, [this](const QString& key) {
    if (key == kSavedSetsOfSelectionSettings) emit selectionSetsChanged();
  });
  alive_->owner = this;
  runner_ = std::make_unique<ShiftRunner>(this, [this](const ShiftRunner::Result& r) { shiftFinished(r); });
}

TintamarVC::~TintamarVC() {
  {
    // Waits for a worker that is just posting its result. Later workers find a null owner and drop
    // theirs, and calls already queued are discarded by QObject's destructor.
    std::lock_guard<std::mutex> hold(alive_->mutex);
    alive_->owner = nullptr;
  }
  // The runner goes explicitly, while the members that its callback uses through shiftFinished
  // still exist.
  runner_.reset();
}

void TintamarVC::setUndoManager(UndoManager* undoManager) {
  undoManager_ = undoManager;
  if (panel_) panel_->setUndoManager(undoManager);
}
UndoManager* TintamarVC::undoManager() const { return undoManager_.data(); }

void TintamarVC::registerUndo(const char* property, const QVariant& oldValue, const QVariant& newValue,
                              const QString& name) {
  // With registration off the action name is left alone too, so a setter called inside a larger
  // step does not rename that step.
  if (!undoManager_ || !undoManager_->isUndoRegistrationEnabled()) return;
  undoManager_->registerPropertyChange(this, property, oldValue, newValue);
  undoManager_->setActionName(name);
}

// --- Images ---------------------------------------------------------------------------------

bool TintamarVC::usableMask(const std::shared_ptr<BitmapImageRep>& m) const {
  if (!m || !source_) return false;
  // The engine gets the raw bytes and the row stride, so the mask must be one 8-bit channel of
  // exactly the image's pixel size. Padded rows are fine: 101 pixels in 104 bytes pass.
  return m->bitsPerSample() == 8 && m->samplesPerPixel() == 1 && !m->hasAlpha() && !m->isPlanar() &&
         m->pixelsWide() == source_->pixelsWide() && m->pixelsHigh() == source_->pixelsHigh() &&
         m->bytesPerRow() >= m->pixelsWide();
}

// The list is read by position: image, exclusion mask, inclusion mask. A missing or null entry
// clears its slot, so an empty list unloads everything.
void TintamarVC::setImageReps(const std::vector<std::shared_ptr<BitmapImageRep>>& reps) {
  deselectSelectionTools();
  const std::shared_ptr<BitmapImageRep> src = reps.size() > 0 ? reps[0] : nullptr;
  std::shared_ptr<BitmapImageRep> ex = reps.size() > 1 ? reps[1] : nullptr;
  std::shared_ptr<BitmapImageRep> in = reps.size() > 2 ? reps[2] : nullptr;

  const bool newSource = src != source_;
  if (newSource) {
    // A missing source has no colour space: the first image always counts as different.
    if (!source_ || !src || !sameColorSpace(src->colorSpace(), source_->colorSpace())) destroyColorGamut();
    // The table and spectrum belong to one image and always go with it, while the gamut survives a
    // change to an image in the same colour space.
    destroyColorTableAndLocations();
    source_ = src;
    destination_.reset();
    dropStaleShifts();
  }
  // Returns true only if the slot changed. A mask that does not fit is treated as none, so it also
  // clears the mask held before. This runs after source_ is set because usableMask compares with
  // the new image.
  auto takeMask = [this](std::shared_ptr<BitmapImageRep> mask, std::shared_ptr<BitmapImageRep>* slot,
                         const char* what) {
    if (mask && !usableMask(mask)) {
      emit maskRejected(QStringLiteral("The %1 does not fit the image and was left out.").arg(QLatin1String(what)));
      mask.reset();
    }
    if (mask == *slot) return false;
    *slot = std::move(mask);
    return true;
  };
  if (takeMask(ex, &exMask_, "exclusion mask")) {
    // The canvas belongs to the previous mask; exMaskCanvas makes a new one when it is next
    // needed.
    exMaskCanvas_.reset();
    emit exMaskRepChanged();
  }
  if (takeMask(in, &inMask_, "inclusion mask")) {
    inMaskCanvas_.reset();
    emit inMaskRepChanged();
  }

  if (source_) {
    const BitmapImageRep& s = *source_;
    // Pixels per point times 72 points per inch: 3000 pixels across 720 points give 300 dpi. A
    // width of zero falls back to 72.
    const double dpi = s.width() > 0 ? double(s.pixelsWide()) / s.width() * 72.0 : 72.0;
    sourceRepProperties_ = QString::asprintf("%lu x %lu %ldbpp\n%.1f\n%.3f x %.3f\n", (unsigned long)s.pixelsWide(),
                                             (unsigned long)s.pixelsHigh(), (long)s.bitsPerSample(), dpi, s.width(),
                                             s.height()) +
                           QString::fromStdString(s.colorSpace() ? s.colorSpace()->name() : std::string());
    // The table first: it is the longer build, and the first result waits for it.
    buildColorTableAndLocations();
    if (!gamut_) buildColorGamut();
  } else {
    sourceRepProperties_.clear();
  }
  emit sourceRepPropertiesChanged();
  emit panelEnabledChanged(bool(source_));
  emit imageLoaded();
  // The same source with other masks rebuilds nothing: shift now, so the window is not left waiting.
  if (!newSource && imageProcessed_) processImage();
}

std::shared_ptr<BitmapImageRep> TintamarVC::ensureExclusionMask() {
  // Called for its side effect: it creates the mask if there is none. The result is still null
  // without an image or memory.
  exMaskCanvas();
  return exMask_;
}

// Returns the cached canvas, or makes one over the given mask, or makes canvas and mask together
// when the slot is empty. Null means no image or too little memory; only the latter is reported.
LWCanvas* TintamarVC::canvasFor(std::shared_ptr<BitmapImageRep>* mask, std::unique_ptr<LWCanvas>* canvas) {
  if (*canvas) return canvas->get();
  if (!source_) return nullptr;
  const bool made = !*mask;
  *canvas = made ? LWCanvas::create(source_->pixelsWide(), source_->pixelsHigh()) : LWCanvas::create(*mask);
  if (!*canvas) {
    emit processingFailed(QStringLiteral("There is not enough memory for a mask of this image."));
    return nullptr;
  }
  (*canvas)->setSize(QSizeF(source_->width(), source_->height()));
  // The slot is filled only after the canvas was made, so a failure leaves it null.
  if (made) *mask = (*canvas)->bitmapImageRep();
  return canvas->get();
}

// Copy on write for the brush: while a shift still reads the mask, painting moves to a copy and
// the shift keeps the old pixels through its ShiftInputs.
void TintamarVC::unshareExclusionMask() {
  if (!exMask_) return;
  // Shifts that read the mask hold a copy of this token, so a count of 1 means that only the
  // controller is left.
  if (exMaskReaders_.use_count() == 1) {
    // The last shift let go of it on its own thread: its reads come before the brush's writes.
    std::atomic_thread_fence(std::memory_order_acquire);
    return;
  }
  std::shared_ptr<BitmapImageRep> copy = exMask_->copy();
  if (!copy) {
    runner_->waitUntilIdle();  // no memory for a copy: the shifts that read it end first
    return;
  }
  exMask_ = std::move(copy);
  exMaskCanvas_.reset();
  // The copy gets a new token; with the old one, shifts reading the previous mask would count as
  // readers of this one.
  exMaskReaders_ = std::make_shared<const bool>(true);
  emit exMaskRepChanged();
}

LWCanvas* TintamarVC::exMaskCanvas() {
  // Must precede canvasFor, which would otherwise return the cached canvas of a mask that a shift
  // is still reading.
  unshareExclusionMask();
  const bool had = bool(exMask_);
  LWCanvas* c = canvasFor(&exMask_, &exMaskCanvas_);
  if (c && !had) emit exMaskRepChanged();
  return c;
}

// No unsharing is needed here: shiftInputs clears the inclusion mask's pointer, so no shift reads
// these pixels.
LWCanvas* TintamarVC::inMaskCanvas() {
  const bool had = bool(inMask_);
  LWCanvas* c = canvasFor(&inMask_, &inMaskCanvas_);
  if (c && !had) emit inMaskRepChanged();
  return c;
}

void TintamarVC::beginUndoGrouping() {
  if (undoManager_) undoManager_->beginUndoGrouping();
}

void TintamarVC::endUndoGrouping() {
  if (undoManager_) undoManager_->endUndoGrouping();
}

void TintamarVC::exclusionMaskPainted() { processImage(); }

// --- Builders and hand-over -------------------------------------------------------------------

void TintamarVC::destroyColorGamut() {
  imageProcessed_ = false;
  gamut_.reset();
  // A build still running carries the old number, and gamutBuilt discards its result.
  ++gamutGeneration_;
}

void TintamarVC::destroyColorTableAndLocations() {
  imageProcessed_ = false;
  LWFreeLChColorTable(&table_);
  LWFreeLChSpectrum(&spectrum_);
  ++tableGeneration_;
  dropStaleShifts();
  // The signal is sent only if there were colours to remove.
  if (!imageColors_.empty()) {
    imageColors_.clear();
    emit imageColorsChanged();
  }
}

// The new number makes shiftFinished ignore a shift that is already running, and cancelPending
// removes one that still waits.
void TintamarVC::dropStaleShifts() {
  ++shiftGeneration_;
  runner_->cancelPending();
}

void TintamarVC::buildColorGamut() {
  if (!source_ || gamut_) return;
  // One gamut build runs at a time. The request is remembered, and gamutBuilt starts it when the
  // running build reports back.
  if (gamutBuilderRunning_) {
    gamutWanted_ = true;
    return;
  }
  gamutBuilderRunning_ = true;
  gamutWanted_ = false;
  // The worker gets copies of all it needs, so it does not read the controller's settings, which
  // may change meanwhile.
  const uint64_t generation = gamutGeneration_;
  auto space = source_->colorSpace();
  const int64_t model = settings_.colorSpaceModel;
  auto build = builders_.buildGamut;
  std::shared_ptr<Alive> alive = alive_;
  builders_.start([alive, build, space, model, generation] {
    std::shared_ptr<const LWColorGamut> gamut = build(space, model);
    std::lock_guard<std::mutex> hold(alive->mutex);
    if (!alive->owner) return;
    TintamarVC* owner = alive->owner;
    // The queued call runs on the controller's own thread, so the members are changed there and
    // need no lock.
    QMetaObject::invokeMethod(
        owner, [owner, generation, gamut] { owner->gamutBuilt(generation, gamut); }, Qt::QueuedConnection);
  });
}

void TintamarVC::buildColorTableAndLocations() {
  // Also returns when just one of the two is held, so destroyColorTableAndLocations has to come
  // before any rebuild.
  if (!source_ || table_.built() || spectrum_.bands) return;
  if (tableBuilderRunning_) {
    // One table at a time: a superseded build is freed on arrival, then this one starts.
    tableWanted_ = true;
    return;
  }
  tableBuilderRunning_ = true;
  tableWanted_ = false;
  const uint64_t generation = tableGeneration_;
  auto source = source_;
  // The table is built with the inverse: 2.2 gives about 0.4545. The value travels with the result
  // because the setting may have changed by the time it arrives.
  const double gamma = 1.0 / settings_.displayGamma;
  const int64_t model = settings_.colorSpaceModel;
  auto build = builders_.buildTable;
  std::shared_ptr<Alive> alive = alive_;
  builders_.start([alive, build, source, gamma, model, generation]() mutable {
    // Held by shared_ptr, so copying the closure does not copy the table; tableBuilt receives it
    // by move.
    auto built = std::make_shared<TableAndSpectrum>(build(source, gamma, model));
    // The worker lets go of the image as soon as the build is done, before it waits for the mutex.
    source.reset();
    std::lock_guard<std::mutex> hold(alive->mutex);
    if (!alive->owner) return;
    TintamarVC* owner = alive->owner;
    QMetaObject::invokeMethod(
        owner, [owner, generation, gamma, built] { owner->tableBuilt(generation, gamma, std::move(*built)); },
        Qt::QueuedConnection);
  });
}

void TintamarVC::gamutBuilt(uint64_t generation, std::shared_ptr<const LWColorGamut> gamut) {
  gamutBuilderRunning_ = false;
  // A result counts only if nothing was destroyed since its build began. A stale one is dropped
  // silently, and its failure is not reported either.
  const bool current = generation == gamutGeneration_ && !gamut_ && source_;
  if (current) {
    if (gamut) {
      gamut_ = std::move(gamut);
    } else {
      emit processingFailed(QStringLiteral("The colour space of the image cannot be used for shifting."));
    }
  }
  gamut.reset();
  // The wanted build starts with the present colour space and model. It returns at once if a gamut
  // has just been installed.
  if (gamutWanted_) buildColorGamut();
  if (current && gamut_) attemptToProcessImage();
}

void TintamarVC::tableBuilt(uint64_t generation, double gamma, TableAndSpectrum built) {
  tableBuilderRunning_ = false;
  const bool current = generation == tableGeneration_ && !table_.built() && !spectrum_.bands && source_;
  bool installed = false;
  if (current) {
    // Table and spectrum are installed together or not at all; an image without pixels counts as a
    // failure.
    if (built.table.built() && built.table.count > 0 && built.spectrum.bands) {
      table_ = std::move(built.table);
      spectrum_ = std::move(built.spectrum);
      tableGamma_ = gamma;
      installed = true;
    } else {
      QString why = QString::fromStdString(built.table.error);
      // This replaces the builder's own error text, and an empty text falls back to the memory
      // message.
      if (built.table.built() && built.table.count == 0) why = QStringLiteral("The image has no pixels.");
      if (why.isEmpty()) why = QStringLiteral("Not enough memory.");
      emit processingFailed(QStringLiteral("The colours of the image could not be gathered. %1").arg(why));
    }
  }
  // A stale table goes at once, before the next one is built.
  LWFreeLChColorTable(&built.table);
  LWFreeLChSpectrum(&built.spectrum);
  if (tableWanted_) buildColorTableAndLocations();
  if (installed) attemptToProcessImage();
}

void TintamarVC::attemptToProcessImage() {
  // Both builders end here in either order: the first to arrive finds the other part missing and
  // returns, the second passes. imageProcessed_ keeps this from running again until a part is
  // destroyed.
  if (!gamut_ || !spectrum_.bands || !table_.built() || imageProcessed_) return;
  imageProcessed_ = true;
  emit derivedStructuresInstalled();
  extractColorsForCollectionView();
  processImage();
}

void TintamarVC::extractColorsForCollectionView() {
  imageColors_.clear();
  if (spectrum_.count && spectrum_.bands) {
    imageColors_.reserve(spectrum_.count);
    for (uint64_t i = 0; i < spectrum_.count; ++i) {
      // Each spectrum band gives one colour made of its mean values, in band order.
      const LChSpectrumBand& b = spectrum_.bands[i];
      LWLChColor c(b.lightnessMean, b.chromaMean, b.hueMean, b.alphaMean);
      c.setGamut(gamut_);
      imageColors_.push_back(c);
    }
  }
  emit imageColorsChanged();
}

// --- Shifts ---------------------------------------------------------------------------------

bool TintamarVC::isOkToProcessImage() const {
  // A false result is no error: the setters may ask at any time, and the arrival of the missing
  // part starts the shift. blockProcessing_ holds shifts back while a parameter block is applied.
  return source_ && table_.built() && table_.count && table_.colors && table_.locations && spectrum_.bands &&
         gamut_ && !blockProcessing_;
}

// The record points into the gamut and the masks without owning them. Anyone who uses it beyond
// the current call needs shiftInputs to keep those objects alive.
HueShiftParameters TintamarVC::hueShiftParameters() const {
  HueShiftParameters p =
      hueShiftParametersFromSettings(settings_, spectrum_, gamut_.get(), highlight_, tool_ != 5);
  if (source_ && table_.built()) LWSetHueShiftColorTable(&p, table_, *source_, tableGamma_);
  if (usableMask(inMask_)) {
    p.inMaskData = inMask_->bitmapData();
    p.inMaskBytesPerRow = uint64_t(inMask_->bytesPerRow());
  }
  if (usableMask(exMask_)) {
    p.exMaskData = exMask_->bitmapData();
    p.exMaskBytesPerRow = uint64_t(exMask_->bytesPerRow());
    p.exMaskPixelsWide = uint64_t(exMask_->pixelsWide());
    p.exMaskPixelsHigh = uint64_t(exMask_->pixelsHigh());
  }
  return p;
}

namespace {

// The inputs of one shift, owned by the shift: the engine reads the mask in place, which the
// brush paints only once no shift holds it (else it paints a copy), and the gamut and table stay
// alive however the window changes meanwhile.
struct ShiftInputs {
  std::shared_ptr<BitmapImageRep> source;
  std::shared_ptr<const LWColorGamut> gamut;
  std::shared_ptr<const BitmapImageRep> exMask;
  std::shared_ptr<const bool> exMaskReader;
  // The raw pointers in here refer to objects kept alive by the members above, so the two must
  // travel together.
  HueShiftParameters parameters;
};

std::shared_ptr<ShiftInputs> shiftInputs(const HueShiftParameters& p, std::shared_ptr<BitmapImageRep> source,
                                         std::shared_ptr<const LWColorGamut> gamut,
                                         std::shared_ptr<const BitmapImageRep> exMask,
                                         std::shared_ptr<const bool> exMaskReader) {
  auto in = std::make_shared<ShiftInputs>();
  in->source = std::move(source);
  in->gamut = std::move(gamut);
  in->parameters = p;
  in->parameters.inMaskData = nullptr;  // never read by the engine
  in->parameters.inMaskBytesPerRow = 0;
  // Only a shift that reads the exclusion mask takes the token; others do not force the brush to
  // paint on a copy.
  if (p.exMaskData) {
    in->exMask = std::move(exMask);
    in->exMaskReader = std::move(exMaskReader);
  }
  return in;
}

}  // namespace

void TintamarVC::processImage() {
  if (!isOkToProcessImage()) return;
  auto inputs = shiftInputs(hueShiftParameters(), source_, gamut_, exMask_, exMaskReaders_);
  // Every new shift outdates the earlier ones: if 7 is still running when 8 is submitted, the
  // result of 7 is ignored on arrival.
  const uint64_t generation = ++shiftGeneration_;
  auto shift = builders_.shift;
  runner_->submit(generation, [inputs, shift] { return shift(inputs->source, inputs->parameters); });
}

void TintamarVC::shiftFinished(const ShiftRunner::Result& result) {
  // The second test drops a result already shown, as when waitForCurrentResult delivered it and
  // the runner's callback brings it again.
  if (result.generation != shiftGeneration_ || result.generation == shownGeneration_) return;
  shownGeneration_ = result.generation;
  destination_ = result.image;
  emit imageProcessed(destination_);
  // A still pointer reads the new result.
  if (hover_) refreshHoverReadout(*this);
}

std::shared_ptr<BitmapImageRep> TintamarVC::waitForCurrentResult() {
  // Blocks until the runner is idle, then installs the result directly instead of waiting for the
  // callback.
  if (auto latest = runner_->waitUntilIdle()) shiftFinished(*latest);
  return destination_;
}

std::shared_ptr<BitmapImageRep> TintamarVC::shiftedImageRep() {
  if (!isOkToProcessImage()) return nullptr;
  // In mode 0 the running shift is already the wanted picture, so waiting lets the job reuse it.
  // In the other modes the job computes the plain result in this call.
  if (settings_.maskToShow == 0) waitForCurrentResult();
  auto job = shiftedImageJob();
  return job ? job() : nullptr;
}

// The returned job owns its inputs and does not touch the controller, so later changes to the
// window do not affect it. It is empty when no shift is possible.
std::function<std::shared_ptr<BitmapImageRep>()> TintamarVC::shiftedImageJob() {
  if (!isOkToProcessImage()) return {};
  if (settings_.maskToShow == 0 && shownGeneration_ == shiftGeneration_ && destination_)
    return [shown = destination_] { return shown; };
  // The mask displays are not the shifted image, so a copy of the settings with mode 0 is used and
  // the window's own mode stays.
  TintamarSettings plain = settings_;
  plain.maskToShow = 0;
  HueShiftParameters p = hueShiftParametersFromSettings(plain, spectrum_, gamut_.get(), highlight_, tool_ != 5);
  HueShiftParameters masks = hueShiftParameters();
  LWSetHueShiftColorTable(&p, table_, *source_, tableGamma_);
  p.exMaskData = masks.exMaskData;
  p.exMaskBytesPerRow = masks.exMaskBytesPerRow;
  p.exMaskPixelsWide = masks.exMaskPixelsWide;
  p.exMaskPixelsHigh = masks.exMaskPixelsHigh;
  auto inputs = shiftInputs(p, source_, gamut_, exMask_, exMaskReaders_);
  return [inputs, shift = builders_.shift] { return shift(inputs->source, inputs->parameters); };
}

// May block for a whole shift through shiftedImageRep; the variant without a result returns
// without running one.
NativeDocumentPages TintamarVC::nativeDocumentPages() {
  NativeDocumentPages pages = nativeDocumentPagesWithoutResult();
  pages.result = shiftedImageRep();
  return pages;
}

NativeDocumentPages TintamarVC::nativeDocumentPagesWithoutResult() const {
  NativeDocumentPages pages;
  pages.source = source_;
  pages.exMask = exMask_;
  // An inclusion mask goes along only with an exclusion mask. setImageReps reads the second entry
  // as the exclusion mask, so an inclusion mask listed there would be taken for it.
  pages.inMask = exMask_ ? inMask_ : nullptr;
  pages.parameterBlock = hexEncodedStringFromHueShiftParameters();
  return pages;
}

// Asks for a repaint of the present result through both the notification and the signal, without a
// new shift.
void TintamarVC::redisplayImage() {
  LWNotificationCenter::defaultCenter().post(QStringLiteral("N_ImageNeedsDisplay"), this);
  emit imageNeedsDisplay();
}
