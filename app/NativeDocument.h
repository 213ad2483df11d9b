// The native document: a multi-page TIFF of the shifted image, the source and the masks, whose
// first page carries the software name, the date and the parameter block.
#pragma once

#include "BitmapImageRep.h"
#include "ImageFile.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

inline constexpr char kNativeDocumentType[] = "com.larkworks.tintamar.tiff";
inline constexpr char kNativeSoftware[] = "Tintamar by larkworks";

struct NativeDocumentPages {
  std::shared_ptr<BitmapImageRep> result;  // page 0: the shifted image (display mode 0)
  std::shared_ptr<BitmapImageRep> source;  // page 1
  std::shared_ptr<BitmapImageRep> exMask;  // page 2, when present
  std::shared_ptr<BitmapImageRep> inMask;  // page 3, only with an exclusion mask
  QString parameterBlock;                  // page 0's Artist
};

// The file's bytes (pages LZW-compressed; Software, Artist and EXIF DateTimeDigitized on page 0),
// or nullopt with *error set; without both a result and a source there is nothing to write.
std::optional<std::vector<uint8_t>> multiPageTIFFRepresentationWithMetadata(const NativeDocumentPages& pages,
                                                                            std::string* error = nullptr);

// A save in two halves. The snapshot, on the GUI thread, copies the masks (the brush paints them
// in place) and shares the result and the source (neither is ever written once made: a shift or
// a reading makes a new image); encodeNativeSnapshot() then makes the file's bytes from it, on any
// thread. Together they give what multiPageTIFFRepresentationWithMetadata gives. A result not
// made yet comes from makeResult, run by encodeNativeSnapshot() on its thread.
struct NativeDocumentSnapshot {
  using MakeResult = std::function<std::shared_ptr<BitmapImageRep>()>;
  NativeDocumentPages pages;
  MakeResult makeResult;
  size_t pageCount = 0;
  std::string parameterBlock;
};
std::optional<NativeDocumentSnapshot> snapshotNativeDocument(const NativeDocumentPages& pages,
                                                             std::string* error = nullptr,
                                                             NativeDocumentSnapshot::MakeResult makeResult = {});
std::optional<std::vector<uint8_t>> encodeNativeSnapshot(const NativeDocumentSnapshot& snapshot,
                                                         std::string* error = nullptr);
// Whether the file holds a whole native document of pageCount pages with that parameter block,
// its Software and its Artist (the check of a written file before it replaces anything). Any thread.
bool nativeDocumentFileIsWhole(const QString& path, size_t pageCount, const std::string& parameterBlock);

// multiPageTIFFRepresentationWithMetadata, then an atomic replacement of path whose temporary
// file must read back with its pages, its Software and its Artist before it is renamed.
bool writeNativeDocument(const std::string& path, const NativeDocumentPages& pages, std::string* error = nullptr);

struct NativeReadResult {
  // [source, exclusion mask?, inclusion mask?] of a native file; page 0 alone of any other TIFF.
  std::vector<std::shared_ptr<BitmapImageRep>> imageReps;
  bool isNative = false;
  QString artistTag;    // the native file's parameter block, not yet checked
  QStringList warnings; // for the user: pages left out
  ImageFileError code = ImageFileError::None;
  std::string error;    // a sentence for the user when imageReps is empty
  bool ok() const { return !imageReps.empty(); }
};

// Whether the TIFF data is a native document: at least 2 pages, Software exactly
// "Tintamar by larkworks" and an Artist that begins with "lark".
bool isNativeTIFFData(const uint8_t* data, size_t size);

// Reads TIFF data, recognising a native document. Its mask pages are used only when 8-bit grey
// of the source's pixel size (else that page and the one after it are dropped, with a warning);
// a page that cannot be decoded ends the list before it.
NativeReadResult imageRepsWithTIFFData(const uint8_t* data, size_t size);
