// What an image pane asks of the objects around it: the one default, the user's export type.
// The rest of these interfaces are abstract; the document window's objects implement them.
#include "LWImageEditorInterfaces.h"

#include "UserDefaults.h"

int64_t LWImageEditorDocument::saveAsFileTypeTag() const {
  return UserDefaults::standardUserDefaults().integerForKey("saveAsFileTypeTag");
}
