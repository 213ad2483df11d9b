// The document window's controller: builds the window (image panes with their bars, the control
// panel, the spinner, the menus), lays the panes out stacked or side by side, tracks the keys,
// passes picks to the view controller and shows each new result.
#pragma once

#include "BitmapImageRep.h"
#include "LWDocumentWindow.h"
#include "EditorLayout.h"
#include "ModifierKeyTracker.h"
#include "PopoverOverlay.h"
#include "WindowShortcuts.h"

#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

class MainWindowDoc;
class MainWindowWC;
class ProgressSpinner;
class ShadowDivider;
class QAction;
class QButtonGroup;
class QScrollArea;
class QSplitter;
class QToolButton;
class TintamarVC;
class UserDefaults;
class LWImageEditorView;
class TandemScrollView;
class WindowEditorBridge;
class LWColorSwatchListView;
class LWLChSpectrumView;

// The window: its shortcuts, and closing through the document's question (after a running save).
class MainWindow : public QMainWindow, public LWDocumentWindow {
  Q_OBJECT
 public:
  explicit MainWindow(MainWindowWC* controller);
  MainWindowWC* controller() const { return controller_; }
  QObject* document() const override;

 signals:
  void shortcutPressed(WindowShortcut shortcut);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  MainWindowWC* controller_;
  bool deciding_ = false;  // the document is deciding whether the window may close
  bool mayClose_ = false;  // it has decided so: the next close goes through
};

// Contract:
// - One per document; it owns the window, which owns the view controller's panel; the view
//   controller belongs to this controller.
// - imageLoaded(): the source alone, the result cleared, the spinner turning, the source bar on.
//   imageProcessed(R): the spinner stops, [R, exclusion mask, inclusion mask] shown (nothing for
//   a null R), the result bar on exactly when R exists; the document hears that a result is shown.
// - Masks the view controller refuses are named in one window-modal message, after the hand-over.
// - The layout follows "editorLayoutHorizontal" (false: stacked) and the layout table.
// - Once shown, the height under the menu bar is a snapped height (24 plus an even number): set so
//   at first, and kept so through the window manager's size hints while the user resizes.
class MainWindowWC : public QObject {
  Q_OBJECT
 public:
  static inline const QString kEditorLayoutHorizontal = QStringLiteral("editorLayoutHorizontal");
  static void registerDefaults(UserDefaults& defaults);

  explicit MainWindowWC(MainWindowDoc* document);
  ~MainWindowWC() override;

  MainWindow* window() const { return window_; }
  MainWindowDoc* document() const { return document_; }
  TintamarVC* tintamarVC() const { return vc_.get(); }
  void showWindow();

  std::shared_ptr<BitmapImageRep> inputImageRep() const;
  std::shared_ptr<BitmapImageRep> outputImageRep() const;
  std::shared_ptr<BitmapImageRep> exclusionMaskRep() const;
  std::shared_ptr<BitmapImageRep> inclusionMaskRep() const;

  bool editorLayoutHorizontal() const { return horizontal_; }
  void setEditorLayoutHorizontal(bool horizontal);
  void toggleEditorLayout() { setEditorLayoutHorizontal(!horizontal_); }
  void layoutSubviews();
  EditorPaneFrames currentFrames() const { return frames_; }

  void imageLoaded();
  void imageProcessed(std::shared_ptr<BitmapImageRep> result);
  // The result view: r with the masks over it.
  void showResult(const std::shared_ptr<BitmapImageRep>& r);
  bool isSpinning() const;
  // The spinner turns until the next result (while the document's file is read, say).
  void startProgressIndicator();
  void stopProgressIndicator();
  bool resultBarEnabled() const;
  bool sourceBarEnabled() const;

  ModifierKeyTracker* keyTracker() const { return keys_; }
  void synchronizeWindowTitleWithDocumentName();
  void copyResultToClipboard();
  void handleShortcut(WindowShortcut shortcut);

  QWidget* imagesPane() const { return imagesPane_; }
  LWImageEditorView* editorViewSrc() const { return sourceView_; }
  LWImageEditorView* editorViewDst() const { return resultView_; }
  void synchronizeScrollViews();
  // The hover read-out and the sliders' indicators for the source pixel at point (none: hidden).
  void showHoverIndicators(const std::optional<QPointF>& point);
  void disconnectScrollViews();

  // The pop-ups: without a source a beep; an open one closes; opening one closes the other.
  void toggleHistogram(QWidget* anchor);
  void toggleSwatches(QWidget* anchor);
  void closeHistogram();
  void closeSwatches();
  bool isHistogramOpen() const { return histogram_ != nullptr; }
  bool isSwatchesOpen() const { return swatches_ != nullptr; }
  LWLChSpectrumView* spectrumView() const { return spectrumView_; }
  // Along the top and the bottom of the control panel's scroll area.
  ShadowDivider* shadowDivider() const { return shadowDivider_; }
  ShadowDivider* shadowFlippedDivider() const { return shadowFlippedDivider_; }

 private:
  void buildWindow();
  void buildMenus();
  void updateMenuItems();
  void updatePasteItem();
  void cascadeFromFrontWindow();
  void togglePopover(QPointer<PopoverOverlay>& popover, QWidget* content, QWidget* anchor, QSize size);
  void updateDerivedViews();
  void layoutShadowDividers();
  void noteMaskRejected(const QString& message);
  void applyHeightHints();
  void snapShownHeight();
  void showRejectedMasks();

  MainWindowDoc* document_;
  QPointer<MainWindow> window_;
  std::unique_ptr<TintamarVC> vc_;
  QSplitter* split_ = nullptr;
  QWidget* imagesPane_ = nullptr;
  QScrollArea* controls_ = nullptr;
  ShadowDivider* shadowDivider_ = nullptr;
  ShadowDivider* shadowFlippedDivider_ = nullptr;
  std::unique_ptr<WindowEditorBridge> bridge_;
  TandemScrollView* sourceScroll_ = nullptr;
  TandemScrollView* resultScroll_ = nullptr;
  LWImageEditorView* sourceView_ = nullptr;
  LWImageEditorView* resultView_ = nullptr;
  QWidget* sourceBar_ = nullptr;
  QWidget* resultBar_ = nullptr;
  QButtonGroup* modes_ = nullptr;
  ProgressSpinner* spinner_ = nullptr;
  ModifierKeyTracker* keys_ = nullptr;
  EditorPaneFrames frames_;
  QPointer<PopoverOverlay> histogram_, swatches_;
  LWLChSpectrumView* spectrumView_ = nullptr;
  LWColorSwatchListView* swatchesView_ = nullptr;
  QWidget *spectrogramButton_ = nullptr, *swatchesButton_ = nullptr;
  bool horizontal_ = false;
  QStringList rejectedMasks_;
  std::shared_ptr<BitmapImageRep> result_rep_;
  QAction *save_ = nullptr, *saveAs_ = nullptr, *export_ = nullptr, *revert_ = nullptr, *copy_ = nullptr,
          *paste_ = nullptr, *undo_ = nullptr, *redo_ = nullptr, *layout_ = nullptr;
};
