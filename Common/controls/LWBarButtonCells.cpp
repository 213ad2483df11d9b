// The buttons of the icon bars: an icon and/or a title over a soft "selected" bezel, drawn while a
// tab is on or while a bar button is pressed, and never otherwise.
#include "LWBarButtonCells.h"

#include "LWNamedGreys.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <cmath>

void LWDrawSelectedBezel(QPainter& painter, const QRectF& frame, bool darkPalette) {
  painter.save();
  QLinearGradient band(frame.left(), frame.bottom(), frame.left(), frame.top());
  // On a dark bar the band is a faint light one instead of a grey that would glare.
  QColor grey = darkPalette ? QColor::fromRgbF(1, 1, 1, 0) : QColor::fromRgbF(0.7f, 0.7f, 0.7f, 0.0f);
  band.setColorAt(0.0, grey);
  grey.setAlphaF(darkPalette ? 0.28f : 1.0f);
  band.setColorAt(0.5, grey);
  grey.setAlphaF(0.0f);
  band.setColorAt(1.0, grey);
  painter.fillRect(frame, band);
  // The sides' shading: what a blurred shadow of a shape just outside each edge casts inside.
  QColor shade = darkPalette ? QColor(0, 0, 0) : LWNamedGreys::darkGrayColor();
  const qreal reach = 3.0;
  for (bool left : {true, false}) {
    const qreal edge = left ? frame.left() : frame.right();
    const qreal inner = left ? edge + reach : edge - reach;
    QLinearGradient side(edge, 0, inner, 0);
    shade.setAlphaF(0.55f);
    side.setColorAt(0.0, shade);
    shade.setAlphaF(0.0f);
    side.setColorAt(1.0, shade);
    painter.fillRect(QRectF(std::min(edge, inner), frame.top(), reach, frame.height()), side);
  }
  painter.restore();
}

LWBarButtonCell::LWBarButtonCell(QWidget* parent) : QAbstractButton(parent) {
  setFocusPolicy(Qt::TabFocus);
  setIconSize(QSize(16, 16));
}

double LWBarButtonCell::layoutWidth() const {
  if (text().isEmpty()) return 32.0;
  return float(QFontMetricsF(font()).horizontalAdvance(text()) + 14.0);
}

QSize LWBarButtonCell::sizeHint() const { return QSize(int(std::ceil(layoutWidth())), 24); }

void LWBarButtonCell::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRectF frame(rect());
  if (showsBezel()) LWDrawSelectedBezel(p, frame, palette().color(QPalette::Window).lightnessF() < 0.5);
  const QIcon::Mode mode = !isEnabled() ? QIcon::Disabled : isDown() ? QIcon::Active : QIcon::Normal;
  const bool hasIcon = !icon().isNull(), hasTitle = !text().isEmpty();
  QRectF textRect = frame;
  if (hasIcon) {
    const QSize s = iconSize();
    QRectF iconRect(0, 0, s.width(), s.height());
    if (hasTitle) {
      iconRect.moveTopLeft(QPointF(7, std::round((height() - s.height()) / 2.0)));
      textRect.setLeft(iconRect.right() + 4);
    } else {
      iconRect.moveCenter(frame.center());
      iconRect.moveTopLeft(QPointF(std::round(iconRect.left()), std::round(iconRect.top())));
    }
    icon().paint(&p, iconRect.toRect(), Qt::AlignCenter, mode, isChecked() ? QIcon::On : QIcon::Off);
  }
  if (hasTitle) {
    // The bar's colours are fixed light greys in a light palette; the text follows the palette.
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    p.drawText(textRect, Qt::AlignCenter, text());
  }
  if (hasFocus()) {
    QStyleOptionFocusRect option;
    option.initFrom(this);
    option.rect = rect().adjusted(2, 2, -2, -2);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &p, this);
  }
}

LWTabBarButtonCell::LWTabBarButtonCell(QWidget* parent) : LWBarButtonCell(parent) { setCheckable(true); }

LWButtonBarButtonCell::LWButtonBarButtonCell(QWidget* parent) : LWBarButtonCell(parent) {}
