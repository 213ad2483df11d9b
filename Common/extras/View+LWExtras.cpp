// Additions to every QWidget: view-tree look-ups, enabling whole subtrees, the window's
// document, hiding without giving up the place, the focus ring and a PDF snapshot.
#include "View+LWExtras.h"

#include "FileManager+LWExtras.h"
#include "LWDocumentWindow.h"
#include "LWNamedGreys.h"

#include <QApplication>
#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QInputEvent>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

bool isFirstResponder(const QWidget* view) {
  return view && view->window()->isActiveWindow() && QApplication::focusWidget() == view;
}

void drawFocusIndicator(const QWidget& view, QPainter& painter) {
  const QRect visible = view.visibleRegion().boundingRect();
  if (visible.isEmpty()) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(LWNamedGreys::keyboardFocusIndicatorColor(), 3));
  painter.drawRect(QRectF(visible).adjusted(1.5, 1.5, -1.5, -1.5));
  painter.restore();
}

QList<QWidget*> directSubviews(const QWidget* view) {
  QList<QWidget*> list;
  if (!view) return list;
  for (QObject* o : view->children()) {
    QWidget* w = qobject_cast<QWidget*>(o);
    if (w && !w->isWindow()) list.append(w);
  }
  return list;
}

QObject* document(const QWidget* view) {
  if (!view) return nullptr;
  const auto* owner = dynamic_cast<const LWDocumentWindow*>(view->window());
  return owner ? owner->document() : nullptr;
}

void setSubViewsEnabled(QWidget* view, bool enabled) {
  for (QWidget* child : directSubviews(view)) {
    // Explicitly, so a descendant disabled on its own is enabled again with the rest.
    child->setEnabled(enabled);
    setSubViewsEnabled(child, enabled);
    child->update();
  }
}

void enableSubViews(QWidget* view) { setSubViewsEnabled(view, true); }
void disableSubViews(QWidget* view) { setSubViewsEnabled(view, false); }

void hide(QWidget* view) {
  if (!view) return;
  QSizePolicy policy = view->sizePolicy();
  if (!policy.retainSizeWhenHidden()) {
    policy.setRetainSizeWhenHidden(true);
    view->setSizePolicy(policy);
  }
  view->setVisible(false);
}

void show(QWidget* view) {
  if (!view) return;
  view->setVisible(true);
  view->update();
}

QString dumpViewToPDFOnDesktopOnShiftFunctionControlOptionCommandClickEvent(QWidget* view,
                                                                            const QInputEvent& event) {
  // Function has no key of its own here; the rest of the chord maps Command, Option and Control
  // to Ctrl, Alt and Meta.
  constexpr Qt::KeyboardModifiers chord = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
  if (!view || (event.modifiers() & chord) != chord) return {};
  const QSize size = view->size();
  if (size.isEmpty()) return {};

  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  {
    QPdfWriter pdf(&buffer);
    pdf.setResolution(72);
    pdf.setPageMargins(QMarginsF());
    pdf.setPageSize(QPageSize(QSizeF(size), QPageSize::Point));
    QPainter painter(&pdf);
    view->render(&painter);
  }
  const QString folder = QDir::home().filePath("Desktop");
  // Claimed exclusively, so a second snapshot within the same second gets "...-1.pdf" rather than
  // replacing the first.
  const std::optional<QString> name =
      QDir().mkpath(folder) ? uniqueFilenameFromFilename(
                                  QDateTime::currentDateTimeUtc().toString("yyyy-MM-dd HH:mm:ss +0000") + ".pdf", folder)
                            : std::nullopt;
  if (!name) return {};
  const QString file = QDir(folder).filePath(*name);
  QSaveFile out(file);
  if (!out.open(QIODevice::WriteOnly) || out.write(buffer.data()) != buffer.size() || !out.commit()) {
    QFile::remove(file);  // the empty placeholder
    return {};
  }
  QApplication::beep();
  return file;
}
