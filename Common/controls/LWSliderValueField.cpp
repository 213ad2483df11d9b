// The degree field in the middle of a hue ring: shows its bound value with one decimal and a
// degree sign, takes typed degrees (finite only), and steps by 1 degree (10 with Shift) on the
// arrow keys, wrapped into one turn.
#include "LWSliderValueField.h"

#include "Bindings.h"
#include "LWColorMath.h"
#include "LWFoundationExtras.h"

#include <QKeyEvent>
#include <QLocale>
#include <QPalette>
#include <cmath>

LWSliderValueField::LWSliderValueField(QWidget* parent) : QLineEdit(parent) {
  setFrame(false);
  setAlignment(Qt::AlignCenter);
  setAttribute(Qt::WA_MacShowFocusRect, false);
  QPalette pal = palette();
  pal.setColor(QPalette::Base, Qt::transparent);
  setPalette(pal);
  setAutoFillBackground(false);
  setTextMargins(0, 0, 0, 0);
  setContentsMargins(0, 0, 0, 0);
  setText(textForDegrees(0));
  connect(this, &QLineEdit::editingFinished, this, &LWSliderValueField::commit);
}

QString LWSliderValueField::textForDegrees(double degrees) {
  return QString::asprintf("%.1f", degrees + 0.0) + QChar(0x00B0);
}

std::optional<double> LWSliderValueField::degreesFromText(const QString& text) {
  QString t = text.trimmed();
  if (t.endsWith(QChar(0x00B0))) t.chop(1);
  t = t.trimmed();
  bool ok = false;
  double v = QLocale::c().toDouble(t, &ok);
  if (!ok) v = QLocale().toDouble(t, &ok);
  if (!ok || !std::isfinite(v)) return std::nullopt;
  return v;
}

void LWSliderValueField::setValue(double degrees) {
  if (!std::isfinite(degrees)) return;
  value_ = degrees;
  setText(textForDegrees(degrees));
  setModified(false);
}

void LWSliderValueField::commit() {
  if (!isModified()) return;
  setModified(false);
  const std::optional<double> v = degreesFromText(text());
  if (!v) {
    setText(textForDegrees(value_));
    return;
  }
  value_ = *v;
  propagateValue(this, *v, QStringLiteral("value"));
  // Whatever the slider made of it (wrapped) comes back through the binding; until then, and when
  // the slider kept it as it was (nothing comes back), the typed value is shown the usual way.
  setText(textForDegrees(value_));
  setModified(false);
}

bool LWSliderValueField::step(double turns) {
  const std::optional<BindingInfo> info = infoForBinding(this, QStringLiteral("value"));
  if (!info || !info->observedObject || info->observedKeyPath.isEmpty()) return false;
  QObject* slider = info->observedObject;
  const QByteArray key = info->observedKeyPath.toUtf8();
  const float current = float(slider->property(key.constData()).toDouble());
  const double v = LWWrapIntoRange(double(current) + turns, 0.0, 1.0);
  slider->setProperty(key.constData(), v);
  return true;
}

void LWSliderValueField::keyPressEvent(QKeyEvent* event) {
  const bool up = event->key() == Qt::Key_Up, down = event->key() == Qt::Key_Down;
  if (up || down) {
    const double amount = (event->modifiers() & Qt::ShiftModifier) ? 10.0 / 360.0 : 1.0 / 360.0;
    if (step(up ? amount : -amount)) {
      event->accept();
      return;
    }
  }
  if (event->key() == Qt::Key_Escape) {
    setText(textForDegrees(value_));
    setModified(false);
  }
  QLineEdit::keyPressEvent(event);
}
