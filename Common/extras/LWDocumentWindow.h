// What a document window tells its views: the document it shows. Views find it through
// document() in View+LWExtras.h without knowing the window's class.
#pragma once

class QObject;

class LWDocumentWindow {
 public:
  virtual ~LWDocumentWindow() = default;
  // The document shown in this window, or nullptr (a window without a document).
  virtual QObject* document() const = 0;
};
