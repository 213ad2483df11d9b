// Matrix algebra, chromatic adaptation, the working-space tables and the RGB-to-XYZ
// matrices of chromaticities and ICC profiles, against published matrices.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "LWCIEConversions.h"
#include "LWColorSpaceMatrices.h"
#include "TestProfiles.h"

namespace {

// sRGB (IEC 61966-2-1 primaries, D65 white 0.95047, 1, 1.08883) and Adobe RGB (1998),
// linear RGB to XYZ as published by B. Lindbloom. (The standard's own four-decimal table has
// 0.9505 for the last entry: it rounds the white to Z = 1.0890.)
constexpr Matrix3x3 kIECsRGB = {
    {{0.4124564, 0.3575761, 0.1804375}, {0.2126729, 0.7151522, 0.0721750}, {0.0193339, 0.1191920, 0.9503041}}};
constexpr Matrix3x3 kAdobeRGB = {
    {{0.5767309, 0.1855540, 0.1881852}, {0.2973769, 0.6273491, 0.0752741}, {0.0270343, 0.0706872, 0.9911085}}};
// Bradford D50 -> D65, as published by B. Lindbloom.
constexpr Matrix3x3 kBradfordD50ToD65 = {
    {{0.9555766, -0.0230393, 0.0631636}, {-0.0282895, 1.0099416, 0.0210077}, {0.0122982, -0.0204830, 1.3299098}}};

// EXPECT_NEAR rather than ASSERT_NEAR, so one run reports each of the nine entries that is off,
// with its row and column. The tolerance is absolute, not relative to the entry's size.
void expectMatrixNear(const Matrix3x3& a, const Matrix3x3& b, double tol, const char* what) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(a.m[r][c], b.m[r][c], tol) << what << " [" << r << "][" << c << "]";
}

TEST(MatrixAlgebra, InverseProductAndTranspose) {
  // The determinant is 2 * 11 - 1 * 4 = 18, far from zero, so the inverse exists and the product
  // can be held to 1e-12.
  const Matrix3x3 A = {{{2, 1, 0}, {1, 3, 1}, {0, 1, 4}}};
  Matrix3x3 I, P, T;
  ASSERT_TRUE(LWInvertMatrix3x3(&I, &A));
  LWMultiplyMatrices3x3(&P, &A, &I);
  expectMatrixNear(P, Matrix3x3{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, 1e-12, "A A^-1");
  LWTransposeMatrix3x3(&T, &A);
  EXPECT_EQ(T.m[0][1], A.m[1][0]);
  // Small integers are exact in double, so the products are compared with EXPECT_EQ. Row 1 of A
  // times v is 1 * 1 + 3 * 2 + 1 * 3 = 10, and v times column 0 is 1 * 2 + 2 * 1 + 3 * 0 = 4.
  const double v[3] = {1, 2, 3};
  double w[3], u[3];
  LWApplyMatrix3x3ToVector(w, &A, v);
  EXPECT_EQ(w[1], 1 + 6 + 3);
  LWMultiplyVectorMatrix3x3(u, v, &A);
  EXPECT_EQ(u[0], 2 + 2);
  // Nearly singular: false, and the unscaled adjugate stays.
  const Matrix3x3 S = {{{1e-3, 0, 0}, {0, 1e-3, 0}, {0, 0, 1e-3}}};
  // The determinant of S is 1e-9, which counts as singular. Each diagonal cofactor is 1e-3 * 1e-3
  // = 1e-6; a scaled inverse would hold 1000 there instead.
  Matrix3x3 adj;
  EXPECT_FALSE(LWInvertMatrix3x3(&adj, &S));
  EXPECT_NEAR(adj.m[0][0], 1e-6, 1e-18);
  // Before clamping, red is 2 - 1 = 1 and green is 1 - 3 + 0.1 = -1.9, which becomes 0. Alpha
  // takes no part in the matrix but is clamped as well, from 2 to 1.
  const ColorRecord clamped = LWApplyMatrixToRGBAClamped(&A, ColorRecord{{1, -1, 0.1, 2}});
  EXPECT_EQ(clamped[0], 1);
  EXPECT_EQ(clamped[1], 0);
  EXPECT_EQ(clamped[3], 1);
}

TEST(MatrixAlgebra, PrintsToStandardError) {
  const Matrix3x3 A = {{{1, 0.5, 0}, {0, 1, 0}, {0, 0, -2}}};
  Matrix3x3 copy;
  LWCopyMatrix3x3(&copy, &A);
  // Capturing has to start before the first print and ends with GetCapturedStderr. Printing the
  // copy rather than A checks LWCopyMatrix3x3 along the way.
  testing::internal::CaptureStderr();
  LWPrintMatrix3x3(&copy, "A");
  const double v[3] = {1, 2, 3};
  LWPrintVector3(v, "v");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Matrix |A|:\n 1.000000, 0.500000, 0.000000\n 0.000000, 1.000000, 0.000000\n"
            " 0.000000, 0.000000, -2.000000\nMatrix |v|: 1.000000, 2.000000, 3.000000\n");
}

TEST(ChromaticAdaptation, BradfordMatchesPublishedMatrix) {
  const double d50[3] = {0.96422, 1.0, 0.82521}, d65[3] = {0.95047, 1.0, 1.08883};
  Matrix3x3 M;
  // The adaptation is linear, so sending the three unit vectors through it yields the columns of
  // its matrix, which can then be compared with the published one.
  for (int c = 0; c < 3; ++c) {
    double e[3] = {0, 0, 0}, out[3];
    e[c] = 1;
    ASSERT_EQ(LWChromaticAdaptation(e, d50, out, d65, 3), 0);
    for (int r = 0; r < 3; ++r) M.m[r][c] = out[r];
  }
  expectMatrixNear(M, kBradfordD50ToD65, 1e-6, "Bradford");
  // Between equal whites, each of the methods 0 to 3 must reduce to the identity, whatever cone
  // space it works in.
  double same[3] = {0.3, 0.4, 0.5};
  for (int method : {0, 1, 2, 3}) {
    double out[3];
    ASSERT_EQ(LWChromaticAdaptation(same, d65, out, d65, method), 0);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(out[i], same[i], 1e-12) << method;
  }
  // Method 4 is not known: the call returns -50 and must not write to its output, so the 7 has to
  // survive.
  double untouched[3] = {7, 8, 9};
  EXPECT_EQ(LWChromaticAdaptation(same, d50, untouched, d65, 4), -50);
  EXPECT_EQ(untouched[0], 7);
  double scaled[3];
  LWChromaticAdaptation(d50, d50, scaled, d65, 1);  // XYZ scaling moves the white exactly
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(scaled[i], d65[i], 1e-12);
}

TEST(WorkingSpaces, TablesAndWhites) {
  // The lookup returns a pointer to the table's own row, so addresses are compared. The fixed
  // indices here and below also pin the order of the rows, which the kLW constants rely on.
  ASSERT_EQ(LWWorkingSpaceNamed("sRGB"), &LWWorkingSpaces[kLWWorkingSpaceSRGB]);
  EXPECT_EQ(LWWorkingSpaceNamed("Adobe RGB 1998"), &LWWorkingSpaces[0]);
  EXPECT_EQ(LWWorkingSpaceNamed("no such space"), nullptr);
  EXPECT_STREQ(LWWorkingSpaces[15].name, "Wide Gamut RGB");
  EXPECT_STREQ(LWIlluminants[kLWIlluminantD65].name,
               "Illuminant D65 - 2\u00b0 Observer, Noon Daylight, Television, sRGB Color Space");
  double w[3];
  LWXYZFromChromaticity(w, LWIlluminants[kLWIlluminantD50].cie1931x, LWIlluminants[kLWIlluminantD50].cie1931y);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(w[i], kLWD50White[i], 1e-12);
  // X and Z come from dividing by y, so a y of 0 needs a case of its own; the result then has Y =
  // 0.
  LWXYZFromChromaticity(w, 0.3, 0);
  EXPECT_EQ(w[1], 0);
  EXPECT_TRUE(LWIsD50White(ColorRecord{{0.9642, 1.0, 0.8249, 1}}));
  EXPECT_FALSE(LWIsD50White(ColorRecord{{0.9505, 1.0, 1.089, 1}}));
  // The columns add up to (0.9643, 1.0000, 0.8249). X is 0.0001 away from the usual D50 figure of
  // 0.9642, so the check has to allow for rounded primaries.
  EXPECT_TRUE(LWPrimariesSumToD50(ColorRecord{{0.4361, 0.2225, 0.0139, 1}}, ColorRecord{{0.3851, 0.7169, 0.0971, 1}},
                                  ColorRecord{{0.1431, 0.0606, 0.7139, 1}}));
}

TEST(WorkingSpaces, MatrixFromChromaticitiesMapsOntoItsWhite) {
  for (const ColorSpaceChromaticities& cs : LWWorkingSpaces) {
    Matrix3x3 M, MI;
    LWRGBToXYZMatrixFromChromaticities(&M, &cs);
    LWXYZToRGBMatrixFromChromaticities(&MI, &cs);
    double white[3];
    LWXYZFromChromaticity(white, cs.whitePoint[0], cs.whitePoint[1]);
    // RGB (1, 1, 1) picks out the sum of the matrix columns, which must equal the white the
    // primaries were scaled to.
    const ColorRecord w = LWApplyMatrixToRGBA(&M, ColorRecord{{1, 1, 1, 1}});
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(w[i], white[i], 1e-12) << cs.name;
    // The one-call form must agree exactly with the matrix form and pass alpha through unchanged.
    const ColorRecord w2 = LWRGBToXYZWithChromaticities(ColorRecord{{1, 1, 1, 0.5}}, cs);
    EXPECT_EQ(w2[1], w[1]);
    EXPECT_EQ(w2[3], 0.5);
    // The way back goes through an inverse, so its tolerance is wider than that of the forward
    // step.
    const ColorRecord back = LWXYZToRGBWithChromaticities(w, cs);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(back[i], 1, 1e-9) << cs.name;
    // The reference form is adapted to the white of the LCh conversions.
    Matrix3x3 R;
    LWRGBToReferenceXYZMatrixFromChromaticities(&R, &cs);
    const ColorRecord r = LWApplyMatrixToRGBA(&R, ColorRecord{{1, 1, 1, 1}});
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(r[i], kLWReferenceWhite[i], 1e-12) << cs.name;
  }
  Matrix3x3 M;
  LWRGBToXYZMatrixFromChromaticities(&M, &LWWorkingSpaces[kLWWorkingSpaceSRGB]);
  // This matrix keeps the white worked out from the row's own rounded chromaticities, hence 1e-4.
  // The reference form below is adapted to kLWReferenceWhite and is held a hundred times tighter.
  expectMatrixNear(M, kIECsRGB, 1e-4, "sRGB row");
  // Pure red picks out column 0 of the matrix, so the fixed sRGB conversion can be checked against
  // the one derived from the table.
  const ColorRecord red = LWLinearSRGBToXYZ(ColorRecord{{1, 0, 0, 1}});
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(M.m[i][0], red[i], 1e-4);
  Matrix3x3 R;
  LWRGBToReferenceXYZMatrixFromChromaticities(&R, &LWWorkingSpaces[kLWWorkingSpaceSRGB]);
  expectMatrixNear(R, kIECsRGB, 1e-6, "sRGB row on the reference white");
  const ColorRecord back = LWXYZToLinearSRGB(red);
  EXPECT_NEAR(back[0], 1, 1e-6);
  EXPECT_NEAR(back[1], 0, 1e-6);
  LWRGBToXYZMatrixFromChromaticities(&M, &LWWorkingSpaces[kLWWorkingSpaceAdobeRGB1998]);
  expectMatrixNear(M, kAdobeRGB, 2e-4, "Adobe RGB row");

  // A white whose y is 0 is taken as (0, 1, 0): RGB (1, 1, 1) maps onto it.
  ColorSpaceChromaticities flat = LWWorkingSpaces[kLWWorkingSpaceSRGB];
  flat.whitePoint[0] = 0.3;
  flat.whitePoint[1] = 0.0;
  LWRGBToXYZMatrixFromChromaticities(&M, &flat);
  const ColorRecord w = LWApplyMatrixToRGBA(&M, ColorRecord{{1, 1, 1, 1}});
  EXPECT_NEAR(w[0], 0, 1e-12);
  EXPECT_NEAR(w[1], 1, 1e-12);
  EXPECT_NEAR(w[2], 0, 1e-12);
}

// One profile and the matrix it must give. make is a function pointer, so a profile is built when
// a test asks for it and not during static initialisation; expected points at one of the constants
// above and owns nothing.
struct ProfileCase {
  const char* name;
  std::shared_ptr<const ColorSpace> (*make)();
  const Matrix3x3* expected;
  // Largest error allowed in an entry. The table-based profile gets the widest, 5e-4, as it has no
  // colorant tags to read a matrix from.
  double tol;
};

const ProfileCase kProfiles[] = {
    {"sRGB v4", test_profiles::sRGBv4, &kIECsRGB, 1e-4},
    {"sRGB v2 (D65 wtpt)", test_profiles::sRGBv2, &kIECsRGB, 1e-4},
    {"sRGB v2 (colorants not adapted)", test_profiles::sRGBv2Unadapted, &kIECsRGB, 1e-4},
    {"Adobe RGB (1998)", test_profiles::adobeRGB1998, &kAdobeRGB, 2e-4},
    {"table-based sRGB", test_profiles::tableBasedRGB, &kIECsRGB, 5e-4},
};

TEST(ColorSpaceMatrix, ProfilesGivePublishedMatrices) {
  Matrix3x3 M;
  ASSERT_TRUE(LWRGBToXYZMatrixFromColorSpace(&M, ColorSpace::sRGB()));
  expectMatrixNear(M, kIECsRGB, 1e-4, "built-in sRGB");
  for (const ProfileCase& p : kProfiles) {
    const auto space = p.make();
    ASSERT_TRUE(space) << p.name;
    Matrix3x3 m, mi;
    ASSERT_TRUE(LWRGBToXYZMatrixFromColorSpace(&m, space)) << p.name;
    expectMatrixNear(m, *p.expected, p.tol, p.name);
    ASSERT_TRUE(LWXYZToRGBMatrixFromColorSpace(&mi, space)) << p.name;
    Matrix3x3 id;
    // Both directions are asked for separately, so their product shows that they belong to the
    // same space and undo each other.
    LWMultiplyMatrices3x3(&id, &mi, &m);
    expectMatrixNear(id, Matrix3x3{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, 1e-9, p.name);
  }
  EXPECT_FALSE(test_profiles::tableBasedRGB()->rawTag("rXYZ"));  // the fixture really lacks colorants
}

// Every grey of every profile is neutral in both LCh forms: RGB (1, 1, 1) lands exactly
// on the reference white of the conversions.
TEST(ColorSpaceMatrix, GreysHaveNoChroma) {
  // A null colour space is accepted and treated as sRGB, so it has to pass the same test as the
  // real profiles.
  std::vector<std::pair<const char*, std::shared_ptr<const ColorSpace>>> spaces = {{"none (sRGB)", nullptr}};
  for (const ProfileCase& p : kProfiles) spaces.emplace_back(p.name, p.make());
  for (const auto& [name, space] : spaces) {
    Matrix3x3 M;
    ASSERT_TRUE(LWRGBToXYZMatrixFromColorSpace(&M, space)) << name;
    // The matrix takes (g, g, g) to g times the white, so the chroma, element 1 of the result,
    // should vanish at each level. The 0.001 level lies on the straight part of the CIE lightness
    // curve, the others on the cube root.
    for (double g : {0.001, 0.02, 0.18, 0.5, 0.8, 0.95, 1.0}) {
      const ColorRecord grey{{g, g, g, 1}};
      EXPECT_LT(LWRGBToLChuv(&M, grey)[1], 0.001) << name << " " << g;
      EXPECT_LT(LWRGBToLChab(&M, grey)[1], 0.001) << name << " " << g;
    }
  }
}

TEST(ColorSpaceMatrix, RefusesWhatHasNoRGBMatrix) {
  // The sevens are a marker: a refused call must return false without having written part of a
  // matrix.
  Matrix3x3 M = {{{7, 7, 7}, {7, 7, 7}, {7, 7, 7}}};
  EXPECT_FALSE(LWRGBToXYZMatrixFromColorSpace(&M, test_profiles::grey()));
  EXPECT_FALSE(LWXYZToRGBMatrixFromColorSpace(&M, test_profiles::grey()));
  EXPECT_EQ(M.m[1][1], 7);  // left untouched
}

}  // namespace
