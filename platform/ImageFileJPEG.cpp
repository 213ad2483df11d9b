// Progressive JPEG in parallel: the scans are decoded by a team of threads into the coefficient
// buffers of a libjpeg decoder set up from the file's head, then three decoders make a third of the
// pixels each.
#include "ImageFileJPEG.h"

#include "ImageFileJPEGScans.h"

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <jpeglib.h>
#include <jerror.h>
#include <sys/mman.h>
#include <system_error>
#include <thread>
#include <vector>

namespace {

constexpr int kComponents = 3;
// All coefficients are held at once, as ordinary reading of a progressive file holds them; larger
// images are read the ordinary way, which then gives its own error.
// Bands of pixel rows made at once, each by a decoder of its own.
constexpr int kBands = 6;
constexpr uint64_t kMaxCoefficientBytes = uint64_t(640) << 20;

// --- The file's structure --------------------------------------------------------------------

struct Structure {
  size_t headerEnd = 0;  // the file up to its first scan header: markers, tables, frame
  size_t frameAt = 0;    // where the frame marker is
  uint8_t ids[3] = {};   // the components' ids, in frame order
  uint64_t blocksInMCUs = 0;  // every block of every interleaved MCU
  size_t scans = 0;
  uint32_t width = 0, height = 0;
  int h[3] = {}, v[3] = {};  // sampling factors
};

unsigned be16(const uint8_t* p) { return unsigned(p[0]) << 8 | p[1]; }

bool isFrameMarker(unsigned m) { return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC; }

// The end of a scan's entropy-coded data: the next marker that is neither a stuffed byte nor a
// restart marker. size when the data runs to the end of the file.
size_t entropyEnd(const uint8_t* d, size_t at, size_t size) {
  while (at + 1 < size) {
    const void* ff = std::memchr(d + at, 0xFF, size - 1 - at);
    if (!ff) return size;
    at = size_t(static_cast<const uint8_t*>(ff) - d);
    const uint8_t n = d[at + 1];
    if (n == 0x00 || (n >= 0xD0 && n <= 0xD7)) {
      at += 2;
      continue;
    }
    return at;
  }
  return size;
}

// Checks a progressive three-component file whose scans leave every coefficient of every component
// at full precision by the end (so ordinary reading would smooth nothing), with no quantisation
// tables after its first scan (the decoder set up from its head takes those it has).
bool parse(const uint8_t* d, size_t size, Structure& out) {
  if (size < 4 || d[0] != 0xFF || d[1] != 0xD8) return false;
  int ids[kComponents] = {-1, -1, -1};
  bool frame = false;
  // Per component and coefficient: the lowest bit known so far (-1 before its first scan).
  std::array<std::array<int, 64>, kComponents> known;
  for (auto& c : known) c.fill(-1);
  size_t i = 2;
  for (;;) {
    if (i + 1 >= size || d[i] != 0xFF) return false;
    while (i + 1 < size && d[i + 1] == 0xFF) ++i;  // fill bytes
    if (i + 1 >= size) return false;
    const unsigned m = d[i + 1];
    if (m == 0xD9) break;
    if (m == 0xD8 || m == 0x01 || (m >= 0xD0 && m <= 0xD7)) return false;
    if (i + 4 > size) return false;
    const size_t length = be16(d + i + 2);
    if (length < 2 || length > size - i - 2) return false;
    const uint8_t* s = d + i + 4;  // the segment's contents
    if (isFrameMarker(m)) {
      // Progressive Huffman only, once, 8 bits, three components with distinct ids.
      if (m != 0xC2 || frame || length != 8 + 3 * kComponents || s[0] != 8 || s[5] != kComponents) return false;
      for (int c = 0; c < kComponents; ++c) {
        ids[c] = s[6 + 3 * c];
        out.ids[c] = uint8_t(ids[c]);
        for (int k = 0; k < c; ++k)
          if (ids[k] == ids[c]) return false;
      }
      const uint64_t height = be16(s + 1), width = be16(s + 3);
      unsigned hMax = 1, vMax = 1;
      for (int c = 0; c < kComponents; ++c) {
        hMax = std::max(hMax, unsigned(s[7 + 3 * c] >> 4));
        vMax = std::max(vMax, unsigned(s[7 + 3 * c] & 15));
      }
      uint64_t coefficients = 0;
      for (int c = 0; c < kComponents; ++c) {
        const uint64_t h = s[7 + 3 * c] >> 4, v = s[7 + 3 * c] & 15;
        coefficients += (width * h + 8 * hMax - 1) / (8 * hMax) * ((height * v + 8 * vMax - 1) / (8 * vMax)) * 128;
      }
      if (width == 0 || height == 0 || coefficients > kMaxCoefficientBytes) return false;
      uint64_t perMCU = 0;
      for (int c = 0; c < kComponents; ++c) perMCU += uint64_t(s[7 + 3 * c] >> 4) * (s[7 + 3 * c] & 15);
      out.blocksInMCUs = (width + 8 * hMax - 1) / (8 * hMax) * ((height + 8 * vMax - 1) / (8 * vMax)) * perMCU;
      out.frameAt = i;
      out.width = uint32_t(width);
      out.height = uint32_t(height);
      for (int c = 0; c < kComponents; ++c) {
        out.h[c] = s[7 + 3 * c] >> 4;
        out.v[c] = s[7 + 3 * c] & 15;
        if (out.h[c] < 1 || out.h[c] > 4 || out.v[c] < 1 || out.v[c] > 4) return false;
      }
      frame = true;
    } else if (m == 0xDA) {
      if (!frame) return false;
      const unsigned count = s[0];
      if (count < 1 || count > kComponents || length != 6 + 2 * count) return false;
      int members[kComponents];
      for (unsigned k = 0; k < count; ++k) {
        const int* at = std::find(ids, ids + kComponents, int(s[1 + 2 * k]));
        if (at == ids + kComponents) return false;
        members[k] = int(at - ids);
      }
      const unsigned ss = s[1 + 2 * count], se = s[2 + 2 * count], ah = s[3 + 2 * count] >> 4,
                     al = s[3 + 2 * count] & 15;
      const bool dc = ss == 0;
      if (dc ? se != 0 : (count != 1 || se < ss || se > 63)) return false;
      if (al > 13 || (ah != 0 && al + 1 != ah)) return false;
      for (unsigned k = 0; k < count; ++k)
        for (unsigned c = ss; c <= se; ++c) {
          int& bit = known[size_t(members[k])][c];
          if (ah == 0 ? bit != -1 : bit != int(ah)) return false;
          bit = int(al);
        }
      const size_t end = entropyEnd(d, i + 2 + length, size);
      if (end >= size) return false;  // no marker after the data: cut short
      if (out.scans++ == 0) out.headerEnd = i;
      i = end;
      continue;
    } else if (out.scans > 0 && (m == 0xDB || m == 0xDC)) {
      return false;
    }
    i += 2 + length;
  }
  if (!frame || out.scans == 0) return false;
  for (const auto& c : known)
    for (int bit : c)
      if (bit != 0) return false;
  return true;
}

// One decoder's stream: pieces of the file (never copied), read one after another.
struct Span {
  const uint8_t* data;
  size_t size;
};

// The stream a decoder is set up from: the file's head, then no restarts, a DC table whose one
// code is a single 0 bit, and one DC scan of every component in which each block is that code
// (zeros, the tail of the head's buffers already). The scans then fill its buffers.
struct Skeleton {
  // No restart interval; DC table 0 with one code of 1 bit (the other counts and its value: 0).
  uint8_t tables[28] = {0xFF, 0xDD, 0x00, 0x04, 0x00, 0x00, 0xFF, 0xC4, 0x00, 0x14, 0x00, 0x01};
  uint8_t scan[14] = {0xFF, 0xDA, 0x00, 0x0C, 0x03};
  std::vector<uint8_t> zeros;
  uint8_t end[2] = {0xFF, 0xD9};
};

std::vector<Span> skeletonStream(const uint8_t* d, const Structure& s, Skeleton* k) {
  for (int c = 0; c < kComponents; ++c) k->scan[5 + 2 * c] = s.ids[c];
  k->zeros.assign(size_t((s.blocksInMCUs + 7) / 8), 0);
  return {{d, s.headerEnd},
          {k->tables, sizeof k->tables},
          {k->scan, sizeof k->scan},
          {k->zeros.data(), k->zeros.size()},
          {k->end, sizeof k->end}};
}

// --- Decoders ----------------------------------------------------------------------------------

struct ErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
};

[[noreturn]] void errorExit(j_common_ptr info) { std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1); }
// Warnings are counted, never printed: any warning sends the file to the ordinary reader.
void emitMessage(j_common_ptr info, int level) {
  if (level < 0) ++info->err->num_warnings;
}
void outputMessage(j_common_ptr) {}

struct SpanSource {
  jpeg_source_mgr pub;
  const std::vector<Span>* spans;
  size_t next;
};

void initSource(j_decompress_ptr) {}
void termSource(j_decompress_ptr) {}

boolean fillInput(j_decompress_ptr info) {
  auto* src = reinterpret_cast<SpanSource*>(info->src);
  // Past the end marker there is nothing: the decoder suspends, and the file goes to the ordinary reader.
  while (src->next < src->spans->size()) {
    const Span& s = (*src->spans)[src->next++];
    if (s.size == 0) continue;
    src->pub.next_input_byte = s.data;
    src->pub.bytes_in_buffer = s.size;
    return TRUE;
  }
  return FALSE;
}

void skipInput(j_decompress_ptr info, long count) {
  auto* src = reinterpret_cast<SpanSource*>(info->src);
  while (count > 0) {
    if (src->pub.bytes_in_buffer == 0 && !fillInput(info)) return;
    const size_t n = std::min(size_t(count), src->pub.bytes_in_buffer);
    src->pub.next_input_byte += n;
    src->pub.bytes_in_buffer -= n;
    count -= long(n);
  }
}

// The coefficient blocks every decoder reads its pixels from: one set, each component's blocks
// padded to whole MCUs as libjpeg pads its own. Fresh anonymous memory, so zero until written.
class SharedBlocks {
 public:
  struct Component {
    JDIMENSION widthInBlocks = 0, heightInBlocks = 0;  // as libjpeg counts them
    JDIMENSION blocksPerRow = 0, rows = 0;             // padded to whole MCUs
    std::vector<JBLOCKROW> rowPointers;
  };

  explicit SharedBlocks(const Structure& s) {
    int hMax = 1, vMax = 1;
    for (int c = 0; c < kComponents; ++c) {
      hMax = std::max(hMax, s.h[c]);
      vMax = std::max(vMax, s.v[c]);
    }
    uint64_t blocks = 0;
    for (int c = 0; c < kComponents; ++c) {
      const uint64_t wide = (uint64_t(s.width) * uint64_t(s.h[c]) + 8 * uint64_t(hMax) - 1) / (8 * uint64_t(hMax));
      const uint64_t high = (uint64_t(s.height) * uint64_t(s.v[c]) + 8 * uint64_t(vMax) - 1) / (8 * uint64_t(vMax));
      components[c].widthInBlocks = JDIMENSION(wide);
      components[c].heightInBlocks = JDIMENSION(high);
      components[c].blocksPerRow = JDIMENSION((wide + uint64_t(s.h[c]) - 1) / uint64_t(s.h[c]) * uint64_t(s.h[c]));
      components[c].rows = JDIMENSION((high + uint64_t(s.v[c]) - 1) / uint64_t(s.v[c]) * uint64_t(s.v[c]));
      blocks += uint64_t(components[c].blocksPerRow) * components[c].rows;
      widest = std::max(widest, components[c].blocksPerRow);
    }
    bytes_ = size_t(blocks * sizeof(JBLOCK));
    void* p = ::mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) return;
    base_ = static_cast<JBLOCK*>(p);
    JBLOCK* at = base_;
    for (Component& c : components) {
      for (JDIMENSION r = 0; r < c.rows; ++r, at += c.blocksPerRow) c.rowPointers.push_back(at);
    }
  }
  ~SharedBlocks() {
    if (base_) ::munmap(base_, bytes_);
  }
  SharedBlocks(const SharedBlocks&) = delete;
  SharedBlocks& operator=(const SharedBlocks&) = delete;
  bool ok() const { return base_ != nullptr; }

  Component components[kComponents];
  JDIMENSION widest = 0;

 private:
  JBLOCK* base_ = nullptr;
  size_t bytes_ = 0;
};

// A decoder's coefficient buffers, in place of its memory manager's: reading gives the shared
// blocks, writing (only the set-up scan writes) goes to rows of its own that nothing reads.
struct BufferHooks {
  SharedBlocks* shared = nullptr;
  int requested = 0;
  std::vector<JCOEF> spare;
  std::vector<JBLOCKROW> spareRows;
};

[[noreturn]] void badAccess(j_common_ptr info) {
  info->err->msg_code = JERR_BAD_VIRTUAL_ACCESS;
  info->err->error_exit(info);
  std::abort();  // error_exit does not return
}

jvirt_barray_ptr requestBlocks(j_common_ptr info, int, boolean, JDIMENSION blocksPerRow, JDIMENSION rows,
                               JDIMENSION) {
  auto* hooks = static_cast<BufferHooks*>(info->client_data);
  // The coefficient controller asks for one buffer per component, in component order.
  const int c = hooks->requested++;
  if (c >= kComponents || hooks->shared->components[c].blocksPerRow != blocksPerRow ||
      hooks->shared->components[c].rows != rows)
    badAccess(info);
  return reinterpret_cast<jvirt_barray_ptr>(&hooks->shared->components[c]);
}

JBLOCKARRAY accessBlocks(j_common_ptr info, jvirt_barray_ptr ptr, JDIMENSION first, JDIMENSION count,
                         boolean writable) {
  auto* hooks = static_cast<BufferHooks*>(info->client_data);
  auto* c = reinterpret_cast<SharedBlocks::Component*>(ptr);
  if (first > c->rows || count > c->rows - first || count > hooks->spareRows.size()) badAccess(info);
  return writable ? hooks->spareRows.data() : c->rowPointers.data() + first;
}

struct Decoder {
  jpeg_decompress_struct info;
  ErrorManager err;
  SpanSource source;
  BufferHooks hooks;
  bool created = false;
  std::vector<Span> stream;
  jvirt_barray_ptr* coefficients = nullptr;

  Decoder() {
    std::memset(&info, 0, sizeof info);
    info.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = errorExit;
    err.pub.emit_message = emitMessage;
    err.pub.output_message = outputMessage;
  }
  ~Decoder() { destroy(); }
  void destroy() {
    if (created) jpeg_destroy_decompress(&info);
    created = false;
  }
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;
};

// The functions below call setjmp: no object with a destructor lives in them.

// Reads the whole stream into the decoder's coefficient buffers (buffered-image mode, so the
// buffers stay open for the copy and the output pass that follow).
bool absorb(Decoder* d) {
  if (setjmp(d->err.jump)) return false;
  jpeg_create_decompress(&d->info);
  d->created = true;
  d->info.client_data = &d->hooks;
  d->info.mem->request_virt_barray = requestBlocks;
  d->info.mem->access_virt_barray = accessBlocks;
  d->source.pub.init_source = initSource;
  d->source.pub.fill_input_buffer = fillInput;
  d->source.pub.skip_input_data = skipInput;
  d->source.pub.resync_to_restart = jpeg_resync_to_restart;
  d->source.pub.term_source = termSource;
  d->source.pub.next_input_byte = nullptr;
  d->source.pub.bytes_in_buffer = 0;
  d->source.spans = &d->stream;
  d->source.next = 0;
  d->info.src = &d->source.pub;
  if (jpeg_read_header(&d->info, TRUE) != JPEG_HEADER_OK) return false;
  if (!d->info.progressive_mode || d->info.num_components != kComponents || d->info.data_precision != 8 ||
      (d->info.jpeg_color_space != JCS_YCbCr && d->info.jpeg_color_space != JCS_RGB))
    return false;
  d->info.out_color_space = JCS_RGB;
  d->info.buffered_image = TRUE;
  // With every coefficient complete ordinary reading smooths nothing; the first decoder lacks the
  // others' coefficients until they are copied in, and must not smooth them meanwhile.
  d->info.do_block_smoothing = FALSE;
  if (!jpeg_start_decompress(&d->info)) return false;
  for (;;) {
    const int r = jpeg_consume_input(&d->info);
    if (r == JPEG_REACHED_EOI) break;
    if (r == JPEG_SUSPENDED) return false;
  }
  d->coefficients = jpeg_read_coefficients(&d->info);
  return d->coefficients && d->err.pub.num_warnings == 0;
}

// Makes rows [from, to) of the pixels from the decoder's (complete) coefficients.
bool outputRows(Decoder* d, uint8_t* rgb, int64_t bytesPerRow, JDIMENSION from, JDIMENSION to) {
  if (setjmp(d->err.jump)) return false;
  if (!jpeg_start_output(&d->info, d->info.input_scan_number)) return false;
  if (from > 0 && jpeg_skip_scanlines(&d->info, from) != from) return false;
  JSAMPROW rows[16];
  while (d->info.output_scanline < to) {
    const JDIMENSION first = d->info.output_scanline;
    const JDIMENSION n = std::min<JDIMENSION>(16, to - first);
    for (JDIMENSION k = 0; k < n; ++k) rows[k] = rgb + int64_t(first + k) * bytesPerRow;
    if (jpeg_read_scanlines(&d->info, rows, n) == 0) return false;
  }
  return d->err.pub.num_warnings == 0;
}

// Whether a decoder set up from the head sees the frame the shared blocks were made for.
bool sameShape(const Decoder& d, const SharedBlocks& shared, int64_t width, int64_t height) {
  if (int64_t(d.info.output_width) != width || int64_t(d.info.output_height) != height ||
      d.info.out_color_components != 3 || d.info.num_components != kComponents)
    return false;
  for (int c = 0; c < kComponents; ++c)
    if (d.info.comp_info[c].width_in_blocks != shared.components[c].widthInBlocks ||
        d.info.comp_info[c].height_in_blocks != shared.components[c].heightInBlocks)
      return false;
  return true;
}

}  // namespace

std::vector<uint8_t> progressiveJPEGHead(const uint8_t* data, size_t size) {
  Structure structure;
  if (!data || !parse(data, size, structure)) return {};
  // The markers before the first scan, the frame made sequential, and one empty scan of all three
  // components: a reader opening this reads every marker and decodes nothing.
  std::vector<uint8_t> head(data, data + structure.headerEnd);
  head[structure.frameAt + 1] = 0xC1;
  const uint8_t scan[] = {0xFF, 0xDA, 0x00, 0x0C, 0x03, structure.ids[0], 0x00, structure.ids[1], 0x00,
                          structure.ids[2], 0x00, 0x00, 0x3F, 0x00};
  head.insert(head.end(), scan, scan + sizeof scan);
  head.push_back(0xFF);
  head.push_back(0xD9);
  return head;
}

bool readProgressiveJPEGInParallel(const uint8_t* data, size_t size, uint8_t* rgb, int64_t width, int64_t height,
                                   int64_t bytesPerRow) {
  if (!data || !rgb || width <= 0 || height <= 0 || bytesPerRow < width * 3) return false;
  Structure structure;
  if (!parse(data, size, structure)) return false;
  if (int64_t(structure.width) != width || int64_t(structure.height) != height) return false;
  SharedBlocks shared(structure);
  if (!shared.ok()) return false;
  std::vector<JPEGComponentBlocks> blocks(kComponents);
  int vMax = 1;
  for (int c = 0; c < kComponents; ++c) {
    const SharedBlocks::Component& from = shared.components[c];
    JPEGComponentBlocks& b = blocks[size_t(c)];
    b.id = structure.ids[c];
    b.h = structure.h[c];
    b.v = structure.v[c];
    vMax = std::max(vMax, b.v);
    b.widthInBlocks = from.widthInBlocks;
    b.heightInBlocks = from.heightInBlocks;
    for (JDIMENSION r = 0; r < b.heightInBlocks; ++r) b.rows.push_back(from.rowPointers[r][0]);
  }

  // Decoders set up from the head make the pixels in bands, each as soon as the scans have
  // finished its rows (and the next MCU row, which smoothing across rows reads); the last band is
  // the only one left once the scans end, so bands are many and short.
  Skeleton skeleton;
  const std::vector<Span> stream = skeletonStream(data, structure, &skeleton);
  Decoder decoders[kBands];
  const JDIMENSION rows = JDIMENSION(height);
  const JDIMENSION unit = JDIMENSION(vMax) * DCTSIZE;
  JDIMENSION bands[kBands + 1] = {};
  for (int k = 1; k < kBands; ++k) bands[k] = std::min(rows, (rows * JDIMENSION(k) / kBands) / unit * unit);
  bands[kBands] = rows;
  for (Decoder& d : decoders) {
    d.stream = stream;
    d.hooks.shared = &shared;
    constexpr size_t kMaxSampling = 4;
    d.hooks.spare.assign(size_t(shared.widest) * kMaxSampling * DCTSIZE2, 0);
    for (size_t r = 0; r < kMaxSampling; ++r)
      d.hooks.spareRows.push_back(reinterpret_cast<JBLOCKROW>(d.hooks.spare.data() + r * shared.widest * DCTSIZE2));
  }
  const auto band = [&](unsigned k, const JPEGScanProgress& progress) {
    if (bands[k] == bands[k + 1]) return true;
    Decoder* d = &decoders[k];
    const bool ok = absorb(d) && sameShape(*d, shared, width, height) &&
                    progress.waitFor(k + 1 == kBands ? ~0u : (bands[k + 1] + unit - 1) / unit + 2) &&
                    outputRows(d, rgb, bytesPerRow, bands[k], bands[k + 1]);
    d->destroy();
    return ok;
  };
  return decodeProgressiveJPEGScans(data, size, structure.width, structure.height, blocks, kBands, band);
}
