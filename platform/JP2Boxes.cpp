// JP2 box surgery: walks the top-level boxes, rebuilds the header superbox ('jp2h') with the
// image header, a colour box of method 2 (the ICC profile) and a display-resolution box.
#include "JP2Boxes.h"

#include <cmath>
#include <cstring>

namespace {

// Reads and rewrites JP2 files as nested lists of byte ranges. One walker splits any range into
// boxes, and both public functions use it first on the whole file, then on the header superbox,
// and for reading once more inside the resolution box. Positions are always counted from the start
// of the file, so a range found at one level can be passed straight to the next. Writing works
// from the inside out: a box's content is finished before its length goes in front of it.
struct Box {
  uint32_t type;
  size_t start;    // first byte of the box
  size_t content;  // first byte after the header
  size_t end;      // one past the last byte
};

// Each character passes through uint8_t so that one above 0x7F cannot spread its sign into the
// higher bytes.
constexpr uint32_t fourcc(const char s[5]) {
  return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) | (uint32_t(uint8_t(s[2])) << 8) |
         uint32_t(uint8_t(s[3]));
}

uint32_t be32(const uint8_t* p) { return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]; }
uint16_t be16(const uint8_t* p) { return uint16_t((p[0] << 8) | p[1]); }

// The boxes in [begin, end); empty when one of them does not fit.
std::vector<Box> boxes(const uint8_t* d, size_t begin, size_t end) {
  std::vector<Box> out;
  size_t at = begin;
  while (at < end) {
    // Leftover bytes too few for a header spoil the whole list, not just the last box.
    if (end - at < 8) return {};
    uint64_t length = be32(d + at);
    const uint32_t type = be32(d + at + 4);
    size_t header = 8;
    // Length 1 means that the real length follows the type as 64 bits, making the header 16 bytes
    // long; length 0 means that the box runs to the end of the range.
    if (length == 1) {
      if (end - at < 16) return {};
      length = (uint64_t(be32(d + at + 8)) << 32) | be32(d + at + 12);
      header = 16;
    } else if (length == 0) {
      length = end - at;
    }
    // A length below the header size could leave at where it is and loop forever. Comparing with
    // the room left, instead of adding to at, cannot overflow.
    if (length < header || length > end - at) return {};
    out.push_back({type, at, at + header, at + size_t(length)});
    at += size_t(length);
  }
  return out;
}

void put32(std::vector<uint8_t>& v, uint32_t x) {
  for (int s = 24; s >= 0; s -= 8) v.push_back(uint8_t(x >> s));
}
void put16(std::vector<uint8_t>& v, uint16_t x) {
  v.push_back(uint8_t(x >> 8));
  v.push_back(uint8_t(x));
}
void putBox(std::vector<uint8_t>& v, uint32_t type, const std::vector<uint8_t>& content) {
  // The length counts its own four bytes and the type: 10 bytes of content give 18.
  put32(v, uint32_t(content.size() + 8));
  put32(v, type);
  v.insert(v.end(), content.begin(), content.end());
}

// Pixels per metre as numerator / denominator * 10^exponent, the numerator within 16 bits.
void resolutionParts(double dpi, uint16_t* n, int8_t* e) {
  // 300 dpi is 11811.02 pixels per metre; one division leaves 1181.102 with exponent 1, stored as
  // 11811 over 10. Below 6553.5, ten times the value still rounds to at most 65535. A resolution
  // that is not a positive number counts as 72 dpi.
  double ppm = std::isfinite(dpi) && dpi > 0 ? dpi / 0.0254 : 72 / 0.0254;
  int exponent = 0;
  while (ppm >= 6553.5 && exponent < 100) {
    ppm /= 10;
    ++exponent;
  }
  *n = uint16_t(std::lround(ppm * 10));
  *e = int8_t(exponent);
}

}  // namespace

std::optional<std::vector<uint8_t>> jp2WithProfileAndResolution(const std::vector<uint8_t>& jp2,
                                                                const std::vector<uint8_t>& icc, double xdpi,
                                                                double ydpi) {
  const std::vector<Box> top = boxes(jp2.data(), 0, jp2.size());
  std::vector<uint8_t> out;
  out.reserve(jp2.size() + icc.size() + 64);
  bool header = false;
  for (const Box& b : top) {
    if (b.type != fourcc("jp2h")) {
      // Other boxes are copied byte for byte, header included, and keep their order.
      out.insert(out.end(), jp2.begin() + long(b.start), jp2.begin() + long(b.end));
      continue;
    }
    header = true;
    std::vector<uint8_t> content;
    for (const Box& inner : boxes(jp2.data(), b.content, b.end)) {
      // The old colour and resolution boxes are left out, so that the ones added below do not
      // compete with them.
      if (inner.type == fourcc("colr") || inner.type == fourcc("res ")) continue;
      content.insert(content.end(), jp2.begin() + long(inner.start), jp2.begin() + long(inner.end));
    }
    if (!icc.empty()) {
      std::vector<uint8_t> colr = {2, 0, 0};  // method 2: restricted ICC profile
      colr.insert(colr.end(), icc.begin(), icc.end());
      putBox(content, fourcc("colr"), colr);
    } else {
      putBox(content, fourcc("colr"), {1, 0, 0, 0, 0, 0, 16});  // enumerated sRGB
    }
    std::vector<uint8_t> resd;
    uint16_t vn, hn;
    int8_t ve, he;
    resolutionParts(ydpi, &vn, &ve);
    resolutionParts(xdpi, &hn, &he);
    // Vertical comes before horizontal, in the fractions as in the exponents. The 10 undoes the
    // factor of ten in the numerators.
    put16(resd, vn); put16(resd, 10); put16(resd, hn); put16(resd, 10);
    resd.push_back(uint8_t(ve));
    resd.push_back(uint8_t(he));
    std::vector<uint8_t> res;
    putBox(res, fourcc("resd"), resd);
    putBox(content, fourcc("res "), res);
    putBox(out, fourcc("jp2h"), content);
  }
  if (!header || top.empty()) return std::nullopt;
  return out;
}

std::optional<std::pair<double, double>> jp2Resolution(const uint8_t* data, size_t size) {
  if (!data) return std::nullopt;
  for (const Box& b : boxes(data, 0, size)) {
    if (b.type != fourcc("jp2h")) continue;
    for (const Box& inner : boxes(data, b.content, b.end)) {
      if (inner.type != fourcc("res ")) continue;
      std::optional<std::pair<double, double>> capture;
      for (const Box& r : boxes(data, inner.content, inner.end)) {
        // Ten bytes hold two 16-bit fractions and two exponent bytes; a shorter box is passed
        // over.
        if ((r.type != fourcc("resd") && r.type != fourcc("resc")) || r.end - r.content < 10) continue;
        const uint8_t* p = data + r.content;
        const double vd = be16(p + 2), hd = be16(p + 6);
        if (vd == 0 || hd == 0) continue;
        // The exponent is signed, hence int8_t. 11811 / 10 * 10^1 * 0.0254 gives 299.9994, so 300
        // dpi comes back very slightly changed.
        const double v = be16(p) / vd * std::pow(10.0, int8_t(p[8])) * 0.0254;
        const double h = be16(p + 4) / hd * std::pow(10.0, int8_t(p[9])) * 0.0254;
        // Written as a negation so that NaN would be refused along with zero.
        if (!(v > 0) || !(h > 0) || !std::isfinite(v) || !std::isfinite(h)) continue;
        if (r.type == fourcc("resd")) return std::pair{h, v};
        // Only remembered, since a display resolution may still follow in the same box and wins.
        capture = std::pair{h, v};
      }
      if (capture) return capture;
    }
  }
  return std::nullopt;
}
