// The error a document operation reports to the user: a domain, a code, a sentence saying what
// failed and one saying what to do.
#pragma once

#include <QString>

struct DocError {
  QString domain;
  int code = 0;
  QString description;
  QString recovery;

  bool isSet() const { return code != 0 || !description.isEmpty(); }
};

// Sets *error when error is not null; the callers' "when the caller asked for an error".
inline void setDocError(DocError* error, DocError value) {
  if (error) *error = std::move(value);
}
