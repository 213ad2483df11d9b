// The degree field in the middle of a hue ring: shows its bound value with one decimal and a
// degree sign, takes typed degrees (finite only), and steps by 1 degree (10 with Shift) on the
// arrow keys, wrapped into one turn.
#pragma once

#include <QLineEdit>
#include <optional>

class LWSliderValueField : public QLineEdit {
  Q_OBJECT
  // Degrees; bound to the slider's "middleValue" through the degree transformer.
  Q_PROPERTY(double value READ value WRITE setValue)
 public:
  explicit LWSliderValueField(QWidget* parent = nullptr);

  double value() const { return value_; }
  // Shows the value; writes nothing back (the binding calls this).
  void setValue(double degrees);

  // "%.1f°"
  static QString textForDegrees(double degrees);
  // Degrees from typed text, the degree sign optional; nothing for text that is not a finite number.
  static std::optional<double> degreesFromText(const QString& text);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void commit();
  // Steps the bound key path of the observed object by a fraction of a turn; false when unbound.
  bool step(double turns);

  double value_ = 0.0;
};
