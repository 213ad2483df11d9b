// The document window: construction, layout, bars, menus, keys, picks and results.
// The window's single-key shortcuts go to its controller; closing it asks the document first.
#include "MainWindowWC.h"

#include "AppDelegate.h"
#include "Artwork.h"
#include "DocumentController.h"
#include "Image+BitmapImageRep.h"
#include "LWDragTypes.h"
#include "LWImageEditorView.h"
#include "TandemScrollView.h"
#include "BitmapImageRep+PixelAccess.h"
#include "LWCircularSlider.h"
#include "LWTenSegmentSlider.h"
#include "PixelReadout.h"
#include "TintamarPanel.h"
#include "ui_TintamarPanel.h"
#include "WindowEditorBridge.h"
#include "HuePicking.h"
#include "LWColorMath.h"
#include "LWColorSwatchListView.h"
#include "LWLChColorNotifications.h"
#include "LWLChSpectrumView.h"
#include "LWNotificationCenter.h"
#include "PopoverOverlay.h"
#include "MainWindowDoc.h"
#include "ProgressSpinner.h"
#include "ShadowDivider.h"
#include "TintamarPicking.h"
#include "TintamarVC.h"
#include "UndoManager.h"
#include "UserDefaults.h"
#include "WindowCascade.h"

#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLayout>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QUndoStack>
#include <memory>
#include <optional>
#include <utility>

namespace {

// Resizes of the images pane lay the panes out again.
class ResizeWatcher : public QObject {
 public:
  ResizeWatcher(QObject* parent, std::function<void()> f) : QObject(parent), f_(std::move(f)) {}
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Resize) f_();
    // The event is observed, not consumed: the watched widget still handles its own resize
    // afterwards. It already has its new size when f_ runs.
    return false;
  }

 private:
  std::function<void()> f_;
};

QToolButton* barButton(QWidget* bar, const QString& icon, const QString& tip) {
  auto* b = new QToolButton(bar);
  b->setIcon(artworkIcon(icon));
  b->setIconSize(QSize(16, 16));
  b->setToolTip(tip);
  b->setAutoRaise(true);
  b->setFixedSize(30, kEditorBarHeight);
  // Clicking a bar button leaves the keyboard focus where it was, so the window's single-key
  // shortcuts go on working.
  b->setFocusPolicy(Qt::NoFocus);
  return b;
}

QWidget* makeBar(QWidget* parent) {
  auto* bar = new QWidget(parent);
  auto* l = new QHBoxLayout(bar);
  l->setContentsMargins(4, 0, 4, 0);
  l->setSpacing(2);
  bar->setAutoFillBackground(true);
  return bar;
}

}  // namespace

// --- MainWindow ------------------------------------------------------------------------------

MainWindow::MainWindow(MainWindowWC* controller) : controller_(controller) {}

QObject* MainWindow::document() const { return controller_ ? controller_->document() : nullptr; }

// Only keys that the focused child did not accept arrive here. A recognised shortcut ends here as
// a signal; every other key goes on to QMainWindow.
void MainWindow::keyPressEvent(QKeyEvent* e) {
  const WindowShortcut s = windowShortcutForKey(e->key(), e->text(), e->modifiers(), e->isAutoRepeat());
  if (s != WindowShortcut::None) {
    emit shortcutPressed(s);
    return;
  }
  QMainWindow::keyPressEvent(e);
}

// Closing takes one or two passes. The first asks the document; an answer given during the call is
// acted on at once. A later answer sets mayClose_ and calls close(), which enters here again and
// goes straight through.
void MainWindow::closeEvent(QCloseEvent* e) {
  MainWindowDoc* doc = controller_ ? controller_->document() : nullptr;
  // The permission is used up as it is read, so it holds for one close only and the next one asks
  // again.
  if (!doc || std::exchange(mayClose_, false)) {
    e->accept();
    if (doc) doc->close();
    return;
  }
  e->ignore();
  // Further close requests while the question is open or a save is running are ignored, so the
  // document is asked only once at a time.
  if (deciding_) return;
  deciding_ = true;
  // A running save, or the question's Save, finishes with the window responsive; the window
  // closes once the document says it may. A decision made at once closes it within this event.
  auto now = std::make_shared<std::optional<bool>>();
  // Tells the callback whether this function is still on the stack. Both flags are shared because
  // the callback may run long after the locals are gone.
  auto inside = std::make_shared<bool>(true);
  QPointer<MainWindow> self(this);
  doc->canCloseAsync([self, now, inside](bool mayClose) {
    if (*inside) {
      *now = mayClose;
      return;
    }
    // The window may have been deleted while the answer was pending; the QPointer is then null and
    // there is nothing left to close.
    if (!self) return;
    self->deciding_ = false;
    if (!mayClose) return;
    self->mayClose_ = true;
    self->close();
  });
  *inside = false;
  // No answer yet: the event stays ignored and deciding_ stays true until the callback arrives.
  if (!now->has_value()) return;
  deciding_ = false;
  if (!**now) return;
  e->accept();
  doc->close();
}

// --- MainWindowWC ----------------------------------------------------------------------------

void MainWindowWC::registerDefaults(UserDefaults& defaults) { defaults.registerDefaults({{kEditorLayoutHorizontal, false}}); }

// The order matters. The view controller comes first, since buildWindow() places its view; the
// window and menus come before the connections that use the spinner, the buttons and the actions;
// the document is told last, when everything that reacts to its images is in place.
MainWindowWC::MainWindowWC(MainWindowDoc* document) : QObject(nullptr), document_(document) {
  registerDefaults(UserDefaults::standardUserDefaults());
  vc_ = std::make_unique<TintamarVC>();
  vc_->setUndoManager(document_->undoManager());
  buildWindow();
  buildMenus();

  connect(vc_.get(), &TintamarVC::imageLoaded, this, &MainWindowWC::imageLoaded);
  connect(vc_.get(), &TintamarVC::imageProcessed, this, &MainWindowWC::imageProcessed);
  connect(vc_.get(), &TintamarVC::startProgressIndicator, spinner_, &ProgressSpinner::startAnimation);
  // A failed run sends no result, so the spinner started by imageLoaded() has to be stopped here
  // before the message is shown.
  connect(vc_.get(), &TintamarVC::processingFailed, this, [this](const QString& message) {
    spinner_->stopAnimation();
    QMessageBox::warning(window_, QCoreApplication::applicationName(), message);
  });
  connect(vc_.get(), &TintamarVC::maskRejected, this, &MainWindowWC::noteMaskRejected);
  // A new mask (the brush's first, or a copy it paints while a shift reads the old) is shown
  // over the result at once, so the stroke shows as it is painted.
  connect(vc_.get(), &TintamarVC::exMaskRepChanged, this, [this] {
    const auto shown = resultView_->imageRep();
    const auto mask = vc_->exMaskRep();
    // Not over a result of another image (a new source's masks come before its first result).
    if (shown && mask && mask->pixelsWide() == shown->pixelsWide() && mask->pixelsHigh() == shown->pixelsHigh())
      showResult(shown);
  });
  // Keeps the mode buttons in step when the mode changes from elsewhere. setChecked() does not
  // emit idClicked, so this never feeds back into setMaskToShow(). A mode without a button leaves
  // the checked one as it is.
  connect(vc_.get(), &TintamarVC::maskToShowChanged, this, [this] {
    if (auto* b = modes_->button(int(vc_->maskToShow()))) b->setChecked(true);
  });
  connect(document_, &Document::displayNameChanged, this, &MainWindowWC::synchronizeWindowTitleWithDocumentName);
  connect(document_, &Document::editedChanged, this, &MainWindowWC::synchronizeWindowTitleWithDocumentName);
  connect(document_, &MainWindowDoc::settingsNotRead, this, [this](const QString& message) {
    QMessageBox::warning(window_, QCoreApplication::applicationName(), message);
  });
  connect(document_->undoManager(), &UndoManager::changed, this, &MainWindowWC::updateMenuItems);
  // updateMenuItems() reads isSaving(), so it must run at both ends of a save: once to disable the
  // save commands and once to give them back.
  connect(document_, &Document::savingChanged, this, [this](bool saving) {
    spinner_->setHeld(saving);
    updateMenuItems();
  });
  connect(vc_.get(), &TintamarVC::derivedStructuresInstalled, this, &MainWindowWC::updateDerivedViews);
  // The brightness band under the pointer along the curve slider's slot (display mode 4).
  if (auto* panel = qobject_cast<TintamarPanel*>(vc_->view())) {
    // Bound to the one slider as sender. A notification without a valid value is passed on as
    // nullopt, and brightnessHighlight() decides whether that still yields something to show.
    LWNotificationCenter::defaultCenter().addObserver(this, QStringLiteral("N_MouseMovedOverTenSegmentSliderThumbSlot"), panel->ui().targetTenBriSlider,
                       [this](const LWNotification& n) {
                         const QVariant v = n.userInfo.value(QStringLiteral("value"));
                         const auto band = brightnessHighlight(vc_->maskToShow(),
                                                               v.isValid() ? std::optional<double>(v.toDouble()) : std::nullopt,
                                                               vc_->colorSpaceModel(), vc_->displayGamma());
                         if (!band) return;
                         // The whole set is read, one field changed and the set written back, so
                         // the other highlight values stay as they were.
                         HighlightValues h = vc_->highlightValues();
                         h.brightness = band->brightnessToHighlight;
                         vc_->setHighlightValues(h);
                         // One of two paths is taken: a different mode is set through
                         // setMaskToShow(), which also moves the checked button; with the mode
                         // already right, processImage() is called directly to bring in the new
                         // brightness.
                         if (vc_->maskToShow() != band->maskToShow) vc_->setMaskToShow(band->maskToShow);
                         else vc_->processImage();
                       });
  }
  connect(vc_.get(), &TintamarVC::toolButtonWasPressed, this, [this] {
    sourceView_->toolButtonPressed();
    resultView_->toolButtonPressed();
  });
  connect(vc_.get(), &TintamarVC::imageNeedsDisplay, this, [this] {
    sourceView_->imageNeedsDisplay();
    resultView_->imageNeedsDisplay();
  });
  connect(vc_.get(), &TintamarVC::imageColorsChanged, this, &MainWindowWC::updateDerivedViews);

  // Colour picks from any spectrogram or swatches; only those meant for this window count.
  auto& centre = LWNotificationCenter::defaultCenter();
  // The sender is left open because several views post this notification; the check on the window
  // keeps a click in one document from changing another. A user info without a readable colour is
  // ignored.
  centre.addObserver(this, kLWUserClickedOnLChColorNotification, nullptr, [this](const LWNotification& n) {
    if (!isNotificationForWindow(n.userInfo, window_.data())) return;
    if (auto c = LWLChColorFromUserInfo(n.userInfo)) setSelectionHueMiddle(*vc_, LWRadiansToTurns(c->hue()));
  });
  // Same path as the plain click, but the hue is added to the selection instead of setting its
  // middle.
  centre.addObserver(this, kLWUserShiftClickedOnLChColorNotification, nullptr, [this](const LWNotification& n) {
    if (!isNotificationForWindow(n.userInfo, window_.data())) return;
    if (auto c = LWLChColorFromUserInfo(n.userInfo)) addSelectionHue(*vc_, LWRadiansToTurns(c->hue()));
  });

  // Reads the stored layout and applies it through the ordinary setter, which also ticks the menu
  // item and places the panes. It needs both the window and the menus.
  setEditorLayoutHorizontal(UserDefaults::standardUserDefaults().boolForKey(kEditorLayoutHorizontal));
  synchronizeWindowTitleWithDocumentName();
  // Last, because the document may hand over its images during this call, and the view
  // controller's signals must already reach the slots above.
  document_->windowControllerDidLoadNib(this);
}

// The popovers go first, as they may hold spectrumView_ and swatchesView_; taking the contents out
// leaves each view to be deleted exactly once. The window goes before the view controller, and the
// bridge its editor views point to is a member that outlives this body.
MainWindowWC::~MainWindowWC() {
  if (keys_) keys_->stopMonitoring();
  closeHistogram();
  closeSwatches();
  delete spectrumView_;
  delete swatchesView_;
  delete window_.data();
  vc_.reset();
}

void MainWindowWC::buildWindow() {
  window_ = new MainWindow(this);
  // Closing only hides the window; the controller's destructor deletes it. Otherwise Qt would
  // delete it while the controller still uses its children.
  window_->setAttribute(Qt::WA_DeleteOnClose, false);
  window_->resize(1180, 780);
  connect(window_, &MainWindow::shortcutPressed, this, &MainWindowWC::handleShortcut);

  split_ = new QSplitter(Qt::Horizontal, window_);
  split_->setChildrenCollapsible(false);
  imagesPane_ = new QWidget(split_);
  imagesPane_->setMinimumWidth(kImagesPaneMinimumWidth);
  // The pane has no Qt layout: its scroll areas, bars and spinner are placed by hand, so each
  // resize has to run layoutSubviews().
  imagesPane_->installEventFilter(new ResizeWatcher(this, [this] { layoutSubviews(); }));
  // Resizing the window closes the pop-ups, as a window's resize would move them off their button.
  window_->installEventFilter(new ResizeWatcher(this, [this] {
    closeHistogram();
    closeSwatches();
  }));

  bridge_ = std::make_unique<WindowEditorBridge>(this);
  // Builds the source and result panes alike. Both editor views talk to the same bridge, which
  // stands for delegate, panel and document; what differs between them is set after the two calls.
  auto makePane = [this](TandemScrollView*& area, LWImageEditorView*& view) {
    area = new TandemScrollView(imagesPane_);
    area->setFrameShape(QFrame::NoFrame);
    QPalette pal = area->viewport()->palette();
    const QBrush linen = linenBrush(window_->devicePixelRatioF());
    // Without a linen brush the viewport keeps the palette's ordinary window colour.
    if (linen.style() != Qt::NoBrush) pal.setBrush(QPalette::Window, linen);
    area->viewport()->setPalette(pal);
    area->viewport()->setBackgroundRole(QPalette::Window);
    area->viewport()->setAutoFillBackground(true);
    view = new LWImageEditorView;
    area->setEditorView(view);
    view->setImageEditorDelegate(bridge_.get());
    view->setTintamar(bridge_.get());
    view->setEditorDocument(bridge_.get());
    view->setShowBorder(true);
    view->setShowArrow(true);
    view->setPrimaryColor(window_->palette().color(QPalette::Window));
  };
  makePane(sourceScroll_, sourceView_);
  makePane(resultScroll_, resultView_);
  // From here on the panes differ: images are dropped onto the source pane and dragged out of the
  // result pane, never the other way round.
  sourceView_->setAcceptsDrop(true);
  sourceView_->setAcceptableDragUTIs({kLWFileURLType, kLWImageType});
  sourceView_->setMessage(tr("Drop the original image here"));
  sourceView_->setDropDelegate(bridge_.get());
  resultView_->setAllowsDrag(true);
  resultView_->setAcceptsDrop(false);
  resultView_->setFlipArrow(true);
  resultView_->setMessage(tr("Drag out the shifted image"));

  sourceBar_ = makeBar(imagesPane_);
  auto* spectrogram = barButton(sourceBar_, "spectrogramIcon", tr("Show/Hide Spectrogram"));
  auto* swatches = barButton(sourceBar_, "swatchesIcon", tr("Show/Hide Swatches"));
  sourceBar_->layout()->addWidget(spectrogram);
  sourceBar_->layout()->addWidget(swatches);
  static_cast<QHBoxLayout*>(sourceBar_->layout())->addStretch(1);
  auto beepWithoutSource = [this] {
    if (!vc_->sourceRep()) QApplication::beep();
  };
  (void)beepWithoutSource;
  spectrogramButton_ = spectrogram;
  swatchesButton_ = swatches;
  connect(spectrogram, &QToolButton::clicked, this, [this, spectrogram] { toggleHistogram(spectrogram); });
  connect(swatches, &QToolButton::clicked, this, [this, swatches] { toggleSwatches(swatches); });
  // Created without a parent, as are the swatches: each lives in its popover while shown and
  // belongs to this controller otherwise. Both exist from the start, so updateDerivedViews() can
  // fill them while they are hidden.
  spectrumView_ = new LWLChSpectrumView;
  spectrumView_->hide();
  spectrumView_->setUndoManager(document_->undoManager());
  swatchesView_ = new LWColorSwatchListView;
  swatchesView_->hide();
  // Off until imageLoaded() brings a source, as both buttons need one.
  sourceBar_->setEnabled(false);

  resultBar_ = makeBar(imagesPane_);
  modes_ = new QButtonGroup(resultBar_);
  modes_->setExclusive(true);
  // The order is significant: a row's index becomes the button's id and, through idClicked, the
  // value given to setMaskToShow(). A click on the third button sends 2. Reordering rows would
  // change what each button shows.
  const struct {
    const char* icon;
    const char* tip;
  } modes[] = {{"colorMask", QT_TR_NOOP("Hue Shifted Image")},
               {"selectedMask", QT_TR_NOOP("Highlight Selected Pixels\n(bright = fully selected, dark = partially selected)")},
               {"blackMask", QT_TR_NOOP("Black Mask\n(white = selected, black = excluded)")},
               {"whiteMask", QT_TR_NOOP("White Mask\n(black = selected, white = excluded)")}};
  for (int i = 0; i < 4; ++i) {
    auto* b = barButton(resultBar_, modes[i].icon, tr(modes[i].tip));
    b->setCheckable(true);
    modes_->addButton(b, i);
    resultBar_->layout()->addWidget(b);
  }
  static_cast<QHBoxLayout*>(resultBar_->layout())->addStretch(1);
  modes_->button(0)->setChecked(true);
  connect(modes_, &QButtonGroup::idClicked, this, [this](int id) { vc_->setMaskToShow(id); });
  resultBar_->setEnabled(false);

  spinner_ = new ProgressSpinner(imagesPane_);
  spinner_->resize(32, 32);

  controls_ = new QScrollArea(split_);
  controls_->setMinimumWidth(kControlsPaneMinimumWidth);
  controls_->setWidgetResizable(true);
  controls_->setFrameShape(QFrame::NoFrame);
  controls_->setWidget(vc_->view(controls_));
  shadowDivider_ = new ShadowDivider(false, controls_);
  shadowFlippedDivider_ = new ShadowDivider(true, controls_);
  // One watcher serves both the viewport and the panel inside it, because the shadows depend on
  // the two heights together: either can change while the other stays the same.
  auto* controlsWatcher = new ResizeWatcher(controls_, [this] { layoutShadowDividers(); });
  controls_->viewport()->installEventFilter(controlsWatcher);
  controls_->widget()->installEventFilter(controlsWatcher);
  // The order of these two calls fixes the indexes used below: 0 is the images pane, which takes
  // the extra width when the window grows, and 1 the controls, which keep theirs.
  split_->addWidget(imagesPane_);
  split_->addWidget(controls_);
  split_->setStretchFactor(0, 1);
  split_->setStretchFactor(1, 0);
  // The two parts add up to the window's initial width, 880 + 300 = 1180; QSplitter fits them to
  // the space it really gets.
  split_->setSizes({880, 300});
  window_->setCentralWidget(split_);
  split_->installEventFilter(new ResizeWatcher(this, [this] { applyHeightHints(); }));

  keys_ = new ModifierKeyTracker(window_);
  // Both views get the same key state, whichever of them is under the pointer, so that a held
  // modifier means the same in each.
  connect(keys_, &ModifierKeyTracker::keyStateChanged, this, [this](const ModifierKeyState& k) {
    const LWKeyState state{k.spacebar, k.shiftKey, k.controlKey, k.optionKey, k.commandKey, k.functionKey};
    sourceView_->setKeyState(state);
    resultView_->setKeyState(state);
  });
}

void MainWindowWC::buildMenus() {
  QMenuBar* bar = window_->menuBar();
  QMenu* file = bar->addMenu(tr("&File"));
  AppDelegate* app = AppDelegate::shared();
  // The shared application delegate may be absent; the menus are then built without its items, and
  // Quit closes just this window.
  if (app) app->addApplicationItemsToFileMenu(file, window_);
  file->addSeparator();
  QAction* close = file->addAction(tr("&Close"));
  close->setShortcut(QKeySequence::Close);
  // Goes through the window's close(), not the document's, so closeEvent() asks about unsaved
  // changes first.
  connect(close, &QAction::triggered, window_, &QWidget::close);
  save_ = file->addAction(tr("&Save"));
  save_->setShortcut(QKeySequence::Save);
  connect(save_, &QAction::triggered, document_, &Document::saveDocument);
  saveAs_ = file->addAction(tr("Save &As…"));
  saveAs_->setShortcut(QKeySequence::SaveAs);
  connect(saveAs_, &QAction::triggered, document_, &Document::saveDocumentAs);
  export_ = file->addAction(tr("&Export…"));
  export_->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S));
  connect(export_, &QAction::triggered, document_, &Document::saveDocumentTo);
  revert_ = file->addAction(tr("Revert to Saved"));
  connect(revert_, &QAction::triggered, document_, &Document::revertDocumentToSaved);
  file->addSeparator();
  QAction* quit = file->addAction(tr("&Quit"));
  quit->setShortcut(QKeySequence::Quit);
  connect(quit, &QAction::triggered, this, [this] {
    if (AppDelegate* a = AppDelegate::shared()) a->quit();
    else window_->close();
  });

  QMenu* edit = bar->addMenu(tr("&Edit"));
  undo_ = edit->addAction(tr("&Undo"));
  undo_->setShortcut(QKeySequence::Undo);
  connect(undo_, &QAction::triggered, document_->undoManager(), &UndoManager::undo);
  redo_ = edit->addAction(tr("&Redo"));
  redo_->setShortcut(QKeySequence::Redo);
  connect(redo_, &QAction::triggered, document_->undoManager(), &UndoManager::redo);
  edit->addSeparator();
  copy_ = edit->addAction(tr("&Copy"));
  copy_->setShortcut(QKeySequence::Copy);
  connect(copy_, &QAction::triggered, document_, &MainWindowDoc::copy);
  paste_ = edit->addAction(tr("&Paste"));
  paste_->setShortcut(QKeySequence::Paste);
  connect(paste_, &QAction::triggered, document_, &MainWindowDoc::paste);

  QMenu* view = bar->addMenu(tr("&View"));
  layout_ = view->addAction(tr("Side by Side"));
  layout_->setCheckable(true);
  // triggered comes from the user alone. The setChecked() inside setEditorLayoutHorizontal() does
  // not emit it, so the two do not call each other in a circle.
  connect(layout_, &QAction::triggered, this, [this](bool on) { setEditorLayoutHorizontal(on); });

  if (app) app->addHelpMenu(bar);
  // Refreshed before the menus open. The shortcuts work without opening them, which is why the
  // same refresh also follows undo changes, saves and results.
  for (QMenu* m : {file, edit}) connect(m, &QMenu::aboutToShow, this, &MainWindowWC::updateMenuItems);
  // Paste's shortcut works only while the action is enabled: follow the clipboard as well as the
  // menu, but not every refresh of the other items (asking the clipboard is a round trip on X11).
  connect(edit, &QMenu::aboutToShow, this, &MainWindowWC::updatePasteItem);
  connect(QApplication::clipboard(), &QClipboard::dataChanged, this, &MainWindowWC::updatePasteItem);
  connect(document_, &MainWindowDoc::readingFinished, this, &MainWindowWC::updatePasteItem);
  updateMenuItems();
  updatePasteItem();
}

void MainWindowWC::updatePasteItem() { paste_->setEnabled(document_->canPaste()); }

void MainWindowWC::updateMenuItems() {
  // One save at a time: the commands wait while one is written.
  const bool saving = document_->isSaving();
  // Save, Save As and Export all need a source image, so an empty window offers none of them.
  const bool hasSource = vc_ && vc_->sourceRep();
  save_->setEnabled(hasSource && !saving);
  saveAs_->setEnabled(hasSource && !saving);
  export_->setEnabled(hasSource && !saving);
  // Reverting needs a file to go back to and changes to give up, and must not read that file while
  // a save is writing it.
  revert_->setEnabled(!document_->isUntitled() && document_->isDocumentEdited() && !saving);
  copy_->setEnabled(document_->canCopy());
  UndoManager* u = document_->undoManager();
  undo_->setEnabled(u->canUndo());
  // The action's name is added when there is one: with "Load Image" on the stack the item reads
  // "Undo Load Image". Without a name, or with nothing to undo, it is the bare word.
  undo_->setText(u->canUndo() && !u->undoActionName().isEmpty() ? tr("&Undo %1").arg(u->undoActionName()) : tr("&Undo"));
  redo_->setEnabled(u->canRedo());
  redo_->setText(u->canRedo() && !u->redoActionName().isEmpty() ? tr("&Redo %1").arg(u->redoActionName()) : tr("&Redo"));
}

// Placing and snapping happen only when the window goes from hidden to shown; calling this for a
// visible window just brings it to the front, where the user left it.
void MainWindowWC::showWindow() {
  const bool first = !window_->isVisible();
  if (first) cascadeFromFrontWindow();
  window_->show();
  // Put off to the event loop, so that the layout after show() can settle before the height is
  // measured.
  if (first) QTimer::singleShot(0, this, &MainWindowWC::snapShownHeight);
  window_->raise();
  window_->activateWindow();
}

void MainWindowWC::cascadeFromFrontWindow() {
  // The front window is the active document window, else the newest other one shown.
  QWidget* front = qobject_cast<MainWindow*>(QApplication::activeWindow());
  if (!front || front == window_) {
    front = nullptr;
    if (DocumentController* c = document_->controller())
      for (Document* d : c->documents())
        if (QWidget* w = d->windowForSheet(); w && w != window_ && w->isVisible()) front = w;
  }
  // With no other window to cascade from, the position is left to the platform.
  if (!front || !front->screen()) return;
  const QRect frame = front->frameGeometry();
  // This window has no frame before it is shown, so the front window's is borrowed: a frame of
  // 1200 x 820 around a window of 1180 x 780 adds 20 x 40.
  const QSize decorations = frame.size() - front->size();
  // Not yet shown, the window has not grown to its layout's minimum: place it at the size it will have.
  const QSize size = window_->size().expandedTo(window_->minimumSizeHint()).expandedTo(window_->minimumSize());
  window_->move(cascadedWindowPosition(frame, size + decorations, front->screen()->availableGeometry()));
}

std::shared_ptr<BitmapImageRep> MainWindowWC::inputImageRep() const { return sourceView_->imageRep(); }
std::shared_ptr<BitmapImageRep> MainWindowWC::outputImageRep() const { return resultView_->imageRep(); }
std::shared_ptr<BitmapImageRep> MainWindowWC::exclusionMaskRep() const { return vc_->exMaskRep(); }
std::shared_ptr<BitmapImageRep> MainWindowWC::inclusionMaskRep() const { return vc_->inMaskRep(); }

// The choice is stored as a default as well as applied, so windows opened later start with it;
// those already open keep their own layout.
void MainWindowWC::setEditorLayoutHorizontal(bool horizontal) {
  horizontal_ = horizontal;
  UserDefaults::standardUserDefaults().setBool(horizontal, kEditorLayoutHorizontal);
  if (layout_) layout_->setChecked(horizontal);
  layoutSubviews();
}

void MainWindowWC::layoutSubviews() {
  frames_ = editorPaneFrames(QSizeF(imagesPane_->size()), horizontal_);
  sourceScroll_->setGeometry(frames_.sourceScroll);
  sourceBar_->setGeometry(frames_.sourceBar);
  resultScroll_->setGeometry(frames_.resultScroll);
  resultBar_->setGeometry(frames_.resultBar);
  QRect s(QPoint(0, 0), spinner_->size());
  // The spinner is centred over the result pane, where the awaited image will appear.
  s.moveCenter(frames_.resultScroll.center());
  spinner_->move(s.topLeft());
  layoutShadowDividers();
}

void MainWindowWC::applyHeightHints() {
  // Before the window is shown its heights are not final, and hints worked out from them would be
  // wrong.
  if (!window_->isVisible()) return;
  // Qt has no hook into an interactive resize; X11 window managers snap it to these hints (others
  // ignore them, and the layout's floors keep odd heights tidy).
  const WindowHeightHints hints = windowHeightHints(window_->height() - split_->height());
  // Each hint is set only when it differs. This runs on every resize of the splitter, and an
  // unchanged hint need not go to the window manager again.
  if (window_->baseSize() != QSize(0, hints.baseHeight)) window_->setBaseSize(0, hints.baseHeight);
  // A width increment of 1 rather than 0: Qt drops an increment with a zero side when it scales.
  if (window_->sizeIncrement() != QSize(1, hints.heightIncrement)) window_->setSizeIncrement(1, hints.heightIncrement);
}

void MainWindowWC::snapShownHeight() {
  // A maximised or full-screen window takes the screen's height, snapped or not.
  if (!window_->isVisible() || window_->isMaximized() || window_->isFullScreen()) return;
  // The first height comes from us, not from the user: snap it once the menu bar has its height.
  window_->layout()->activate();
  applyHeightHints();
  // Everything above and below the splitter, such as the menu bar, counts as chrome; only the
  // splitter's height is snapped. With a window of 780 and a splitter of 755 the chrome is 25; a
  // snapped height of 750 would then give 775.
  const int chrome = window_->height() - split_->height();
  const int h = chrome + snappedWindowHeight(split_->height());
  if (h != window_->height()) window_->resize(window_->width(), h);
}

void MainWindowWC::layoutShadowDividers() {
  if (!shadowDivider_) return;
  const QRect v = controls_->viewport()->geometry();
  shadowDivider_->setGeometry(v.left(), v.top(), v.width(), ShadowDivider::kHeight);
  // QRect::bottom() is the last row inside, one less than top plus height. For a viewport from 0
  // with height 600 it is 599, so adding 1 puts the shadow's lower edge flush with the viewport's.
  shadowFlippedDivider_->setGeometry(v.left(), v.bottom() + 1 - ShadowDivider::kHeight, v.width(), ShadowDivider::kHeight);
  // The dividers are siblings of the viewport and would be hidden behind it unless raised.
  shadowDivider_->raise();
  shadowFlippedDivider_->raise();
  QWidget* panel = controls_->widget();
  const double alpha = shadowDividerOpacity(v.height(), panel ? panel->height() : 0);
  shadowDivider_->fadeTo(alpha);
  shadowFlippedDivider_->fadeTo(alpha);
}

// A new source makes the old result meaningless, so the result pane is emptied and its bar
// disabled until imageProcessed(). The scroll views are uncoupled first, so that exchanging the
// images in one pane does not scroll the other.
void MainWindowWC::imageLoaded() {
  disconnectScrollViews();
  if (vc_->sourceRep()) sourceView_->setImageReps({vc_->sourceRep()});
  else sourceView_->setImageReps({});
  resultView_->setImageReps({});
  result_rep_.reset();
  // Stopped again by imageProcessed() or a processing failure. Without a source no result is
  // expected, so it is not started.
  if (vc_->sourceRep()) spinner_->startAnimation();
  sourceBar_->setEnabled(vc_->sourceRep() != nullptr);
  resultBar_->setEnabled(false);
  updateMenuItems();
}

// Builds the list for the result view, in which the position gives the role: image, exclusion
// mask, inclusion mask. An inclusion mask without an exclusion mask is left out, since it would
// land in the exclusion mask's place. A null image empties the view.
void MainWindowWC::showResult(const std::shared_ptr<BitmapImageRep>& r) {
  std::vector<std::shared_ptr<BitmapImageRep>> shown;
  if (r) {
    shown.push_back(r);
    if (vc_->exMaskRep()) {
      shown.push_back(vc_->exMaskRep());
      if (vc_->inMaskRep()) shown.push_back(vc_->inMaskRep());
    }
  }
  resultView_->setImageReps(shown);
}

void MainWindowWC::imageProcessed(std::shared_ptr<BitmapImageRep> r) {
  spinner_->stopAnimation();
  showResult(r);
  resultBar_->setEnabled(r != nullptr);
  synchronizeScrollViews();
  // Told before the menus are refreshed, because it can mark an untitled document as changed and
  // the menu items depend on that state. A null result marks nothing.
  if (r) document_->noteResultShown();
  updateMenuItems();
}

void MainWindowWC::noteMaskRejected(const QString& message) {
  // Both masks of one file may be refused at once: one message for them, once the hand-over is done.
  if (rejectedMasks_.isEmpty()) QTimer::singleShot(0, this, &MainWindowWC::showRejectedMasks);
  // Added after the test above, so only the first message of a batch sets the timer: two refused
  // masks give one timer and one box with two lines.
  rejectedMasks_ << message;
}

void MainWindowWC::showRejectedMasks() {
  // The timer fires later, when the window may already be gone.
  if (rejectedMasks_.isEmpty() || !window_) return;
  auto* box = new QMessageBox(QMessageBox::Warning, QCoreApplication::applicationName(), rejectedMasks_.join('\n'),
                              QMessageBox::Ok, window_);
  // Emptied before the box opens, so a mask refused while it is on screen starts a new batch with
  // its own timer.
  rejectedMasks_.clear();
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setWindowModality(Qt::WindowModal);
  box->setObjectName(QStringLiteral("rejectedMasksMessage"));
  // Returns at once rather than running a nested event loop; the box deletes itself when it is
  // closed.
  box->open();
}

bool MainWindowWC::isSpinning() const { return spinner_->isSpinning(); }
void MainWindowWC::startProgressIndicator() { spinner_->startAnimation(); }
void MainWindowWC::stopProgressIndicator() { spinner_->stopAnimation(); }
bool MainWindowWC::resultBarEnabled() const { return resultBar_->isEnabled(); }
bool MainWindowWC::sourceBarEnabled() const { return sourceBar_->isEnabled(); }

void MainWindowWC::synchronizeWindowTitleWithDocumentName() {
  if (!window_) return;
  // Qt replaces the "[*]" with its changed mark, or removes it, according to setWindowModified();
  // without it the mark would have no place in the title.
  window_->setWindowTitle(document_->displayName() + "[*]");
  window_->setWindowModified(document_->isDocumentEdited());
  window_->setWindowFilePath(document_->filePath());
}

void MainWindowWC::copyResultToClipboard() {
  if (resultView_->canPutDataOnPasteboard()) resultView_->putDataOnPasteboard(QApplication::clipboard());
}

// Registered in both directions, so either pane can lead. The final call brings the result pane
// into line now instead of at the next scroll.
void MainWindowWC::synchronizeScrollViews() {
  resultScroll_->startSynchronizingWithScrollView(sourceScroll_);
  sourceScroll_->startSynchronizingWithScrollView(resultScroll_);
  resultScroll_->synchronizedViewContentBoundsDidChange();
}

void MainWindowWC::disconnectScrollViews() {
  sourceScroll_->stopSynchronizing();
  resultScroll_->stopSynchronizing();
}

void MainWindowWC::handleShortcut(WindowShortcut s) {
  switch (s) {
    case WindowShortcut::SetSelectionHueTool: vc_->depressSetSelectionHueButton(); break;
    case WindowShortcut::ExclusionMaskTool: vc_->depressExclusionMaskButton(); break;
    case WindowShortcut::SwitchTargetBrightnessTab:
      if (auto* panel = qobject_cast<TintamarPanel*>(vc_->view())) panel->switchTargetBrightnessTabView();
      break;
    case WindowShortcut::None: break;
  }
}

// Runs whether or not a popover is open, so the spectrogram and swatches are up to date the moment
// they are shown.
void MainWindowWC::updateDerivedViews() {
  spectrumView_->setColorGamut(vc_->colorGamut());
  spectrumView_->setColorSpaceModel(vc_->colorSpaceModel());
  spectrumView_->setSpectrum(vc_->spectrum());
  swatchesView_->setColors(vc_->imageColors(), vc_->colorSpaceModel());
}

// Opens the popover or closes the one already there. The pointer is passed by reference so the
// member itself is set and cleared. Without a source it only beeps.
void MainWindowWC::togglePopover(QPointer<PopoverOverlay>& popover, QWidget* content, QWidget* anchor, QSize size) {
  if (!vc_->sourceRep()) {
    QApplication::beep();
    return;
  }
  if (popover) {
    // The content is taken out first, as it must survive the overlay and be shown again by the
    // next toggle.
    popover->takeContent();
    popover->deleteLater();
    // deleteLater() keeps the overlay alive until the event loop runs, so the QPointer would not
    // be null yet; a quick second click would take the popover for open.
    popover = nullptr;
    return;
  }
  // Over the whole window (a child of the splitter would become one of its panes).
  QWidget* host = window_;
  popover = new PopoverOverlay(content, host);
  // The top centre of the button; a view controller or no sender at all points at the panes' top.
  const QPoint top = imagesPane_->mapTo(host, QPoint(imagesPane_->width() / 2, 0));
  const QPoint a = anchor ? anchor->mapTo(host, QPoint(anchor->width() / 2, 0)) : top;
  popover->showAt(a, size);
}

void MainWindowWC::toggleHistogram(QWidget* anchor) {
  // The two popovers exclude each other. The other is closed only when a source exists, that is,
  // when this toggle will do more than beep.
  if (vc_->sourceRep() && swatches_) closeSwatches();
  togglePopover(histogram_, spectrumView_, anchor, QSize(420, 260));
}

void MainWindowWC::toggleSwatches(QWidget* anchor) {
  if (vc_->sourceRep() && histogram_) closeHistogram();
  togglePopover(swatches_, swatchesView_, anchor, QSize(420, 260));
}

void MainWindowWC::closeHistogram() {
  if (!histogram_) return;
  histogram_->takeContent();
  histogram_->deleteLater();
  histogram_ = nullptr;
}

// May be called at any time, as the window's resize does; with no popover open it does nothing.
void MainWindowWC::closeSwatches() {
  if (!swatches_) return;
  swatches_->takeContent();
  swatches_->deleteLater();
  swatches_ = nullptr;
}

void MainWindowWC::showHoverIndicators(const std::optional<QPointF>& point) {
  // This local share keeps the image alive while its raw pointer is in use below.
  const auto src = vc_->sourceRep();
  // A missing point or a missing source both become a null image, and the point passed along is
  // then just a filler at the origin when none was given.
  showReadoutForPick(*vc_, point && src ? src.get() : nullptr, point.value_or(QPointF()));
}
