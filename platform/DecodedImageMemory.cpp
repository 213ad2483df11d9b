// The decoder helper's answer in shared memory: written by the helper, read and checked by the
// program, which maps the pixel pages into its bitmaps instead of copying them.
#include "DecodedImageMemory.h"

#include "CheckedSize.h"
#include "FileDescriptor.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <sys/mman.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace {

// The two marks differ, so readDecodedImages refuses a file that holds an encoder's answer, and
// readEncodedAnswer refuses one that holds pages. All 8 bytes are compared, the closing zero
// included.
constexpr char kMagic[8] = {'T', 'N', 'T', 'D', 'E', 'C', '1', 0};
constexpr char kEncodedMagic[8] = {'T', 'N', 'T', 'E', 'N', 'C', '1', 0};
// Pixel blocks, descriptions and encoded bytes are refused below this offset, so none can overlap
// the header. It also leaves offset 0 free to mean "not in this file".
constexpr uint64_t kHeaderBytes = 4096;
// 256 MiB: the bound on the buffer that readDecodedImages allocates from a number found in the
// file.
constexpr uint64_t kMaxDescriptionBytes = uint64_t(256) << 20;
constexpr size_t kMaxErrorBytes = 2048;

// Copied to and from the file as raw memory, so writer and reader must agree on field order, sizes
// and padding. A failure carries code and error with pages at 0; a success carries the place of
// the descriptions.
struct Header {
  char magic[8];
  int32_t code;
  uint32_t pages;
  uint64_t descriptionOffset;
  uint64_t descriptionBytes;
  char format[32];
  uint32_t errorBytes;
  char error[kMaxErrorBytes];
};
// A larger header would run into the first block, which starts at kHeaderBytes.
static_assert(sizeof(Header) <= kHeaderBytes);

struct EncodedHeader {
  char magic[8];
  uint32_t ok;
  uint32_t errorBytes;
  char error[kMaxErrorBytes];
  uint64_t byteOffset;
  uint64_t byteCount;
};
static_assert(sizeof(EncodedHeader) <= kHeaderBytes);

// In the descriptions each record is followed directly by its iccBytes of profile, then by
// tagCount pairs of key and value. Records have no fixed stride: the next one is found only by
// reading the current one to its end.
struct PageRecord {
  int64_t pixelsWide, pixelsHigh, bitsPerSample, samplesPerPixel, bytesPerRow;
  uint64_t bitmapFormat;
  uint32_t hasAlpha, isPlanar;
  uint64_t pixelOffset, pixelBytes;
  double width, height;
  uint64_t iccBytes;
  uint32_t tagCount;
  int32_t builtinSpace;  // builtinImageSpaceCode, or 0 when the ICC bytes follow
};

uint64_t pageSize() {
  static const uint64_t size = uint64_t(::sysconf(_SC_PAGESIZE));
  return size;
}

// Up to the next multiple of to: with 4096, 1 gives 4096, 4096 stays and 4097 gives 8192; 0 stays
// 0.
uint64_t roundUp(uint64_t v, uint64_t to) { return (v + to - 1) / to * to; }

// Appends values back to back with no alignment padding. Reader must take them in the same order
// and with the same types, as nothing in the bytes says what they are.
class Writer {
 public:
  void bytes(const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    out.insert(out.end(), b, b + n);
  }
  template <class T> void value(const T& v) { bytes(&v, sizeof v); }
  void text(const std::string& s) {
    value(uint32_t(s.size()));
    bytes(s.data(), s.size());
  }
  std::vector<uint8_t> out;
};

// Walks a buffer it does not own. at_ never passes n_, so n_ - at_ is the true remainder and
// cannot wrap. A failed read ends the parse, since the position may then lie in the middle of an
// item.
class Reader {
 public:
  Reader(const uint8_t* p, size_t n) : p_(p), n_(n) {}
  bool bytes(void* to, size_t n) {
    // Compared with what is left rather than as at_ + n, which a huge n could wrap round to a
    // small number.
    if (n > n_ - at_) return false;
    std::memcpy(to, p_ + at_, n);
    at_ += n;
    return true;
  }
  template <class T> bool value(T& v) { return bytes(&v, sizeof v); }
  bool text(std::string& s, size_t max) {
    uint32_t n = 0;
    // The length comes from the file, so it is held to the caller's limit and to the remaining
    // bytes before anything is allocated for it.
    if (!value(n) || n > max || n > n_ - at_) return false;
    s.assign(reinterpret_cast<const char*>(p_ + at_), n);
    at_ += n;
    return true;
  }
  // Gives a pointer into the buffer instead of a copy, valid only while the buffer lives. A
  // request for 0 bytes from a non-empty buffer succeeds with a non-null pointer, so null means
  // too few bytes.
  const uint8_t* take(size_t n) {
    if (n > n_ - at_) return nullptr;
    const uint8_t* r = p_ + at_;
    at_ += n;
    return r;
  }

 private:
  const uint8_t* p_;
  size_t n_;
  size_t at_ = 0;
};

// Written through a mapping, not write(): the helper may write no file, the memory file included.
bool writeAll(int fd, const void* data, size_t size, uint64_t offset, void (*reserve)(uint64_t)) {
  // An empty block counts as written: mmap refuses a length of 0, and a failure answer has no
  // descriptions.
  if (size == 0) return true;
  // mmap takes only offsets on a page boundary, so the mapping starts at or before offset. With
  // 4096-byte pages, 100 bytes at 5000 map 1004 bytes from 4096, and the copy goes 904 bytes in.
  const uint64_t start = offset / pageSize() * pageSize();
  const uint64_t length = offset - start + size;
  // Called before mmap because the new mapping counts against the helper's address-space limit; in
  // whole pages, as the kernel maps them.
  if (reserve) reserve(roundUp(length, pageSize()));
  void* p = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, fd, off_t(start));
  if (p == MAP_FAILED) return false;
  std::memcpy(static_cast<uint8_t*>(p) + (offset - start), data, size);
  ::munmap(p, length);
  return true;
}

// One page's record, profile and tags. For an encoder every profile goes as its bytes, and a
// bitmap without a usable size in points goes at one point a pixel (72 dpi, as it is written).
bool describePage(Writer& w, const BitmapImageRep& rep, uint64_t pixelOffset, const ImageTextTags& tags,
                  bool forEncoding) {
  PageRecord r{};
  r.pixelsWide = rep.pixelsWide();
  r.pixelsHigh = rep.pixelsHigh();
  r.bitsPerSample = rep.bitsPerSample();
  r.samplesPerPixel = rep.samplesPerPixel();
  r.bytesPerRow = rep.bytesPerRow();
  r.bitmapFormat = rep.bitmapFormat();
  r.hasAlpha = rep.hasAlpha();
  r.isPlanar = rep.isPlanar();
  r.pixelOffset = pixelOffset;
  r.pixelBytes = rep.totalBytes();
  r.width = rep.width();
  r.height = rep.height();
  // Phrased as the negation of a good size so that NaN, which fails every comparison, is caught
  // too. readDecodedImages refuses a page outside the same range.
  if (forEncoding && !(r.width > 0 && r.height > 0 && r.width < 1e12 && r.height < 1e12)) {
    r.width = double(r.pixelsWide);
    r.height = double(r.pixelsHigh);
  }
  const std::vector<uint8_t>& own = rep.colorSpace()->iccData();
  // 0 says that the profile's bytes follow. An encoder page gets a built-in code only when its
  // space has no bytes to send.
  r.builtinSpace = forEncoding && !own.empty() ? 0 : builtinImageSpaceCode(*rep.colorSpace());
  static const std::vector<uint8_t> none;
  const std::vector<uint8_t>& icc = r.builtinSpace ? none : own;
  // With neither a code nor bytes the reader would have no colour space to build, so the page is
  // given up here.
  if (!r.builtinSpace && icc.empty()) return false;
  r.iccBytes = icc.size();
  r.tagCount = uint32_t(tags.size());
  w.value(r);
  w.bytes(icc.data(), icc.size());
  for (const auto& [key, value] : tags) {
    w.text(key);
    w.text(value);
  }
  return true;
}

// Writes all of data at offset with pwrite (the program's side: nothing mapped).
bool writeAt(int fd, const void* data, size_t size, uint64_t offset) {
  const auto* p = static_cast<const uint8_t*>(data);
  while (size > 0) {
    // At most 1 GiB a call, and pwrite may take less than asked, so the loop moves on by what was
    // really written. 2.5 GiB needs at least three calls.
    const ssize_t n = ::pwrite(fd, p, std::min<size_t>(size, size_t(1) << 30), off_t(offset));
    if (n < 0 && errno == EINTR) continue;
    // A write of 0 bytes counts as failure; going round again could loop for ever.
    if (n <= 0) return false;
    p += n;
    size -= size_t(n);
    offset += uint64_t(n);
  }
  return true;
}

ImageFileResult malformed(const std::string& name) {
  return imageFileFailure(ImageFileError::DecoderStopped,
                          "The decoder gave back a malformed answer for “" + name + "”.");
}

}  // namespace

SharedPixelStore::SharedPixelStore(int fd, uint64_t capacity) : fd_(fd), capacity_(capacity), next_(kHeaderBytes) {}

// Blocks are laid end to end from next_, which moves on only when the bitmap exists, so a failed
// attempt leaves its range to the next one.
std::shared_ptr<BitmapImageRep> SharedPixelStore::create(const BitmapImageRep::Layout& layout,
                                                         std::shared_ptr<const ColorSpace> space, std::string* error) {
  // A throwaway bitmap checks the layout and gives its stride; the pixels go in the file.
  BitmapImageRep::Layout l = layout;
  // A 100-pixel-wide RGB image of 8-bit samples has one plane with rows of 300 bytes, or when
  // planar three planes with rows of 100. A stride of 0 asks for this tight row; any other is
  // kept.
  const int64_t planes = l.isPlanar ? l.samplesPerPixel : 1;
  const int64_t minRow = l.pixelsWide * (l.isPlanar ? 1 : l.samplesPerPixel) * (l.bitsPerSample / 8);
  if (l.bytesPerRow == 0) l.bytesPerRow = minRow;
  // Negative numbers become 0 instead of huge unsigned ones, and the resulting size of 0 is
  // refused below.
  const auto bytes = checkedProduct({uint64_t(std::max<int64_t>(l.bytesPerRow, 0)),
                                     uint64_t(std::max<int64_t>(l.pixelsHigh, 0)), uint64_t(std::max<int64_t>(planes, 0))});
  if (!bytes || *bytes == 0 || *bytes > BitmapImageRep::kMaxPixelBytes) {
    if (error) *error = "The image's pixel data is 4 GB or more, which is more than Tintamar can handle.";
    return nullptr;
  }
  // Whole pages keep next_ a valid mmap offset for the following bitmap: 30000 bytes take 32768
  // with 4096-byte pages.
  const uint64_t mapped = roundUp(*bytes, pageSize());
  if (next_ + mapped > capacity_) {
    if (error) *error = "Out of memory for the image's pixels.";
    return nullptr;
  }
  if (reserve) reserve(mapped);
  void* p = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, off_t(next_));
  if (p == MAP_FAILED) {
    if (error) *error = "Out of memory for the image's pixels.";
    return nullptr;
  }
  // The pages are made in one go on a thread of their own while the decoding starts, not one
  // fault at a time under the decoder (populating writes nothing: decoded rows stay as written).
  try {
    // p and mapped are captured by value because create may return before the thread runs. The
    // result of madvise is not needed: a page it did not make is made on first touch.
    std::thread([p, mapped] { ::madvise(p, mapped, MADV_POPULATE_WRITE); }).detach();
  } catch (const std::system_error&) {
    ::madvise(p, mapped, MADV_POPULATE_WRITE);
  }
  auto rep = BitmapImageRep::createMapped(l, std::move(space), static_cast<uint8_t*>(p), mapped, error);
  if (!rep) return nullptr;
  // The pixel address is the key by which offsetOf finds the block again when the answer is
  // written.
  blocks_.push_back({rep->bitmapData(), next_});
  next_ += mapped;
  return rep;
}

uint64_t SharedPixelStore::offsetOf(const BitmapImageRep& rep) const {
  for (const Block& b : blocks_)
    if (b.data == rep.bitmapData()) return b.offset;
  return 0;
}

// The descriptions go after the last pixel block and the header is written last. If the helper
// dies before that, a fresh memory file still has zeros where the mark belongs, and the reader
// refuses it.
bool writeDecodedImages(int fd, const ImageFileResult& result, const SharedPixelStore& store) {
  Header h{};
  std::memcpy(h.magic, kMagic, sizeof kMagic);
  h.code = int32_t(result.code);
  const std::string error = result.error.substr(0, kMaxErrorBytes);
  h.errorBytes = uint32_t(error.size());
  std::memcpy(h.error, error.data(), error.size());
  // Copies at most 31 characters; the zeroed header supplies the terminator.
  std::strncpy(h.format, result.format.c_str(), sizeof h.format - 1);

  Writer w;
  if (result.ok()) {
    h.pages = uint32_t(result.images.size());
    for (size_t i = 0; i < result.images.size(); ++i) {
      const BitmapImageRep& rep = *result.images[i];
      const ImageTextTags empty;
      const uint64_t offset = store.offsetOf(rep);
      // Only bitmaps made by this store have their pixels in the file, so one from elsewhere fails
      // the whole answer. textTags may be shorter than images; the pages beyond it get no tags.
      if (offset == 0 || !describePage(w, rep, offset, i < result.textTags.size() ? result.textTags[i] : empty, false))
        return false;
    }
  }
  h.descriptionOffset = roundUp(store.end(), pageSize());
  h.descriptionBytes = w.out.size();
  return writeAll(fd, w.out.data(), w.out.size(), h.descriptionOffset, store.reserve) &&
         writeAll(fd, &h, sizeof h, 0, store.reserve);
}

// Header and descriptions are copied out of the shared file and checked in the copy, so a later
// write by the helper cannot change a value already checked. The pixels stay shared. One bad page
// rejects the whole answer.
ImageFileResult readDecodedImages(int fd, const std::string& name) {
  Header h{};
  const uint64_t size = fileSize(fd);
  if (size < kHeaderBytes || readAt(fd, &h, sizeof h, 0) != sizeof h || std::memcmp(h.magic, kMagic, sizeof kMagic) != 0)
    return malformed(name);
  // The format is read as a C string below, so it must end inside its array whatever the file
  // holds.
  h.format[sizeof h.format - 1] = 0;
  if (h.code != int32_t(ImageFileError::None)) {
    // Only codes in the enum's range are cast, and a failure without a sentence to show is itself
    // malformed.
    if (h.code < 0 || h.code > int32_t(ImageFileError::DecoderStopped) || h.errorBytes > kMaxErrorBytes)
      return malformed(name);
    ImageFileResult r = imageFileFailure(ImageFileError(h.code), std::string(h.error, h.errorBytes));
    if (r.error.empty()) return malformed(name);
    return r;
  }
  // The offset is held to the file's size before it is subtracted, so the remainder cannot wrap:
  // in a 10000-byte file, descriptions at 8192 may have 1808 bytes.
  if (h.pages == 0 || h.descriptionBytes > kMaxDescriptionBytes || h.descriptionOffset < kHeaderBytes ||
      h.descriptionOffset > size || h.descriptionBytes > size - h.descriptionOffset)
    return malformed(name);
  std::vector<uint8_t> description(h.descriptionBytes);
  if (readAt(fd, description.data(), description.size(), h.descriptionOffset) != description.size())
    return malformed(name);

  ImageFileResult result;
  result.format = h.format;
  Reader in(description.data(), description.size());
  for (uint32_t page = 0; page < h.pages; ++page) {
    PageRecord r{};
    if (!in.value(r) || r.iccBytes > description.size()) return malformed(name);
    const uint8_t* icc = in.take(size_t(r.iccBytes));
    if (!icc) return malformed(name);
    ImageTextTags tags;
    if (r.tagCount > 64) return malformed(name);
    for (uint32_t t = 0; t < r.tagCount; ++t) {
      std::string key, value;
      if (!in.text(key, 256) || !in.text(value, 1 << 20)) return malformed(name);
      // A key that comes twice keeps its last value.
      tags[key] = std::move(value);
    }
    BitmapImageRep::Layout l;
    l.pixelsWide = r.pixelsWide;
    l.pixelsHigh = r.pixelsHigh;
    l.bitsPerSample = r.bitsPerSample;
    l.samplesPerPixel = r.samplesPerPixel;
    l.bytesPerRow = r.bytesPerRow;
    l.bitmapFormat = r.bitmapFormat;
    l.hasAlpha = r.hasAlpha != 0;
    l.isPlanar = r.isPlanar != 0;
    // The pixels must lie whole in the file, after the header, on a page boundary.
    if (r.pixelOffset < kHeaderBytes || r.pixelOffset % pageSize() != 0 || r.pixelBytes == 0 ||
        r.pixelBytes > BitmapImageRep::kMaxPixelBytes || r.pixelOffset > size || r.pixelBytes > size - r.pixelOffset)
      return malformed(name);
    // A built-in code wins over any bytes sent with it. No code and no bytes gives a null space,
    // refused next.
    auto space = r.builtinSpace ? builtinImageSpace(r.builtinSpace)
                                : r.iccBytes ? ColorSpace::fromICC(icc, size_t(r.iccBytes)) : nullptr;
    if (!space) return malformed(name);
    // MAP_POPULATE: the helper's pages are mapped in one go, not one fault at a time on first use.
    void* p = ::mmap(nullptr, size_t(r.pixelBytes), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, fd,
                     off_t(r.pixelOffset));
    if (p == MAP_FAILED)
      return imageFileFailure(ImageFileError::TooLarge, "There is not enough memory to open “" + name + "”.");
    std::string why;
    auto rep = BitmapImageRep::createMapped(l, std::move(space), static_cast<uint8_t*>(p), size_t(r.pixelBytes), &why);
    // The bitmap's own size, worked out from the layout, must equal the bytes mapped; a larger one
    // would reach past the mapping.
    if (!rep || rep->totalBytes() != r.pixelBytes) return malformed(name);
    if (!(r.width > 0 && r.height > 0 && r.width < 1e12 && r.height < 1e12)) return malformed(name);
    rep->setSize(r.width, r.height);
    result.images.push_back(std::move(rep));
    result.textTags.push_back(std::move(tags));
  }
  return result;
}

// Lays the file out as writeDecodedImages does, but through pwrite, which lengthens the empty file
// as it goes. An empty list of pages is written without error, yet readDecodedImages refuses it.
bool writeImagesForEncoding(int fd, const std::vector<const BitmapImageRep*>& pages, const ImageTextTags& firstPageTags,
                            std::string* error) {
  auto fail = [error](const char* why) {
    if (error) *error = why;
    return false;
  };
  Header h{};
  std::memcpy(h.magic, kMagic, sizeof kMagic);
  h.code = int32_t(ImageFileError::None);
  h.pages = uint32_t(pages.size());
  Writer w;
  uint64_t next = kHeaderBytes;
  for (size_t i = 0; i < pages.size(); ++i) {
    const BitmapImageRep& rep = *pages[i];
    // Held over both the pixels and the record, so that other holders of the mutex cannot change
    // the bitmap between the two.
    std::lock_guard<std::recursive_mutex> hold(rep.mutex());
    if (!writeAt(fd, rep.bitmapData(), size_t(rep.totalBytes()), next))
      return fail("There is not enough memory to hand the image to the encoder.");
    static const ImageTextTags none;
    if (!describePage(w, rep, next, i == 0 ? firstPageTags : none, true))
      return fail("The image's colour profile could not be handed to the encoder.");
    // The next block must start where the encoder can map it: 30000 bytes at 4096 end at 34096, so
    // the next goes to 36864 with 4096-byte pages.
    next = roundUp(next + rep.totalBytes(), pageSize());
  }
  h.descriptionOffset = next;
  h.descriptionBytes = w.out.size();
  if (!writeAt(fd, w.out.data(), w.out.size(), h.descriptionOffset) || !writeAt(fd, &h, sizeof h, 0))
    return fail("There is not enough memory to hand the image to the encoder.");
  return true;
}

bool writeEncodedAnswer(int fd, const std::optional<std::vector<uint8_t>>& bytes, const std::string& error,
                        void (*reserve)(uint64_t)) {
  EncodedHeader h{};
  std::memcpy(h.magic, kEncodedMagic, sizeof kEncodedMagic);
  h.ok = bytes ? 1 : 0;
  const std::string why = bytes ? std::string() : error.substr(0, kMaxErrorBytes);
  h.errorBytes = uint32_t(why.size());
  std::memcpy(h.error, why.data(), why.size());
  h.byteOffset = kHeaderBytes;
  h.byteCount = bytes ? bytes->size() : 0;
  // The bytes go first and the header only if they were written, so a header marked ok has its
  // bytes behind it. Present but empty bytes are a success with a count of 0.
  return (!bytes || writeAll(fd, bytes->data(), bytes->size(), h.byteOffset, reserve)) &&
         writeAll(fd, &h, sizeof h, 0, reserve);
}

std::optional<std::vector<uint8_t>> readEncodedAnswer(int fd, std::string* error) {
  auto fail = [error](std::string why) {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  EncodedHeader h{};
  const uint64_t size = fileSize(fd);
  if (size < kHeaderBytes || readAt(fd, &h, sizeof h, 0) != sizeof h ||
      std::memcmp(h.magic, kEncodedMagic, sizeof kEncodedMagic) != 0 || h.errorBytes > kMaxErrorBytes)
    return fail("The image could not be encoded: the encoder gave back a malformed answer.");
  if (!h.ok) {
    if (h.errorBytes == 0) return fail("The image could not be encoded: the encoder gave back a malformed answer.");
    return fail(std::string(h.error, h.errorBytes));
  }
  // answerMemoryFile makes files of 1 TiB, mostly unwritten, so fitting in the file says little
  // about a count. The pixel cap is what bounds the allocation below.
  if (h.byteOffset < kHeaderBytes || h.byteOffset > size || h.byteCount > size - h.byteOffset ||
      h.byteCount > BitmapImageRep::kMaxPixelBytes)
    return fail("The image could not be encoded: the encoder gave back a malformed answer.");
  std::vector<uint8_t> bytes;
  // A count within the cap can still be more than this process can allocate; that becomes an error
  // message instead of an exception to the caller.
  try {
    bytes.resize(size_t(h.byteCount));
  } catch (const std::bad_alloc&) {
    return fail("Out of memory while encoding the image.");
  }
  if (readAt(fd, bytes.data(), bytes.size(), h.byteOffset) != bytes.size())
    return fail("The image could not be encoded: the encoder gave back a malformed answer.");
  return bytes;
}
