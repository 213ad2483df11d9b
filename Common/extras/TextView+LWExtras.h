// Additions to QTextEdit for log-like text views: switching a view on and off as a whole,
// and appending text with the end kept in sight.
#pragma once

#include <QString>

class QTextEdit;

// Selectable and editable with the control text colour, or neither with the disabled text colour.
void enableTextView(QTextEdit* view, bool enabled);

// Appends the text as one edit (one undo step) and scrolls so that the end is visible.
void appendStringAndScroll(QTextEdit* view, const QString& text);
