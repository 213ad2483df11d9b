// What an image pane asks of the objects around it: the one default, the user's export type.
#include "LWImageEditorInterfaces.h"

#include "UserDefaults.h"

int64_t LWImageEditorDocument::saveAsFileTypeTag() const {
  return UserDefaults::standardUserDefaults().integerForKey("saveAsFileTypeTag");
}
