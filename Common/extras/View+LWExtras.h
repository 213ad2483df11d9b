// Additions to every QWidget: view-tree look-ups, enabling whole subtrees, the window's
// document, hiding without giving up the place, the focus ring and a PDF snapshot.
#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class QInputEvent;
class QPainter;

// True when the widget's window is the active window and the widget has its keyboard focus.
bool isFirstResponder(const QWidget* view);

// Frames the widget's visible rectangle with the keyboard-focus colour, above the content:
// call it at the end of paintEvent with the widget's painter.
void drawFocusIndicator(const QWidget& view, QPainter& painter);

// The nearest ancestor (never the view itself) of class T or a subclass; nullptr at the top.
template <class T>
T* superviewOfClass(const QWidget* view) {
  for (QWidget* w = view ? view->parentWidget() : nullptr; w; w = w->parentWidget())
    if (T* match = dynamic_cast<T*>(w)) return match;
  return nullptr;
}

// The child widgets in the view tree below `view`, in order (other top-level windows excluded).
QList<QWidget*> directSubviews(const QWidget* view);

// Every descendant of class T or a subclass, depth first: a subview before the matches below it.
template <class T>
QList<T*> subviewsOfClass(const QWidget* view) {
  QList<T*> found;
  for (QWidget* child : directSubviews(view)) {
    if (T* match = dynamic_cast<T*>(child)) found.append(match);
    found.append(subviewsOfClass<T>(child));
  }
  return found;
}

// The document of the view's window (a window implementing LWDocumentWindow); nullptr otherwise.
QObject* document(const QWidget* view);

// Enables or disables every descendant once, leaving `view` itself as it is, and asks for a redraw.
void setSubViewsEnabled(QWidget* view, bool enabled);
void enableSubViews(QWidget* view);
void disableSubViews(QWidget* view);

// Hides the view while it keeps its frame and its room in a layout; show() brings it back.
// Both are idempotent. Inside a widget's own members call them as ::hide(w) and ::show(w).
void hide(QWidget* view);
void show(QWidget* view);

// With Shift, Ctrl, Alt and Meta all held (others may be held too) writes the view as PDF into
// "Desktop" in the home folder, named after the current date and time ("-1", "-2"... added when
// that name is taken), and beeps. Answers the file written, or an empty string when the chord is
// not held or writing failed.
QString dumpViewToPDFOnDesktopOnShiftFunctionControlOptionCommandClickEvent(QWidget* view,
                                                                            const QInputEvent& event);
