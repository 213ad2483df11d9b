// Building the panel from its Designer file and wiring its controls to the controller.
// The selection-set menu, its save sheet and manage page, and the sliders are wired here too.
#include "TintamarPanel.h"

#include "Bindings.h"
#include "HuePicking.h"
#include "KeyPath.h"
#include "LWCircularSlider.h"
#include "LWNotificationCenter.h"
#include "LWSliderValueField.h"
#include "LWTenSegmentSlider.h"
#include "SliderColors.h"
#include "TintamarVC.h"
#include "WheelGuard.h"
#include "ui_TintamarPanel.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// The order is the model number itself: the pop-up's index goes straight to setColorSpaceModel,
// and colorSpaceModel() comes back as an index, so "HSB" is model 3. Reordering the names would
// make the pop-up choose a different model from the one it shows.
const char* const kModelNames[] = {"LCh (Luv)", "LCh (Lab)", "HCL", "HSB", "HSL"};

}  // namespace

TintamarPanel::TintamarPanel(TintamarVC* controller, QWidget* parent)
    : QWidget(parent), controller_(controller), ui_(std::make_unique<Ui::TintamarPanel>()) {
  ui_->setupUi(this);
  // The panel scrolls: the wheel moves it past its pop-up menus and fields without changing them.
  guardWheelOfControlsIn(this);
  // Without a controller the constructor stops after this: the widgets exist but stay disabled and
  // unbound. With one, the panel starts enabled if there is a source image, and
  // panelEnabledChanged takes over from there.
  setEnabled(controller && controller->sourceRep());
  if (!controller) return;
  connect(controller, &TintamarVC::panelEnabledChanged, this, &QWidget::setEnabled);
  bindPlainControls();
  bindSliders();
  buildSelectionSetsMenu();
  updateToolButtons();
}

// Defined here because the header only forward-declares Ui::TintamarPanel, and unique_ptr needs
// the complete type to delete it.
TintamarPanel::~TintamarPanel() = default;

// Each read-out follows one pattern: a lambda copies the controller's state into the widgets, is
// called once for the starting state, and is then connected to the change signal. The opposite
// direction is a separate connection from the widget to a setter.
void TintamarPanel::bindPlainControls() {
  TintamarVC* vc = controller_;
  Ui::TintamarPanel& ui = *ui_;

  // The colour model and the display gamma.
  for (const char* name : kModelNames) ui.colorSpaceModelPopup->addItem(QString::fromLatin1(name));
  auto showModel = [this, vc] {
    QSignalBlocker block(ui_->colorSpaceModelPopup);
    ui_->colorSpaceModelPopup->setCurrentIndex(int(vc->colorSpaceModel()));
  };
  showModel();
  connect(vc, &TintamarVC::colorSpaceModelChanged, this, showModel);
  // The activated signal comes from a user's choice and not from setCurrentIndex, so showing the
  // model does not send it back to the controller.
  connect(ui.colorSpaceModelPopup, &QComboBox::activated, vc, [vc](int i) { vc->setColorSpaceModel(i); });
  auto showGamma = [this, vc] {
    // Unlike activated, valueChanged also fires for setValue. Without the block, showing a gamma
    // would write it back to the controller, rounded to the decimals of the spin box.
    QSignalBlocker block(ui_->displayGammaField);
    ui_->displayGammaField->setValue(vc->displayGamma());
  };
  showGamma();
  connect(vc, &TintamarVC::displayGammaChanged, this, showGamma);
  connect(ui.displayGammaField, &QDoubleSpinBox::valueChanged, vc, [vc](double g) { vc->setDisplayGamma(g); });

  // The two blend flags.
  auto showFlags = [this, vc] {
    // Both boxes are blocked together because either flag's signal refreshes both. Unblocked,
    // setChecked would emit toggled and call the controller's setter in the middle of a refresh.
    QSignalBlocker a(ui_->preserveHueCheckBox), b(ui_->blendToFalloffHuesCheckBox);
    ui_->preserveHueCheckBox->setChecked(vc->preserveHue());
    ui_->blendToFalloffHuesCheckBox->setChecked(vc->blendToFalloffHues());
  };
  showFlags();
  connect(vc, &TintamarVC::preserveHueChanged, this, showFlags);
  connect(vc, &TintamarVC::blendToFalloffHuesChanged, this, showFlags);
  connect(ui.preserveHueCheckBox, &QCheckBox::toggled, vc, [vc](bool on) { vc->setPreserveHue(on); });
  connect(ui.blendToFalloffHuesCheckBox, &QCheckBox::toggled, vc, [vc](bool on) { vc->setBlendToFalloffHues(on); });

  // Read-outs.
  ui.sourceRepPropertiesHeaderLabel->setText(vc->sourceRepPropertiesHeader());
  auto showSource = [this, vc] { ui_->sourceRepPropertiesLabel->setText(vc->sourceRepProperties()); };
  showSource();
  connect(vc, &TintamarVC::sourceRepPropertiesChanged, this, showSource);
  auto showPixel = [this, vc] {
    ui_->pixelPropertiesHeaderLabel->setText(vc->pixelPropertiesHeader());
    ui_->pixelPropertiesColumn1Label->setText(vc->pixelPropertiesColumn1());
    ui_->pixelPropertiesColumn2Label->setText(vc->pixelPropertiesColumn2());
    ui_->pixelPropertiesColumn3Label->setText(vc->pixelPropertiesColumn3());
  };
  showPixel();
  connect(vc, &TintamarVC::pixelPropertiesChanged, this, showPixel);

  // Tools: the controller keeps the radio rule; the buttons only show it.
  for (QToolButton* b : {ui.setSelectionHueButton, ui.addSelectionHueButton, ui.subtractSelectionHueButton,
                         ui.setTargetHueButton, ui.layerMaskPaintbrushButton}) {
    // The tool number is a dynamic property of the button. The click handler keeps the number read
    // here, while updateToolButtons reads the property afresh, so the two agree only if it is left
    // unchanged at run time.
    const int tag = b->property("tag").toInt();
    connect(b, &QToolButton::clicked, vc, [vc, tag] { vc->toolButtonPressed(tag); });
  }
  connect(vc, &TintamarVC::currentSelectionToolChanged, this, &TintamarPanel::updateToolButtons);
  // A checkable button flips its own state when clicked. Refreshing after each press as well puts
  // the check mark back in step with the controller, even if the press left the current tool as it
  // was.
  connect(vc, &TintamarVC::toolButtonWasPressed, this, &TintamarPanel::updateToolButtons);
  connect(ui.invertHueButton, &QToolButton::clicked, vc, [vc] { vc->invertSourceHueValues(); });

  // Presets.
  ui.selectionSetsPopup->setPlaceholderText(QStringLiteral("Presets"));
  connect(ui.selectionSetsPopup, &QComboBox::activated, this, &TintamarPanel::chooseSelectionSetFromPopup);
  connect(vc, &TintamarVC::selectionSetsChanged, this, [this] {
    buildSelectionSetsMenu();
    fillManageList();
  });
  connect(vc, &TintamarVC::selectionSetDeselected, this, [this] {
    // While a set chosen in the pop-up is being applied, updating_ is true and a deselect signal
    // leaves the pop-up alone. At other times it brings back the placeholder, since the settings
    // no longer stand for a named set.
    if (!updating_) ui_->selectionSetsPopup->setCurrentIndex(-1);
  });
  connect(ui.manageSetsDoneButton, &QPushButton::clicked, this, [this] { showManagePage(false); });
  connect(ui.deleteSetButton, &QPushButton::clicked, this, [this, vc] {
    const QList<QListWidgetItem*> chosen = ui_->savedSetsList->selectedItems();
    for (QListWidgetItem* item : chosen) vc->deleteSelectionSet(item->text());
  });
  connect(ui.restoreSetsButton, &QPushButton::clicked, vc, [vc] { vc->restoreBuiltInSelectionSets(); });
  ui.savedSetsList->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // Starts on the presets page and gives both pages their size policies, so that the hidden one
  // takes no room from the beginning.
  showManagePage(false);
}

// Sets each tool button from the controller's number, so at most the buttons with that tag end up
// checked; a tool that matches no tag clears all five.
void TintamarPanel::updateToolButtons() {
  if (!controller_) return;
  const qint64 tool = controller_->currentSelectionTool();
  for (QToolButton* b : {ui_->setSelectionHueButton, ui_->addSelectionHueButton, ui_->subtractSelectionHueButton,
                         ui_->setTargetHueButton, ui_->layerMaskPaintbrushButton}) {
    QSignalBlocker block(b);
    b->setChecked(b->property("tag").toInt() == tool);
  }
}

// The two commands must stay the last two items, because chooseSelectionSetFromPopup finds them by
// counting from the end. With three sets the names are 0 to 2, the separator 3, Save 4 and Manage
// 5; with no sets there is no separator, and the commands are 0 and 1.
void TintamarPanel::buildSelectionSetsMenu() {
  if (!controller_) return;
  QComboBox* popup = ui_->selectionSetsPopup;
  QSignalBlocker block(popup);
  popup->clear();
  const QStringList names = controller_->selectionSetNames();
  popup->addItems(names);
  if (!names.isEmpty()) popup->insertSeparator(popup->count());
  popup->addItem(QStringLiteral("Save current settings\u2026"));
  popup->addItem(QStringLiteral("Manage settings\u2026"));
  popup->setCurrentIndex(-1);
}

// Handles a choice by position: last is Manage, last but one is Save, and the rest are set names.
// The selection tools are deselected first, whichever item was chosen.
void TintamarPanel::chooseSelectionSetFromPopup(int index) {
  TintamarVC* vc = controller_;
  if (!vc) return;
  QComboBox* popup = ui_->selectionSetsPopup;
  vc->deselectSelectionTools();
  const int n = popup->count();
  if (index == n - 1) {
    showManagePage(true);
    popup->setCurrentIndex(-1);
  } else if (index == n - 2) {
    popup->setCurrentIndex(-1);
    // This call has to come before the field and hint are touched, since the first call creates
    // them. The sheet is reused, so the text and the message of the previous use are cleared each
    // time.
    QDialog* sheet = selectionSetSaveSheet();
    saveSheetTextField_->clear();
    saveSheetHint_->clear();
    // open() returns at once; the outcome arrives later in closeSelectionSetSaveSheet.
    sheet->open();
  } else if (QGuiApplication::keyboardModifiers() & Qt::AltModifier) {
    // Holding Alt while choosing deletes the set instead of applying it. The deletion can rebuild
    // this menu through selectionSetsChanged, so index is not used again afterwards.
    vc->deleteSelectionSet(popup->itemText(index));
    popup->setCurrentIndex(-1);
  } else {
    // The name is copied before the set is applied and looked up again afterwards, so the right
    // item is shown even if the menu was rebuilt meanwhile. If the name is gone, findText gives -1
    // and the pop-up shows no item.
    const QString name = popup->itemText(index);
    updating_ = true;
    vc->chooseSelectionSet(name);
    updating_ = false;
    popup->setCurrentIndex(popup->findText(name));
  }
}

// Builds the sheet once and returns the same one from then on. The panel is its parent and so
// deletes it; the raw pointers to its field, button and hint are good only as long as the sheet
// lives.
QDialog* TintamarPanel::selectionSetSaveSheet() {
  if (saveSheet_) return saveSheet_;
  auto* sheet = new QDialog(this);
  sheet->setObjectName(QStringLiteral("selectionSetSaveSheet"));
  sheet->setWindowTitle(QStringLiteral("Save Selection Settings"));
  sheet->setWindowModality(Qt::WindowModal);
  auto* layout = new QVBoxLayout(sheet);
  layout->addWidget(new QLabel(QStringLiteral("Save the current selection settings as:"), sheet));
  saveSheetTextField_ = new QLineEdit(sheet);
  saveSheetTextField_->setObjectName(QStringLiteral("selectionSetSaveSheetTextField"));
  layout->addWidget(saveSheetTextField_);
  saveSheetHint_ = new QLabel(sheet);
  layout->addWidget(saveSheetHint_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, sheet);
  saveSheetSaveButton_ = buttons->button(QDialogButtonBox::Save);
  saveSheetSaveButton_->setObjectName(QStringLiteral("selectionSetSaveSheetSaveButton"));
  layout->addWidget(buttons);
  // The button box is connected to the panel and not to QDialog's accept, so pressing Save does
  // not close the sheet by itself. That lets a refused name keep it open.
  connect(buttons, &QDialogButtonBox::accepted, this, [this] { closeSelectionSetSaveSheet(true); });
  connect(buttons, &QDialogButtonBox::rejected, this, [this] { closeSelectionSetSaveSheet(false); });
  saveSheet_ = sheet;
  return sheet;
}

// Ends the sheet for both buttons. On Save the controller decides whether the name is acceptable;
// a refusal returns early, with the sheet open and the typed text kept for correction.
void TintamarPanel::closeSelectionSetSaveSheet(bool save) {
  if (!controller_ || !saveSheet_) return;
  if (save) {
    const QString name = saveSheetTextField_->text();
    if (!controller_->saveSelectionSet(name)) {
      QApplication::beep();  // often silent on Linux: say why as well
      saveSheetHint_->setText(name.trimmed().isEmpty() ? QStringLiteral("Please enter a name.")
                                                       : QStringLiteral("That name is already used."));
      return;
    }
    // The menu is rebuilt before the lookup because findText sees only items already in it.
    buildSelectionSetsMenu();
    ui_->selectionSetsPopup->setCurrentIndex(ui_->selectionSetsPopup->findText(name));
  } else {
    ui_->selectionSetsPopup->setCurrentIndex(-1);
  }
  saveSheet_->close();
}

// Switches between the presets page, index 0, and the manage page, index 1. The list is refilled
// on the way in, and the pop-up returns to its placeholder in both directions.
void TintamarPanel::showManagePage(bool manage) {
  if (manage) fillManageList();
  // Only the page shown takes room: a stack is as tall as its tallest page otherwise.
  ui_->presetsPage->setSizePolicy(manage ? QSizePolicy::Ignored : QSizePolicy::Preferred,
                                  manage ? QSizePolicy::Ignored : QSizePolicy::Preferred);
  ui_->managePage->setSizePolicy(manage ? QSizePolicy::Preferred : QSizePolicy::Ignored,
                                 manage ? QSizePolicy::Preferred : QSizePolicy::Ignored);
  ui_->selectionTabView->setCurrentIndex(manage ? 1 : 0);
  // Tells the surrounding layout that the stack's preferred size may have changed with the page.
  ui_->selectionTabView->updateGeometry();
  ui_->selectionSetsPopup->setCurrentIndex(-1);
}

// Replaces the whole list, so a selection made in it is lost whenever the saved sets change.
void TintamarPanel::fillManageList() {
  if (!controller_) return;
  ui_->savedSetsList->clear();
  ui_->savedSetsList->addItems(controller_->selectionSetNames());
}

void TintamarPanel::switchTargetBrightnessTabView() {
  if (!controller_ || !controller_->sourceRep()) return;
  QTabWidget* tabs = ui_->targetBrightnessTabView;
  // The remainder wraps the last page to the first: with two tabs, page 1 leads to (1 + 1) % 2 =
  // 0.
  tabs->setCurrentIndex((tabs->currentIndex() + 1) % tabs->count());
}

// Shapes and ranges are set before the bindings, so that a value coming from the controller meets
// the slider's final limits. Signals report only later changes, so the gamut, the model, the bar
// colours and the indicators are also given once by hand.
void TintamarPanel::bindSliders() {
  TintamarVC* vc = controller_;
  Ui::TintamarPanel& ui = *ui_;
  ui.hueSlider->setCircular(true);
  ui.targetHueSlider->setCircular(true);
  // The target hue ring and the two modifier bars show only their middle value.
  for (LWCircularSlider* s : {ui.targetHueSlider, ui.targetSatSlider, ui.targetBriSlider}) {
    s->setShowsUpperLowerThumbs(false);
    s->setShowsUpperLowerFalloffThumbs(false);
    s->setShowsValueIndicator(false);
  }
  for (LWCircularSlider* s : {ui.targetSatSlider, ui.targetBriSlider}) {
    // The modifiers run from -1 to 1, with 0 as both the starting and the default value. The range
    // is set first so that the middle value is taken within it.
    s->setMinValue(-1.0);
    s->setMaxValue(1.0);
    s->takeMiddleValue(0.0);
    s->setDefaultValue(0.0);
  }
  // These three bind a single number, the middle value. The source sliders further down bind their
  // whole set of values, because there the edges and falloffs can be dragged too.
  bind(ui.targetHueSlider, QStringLiteral("middleValue"), vc, QStringLiteral("targetHue"));
  bind(ui.targetSatSlider, QStringLiteral("middleValue"), vc, QStringLiteral("targetSat"));
  bind(ui.targetBriSlider, QStringLiteral("middleValue"), vc, QStringLiteral("targetBri"));
  ui.targetTenBriSlider->setShowsValueIndicator(false);
  bind(ui.targetTenBriSlider, QStringLiteral("values"), vc, QStringLiteral("targetBriTenVals"));
  bind(ui.hueSlider, QStringLiteral("values"), vc, QStringLiteral("sourceHueValues"));
  bind(ui.satSlider, QStringLiteral("values"), vc, QStringLiteral("sourceSatValues"));
  bind(ui.briSlider, QStringLiteral("values"), vc, QStringLiteral("sourceBriValues"));

  // The rings paint the image's gamut in the current model.
  auto giveGamut = [this, vc] {
    ui_->hueSlider->setColorGamut(vc->colorGamut());
    ui_->targetHueSlider->setColorGamut(vc->colorGamut());
  };
  auto giveModel = [this, vc] {
    ui_->hueSlider->setColorSpaceModel(vc->colorSpaceModel());
    ui_->targetHueSlider->setColorSpaceModel(vc->colorSpaceModel());
  };
  giveGamut();
  giveModel();
  connect(vc, &TintamarVC::derivedStructuresInstalled, this, giveGamut);
  connect(vc, &TintamarVC::colorSpaceModelChanged, this, giveModel);
  // The colour slots give the ring the controller's hue first: a key-path observer reconnects on
  // every change, so the binding's own push may come after them.
  connect(vc, &TintamarVC::sourceHueValuesChanged, this, &TintamarPanel::updateSourceSatAndBriSliderColors);
  connect(vc, &TintamarVC::targetHueChanged, this, &TintamarPanel::updateTargetSatAndBriSliderColors);
  connect(vc, &TintamarVC::derivedStructuresInstalled, this, &TintamarPanel::redrawSliders);
  connect(vc, &TintamarVC::colorSpaceModelChanged, this, &TintamarPanel::redrawSliders);
  LWNotificationCenter::defaultCenter().addObserver(this, QStringLiteral("sliderColorGamutDidChange"), nullptr,
                                                    [this](const LWNotification&) { redrawSliders(); });
  updateSourceSatAndBriSliderColors();
  updateTargetSatAndBriSliderColors();
  // The arrow keys of the degree fields are caught by this panel's eventFilter; a ring without a
  // value field is passed over.
  for (LWCircularSlider* ring : {ui.hueSlider, ui.targetHueSlider})
    if (LWSliderValueField* field = ring->valueField()) field->installEventFilter(this);
  connect(vc, &TintamarVC::hoverIndicatorsChanged, this, &TintamarPanel::showHoverIndicators);
  showHoverIndicators();
  setUndoManager(vc->undoManager());
}

// Returning false lets the field handle the key itself, and true consumes it. Only Up and Down,
// alone or with Shift, are taken over; other combinations reach the field as usual.
bool TintamarPanel::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
  const auto* key = static_cast<QKeyEvent*>(event);
  const bool up = key->key() == Qt::Key_Up, down = key->key() == Qt::Key_Down;
  // Some platforms mark arrow keys as keypad keys. That flag is dropped so that such an arrow
  // still counts as pressed without a modifier.
  const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
  if ((!up && !down) || (mods != Qt::NoModifier && mods != Qt::ShiftModifier)) return false;
  // The field's value binding names the hue it shows: the ring's middle value, which writes
  // through the ring's own binding to the controller.
  const std::optional<BindingInfo> info = infoForBinding(watched, QStringLiteral("value"));
  if (!info || !info->observedObject || info->observedKeyPath.isEmpty()) return false;
  // The step starts from the bound value and not from the field's text, so digits typed but not
  // yet committed do not enter into it. Without a binding or a valid value, the key goes on to the
  // field.
  const QVariant current = valueForKeyPath(info->observedObject, info->observedKeyPath);
  if (!current.isValid()) return false;
  const double next = steppedHueFieldValue(current.toDouble(), up, mods == Qt::ShiftModifier);
  // The result of the write is also the filter's answer: a key whose write succeeds is consumed,
  // and one whose write fails is left to the field.
  return setValueForKeyPath(info->observedObject, info->observedKeyPath, next);
}

void TintamarPanel::showHoverIndicators() {
  Ui::TintamarPanel& ui = *ui_;
  const std::optional<HoverIndicators> h = controller_ ? controller_->hoverIndicators() : std::nullopt;
  // Generic because the ten-segment slider is a different type from the others. The value is
  // placed before the indicator is shown, so it does not appear at its old position first; with no
  // value, the indicator is only hidden.
  auto show = [](auto* slider, std::optional<double> v) {
    if (v) slider->indicateValue(*v);
    slider->setShowsValueIndicator(v.has_value());
  };
  show(ui.targetHueSlider, h ? h->targetHue : std::nullopt);
  show(ui.hueSlider, h ? h->hue : std::nullopt);
  show(ui.satSlider, h ? h->saturation : std::nullopt);
  // Brightness and the curve position are plain numbers, present whenever something is hovered
  // over. The hues and the saturation can be missing on their own, which hides just their
  // indicators.
  show(ui.briSlider, h ? std::optional<double>(h->brightness) : std::nullopt);
  show(ui.targetTenBriSlider, h ? std::optional<double>(h->targetCurve) : std::nullopt);
  if (!h) {
    ui.targetSatSlider->setShowsValueIndicator(false);
    ui.targetBriSlider->setShowsValueIndicator(false);
  }
}

// The hue for the bars is taken from the ring's saturated sRGB colour and not from the stored
// number, because one hue number stands for different colours in different models. The ring must
// therefore hold the new values before its colour is asked for.
void TintamarPanel::updateSourceSatAndBriSliderColors() {
  if (controller_) ui_->hueSlider->takeValues(controller_->sourceHueValues());
  const SaturationAndBrightnessColors c = sliderColorsForHue(hueOfColor(ui_->hueSlider->saturatedSRGBforValue()));
  ui_->satSlider->setLowerColor(c.satLower);
  ui_->satSlider->setUpperColor(c.satUpper);
  ui_->briSlider->setLowerColor(c.briLower);
  ui_->briSlider->setMiddleColor(c.briMiddle);
  ui_->briSlider->setUpperColor(c.briUpper);
}

// Works like the source version, from the target ring. The ten-segment curve gets the same three
// brightness colours as the brightness bar, so the two tabs match.
void TintamarPanel::updateTargetSatAndBriSliderColors() {
  if (controller_) ui_->targetHueSlider->takeMiddleValue(controller_->targetHue());
  const SaturationAndBrightnessColors c =
      sliderColorsForHue(hueOfColor(ui_->targetHueSlider->saturatedSRGBforValue()));
  ui_->targetSatSlider->setLowerColor(c.satLower);
  ui_->targetSatSlider->setUpperColor(c.satUpper);
  ui_->targetBriSlider->setLowerColor(c.briLower);
  ui_->targetBriSlider->setMiddleColor(c.briMiddle);
  ui_->targetBriSlider->setUpperColor(c.briUpper);
  ui_->targetTenBriSlider->setLowerColor(c.briLower);
  ui_->targetTenBriSlider->setMiddleColor(c.briMiddle);
  ui_->targetTenBriSlider->setUpperColor(c.briUpper);
}

// A new gamut or model can change the colour of an unchanged hue number. So the bar colours are
// worked out again, and not just the rings repainted.
void TintamarPanel::redrawSliders() {
  ui_->hueSlider->update();
  updateSourceSatAndBriSliderColors();
  ui_->targetHueSlider->update();
  updateTargetSatAndBriSliderColors();
}

// All seven sliders share one manager, which puts their drags into a single undo history.
void TintamarPanel::setUndoManager(UndoManager* undoManager) {
  for (LWCircularSlider* s : {ui_->hueSlider, ui_->satSlider, ui_->briSlider, ui_->targetHueSlider,
                              ui_->targetSatSlider, ui_->targetBriSlider})
    s->setUndoManager(undoManager);
  ui_->targetTenBriSlider->setUndoManager(undoManager);
}

// Makes the panel on the first call and returns it after that; the parent passed in matters only
// when the panel is created.
QWidget* TintamarVC::view(QWidget* parent) {
  if (!panel_) panel_ = new TintamarPanel(this, parent);
  return panel_;
}
