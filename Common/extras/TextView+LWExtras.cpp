// Additions to QTextEdit for log-like text views: switching a view on and off as a whole,
// and appending text with the end kept in sight.
#include "TextView+LWExtras.h"

#include "LWNamedGreys.h"

#include <QTextCursor>
#include <QTextEdit>

void enableTextView(QTextEdit* view, bool enabled) {
  if (!view) return;
  view->setReadOnly(!enabled);
  view->setTextInteractionFlags(enabled ? Qt::TextEditorInteraction : Qt::NoTextInteraction);
  QPalette palette = view->palette();
  const QColor text = enabled ? LWNamedGreys::controlTextColor() : LWNamedGreys::disabledControlTextColor();
  palette.setColor(QPalette::Active, QPalette::Text, text);
  palette.setColor(QPalette::Inactive, QPalette::Text, text);
  view->setPalette(palette);
}

void appendStringAndScroll(QTextEdit* view, const QString& text) {
  if (!view) return;
  QTextCursor end(view->document());
  end.movePosition(QTextCursor::End);
  end.beginEditBlock();
  end.insertText(text);
  end.endEditBlock();
  view->setTextCursor(end);
  view->ensureCursorVisible();
}
