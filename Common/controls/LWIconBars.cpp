// The thin bars under the image panes: a row of icon tabs of which one is selected (bound through
// "selectedIndex") and a row of icon buttons, each sending its own action when pressed.
#include "LWIconBars.h"

#include "Bindings.h"
#include "LWBarButtonCells.h"
#include "Object+LWExtras.h"

#include <QLinearGradient>
#include <QPainter>
#include <algorithm>
#include <cmath>

// Keeps a row of cells centred by placing them all again whenever one is added or the bar is
// resized. The tab bar stores no index: the checked states of its cells are the selection, and the
// getters search them. A press makes one tab exclusive, passes its index to the binding and then
// emits the signal, whereas setting the index from code skips the binding. The button bar tracks
// no selection and connects each press straight to the caller's slot.
LWIconBarBase::LWIconBarBase(QWidget* parent) : QWidget(parent) {}

QSize LWIconBarBase::sizeHint() const {
  double total = 0;
  for (const LWBarButtonCell* c : cells_) total += float(c->layoutWidth());
  // The extra 16 leaves about 8 pixels at each end: a total of 100.2 gives 117, and layoutSubviews
  // then starts the row at 8.
  return QSize(int(std::ceil(total)) + 16, 24);
}

void LWIconBarBase::addCell(LWBarButtonCell* cell, const QIcon& icon, const QString& title, int tag,
                            const QString& toolTip) {
  cell->setGeometry(QRect());
  if (!icon.isNull()) cell->setIcon(icon);
  if (isNotEmpty(toolTip)) cell->setToolTip(toolTip);
  if (isNotEmpty(title)) cell->setText(title);
  cell->setEnabled(true);
  cell->setTag(tag);
  // The cell must be in the list before layoutSubviews runs, or it would be left out of the total
  // and keep its empty rectangle. Its icon and text are set by then, so a width that depends on
  // them is current.
  cells_.append(cell);
  cell->show();
  layoutSubviews();
}

void LWIconBarBase::layoutSubviews() {
  double total = 0;
  for (const LWBarButtonCell* c : cells_) total += float(c->layoutWidth());
  // A row wider than the bar starts at a negative x and is cut at both ends: width 80 with a total
  // of 100 starts at -10.
  double x = std::floor((width() - total) / 2);
  for (LWBarButtonCell* c : cells_) {
    const double w = float(c->layoutWidth());
    c->setGeometry(QRectF(x, 0, w, height()).toRect());
    // x keeps its fraction and only the rectangles are rounded, so rounding errors do not add up
    // along the row.
    x += w;
  }
}

void LWIconBarBase::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutSubviews();
}

void LWIconBarBase::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRectF bounds(rect());
  // The light greys of the bar in a light palette; a dark palette gets the same shape in its own tones.
  const QColor window = palette().color(QPalette::Window);
  const bool dark = window.lightnessF() < 0.5;
  QLinearGradient g(bounds.topLeft(), bounds.bottomLeft());
  g.setColorAt(0, dark ? window.lighter(135) : QColor::fromRgbF(0.98f, 0.98f, 0.98f));
  g.setColorAt(1, dark ? window.lighter(108) : QColor::fromRgbF(0.85f, 0.85f, 0.85f));
  p.fillRect(bounds, g);
  p.setPen(QPen(dark ? QColor::fromRgbF(0.05f, 0.05f, 0.05f) : QColor::fromRgbF(0.2f, 0.2f, 0.2f), 1));
  // Half a pixel above the bottom edge is the centre of the last pixel row, so the one-pixel pen
  // covers that row: at height 24 the line is at 23.5.
  p.drawLine(QPointF(bounds.left(), bounds.bottom() - 0.5), QPointF(bounds.right(), bounds.bottom() - 0.5));
}

// --- Tab bar ---------------------------------------------------------------------------------------

LWTabBar::LWTabBar(QWidget* parent) : LWIconBarBase(parent) {}

LWTabBarButtonCell* LWTabBar::addButtonWithIcon(const QIcon& icon, const QString& title, int tag,
                                                const QString& toolTip) {
  auto* cell = new LWTabBarButtonCell(this);
  // Captures the cell and not its index, which buttonPressed looks up at the time of the press.
  connect(cell, &QAbstractButton::pressed, this, [this, cell] { buttonPressed(cell); });
  addCell(cell, icon, title, tag, toolTip);
  return cell;
}

// Hides the "none" answer of -1 as 0; use boundSelectedIndex to tell no selection from the first
// tab.
int LWTabBar::selectedIndex() const { return std::max(0, boundSelectedIndex()); }

int LWTabBar::boundSelectedIndex() const {
  for (int i = 0; i < cells_.size(); ++i)
    if (cells_[i]->isChecked()) return i;
  return -1;
}

void LWTabBar::setSelectedIndex(int index) {
  for (int i = 0; i < cells_.size(); ++i) cells_[i]->setChecked(i == index);
  // Sends the index read back from the cells, so an index that turned every tab off is announced
  // as 0. The signal goes out even if nothing changed.
  emit selectedIndexChanged(selectedIndex());
}

void LWTabBar::buttonPressed(LWTabBarButtonCell* button) {
  const int index = int(cells_.indexOf(button));
  // A button that is not in this bar is ignored before any state changes.
  if (index < 0) return;
  for (LWBarButtonCell* c : cells_)
    if (c != button && c->isChecked()) c->setChecked(false);
  button->setChecked(true);
  // The binding gets the index before the signal goes out. Pressing the tab that is already on
  // sends both again.
  propagateValue(this, index, QStringLiteral("selectedIndex"));
  emit selectedIndexChanged(index);
}

// --- Button bar --------------------------------------------------------------------------------------

LWButtonBar::LWButtonBar(QWidget* parent) : LWIconBarBase(parent) {}

LWButtonBarButtonCell* LWButtonBar::addButtonWithIcon(const QIcon& icon, const QString& title, int tag,
                                                      const QString& toolTip, int32_t behavior, QObject* target,
                                                      const char* action) {
  auto* cell = new LWButtonBarButtonCell(this);
  // Any other behavior value leaves the cell's own checkable setting.
  if (behavior == Momentary) cell->setCheckable(false);
  if (behavior == Toggle) cell->setCheckable(true);
  // The slot arrives as a SLOT() string, which needs the string form of connect. pressed() carries
  // no arguments, so the slot must not require any.
  if (target && action) connect(cell, SIGNAL(pressed()), target, action);
  addCell(cell, icon, title, tag, toolTip);
  return cell;
}
