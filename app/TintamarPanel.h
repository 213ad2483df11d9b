// The control panel of a document window: thin widgets from TintamarPanel.ui bound to a
// TintamarVC's properties; every rule lives in the controller.
#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>

class QAbstractButton;
class QDialog;
class QLabel;
class QLineEdit;
class TintamarVC;
class UndoManager;
namespace Ui {
class TintamarPanel;
}

class TintamarPanel : public QWidget {
  Q_OBJECT
 public:
  explicit TintamarPanel(TintamarVC* controller, QWidget* parent = nullptr);
  ~TintamarPanel() override;

  // The designer's widgets, for the window's wiring and for tests.
  Ui::TintamarPanel& ui() { return *ui_; }

  // Keyboard shortcut: with a source image, the next page of the target brightness tabs.
  void switchTargetBrightnessTabView();
  // The presets pop-up's menu, rebuilt from the saved sets; it shows no item afterwards.
  void buildSelectionSetsMenu();
  // The sliders' drags become undo steps of this manager (the controller's).
  void setUndoManager(UndoManager* undoManager);
  // The save sheet: window-modal, made on first use.
  QDialog* selectionSetSaveSheet();
  // The saturation and brightness bars take the hue of their ring (the selected or the target hue).
  void updateSourceSatAndBriSliderColors();
  void updateTargetSatAndBriSliderColors();
  void redrawSliders();
  // The controller's hover indicators on the sliders: the target ring, the selection's ring and
  // bars and the curve; the target bars never show one. None: all seven hidden.
  void showHoverIndicators();

 protected:
  // Up and Down in the two rings' degree fields step the bound hue (HuePicking's rule).
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void chooseSelectionSetFromPopup(int index);
  void closeSelectionSetSaveSheet(bool save);
  void showManagePage(bool manage);
  void fillManageList();
  void updateToolButtons();
  void bindPlainControls();
  void bindSliders();

  QPointer<TintamarVC> controller_;
  std::unique_ptr<Ui::TintamarPanel> ui_;
  QPointer<QDialog> saveSheet_;
  QLineEdit* saveSheetTextField_ = nullptr;
  QAbstractButton* saveSheetSaveButton_ = nullptr;
  QLabel* saveSheetHint_ = nullptr;
  bool updating_ = false;
};
