// Tests of the CIE tables, chromaticity, colour temperature and spectra against published values
// (CIE 15 tables, CIE 1 nm observer, sRGB matrix of IEC 61966-2-1, illuminant A and D65 whites).
#include "LWCIETables.h"
#include "LWChromaticity.h"
#include "LWColorTemperature.h"
#include "LWSpectra.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace {

// The white in kD65XYZ gives x = 0.95047 / 3.0393 = 0.31273, about 1.7e-5 away from this rounded
// value, so tests that compare the two need a tolerance of at least 2e-5.
constexpr double kD65x = 0.31271, kD65y = 0.32902;
const ColorRecord kD65XYZ{{0.95047, 1.0, 1.08883, 1.0}};
const ColorRecord kAXYZ{{1.09850, 1.0, 0.35585, 1.0}};  // illuminant A, 2° observer

TEST(CIETables, HoldThePublishedValues) {
  // The table has 1 nm rows, so a row's index is its wavelength minus 360: row 195 is 555 nm and
  // row 470 is 830 nm.
  EXPECT_EQ(LWCIE1931Observer2[0][0], 360.0);
  EXPECT_EQ(LWCIE1931Observer2[470][0], 830.0);
  EXPECT_EQ(LWCIE1931Observer2[195][2], 1.0);      // y-bar(555)
  EXPECT_EQ(LWCIE1931Observer2[240][1], 1.0622);   // x-bar(600)
  // Between the 5 nm rows: the CIE's own 1 nm values.
  EXPECT_NEAR(LWCIE1931Observer2[196][2], 0.9998567, 1e-4);
  // Rows 82 and 86 are 442 nm and 446 nm, near peaks of x-bar and z-bar, where straight lines
  // between 5 nm rows would cut the curve by more than this tolerance.
  EXPECT_NEAR(LWCIE1931Observer2[82][1], 0.3501474, 1e-4);
  EXPECT_NEAR(LWCIE1931Observer2[86][3], 1.7829682, 1e-4);
  EXPECT_NEAR(LWCIE1931Observer2[343][2], 0.003354219, 1e-6);
  for (size_t i = 0; i < LWCIE1931Observer2Rows; ++i) {
    // A wavelength can stand in for a row index only while the first column has no gap or repeat.
    EXPECT_EQ(LWCIE1931Observer2[i][0], 360.0 + double(i));
    for (int k = 1; k < 4; ++k) EXPECT_GE(LWCIE1931Observer2[i][k], 0.0);
  }
  EXPECT_EQ(LWCIE1964Observer10[0][0], 380.0);
  EXPECT_EQ(LWCIE1964Observer10[80][0], 780.0);
  // This table starts at 300 nm in 5 nm steps, so row 52 is 300 + 5 * 52 = 560 nm. There the mean
  // component is 100 and the other two are 0, so each daylight mixture has the same value at 560
  // nm whatever its weights.
  const double s560[3] = {LWCIEDaylightComponents[52][1], LWCIEDaylightComponents[52][2], LWCIEDaylightComponents[52][3]};
  EXPECT_EQ(LWCIEDaylightComponents[52][0], 560.0);
  EXPECT_EQ(s560[0], 100.0);
  EXPECT_EQ(s560[1], 0.0);
  EXPECT_EQ(s560[2], 0.0);
  EXPECT_EQ(LWCIEDaylightComponents[0][1], 0.04);
  EXPECT_EQ(LWCIEDaylightComponents[0][2], 0.02);
  EXPECT_EQ(LWCIEIlluminantA[52][1], 100.0);
  EXPECT_NEAR(LWCIEIlluminantA[0][1], 0.930483, 1e-6);
  EXPECT_EQ(LWCIEIlluminantA[96][0], 780.0);
  EXPECT_NEAR(LWCIEIlluminantD65[52][1], 100.0, 1e-9);
  EXPECT_NEAR(LWCIEIlluminantD65[0][1], 0.0341, 1e-9);
  // Spectral locus at 520 nm and 700 nm.
  EXPECT_NEAR(LWCIESpectralLocus[160][1], 0.074302, 2e-6);
  EXPECT_NEAR(LWCIESpectralLocus[160][2], 0.833803, 2e-6);
  EXPECT_NEAR(LWCIESpectralLocus[340][1], 0.734690, 2e-6);
  EXPECT_EQ(LWRobertsonIsotemperatureLines[19][1], 0.24792);  // the corrected misprint
  // The last line lies at 600 reciprocal megakelvins, which is 1e6 / 600 = 1666.7 K, the low end
  // of the range that LWIsCCTInRange accepts below.
  EXPECT_EQ(LWRobertsonIsotemperatureLines[30][0], 600.0);
}

TEST(Chromaticity, CoordinatesAndUniformScales) {
  const LWxy d65 = LWChromaticityOfXYZ(kD65XYZ);
  EXPECT_NEAR(d65.x, kD65x, 2e-5);
  EXPECT_NEAR(d65.y, kD65y, 2e-5);
  // X + Y + Z is 0 here, so x and y cannot be had by division; black gets the equal-energy point
  // (1/3, 1/3) instead of NaN.
  const LWxy black = LWChromaticityOfXYZ(ColorRecord{{0, 0, 0, 1}});
  EXPECT_DOUBLE_EQ(black.x, 1.0 / 3.0);
  EXPECT_DOUBLE_EQ(LWXYZToxyY(ColorRecord{{0, 0, 0, 1}})[2], 0.0);
  const auto xyz = LWxyYToXYZ(kD65x, kD65y, 1.0);
  EXPECT_NEAR(xyz[0], kD65XYZ.c[0], 1e-4);
  EXPECT_NEAR(xyz[2], kD65XYZ.c[2], 1e-4);
  // X is x * Y / y, so y = 0 must be caught before the division and gives zeros, here and in the
  // pointer form below.
  EXPECT_EQ(LWxyYToXYZ(0.3, 0.0, 1.0)[0], 0.0);
  double X, Y, Z;
  LWGetXYZFromChromaticity(&X, &Y, &Z, 0.3, 0.0);
  EXPECT_EQ(X + Y + Z, 0.0);

  // D65 in CIE 1976 UCS: (0.1978, 0.4683); CIE 1960 v is two thirds of v'.
  const LWuv up = LWxyToUV1976(kD65x, kD65y);
  EXPECT_NEAR(up.u, 0.1978, 1e-4);
  EXPECT_NEAR(up.v, 0.4683, 1e-4);
  const LWuv u60 = LWxyToUV1960(kD65x, kD65y);
  // Both diagrams divide by the same -2x + 12y + 3, with 6y above it for v and 9y for v', hence
  // the exact factor of 2/3.
  EXPECT_NEAR(u60.v, up.v * 2.0 / 3.0, 1e-12);
  EXPECT_NEAR(LWUV1960ToUV1976(u60.u, u60.v).v, up.v, 1e-12);
  const LWxy back60 = LWUV1960Toxy(u60.u, u60.v), back76 = LWUV1976Toxy(up.u, up.v);
  EXPECT_NEAR(back60.x, kD65x, 1e-12);
  EXPECT_NEAR(back76.y, kD65y, 1e-12);
}

// The order is x, y of red, green, blue and then white.
const LWPrimariesAndWhite kSRGB = {0.64, 0.33, 0.30, 0.60, 0.15, 0.06, 0.3127, 0.3290};

TEST(Chromaticity, RowsFromChromaticitiesGiveTheSRGBMatrix) {
  double out[12];
  LWRGBToXYZRowsFromChromaticities(kSRGB.data(), out);
  // The XYZ of one primary lies together, so these are the columns of the usual printed matrix,
  // red first. The white follows in out[9] to out[11], scaled to Y = 1: 0.3127 / 0.3290 = 0.9505.
  const double expected[9] = {0.4124, 0.2126, 0.0193, 0.3576, 0.7152, 0.1192, 0.1805, 0.0722, 0.9505};
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(out[i], expected[i], 2e-4) << i;
  EXPECT_NEAR(out[9], 0.9505, 1e-4);
  EXPECT_EQ(out[10], 1.0);

  const LWPrimariesAndWhite flat = {0.3, 0.3, 0.3, 0.3, 0.2, 0.1, 0.3127, 0.3290};
  // Red and green coincide in flat, so the system has no solution. The -7 marks show that the
  // primaries' rows are left alone in that case, while the white is still written.
  for (double& v : out) v = -7.0;
  testing::internal::CaptureStderr();
  LWRGBToXYZRowsFromChromaticities(flat.data(), out);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "zero pivot found in line:1\n");
  EXPECT_EQ(out[0], -7.0);
  EXPECT_NEAR(out[9], 0.9505, 1e-4);

  const auto xyz = LWXYZOfPrimariesAndWhite(kSRGB);
  // Each colour is scaled to Y = 1, so red's X is x / y. The way back divides by the sum, and the
  // scale drops out.
  EXPECT_NEAR(xyz[0], 0.64 / 0.33, 1e-12);
  double xy[8];
  LWChromaticitiesFromXYZArray(xyz.data(), xy);
  for (int i = 0; i < 8; ++i) EXPECT_NEAR(xy[i], kSRGB[i], 1e-12);
}

TEST(Chromaticity, SpectralLocus) {
  // The points lie close to the edges: at x = 0.3 the line of purples passes near y = 0.063, so y
  // = 0.05 is outside, while at x = 0.2 it passes near 0.017 and y = 0.05 is inside. NaN must
  // count as outside.
  const struct {
    double x, y;
    bool inside;
  } cases[] = {
      {kD65x, kD65y, true}, {0.8, 0.1, false}, {0.3, 0.05, false}, {0.2, 0.05, true},
      {0.05, 0.83, false},    {0.7, 0.29, true}, {0.05, 0.3, true},  {std::nan(""), 0.3, false},
  };
  for (const auto& c : cases) EXPECT_EQ(LWIsInsideSpectralLocus(c.x, c.y), c.inside) << c.x << ", " << c.y;
  EXPECT_TRUE(LWChromaticitiesInsideLocus(kSRGB));
  // ProPhoto's blue primary lies outside.
  EXPECT_FALSE(LWChromaticitiesInsideLocus({0.7347, 0.2653, 0.1596, 0.8404, 0.0366, 0.0001, 0.3457, 0.3585}));
}

TEST(Chromaticity, PlausibleColorSpaces) {
  double rows[12];
  LWRGBToXYZRowsFromChromaticities(kSRGB.data(), rows);
  const auto rec = [&](int k) { return ColorRecord{{rows[3 * k], rows[3 * k + 1], rows[3 * k + 2], 1}}; };
  EXPECT_TRUE(LWIsPlausibleColorSpace(rec(0), rec(1), rec(2), rec(3)));
  // The primaries add up to a D65 white, so a white of illuminant A contradicts them.
  EXPECT_FALSE(LWIsPlausibleColorSpace(rec(0), rec(1), rec(2), kAXYZ));
  // sRGB adapted to D50 (Bradford, as ICC profiles hold it): judged by the white's temperature.
  const ColorRecord r{{0.4361, 0.2225, 0.0139, 1}}, g{{0.3851, 0.7169, 0.0971, 1}}, b{{0.1431, 0.0606, 0.7141, 1}};
  // These primaries add up to (0.9643, 1.0, 0.8251), which is not the D65 white passed in, so a
  // check of the sum alone would refuse the space.
  EXPECT_TRUE(LWIsPlausibleColorSpace(r, g, b, kD65XYZ));
  EXPECT_FALSE(LWIsPlausibleColorSpace(r, g, b, ColorRecord{{0, 0, 0, 1}}));
}

TEST(ColorTemperature, D65AndIlluminantA) {
  // D65 has a correlated colour temperature of about 6504 K.
  EXPECT_NEAR(LWCCTFromxy(LWCCTMcCamy, kD65x, kD65y), 6504.0, 1.0);
  EXPECT_NEAR(LWCCTFromxy(LWCCTHernandezAndres, kD65x, kD65y), 6504.0, 5.0);
  EXPECT_NEAR(LWCCTFromxy(LWCCTRobertsonMethod, kD65x, kD65y), 6504.0, 2.0);
  EXPECT_NEAR(LWCCTRobertson(kD65XYZ), 6504.0, 2.0);
  // Illuminant A: 2856 K.
  EXPECT_NEAR(LWCCTRobertson(kAXYZ), 2856.0, 2.0);
  EXPECT_NEAR(LWCCTFromxy(LWCCTMcCamy, 0.44757, 0.40745), 2856.0, 3.0);
  // 0 means that no temperature could be found; it covers black, NaN and colours beyond the
  // isotemperature lines.
  EXPECT_EQ(LWCCTRobertson(ColorRecord{{0, 0, 0, 1}}), 0.0);
  EXPECT_EQ(LWCCTRobertson(ColorRecord{{std::nan(""), 1, 1, 1}}), 0.0);
  EXPECT_EQ(LWCCTRobertson(ColorRecord{{0.1, 0.01, 5.0, 1}}), 0.0);  // far beyond the table

  EXPECT_TRUE(LWIsCCTInRange(1666.7));
  EXPECT_FALSE(LWIsCCTInRange(1666.6));
  EXPECT_FALSE(LWIsCCTInRange(1e6));
}

TEST(ColorTemperature, PlanckianAndDaylightLoci) {
  const LWxy a = LWPlanckianxyKim(2856.0);
  EXPECT_NEAR(a.x, 0.44757, 5e-4);
  EXPECT_NEAR(a.y, 0.40745, 5e-4);
  const LWxy k65 = LWPlanckianxyKim(6500.0);
  EXPECT_NEAR(k65.x, 0.3135, 1e-3);
  EXPECT_NEAR(k65.y, 0.3237, 1e-3);
  // The first two values lie just outside the fit's range of 1667 K to 25000 K. NaN compares false
  // with both limits, so the range check has to refuse it explicitly or by its form.
  for (double T : {1666.0, 25001.0, std::nan("")}) {
    const LWxy none = LWPlanckianxyKim(T);
    EXPECT_EQ(none.x, 0.0);
    EXPECT_EQ(none.y, 0.0);
  }
  const LWuv uv = LWPlanckianUVKrystek(2856.0);
  // These are illuminant A's CIE 1960 coordinates: u = 4 * 0.44757 / 6.99426 = 0.25596, where
  // 6.99426 is -2x + 12y + 3.
  EXPECT_NEAR(uv.u, 0.25596, 2e-4);
  EXPECT_NEAR(uv.v, 0.34953, 2e-4);

  const LWxy d = LWDaylightxyFromCCT(6500.0);
  EXPECT_NEAR(d.x, kD65x, 1e-4);
  EXPECT_NEAR(d.y, kD65y, 2e-4);
  const LWxy d50 = LWDaylightxyFromCCT(5000.0);
  EXPECT_NEAR(d50.x, 0.34567, 2e-4);
  EXPECT_NEAR(d50.y, 0.35850, 2e-4);
  // The daylight locus starts at 4000 K and ends at 25000 K, so 3000 K is refused here although
  // the Planckian fit takes it.
  EXPECT_EQ(LWDaylightxyFromCCT(3000.0).x, 0.0);
  EXPECT_EQ(LWDaylightxyFromCCT(30000.0).y, 0.0);
}

TEST(Spectra, DaylightSpectra) {
  const auto all = LWDaylightSpectrum(300, 830, 5, kD65x, kD65y);
  // Both ends are included: (830 - 300) / 5 + 1 = 107 samples, and index 52 is 560 nm, where the
  // spectrum is scaled to 1.
  ASSERT_EQ(all.size(), 107u);
  EXPECT_EQ(all[52].wavelength, 560u);
  EXPECT_DOUBLE_EQ(all[52].value, 1.0);
  // The published D65 table is this daylight (it was made with rounded M1 and M2).
  for (size_t i = 0; i < all.size(); ++i) {
    // The fixed 0.05 carries the comparison where the table is near 0, as at 300 nm; the 1 % part
    // carries it elsewhere.
    EXPECT_NEAR(100.0 * all[i].value, LWCIEIlluminantD65[i][1], 0.05 + 0.01 * LWCIEIlluminantD65[i][1]) << all[i].wavelength;
  }
  const ColorRecord white = LWXYZOfSpectrum(LWDaylightSpectrum(360, 830, 5, kD65x, kD65y));
  EXPECT_NEAR(white.c[0], kD65XYZ.c[0], 1.5e-3);
  EXPECT_NEAR(white.c[2], kD65XYZ.c[2], 1.5e-3);

  const auto coarse = LWDaylightSpectrum(380, 780, 10, kD65x, kD65y);
  ASSERT_EQ(coarse.size(), 41u);
  for (size_t i = 0; i < coarse.size(); ++i) EXPECT_EQ(coarse[i].wavelength, 380 + 10 * i);
  EXPECT_EQ(LWDaylightSpectrumForCCT(300, 830, 5, 6500.0).size(), 107u);
  EXPECT_TRUE(LWDaylightSpectrumForCCT(300, 830, 5, 3000.0).empty());

  // Nothing, never a crash, for impossible requests.
  const struct {
    // In order: no step, no start, a start before and an end after the table, an empty and a
    // reversed range, a start between the 5 nm rows, and a step that leaves them.
    unsigned start, end, step;
  } bad[] = {{300, 830, 0}, {0, 830, 5}, {295, 830, 5}, {300, 835, 5}, {400, 400, 5}, {500, 400, 5}, {302, 800, 5}, {300, 800, 7}};
  for (const auto& b : bad) EXPECT_TRUE(LWDaylightSpectrum(b.start, b.end, b.step, kD65x, kD65y).empty()) << b.start << " " << b.step;
  EXPECT_TRUE(LWDaylightSpectrum(300, 830, 5, std::nan(""), kD65y).empty());
}

TEST(Spectra, BlackbodySpectraAndTheirWhite) {
  const auto s = LWBlackbodySpectrum(400, 700, 10, 5000.0);
  ASSERT_EQ(s.size(), 31u);
  EXPECT_EQ(s[16].wavelength, 560u);
  EXPECT_DOUBLE_EQ(s[16].value, 1.0);
  EXPECT_TRUE(LWBlackbodySpectrum(400, 1001, 1, 5000.0).empty());
  for (double T : {0.0, -5.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
    EXPECT_TRUE(LWBlackbodySpectrum(400, 700, 10, T).empty()) << T;
    EXPECT_EQ(LWXYZOfBlackbody(T).c[1], 0.0) << T;
  }
  EXPECT_TRUE(LWBlackbodySpectrum(400, 700, 0, 5000.0).empty());
  EXPECT_TRUE(LWBlackbodySpectrum(0, 700, 10, 5000.0).empty());

  // Illuminant A is a blackbody of 2848 K under the old radiation constant 1.435e-2.
  const double TA = 2848.0 * 1.4387769599838155e-2 / 1.435e-2;
  // TA comes to about 2855.5 K. Planck's exponent depends on c2 / T, so scaling T with the
  // constant keeps the spectrum's shape.
  const ColorRecord a = LWXYZOfBlackbody(TA);
  EXPECT_NEAR(a.c[0], kAXYZ.c[0], 1.5e-3);
  EXPECT_NEAR(a.c[2], kAXYZ.c[2], 1.5e-3);
  EXPECT_EQ(a.c[3], 1.0);
  // The same white through the other route, from 1 nm samples, checks that spectrum and
  // integration agree.
  const ColorRecord sampled = LWXYZOfSpectrum(LWBlackbodySpectrum(360, 830, 1, TA));
  EXPECT_NEAR(sampled.c[0], kAXYZ.c[0], 1.5e-3);
}

TEST(Spectra, IntegrationStaysInsideTheTables) {
  std::vector<SpectrumSample> flat;
  for (uint32_t w = 360; w <= 830; ++w) flat.push_back({w, 1.0});
  const ColorRecord e = LWXYZOfSpectrum(flat);
  EXPECT_EQ(e.c[1], 1.0);
  // A flat spectrum is the equal-energy white, so once Y is scaled to 1, X and Z come out near 1
  // too.
  EXPECT_NEAR(e.c[0], 1.0, 1e-3);
  EXPECT_NEAR(e.c[2], 1.0, 1e-3);
  EXPECT_EQ(e.c[3], 1.0);

  // The wild wavelength sits between valid ends, so checking only the first and last sample would
  // let it index outside the observer table. With Y = 0 there is nothing to scale by.
  const std::vector<SpectrumSample> cases[] = {
      {},
      {{560, 1.0}},
      {{355, 1.0}, {560, 1.0}},
      {{560, 1.0}, {831, 1.0}},
      {{400, 1.0}, {5000, 1.0}, {700, 1.0}},  // a wild wavelength inside the spectrum
      {{400, 0.0}, {500, 0.0}},               // Y integrates to 0
  };
  for (const auto& c : cases) {
    const ColorRecord r = LWXYZOfSpectrum(c);
    // The sum includes the fourth component, so a failure is all zeros, while a valid white has 1
    // there.
    EXPECT_EQ(r.c[0] + r.c[1] + r.c[2] + r.c[3], 0.0) << c.size();
  }
  EXPECT_EQ(LWXYZOfSpectrum(nullptr, 10).c[1], 0.0);
}

}  // namespace
