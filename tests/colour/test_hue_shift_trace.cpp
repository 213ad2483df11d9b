// The one-pixel hue-shift trace on standard error: its lines per model, unselected pixels,
// unsupported models and the premultiplied line.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "BitmapImageRep+HueShiftTrace.h"
#include "HueShiftFixtures.h"

using namespace hsfix;

namespace {

// Runs the trace on pictures of one pixel and checks the text it writes to standard error.
// traceLines normalises its own copy of the parameters, so tests pass bounds in turns, and it
// flushes standard error before collecting the captured text and splitting it into lines. nth then
// picks a line by its prefix, counting from 0: for a model's own record, 0 is the one before the
// shift and 1 the one after.
std::vector<std::string> traceLines(const BitmapImageRep& rep, HueShiftParameters p, uint64_t x, uint64_t y) {
  LWNormalizeHueShiftParameters(&p);
  testing::internal::CaptureStderr();
  debugHueShift(rep, p, x, y);
  std::fflush(stderr);
  std::istringstream in(testing::internal::GetCapturedStderr());
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The line after the n-th line starting with prefix, or "".
std::string nth(const std::vector<std::string>& lines, const std::string& prefix, int n) {
  // The count n goes down only on a line that has the prefix, because && skips n-- for the others.
  for (const std::string& l : lines)
    if (l.rfind(prefix, 0) == 0 && n-- == 0) return l;
  return "";
}

std::shared_ptr<BitmapImageRep> onePixel(uint16_t r, uint16_t g, uint16_t b, bool alpha = false, bool premultiplied = false) {
  auto rep = BitmapImageRep::create(layout(1, 1, 8, alpha, premultiplied), nullptr);
  // Samples are given as 16 bits with the byte value in the high half, so 0xff00 stands for 255.
  // Alpha is always full.
  const uint16_t v[4] = {r, g, b, 0xff00};
  setPixel(*rep, 0, 0, v);
  return rep;
}

}  // namespace

TEST(HueShiftTrace, HeadingsAndUnsupportedModel) {
  auto rep = onePixel(0xff00, 0, 0);
  HueShiftParameters p = parametersFor(*rep, 7);
  const auto lines = traceLines(*rep, p, 0, 0);
  // Exactly four lines: an unsupported model ends the trace before any colour record or an
  // "After:" heading.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], std::string(40, '-'));
  EXPECT_EQ(lines[1], "Before:");
  EXPECT_EQ(lines[2], "x,y: 0, 0");
  EXPECT_EQ(lines[3], "Unsupported color mode: 7");
}

// An unselected pixel (blue, outside the 0.1..0.45 hue range) prints the same record before and after.
TEST(HueShiftTrace, UnselectedPixelIsUnchanged) {
  auto rep = onePixel(0x2000, 0x3000, 0xe000);
  const struct {
    uint64_t model;
    const char* prefix;
  } cases[] = {{0, "LCh:"}, {1, "LCh:"}, {2, "hcl:"}, {3, "hsb:"}, {4, "hsl:"}};
  for (const auto& k : cases) {
    const auto lines = traceLines(*rep, parametersFor(*rep, k.model), 0, 0);
    // This check must come first: if both records were missing, nth would return two equal empty
    // strings and the comparison below would pass.
    ASSERT_FALSE(nth(lines, k.prefix, 1).empty()) << k.model;
    EXPECT_EQ(nth(lines, k.prefix, 0), nth(lines, k.prefix, 1)) << k.model;
    EXPECT_NE(std::find(lines.begin(), lines.end(), "After:"), lines.end());
  }
}

// sRGB red in LCh(uv): Luv (53.24, 175.01, 37.76), and its bytes come back when nothing moves it.
TEST(HueShiftTrace, RedThroughLChuv) {
  auto rep = onePixel(0xff00, 0, 0);
  HueShiftParameters p = parametersFor(*rep, 0);
  // Red's hue here is atan2(37.76, 175.01), about 12 degrees or 0.034 turns, far from this range.
  p.hueLowerFalloff = 0.5, p.hueLower = 0.5, p.hueUpper = 0.6, p.hueUpperFalloff = 0.6;  // red unselected
  const auto lines = traceLines(*rep, p, 0, 0);
  double L, u, v;
  ASSERT_EQ(std::sscanf(nth(lines, "Luv:", 0).c_str(), "Luv: %lf, %lf, %lf", &L, &u, &v), 3);
  EXPECT_NEAR(L, 53.2408, 0.01);
  EXPECT_NEAR(u, 175.0151, 0.05);
  EXPECT_NEAR(v, 37.7564, 0.05);
  EXPECT_EQ(lines.front(), std::string(40, '-'));
  EXPECT_EQ(nth(lines, "rgb: ", 0), "rgb: 255, 0, 0, 255 gamma chars");
  EXPECT_EQ(lines.back(), "rgb: 255, 0, 0, 255 gamma chars");
  for (const std::string& l : lines) EXPECT_EQ(l.find("premultiplied alpha"), std::string::npos);
}

TEST(HueShiftTrace, PremultipliedLineOnlyForPremultipliedAlpha) {
  struct Case {
    bool alpha, premultiplied, line;
  };
  // Alpha is 255 in each case, so premultiplying changes no number; the extra line must depend on
  // the picture's format alone.
  for (const Case& k : {Case{false, false, false}, Case{true, false, false}, Case{true, true, true}}) {
    auto rep = onePixel(0x8000, 0x4000, 0x2000, k.alpha, k.premultiplied);
    const auto lines = traceLines(*rep, parametersFor(*rep, 1), 0, 0);
    ASSERT_FALSE(nth(lines, "rgb: ", 0).empty());
    bool found = false;
    for (const std::string& l : lines) found |= l.find("with premultiplied alpha") != std::string::npos;
    EXPECT_EQ(found, k.line) << k.alpha << k.premultiplied;
  }
}

TEST(HueShiftTrace, DeviceModelsEndWithTheScaledRGB) {
  auto rep = onePixel(0xcc00, 0x9900, 0x3300);  // orange, inside the hue range
  for (uint64_t model : {2u, 3u, 4u}) {
    const auto lines = traceLines(*rep, parametersFor(*rep, model), 0, 0);
    // Guards the index below, since size() - 2 is unsigned and would wrap round on a shorter
    // trace.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_NE(lines[lines.size() - 2].find(" unscaled"), std::string::npos) << model;
    EXPECT_NE(lines.back().find(" scaled to gamut"), std::string::npos) << model;
  }
}
