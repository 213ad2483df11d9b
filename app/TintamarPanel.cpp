// Building the panel and wiring its controls to the controller.
#include "TintamarPanel.h"

#include "TintamarVC.h"

TintamarPanel::TintamarPanel(TintamarVC* controller, QWidget* parent) : QWidget(parent), controller_(controller) {
  setEnabled(controller && controller->sourceRep());
  if (controller) connect(controller, &TintamarVC::panelEnabledChanged, this, &QWidget::setEnabled);
}

TintamarPanel::~TintamarPanel() = default;

QWidget* TintamarVC::view(QWidget* parent) {
  if (!panel_) panel_ = new TintamarPanel(this, parent);
  return panel_;
}
