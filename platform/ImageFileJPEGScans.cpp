// Progressive Huffman scans decoded straight into coefficient blocks, each scan on a thread of a
// small team, taken in file order; a scan waits row by row for the earlier ones it refines.
#include "ImageFileJPEGScans.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <system_error>
#include <thread>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr int kLookBits = 9;
constexpr unsigned kMaxThreads = 16;
constexpr std::chrono::microseconds kPoll{500};

// Zig-zag position to natural position.
constexpr uint8_t kNatural[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                                  12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                                  35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                                  58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

unsigned be16(const uint8_t* p) { return unsigned(p[0]) << 8 | p[1]; }

// For row r of a block and the non-zero columns of that row (a byte): their zig-zag positions.
struct ZigzagOfRows {
  uint64_t bits[8][256] = {};
  constexpr ZigzagOfRows() {
    uint8_t zigzag[64] = {};
    for (int k = 0; k < 64; ++k) zigzag[kNatural[k]] = uint8_t(k);
    for (int r = 0; r < 8; ++r)
      for (int m = 0; m < 256; ++m)
        for (int c = 0; c < 8; ++c)
          if (m >> c & 1) bits[r][m] |= uint64_t(1) << zigzag[r * 8 + c];
  }
};
constexpr ZigzagOfRows kZigzagOfRows;

// The block's non-zero coefficients as a set of zig-zag positions.
uint64_t nonZeroZigzag(const int16_t* b) {
  uint64_t natural = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  for (int q = 0; q < 4; ++q) {
    const __m128i lo = _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 16 * q)), zero);
    const __m128i hi = _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 16 * q + 8)), zero);
    natural |= uint64_t(uint16_t(~_mm_movemask_epi8(_mm_packs_epi16(lo, hi)))) << (16 * q);
  }
#else
  for (int i = 0; i < 64; ++i) natural |= uint64_t(b[i] != 0) << i;
#endif
  uint64_t z = 0;
  for (int r = 0; r < 8; ++r) z |= kZigzagOfRows.bits[r][natural >> (8 * r) & 0xFF];
  return z;
}

int bitCount(uint64_t v) {
  v = v - ((v >> 1) & 0x5555555555555555ull);
  v = (v & 0x3333333333333333ull) + ((v >> 2) & 0x3333333333333333ull);
  v = (v + (v >> 4)) & 0x0F0F0F0F0F0F0F0Full;
  return int((v * 0x0101010101010101ull) >> 56);
}

// --- Huffman tables --------------------------------------------------------------------------

struct TableSpec {
  bool defined = false;
  uint8_t counts[17] = {};  // counts[l]: codes of l bits
  uint8_t values[256] = {};
};

struct Huffman {
  uint16_t fast[1 << kLookBits] = {};  // (length << 8) | value for codes of kLookBits bits or fewer
  int32_t maxCode[18] = {};
  int32_t offset[18] = {};
  uint8_t values[256] = {};
};

// As libjpeg derives its tables; false where it would refuse the table.
bool derive(const TableSpec& spec, bool dc, Huffman& t) {
  if (!spec.defined) return false;
  int total = 0;
  for (int l = 1; l <= 16; ++l) total += spec.counts[l];
  if (total > 256) return false;
  std::memcpy(t.values, spec.values, sizeof t.values);
  if (dc)
    for (int i = 0; i < total; ++i)
      if (spec.values[i] > 15) return false;
  int32_t code = 0;
  int p = 0;
  for (int l = 1; l <= 16; ++l) {
    if (spec.counts[l]) {
      t.offset[l] = p - code;
      for (int i = 0; i < spec.counts[l]; ++i, ++p, ++code)
        if (l <= kLookBits) {
          const int shift = kLookBits - l;
          for (int k = 0; k < (1 << shift); ++k)
            t.fast[(code << shift) | k] = uint16_t(l << 8 | spec.values[p]);
        }
      t.maxCode[l] = code - 1;
    } else {
      t.maxCode[l] = -1;
    }
    if (code > (int32_t(1) << l)) return false;
    code <<= 1;
  }
  t.maxCode[17] = 0x7FFFFFFF;
  return true;
}

// --- Bits --------------------------------------------------------------------------------------

// The scan's bits, unstuffed. At a marker (or the end) it goes on with zero bits and counts them:
// a decoding that used any of them ran short.
struct Bits {
  const uint8_t* p;
  const uint8_t* end;  // where the marker after the scan starts
  uint64_t buf = 0;    // n bits waiting, from the top
  int n = 0;
  int padded = 0;

  void refill() {
    while (n <= 56) {
      if (end - p >= 8) {
        uint64_t w;
        std::memcpy(&w, p, 8);
        w = __builtin_bswap64(w);
        const uint64_t inv = ~w;
        if (((inv - 0x0101010101010101ull) & ~inv & 0x8080808080808080ull) == 0) {  // no 0xFF byte
          const int k = (64 - n) >> 3;
          buf |= (w & (~uint64_t(0) << (64 - 8 * k))) >> n;
          n += 8 * k;
          p += k;
          continue;
        }
      }
      uint64_t b = 0;
      if (p < end && *p != 0xFF) {
        b = *p++;
      } else if (p + 1 < end && p[1] == 0x00) {
        b = 0xFF;
        p += 2;
      } else {
        padded += 8;
      }
      buf |= b << (56 - n);
      n += 8;
    }
  }
  void ensure(int k) {
    if (n < k) refill();
  }
  // 1 to 16 bits, after ensure.
  uint32_t take(int k) {
    const uint32_t v = uint32_t(buf >> (64 - k));
    buf <<= k;
    n -= k;
    return v;
  }
  bool bit() {
    ensure(1);
    return take(1) != 0;
  }
  // The code of a symbol (after ensure(16)); -1 for a bad code.
  int decode(const Huffman& t) {
    const uint16_t e = t.fast[buf >> (64 - kLookBits)];
    if (e) {
      take(e >> 8);
      return e & 0xFF;
    }
    for (int l = kLookBits + 1; l <= 16; ++l) {
      const int32_t code = int32_t(buf >> (64 - l));
      if (code <= t.maxCode[l]) {
        take(l);
        return t.values[(code + t.offset[l]) & 0xFF];
      }
    }
    return -1;
  }
  // At the end of an interval: none of the zero bits used, and no whole byte of the data left
  // in the buffer (the rest of the last byte only fills it).
  bool drained() const { return n >= padded && n - padded < 8; }
};

int32_t extend(uint32_t v, int s) { return v < (uint32_t(1) << (s - 1)) ? int32_t(v) - (int32_t(1) << s) + 1 : int32_t(v); }

// --- Scans -------------------------------------------------------------------------------------

struct Scan {
  int count = 0;
  int comp[4] = {};
  int ss = 0, se = 0, ah = 0, al = 0;
  uint32_t restart = 0;
  const uint8_t* begin = nullptr;
  const uint8_t* end = nullptr;
  int dcTable[4] = {-1, -1, -1, -1}, acTable[4] = {-1, -1, -1, -1};  // into the scan set's tables
  std::vector<size_t> earlier;  // the earlier scans touching the same coefficients
  std::atomic<uint32_t> rowsDone{0};
};

struct ScanSet {
  std::vector<std::unique_ptr<Scan>> scans;
  std::vector<Huffman> tables;
  uint32_t width = 0, height = 0;
  int hMax = 1, vMax = 1;
  uint32_t iMCURows = 0;
  std::vector<JPEGComponentBlocks>* blocks = nullptr;
  std::atomic<bool> failed{false};
};

bool findScans(const uint8_t* d, size_t size, ScanSet& set) {
  if (size < 4 || d[0] != 0xFF || d[1] != 0xD8) return false;
  TableSpec specs[2][4];  // [0 DC, 1 AC][slot]
  uint32_t restart = 0;
  const size_t components = set.blocks->size();
  size_t i = 2;
  for (;;) {
    if (i + 1 >= size || d[i] != 0xFF) return false;
    while (i + 1 < size && d[i + 1] == 0xFF) ++i;
    if (i + 1 >= size) return false;
    const unsigned m = d[i + 1];
    if (m == 0xD9) break;
    if (m == 0xD8 || m == 0x01 || (m >= 0xD0 && m <= 0xD7) || i + 4 > size) return false;
    const size_t length = be16(d + i + 2);
    if (length < 2 || length > size - i - 2) return false;
    const uint8_t* s = d + i + 4;
    const size_t n = length - 2;
    if (m == 0xC4) {
      for (size_t at = 0; at < n;) {
        if (at + 17 > n) return false;
        const unsigned cls = s[at] >> 4, slot = s[at] & 15;
        if (cls > 1 || slot > 3) return false;
        TableSpec& t = specs[cls][slot];
        t = TableSpec();
        size_t total = 0;
        for (int l = 1; l <= 16; ++l) total += (t.counts[l] = s[at + size_t(l)]);
        if (total > 256 || at + 17 + total > n) return false;
        std::memcpy(t.values, s + at + 17, total);
        t.defined = true;
        at += 17 + total;
      }
    } else if (m == 0xDD) {
      if (n != 2) return false;
      restart = be16(s);
    } else if (m == 0xDA) {
      if (n < 1) return false;
      auto scan = std::make_unique<Scan>();
      scan->count = s[0];
      if (scan->count < 1 || size_t(scan->count) > components || n != 4 + 2 * size_t(scan->count)) return false;
      for (int k = 0; k < scan->count; ++k) {
        int c = -1;
        for (size_t j = 0; j < components; ++j)
          if ((*set.blocks)[j].id == s[1 + 2 * k]) c = int(j);
        if (c < 0) return false;
        for (int j = 0; j < k; ++j)
          if (scan->comp[j] == c) return false;
        scan->comp[k] = c;
        const unsigned td = s[2 + 2 * k] >> 4, ta = s[2 + 2 * k] & 15;
        if (td > 3 || ta > 3) return false;
        scan->dcTable[k] = int(td);
        scan->acTable[k] = int(ta);
      }
      const int at = 1 + 2 * scan->count;
      scan->ss = s[at];
      scan->se = s[at + 1];
      scan->ah = s[at + 2] >> 4;
      scan->al = s[at + 2] & 15;
      const bool dc = scan->ss == 0;
      if (dc ? scan->se != 0 : (scan->count != 1 || scan->se < scan->ss || scan->se > 63)) return false;
      if (scan->al > 13 || (scan->ah != 0 && scan->ah != scan->al + 1)) return false;
      // The tables the scan decodes with, as they stand at its header.
      for (int k = 0; k < scan->count; ++k) {
        const bool needsDC = dc && scan->ah == 0, needsAC = !dc;
        int* slot = needsDC ? &scan->dcTable[k] : needsAC ? &scan->acTable[k] : nullptr;
        if (slot) {
          Huffman h;
          if (!derive(specs[needsDC ? 0 : 1][*slot], needsDC, h)) return false;
          set.tables.push_back(h);
          *slot = int(set.tables.size() - 1);
        }
      }
      scan->restart = restart;
      // The data runs to the next marker that is neither a stuffed byte nor a restart marker.
      size_t e = i + 2 + length;
      for (;;) {
        const void* ff = e + 1 < size ? std::memchr(d + e, 0xFF, size - 1 - e) : nullptr;
        if (!ff) return false;  // cut short
        e = size_t(static_cast<const uint8_t*>(ff) - d);
        const uint8_t next = d[e + 1];
        if (next == 0x00 || (next >= 0xD0 && next <= 0xD7)) {
          e += 2;
          continue;
        }
        break;
      }
      scan->begin = d + i + 2 + length;
      scan->end = d + e;
      set.scans.push_back(std::move(scan));
      i = e;
      continue;
    } else if (!set.scans.empty() && (m == 0xDB || m == 0xDC || (m >= 0xC0 && m <= 0xCF))) {
      return false;  // tables of quantisation or a frame after the first scan
    }
    i += 2 + length;
  }
  // Which earlier scans each scan must follow: those sharing a component and a coefficient.
  for (size_t b = 0; b < set.scans.size(); ++b)
    for (size_t a = 0; a < b; ++a) {
      const Scan& x = *set.scans[a];
      const Scan& y = *set.scans[b];
      bool shares = false;
      for (int j = 0; j < x.count; ++j)
        for (int k = 0; k < y.count; ++k) shares = shares || x.comp[j] == y.comp[k];
      if (shares && x.ss <= y.se && y.ss <= x.se) set.scans[b]->earlier.push_back(a);
    }
  return !set.scans.empty();
}

class Progress : public JPEGScanProgress {
 public:
  explicit Progress(const ScanSet& set) : set_(set) {}
  // Polls: waking on every row a scan finishes would cost more than it saves.
  bool waitFor(uint32_t rows) const override {
    rows = std::min(rows, set_.iMCURows);
    for (const auto& scan : set_.scans)
      while (scan->rowsDone.load(std::memory_order_acquire) < rows) std::this_thread::sleep_for(kPoll);
    return !set_.failed.load();
  }

 private:
  const ScanSet& set_;
};

class ScanDecoder {
 public:
  ScanDecoder(ScanSet& set, Scan& scan) : set_(set), scan_(scan), bits_{scan.begin, scan.end} {}

  bool run() {
    const bool interleaved = scan_.count > 1;
    std::vector<JPEGComponentBlocks>& blocks = *set_.blocks;
    uint32_t mcus = 0;
    for (uint32_t row = 0; row < set_.iMCURows; ++row) {
      if (!waitForEarlier(row)) return false;
      if (interleaved) {
        const uint32_t across = (set_.width + 8 * uint32_t(set_.hMax) - 1) / (8 * uint32_t(set_.hMax));
        for (uint32_t x = 0; x < across; ++x) {
          if (!restartIfDue(mcus++)) return false;
          for (int k = 0; k < scan_.count; ++k) {
            const JPEGComponentBlocks& c = blocks[size_t(scan_.comp[k])];
            for (int by = 0; by < c.v; ++by)
              for (int bx = 0; bx < c.h; ++bx) {
                const uint32_t r = row * uint32_t(c.v) + uint32_t(by), col = x * uint32_t(c.h) + uint32_t(bx);
                int16_t* b = r < c.heightInBlocks && col < c.widthInBlocks ? c.rows[r] + size_t(col) * 64 : spare_;
                if (!block(b, k)) return false;
              }
          }
        }
      } else {
        const JPEGComponentBlocks& c = blocks[size_t(scan_.comp[0])];
        const uint32_t first = row * uint32_t(c.v), last = std::min(first + uint32_t(c.v), c.heightInBlocks);
        for (uint32_t r = first; r < last; ++r)
          for (uint32_t col = 0; col < c.widthInBlocks; ++col) {
            if (!restartIfDue(mcus++)) return false;
            if (!block(c.rows[r] + size_t(col) * 64, 0)) return false;
          }
      }
      scan_.rowsDone.store(row + 1, std::memory_order_release);
      scan_.rowsDone.notify_all();
    }
    return bits_.drained() && bits_.p == scan_.end;
  }

 private:
  bool waitForEarlier(uint32_t row) {
    for (size_t a : scan_.earlier) {
      std::atomic<uint32_t>& done = set_.scans[a]->rowsDone;
      for (uint32_t seen; (seen = done.load(std::memory_order_acquire)) <= row;) done.wait(seen);
    }
    return !set_.failed.load(std::memory_order_relaxed);
  }

  bool restartIfDue(uint32_t mcu) {
    if (scan_.restart == 0 || mcu == 0 || mcu % scan_.restart != 0) return true;
    if (!bits_.drained()) return false;
    const uint8_t* m = bits_.p;
    if (bits_.end - m < 2 || m[0] != 0xFF || m[1] != 0xD0 + (restarts_ & 7)) return false;
    ++restarts_;
    bits_ = Bits{m + 2, scan_.end};
    std::fill(std::begin(predictor_), std::end(predictor_), 0);
    eobRun_ = 0;
    return true;
  }

  bool block(int16_t* b, int k) {
    if (scan_.ss == 0) return scan_.ah == 0 ? dcFirst(b, k) : dcRefine(b);
    return scan_.ah == 0 ? acFirst(b) : acRefine(b);
  }

  bool dcFirst(int16_t* b, int k) {
    bits_.ensure(32);
    const int s = bits_.decode(set_.tables[size_t(scan_.dcTable[k])]);
    if (s < 0 || s > 11) return false;
    const int32_t diff = s ? extend(bits_.take(s), s) : 0;
    int32_t& p = predictor_[k];
    p += diff;
    if (p < -32768 || p > 32767) return false;
    b[0] = int16_t(uint32_t(p) << scan_.al);
    return true;
  }

  bool dcRefine(int16_t* b) {
    if (bits_.bit()) b[0] = int16_t(b[0] | (1 << scan_.al));
    return true;
  }

  bool acFirst(int16_t* b) {
    if (eobRun_ > 0) {
      --eobRun_;
      return true;
    }
    const Huffman& t = set_.tables[size_t(scan_.acTable[0])];
    for (int k = scan_.ss; k <= scan_.se; ++k) {
      bits_.ensure(32);
      const int rs = bits_.decode(t);
      if (rs < 0) return false;
      const int r = rs >> 4, s = rs & 15;
      if (s) {
        k += r;
        if (k > scan_.se) return false;
        b[kNatural[k]] = int16_t(uint32_t(extend(bits_.take(s), s)) << scan_.al);
      } else if (r == 15) {
        k += 15;
      } else {
        eobRun_ = 1u << r;
        if (r) eobRun_ += bits_.take(r);
        --eobRun_;
        break;
      }
    }
    return true;
  }

  // Correction bits for the non-zero coefficients of a set of zig-zag positions, in their order:
  // each set bit raises its coefficient's magnitude by this precision's bit.
  void correct(int16_t* b, uint64_t positions, int16_t p1) {
    while (positions) {
      const int count = std::min(bitCount(positions), 16);
      bits_.ensure(count);
      const uint32_t corrections = bits_.take(count);
      for (int i = count - 1; i >= 0; --i) {
        int16_t* c = b + kNatural[__builtin_ctzll(positions)];
        positions &= positions - 1;
        const int16_t sign = int16_t(*c >> 15);  // 0 or -1
        const int16_t away = int16_t((p1 ^ sign) - sign);
        if ((corrections >> i & 1) && (*c & p1) == 0) *c = int16_t(*c + away);
      }
    }
  }

  bool acRefine(int16_t* b) {
    const int ss = scan_.ss, se = scan_.se;
    const int16_t p1 = int16_t(1 << scan_.al), m1 = int16_t(-1 * (1 << scan_.al));
    const uint64_t band = (se == 63 ? ~uint64_t(0) : (uint64_t(1) << (se + 1)) - 1) & (~uint64_t(0) << ss);
    // Which coefficients of the band are non-zero already, by zig-zag position.
    uint64_t nonZero = nonZeroZigzag(b) & band;
    const Huffman& t = set_.tables[size_t(scan_.acTable[0])];
    int k = ss;
    if (eobRun_ == 0) {
      for (; k <= se; ++k) {
        bits_.ensure(32);
        const int rs = bits_.decode(t);
        if (rs < 0) return false;
        const int r = rs >> 4, s = rs & 15;
        int16_t value = 0;
        if (s) {
          if (s != 1) return false;
          value = bits_.take(1) ? p1 : m1;
        } else if (r != 15) {
          eobRun_ = 1u << r;
          if (r) eobRun_ += bits_.take(r);
          break;
        }
        // Past r coefficients still zero to the next zero one (the end of the band if there is
        // none), correcting the non-zero ones on the way.
        uint64_t zeros = ~nonZero & band & (~uint64_t(0) << k);
        for (int i = 0; i < r; ++i) zeros &= zeros - 1;
        const int at = zeros ? __builtin_ctzll(zeros) : se + 1;
        const uint64_t before = at == 64 ? ~uint64_t(0) : (uint64_t(1) << at) - 1;
        correct(b, nonZero & before & (~uint64_t(0) << k), p1);
        k = at;
        if (value) {
          if (k > se) return false;
          b[kNatural[k]] = value;
          nonZero |= uint64_t(1) << k;
        }
      }
    }
    if (eobRun_ > 0) {
      // The rest of the band gets only correction bits.
      correct(b, k < 64 ? nonZero & (~uint64_t(0) << k) : 0, p1);
      --eobRun_;
    }
    return true;
  }

  ScanSet& set_;
  Scan& scan_;
  Bits bits_;
  int32_t predictor_[4] = {};
  uint32_t eobRun_ = 0;
  unsigned restarts_ = 0;
  int16_t spare_[64] = {};  // the blocks that only pad an interleaved row
};

}  // namespace

bool decodeProgressiveJPEGScans(const uint8_t* data, size_t size, uint32_t width, uint32_t height,
                                std::vector<JPEGComponentBlocks>& blocks, unsigned consumers,
                                const JPEGBlockConsumer& consume) {
  if (!data || width == 0 || height == 0 || blocks.empty() || blocks.size() > 4) return false;
  if (!consume) consumers = 0;
  ScanSet set;
  set.blocks = &blocks;
  set.width = width;
  set.height = height;
  for (const JPEGComponentBlocks& c : blocks) {
    if (c.h < 1 || c.h > 4 || c.v < 1 || c.v > 4 || c.rows.size() != c.heightInBlocks) return false;
    set.hMax = std::max(set.hMax, c.h);
    set.vMax = std::max(set.vMax, c.v);
  }
  set.iMCURows = (height + 8 * uint32_t(set.vMax) - 1) / (8 * uint32_t(set.vMax));
  if (!findScans(data, size, set)) return false;

  // A team takes the scans in file order: a scan only waits for scans taken before it, so the
  // earliest unfinished one always goes on.
  std::atomic<size_t> next{0};
  auto work = [&set, &next] {
    for (size_t i; (i = next.fetch_add(1)) < set.scans.size();) {
      Scan& scan = *set.scans[i];
      bool ok = !set.failed.load(std::memory_order_relaxed);
      if (ok) {
        auto decoder = std::make_unique<ScanDecoder>(set, scan);
        ok = decoder->run();
      }
      if (!ok) set.failed.store(true);
      // Finished or failed: nothing waits for it any longer.
      scan.rowsDone.store(set.iMCURows + 1, std::memory_order_release);
      scan.rowsDone.notify_all();
    }
  };
  const unsigned threads = std::min<unsigned>({unsigned(set.scans.size()), kMaxThreads,
                                               std::max(3u, std::thread::hardware_concurrency())});
  // The consumers only wait for scans, never the other way round.
  const Progress progress(set);
  std::vector<char> consumed(consumers, 0);
  std::vector<std::thread> beside;
  for (unsigned k = 0; k < consumers && consume; ++k) {
    try {
      beside.emplace_back([&, k] { consumed[k] = consume(k, progress); });
    } catch (const std::system_error&) {
      break;  // the rest run once the scans are done
    }
  }
  std::vector<std::thread> team;
  for (unsigned t = 1; t < threads; ++t) {
    try {
      team.emplace_back(work);
    } catch (const std::system_error&) {
      break;  // fewer threads: the order still guarantees progress
    }
  }
  work();
  for (std::thread& t : team) t.join();
  for (unsigned k = unsigned(beside.size()); k < consumers && consume; ++k) consumed[k] = consume(k, progress);
  for (std::thread& t : beside) t.join();
  return !set.failed.load() && std::all_of(consumed.begin(), consumed.end(), [](char c) { return c != 0; });
}
