// The control panel of a document window: thin widgets bound to a TintamarVC's properties.
#pragma once

#include <QPointer>
#include <QWidget>

class TintamarVC;

class TintamarPanel : public QWidget {
  Q_OBJECT
 public:
  TintamarPanel(TintamarVC* controller, QWidget* parent = nullptr);
  ~TintamarPanel() override;

 private:
  QPointer<TintamarVC> controller_;
};
