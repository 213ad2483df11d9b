// Draws the program's pointer artwork into PNG files at 32 x 32 and, for ratio 2, 64 x 64.
// Not part of the build: compile against Qt Gui and run in this folder when the artwork changes.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QString>
#include <cmath>
#include <functional>

namespace {

// Black outlines on a white halo read on any image.
void strokeWithHalo(QPainter& p, const QPainterPath& path, double width) {
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(Qt::white, width + 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPath(path);
  p.setPen(QPen(Qt::black, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPath(path);
}

// A plus or minus badge centred at c.
void badge(QPainter& p, QPointF c, bool plus) {
  p.setPen(QPen(Qt::black, 1));
  p.setBrush(Qt::white);
  p.drawEllipse(c, 5.5, 5.5);
  p.setPen(QPen(Qt::black, 2, Qt::SolidLine, Qt::FlatCap));
  p.drawLine(QPointF(c.x() - 3, c.y()), QPointF(c.x() + 3, c.y()));
  if (plus) p.drawLine(QPointF(c.x(), c.y() - 3), QPointF(c.x(), c.y() + 3));
}

// The magnifier: lens centred on the hot spot (6, 6), handle to the lower right.
void zoom(QPainter& p, bool in) {
  QPainterPath handle;
  handle.moveTo(10.5, 10.5);
  handle.lineTo(17.5, 17.5);
  p.setPen(QPen(Qt::white, 6, Qt::SolidLine, Qt::RoundCap));
  p.drawPath(handle);
  p.setPen(QPen(Qt::black, 3.5, Qt::SolidLine, Qt::RoundCap));
  p.drawPath(handle);
  p.setPen(QPen(Qt::white, 4));
  p.setBrush(QColor(255, 255, 255, 200));
  p.drawEllipse(QPointF(6, 6), 5, 5);
  p.setPen(QPen(Qt::black, 1.75));
  p.drawEllipse(QPointF(6, 6), 5, 5);
  p.setPen(QPen(Qt::black, 1.5, Qt::SolidLine, Qt::FlatCap));
  p.drawLine(QPointF(3.5, 6), QPointF(8.5, 6));
  if (in) p.drawLine(QPointF(6, 3.5), QPointF(6, 8.5));
}

// A target centred on the hot spot (8, 8).
void pickSpot(QPainter& p, bool add) {
  QPainterPath cross;
  cross.moveTo(8, 0.5);
  cross.lineTo(8, 5);
  cross.moveTo(8, 11);
  cross.lineTo(8, 15.5);
  cross.moveTo(0.5, 8);
  cross.lineTo(5, 8);
  cross.moveTo(11, 8);
  cross.lineTo(15.5, 8);
  cross.addEllipse(QPointF(8, 8), 4.5, 4.5);
  strokeWithHalo(p, cross, 1.25);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::black);
  p.drawEllipse(QPointF(8, 8), 0.9, 0.9);
  if (add) badge(p, QPointF(18, 18), true);
}

// The pipette: its tip on the hot spot (0, 15), the bulb up to the right.
void eyedropper(QPainter& p, int sign) {
  p.save();
  p.translate(0.5, 15.5);
  p.rotate(-45);
  // Along +x from the tip: the glass, the collar, the bulb.
  QPainterPath glass;
  glass.moveTo(0, 0);
  glass.lineTo(3, -1.4);
  glass.lineTo(10, -1.6);
  glass.lineTo(10, 1.6);
  glass.lineTo(3, 1.4);
  glass.closeSubpath();
  p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::white);
  p.drawPath(glass);
  QRectF collar(10, -3.2, 2.5, 6.4);
  QPainterPath bulb;
  bulb.addRoundedRect(QRectF(12.5, -2.6, 7.5, 5.2), 2.6, 2.6);
  p.drawRect(collar);
  p.drawPath(bulb);
  p.setPen(QPen(Qt::black, 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(QColor(225, 235, 245));
  p.drawPath(glass);
  p.setBrush(Qt::black);
  p.drawRect(collar);
  p.drawPath(bulb);
  p.restore();
  if (sign) badge(p, QPointF(19, 19), sign > 0);
}

void write(const QString& name, const std::function<void(QPainter&)>& draw) {
  for (int scale : {1, 2}) {
    QImage image(32 * scale, 32 * scale, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(scale, scale);
    draw(p);
    p.end();
    image.save(scale == 1 ? name + ".png" : name + "@2x.png");
  }
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  write("zoomInCursor", [](QPainter& p) { zoom(p, true); });
  write("zoomOutCursor", [](QPainter& p) { zoom(p, false); });
  write("pickSpotCursor", [](QPainter& p) { pickSpot(p, false); });
  write("pickSpotCursorAdd", [](QPainter& p) { pickSpot(p, true); });
  write("eyedropper", [](QPainter& p) { eyedropper(p, 0); });
  write("eyedropperMinus", [](QPainter& p) { eyedropper(p, -1); });
  write("eyedropperPlus", [](QPainter& p) { eyedropper(p, 1); });
  return 0;
}
