// Writing and reading the native multi-page TIFF.
#include "NativeDocument.h"

#include "ImageEncoder.h"
#include "ParameterBlock.h"
#include "TIFFDirectories.h"

#include <QDateTime>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool fail(std::string* error, const std::string& message) {
  if (error) *error = message;
  return false;
}

std::string folderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool writeAll(int fd, const uint8_t* p, size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += w;
    n -= size_t(w);
  }
  return true;
}

bool readAll(const std::string& path, std::vector<uint8_t>* out) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (ok) {
    out->resize(size_t(st.st_size));
    size_t done = 0;
    while (ok && done < out->size()) {
      const ssize_t r = ::read(fd, out->data() + done, out->size() - done);
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) ok = false; else done += size_t(r);
    }
  }
  ::close(fd);
  return ok;
}

bool usableMaskPage(const BitmapImageRep& mask, const BitmapImageRep& source) {
  return mask.bitsPerSample() == 8 && mask.samplesPerPixel() == 1 && !mask.hasAlpha() && !mask.isPlanar() &&
         mask.pixelsWide() == source.pixelsWide() && mask.pixelsHigh() == source.pixelsHigh();
}

}  // namespace

std::optional<std::vector<uint8_t>> multiPageTIFFRepresentationWithMetadata(const NativeDocumentPages& pages,
                                                                            std::string* error) {
  if (!pages.result || !pages.source) {
    fail(error, "There is no shifted image to save yet.");
    return std::nullopt;
  }
  std::vector<const BitmapImageRep*> list{pages.result.get(), pages.source.get()};
  if (pages.exMask) {
    list.push_back(pages.exMask.get());
    if (pages.inMask) list.push_back(pages.inMask.get());
  }
  ImageEncodeOptions o;
  o.type = ImageFileType::TIFF;
  o.lzw = true;
  o.attributes["Software"] = kNativeSoftware;
  o.attributes["Artist"] = pages.parameterBlock.toStdString();
  // ASCII digits whatever the locale.
  o.attributes["Exif:DateTimeDigitized"] =
      QDateTime::currentDateTime().toString(QStringLiteral("yyyy:MM:dd HH:mm:ss")).toStdString();
  std::vector<std::unique_lock<std::recursive_mutex>> holds;
  for (const BitmapImageRep* p : list) holds.emplace_back(p->mutex());
  return encodeTIFFPages(list, o, error);
}

bool replaceFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes,
                           const std::function<bool(const std::vector<uint8_t>&)>& verify, std::string* error) {
  const std::string folder = folderOf(path);
  std::string temp = folder + "/." + nameOf(path) + ".XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return fail(error, "The file could not be written in its folder (" + std::string(std::strerror(errno)) + ").");
  struct stat old {};
  mode_t mode;
  if (::stat(path.c_str(), &old) == 0) {
    mode = old.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  bool ok = writeAll(fd, bytes.data(), bytes.size()) && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
  const int savedErrno = errno;
  ok = (::close(fd) == 0) && ok;
  if (!ok) {
    ::unlink(temp.c_str());
    return fail(error, "The file could not be written (" + std::string(std::strerror(savedErrno)) + ").");
  }
  std::vector<uint8_t> back;
  if (!readAll(temp, &back) || back != bytes || (verify && !verify(back))) {
    ::unlink(temp.c_str());
    return fail(error, "The file written could not be read back intact.");
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    const int e = errno;
    ::unlink(temp.c_str());
    return fail(error, "The file could not replace the old one (" + std::string(std::strerror(e)) + ").");
  }
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

bool writeNativeDocument(const std::string& path, const NativeDocumentPages& pages, std::string* error) {
  auto bytes = multiPageTIFFRepresentationWithMetadata(pages, error);
  if (!bytes) return false;
  const size_t expectedPages = 2 + (pages.exMask ? 1 : 0) + (pages.exMask && pages.inMask ? 1 : 0);
  const std::string block = pages.parameterBlock.toStdString();
  auto verify = [expectedPages, block](const std::vector<uint8_t>& data) {
    const TIFFDirectories d = readTIFFDirectories(data.data(), data.size());
    return d.valid && d.pageCount == expectedPages && d.software == std::string(kNativeSoftware) &&
           d.artist == block;
  };
  return replaceFileAtomically(path, *bytes, verify, error);
}

bool isNativeTIFFData(const uint8_t* data, size_t size) {
  const TIFFDirectories d = readTIFFDirectories(data, size);
  return d.valid && d.pageCount >= 2 && d.software == std::string(kNativeSoftware) && d.artist &&
         beginsWithParameterBlockMarker(QString::fromLatin1(d.artist->data(), qsizetype(d.artist->size())));
}

NativeReadResult imageRepsWithTIFFData(const uint8_t* data, size_t size) {
  NativeReadResult r;
  const TIFFDirectories dirs = readTIFFDirectories(data, size);
  const bool native = isNativeTIFFData(data, size);
  if (!native) {
    ImageFileResult one = readImageData(data, size);
    r.code = one.code;
    r.error = one.error;
    if (one.ok()) r.imageReps.push_back(one.images.front());
    return r;
  }
  ImageFileReadOptions all;
  all.allPages = true;
  ImageFileResult pages = readImageData(data, size, all);
  // A damaged later page ends the list before it: read again with the chain cut short.
  for (size_t keep = dirs.pageCount - 1; !pages.ok() && keep >= 2; --keep) {
    const std::vector<uint8_t> shorter = tiffWithFirstPages(data, size, dirs, keep);
    if (shorter.empty()) break;
    pages = readImageData(shorter.data(), shorter.size(), all);
    if (pages.ok()) r.warnings << QStringLiteral("A mask page of the document could not be read and was left out.");
  }
  if (!pages.ok() || pages.images.size() < 2) {
    r.code = pages.code == ImageFileError::None ? ImageFileError::Corrupt : pages.code;
    r.error = pages.error.empty() ? "The document's original image could not be read." : pages.error;
    return r;
  }
  r.isNative = true;
  r.artistTag = QString::fromLatin1(dirs.artist->data(), qsizetype(dirs.artist->size()));
  const std::shared_ptr<BitmapImageRep>& source = pages.images[1];
  if (source->samplesPerPixel() < 3 || !source->colorSpace() || !source->colorSpace()->isRGB()) {
    r.isNative = false;
    r.code = ImageFileError::NotRGB;
    r.error = "The document's original image is not an RGB image.";
    return r;
  }
  r.imageReps.push_back(source);
  for (size_t i = 2; i < pages.images.size() && i < 4; ++i) {
    if (!usableMaskPage(*pages.images[i], *source)) {
      r.warnings << QStringLiteral("The document's painted masks do not fit its image and were left out.");
      break;
    }
    r.imageReps.push_back(pages.images[i]);
  }
  return r;
}
