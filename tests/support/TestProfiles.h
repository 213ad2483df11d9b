// ICC profiles made with Little CMS for tests: sRGB v4 and v2 (adapted and not), Adobe
// RGB (1998), grey, Lab, and a table-based RGB profile without colorant tags.
#pragma once

#include <lcms2.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "ColorSpace.h"

namespace test_profiles {

// Serialises and closes the profile; empty on failure.
inline std::vector<uint8_t> takeBytes(cmsHPROFILE p) {
  std::vector<uint8_t> bytes;
  if (!p) return bytes;
  cmsUInt32Number n = 0;
  if (cmsSaveProfileToMem(p, nullptr, &n) && n > 0) {
    bytes.resize(n);
    if (!cmsSaveProfileToMem(p, bytes.data(), &n)) bytes.clear();
  }
  cmsCloseProfile(p);
  return bytes;
}

inline void setDescription(cmsHPROFILE p, const char* text) {
  cmsMLU* mlu = cmsMLUalloc(nullptr, 1);
  cmsMLUsetASCII(mlu, "en", "US", text);
  cmsWriteTag(p, cmsSigProfileDescriptionTag, mlu);
  cmsMLUfree(mlu);
}

// Little CMS's built-in sRGB: ICC v4, "wtpt" is D50 and the colorants are D50-adapted.
inline std::vector<uint8_t> sRGBv4Bytes() { return takeBytes(cmsCreate_sRGBProfile()); }

// The shape of the common v2 sRGB profiles: D50-adapted colorants, a D65 "wtpt"
// (0.9505, 1.0, 1.0891) and no "chad".
inline std::vector<uint8_t> sRGBv2Bytes() {
  cmsHPROFILE p = cmsCreate_sRGBProfile();
  if (!p) return {};
  cmsSetProfileVersion(p, 2.1);
  const cmsCIEXYZ d65 = {0.9505, 1.0, 1.0891};
  cmsWriteTag(p, cmsSigMediaWhitePointTag, &d65);
  cmsWriteTag(p, cmsSigChromaticAdaptationTag, nullptr);
  setDescription(p, "sRGB v2 test");
  return takeBytes(p);
}

// An old-style v2 sRGB whose colorants are not adapted to D50: they sum to the D65
// white, and "wtpt" is D65 too.
inline std::vector<uint8_t> sRGBv2UnadaptedBytes() {
  cmsHPROFILE p = cmsCreate_sRGBProfile();
  if (!p) return {};
  cmsSetProfileVersion(p, 2.1);
  const cmsCIEXYZ r = {0.4124564, 0.2126729, 0.0193339}, g = {0.3575761, 0.7151522, 0.1191920},
                  b = {0.1804375, 0.0721750, 0.9503041}, w = {0.95047, 1.0, 1.08883};
  cmsWriteTag(p, cmsSigRedColorantTag, &r);
  cmsWriteTag(p, cmsSigGreenColorantTag, &g);
  cmsWriteTag(p, cmsSigBlueColorantTag, &b);
  cmsWriteTag(p, cmsSigMediaWhitePointTag, &w);
  cmsWriteTag(p, cmsSigChromaticAdaptationTag, nullptr);
  setDescription(p, "sRGB v2 unadapted test");
  return takeBytes(p);
}

// Adobe RGB (1998) from its published primaries, D65 white and gamma 563/256.
inline std::vector<uint8_t> adobeRGB1998Bytes() {
  const cmsCIExyY white = {0.3127, 0.3290, 1.0};
  const cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1.0}, {0.21, 0.71, 1.0}, {0.15, 0.06, 1.0}};
  cmsToneCurve* curve = cmsBuildGamma(nullptr, 563.0 / 256.0);
  cmsToneCurve* curves[3] = {curve, curve, curve};
  cmsHPROFILE p = cmsCreateRGBProfile(&white, &primaries, curves);
  cmsFreeToneCurve(curve);
  if (p) setDescription(p, "Adobe RGB (1998) test");
  return takeBytes(p);
}

// Grey, D50 white, gamma 2.2.
inline std::vector<uint8_t> greyBytes() {
  cmsToneCurve* curve = cmsBuildGamma(nullptr, 2.2);
  cmsHPROFILE p = cmsCreateGrayProfile(cmsD50_xyY(), curve);
  cmsFreeToneCurve(curve);
  if (p) setDescription(p, "Grey test");
  return takeBytes(p);
}

// Little CMS's built-in Lab v4 (D50): neither grey nor RGB.
inline std::vector<uint8_t> labBytes() { return takeBytes(cmsCreateLab4Profile(nullptr)); }

namespace detail {
// sRGB (encoded) to D50 Lab, as the table of the table-based profile samples it.
inline int sampleSRGBToLab(const cmsUInt16Number in[], cmsUInt16Number out[], void*) {
  // Linear sRGB to D50 XYZ: the sRGB matrix Bradford-adapted to D50.
  static const double m[3][3] = {{0.4360747, 0.3850649, 0.1430804},
                                 {0.2225045, 0.7168786, 0.0606169},
                                 {0.0139322, 0.0971045, 0.7141733}};
  double lin[3];
  for (int i = 0; i < 3; ++i) {
    const double c = in[i] / 65535.0;
    lin[i] = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  }
  cmsCIEXYZ xyz = {m[0][0] * lin[0] + m[0][1] * lin[1] + m[0][2] * lin[2],
                   m[1][0] * lin[0] + m[1][1] * lin[1] + m[1][2] * lin[2],
                   m[2][0] * lin[0] + m[2][1] * lin[1] + m[2][2] * lin[2]};
  cmsCIELab lab;
  cmsXYZ2Lab(cmsD50_XYZ(), &lab, &xyz);
  cmsFloat2LabEncoded(out, &lab);
  return 1;
}
}  // namespace detail

// An RGB display profile whose only transform is an "A2B0" table (sRGB sampled on a
// 17-point grid into Lab): no "rXYZ", "gXYZ" or "bXYZ" tags.
inline std::vector<uint8_t> tableBasedRGBBytes() {
  cmsHPROFILE p = cmsCreateProfilePlaceholder(nullptr);
  if (!p) return {};
  cmsSetProfileVersion(p, 4.3);
  cmsSetDeviceClass(p, cmsSigDisplayClass);
  cmsSetColorSpace(p, cmsSigRgbData);
  cmsSetPCS(p, cmsSigLabData);
  cmsPipeline* lut = cmsPipelineAlloc(nullptr, 3, 3);
  cmsStage* clut = cmsStageAllocCLut16bit(nullptr, 17, 3, 3, nullptr);
  bool ok = lut && clut && cmsStageSampleCLut16bit(clut, detail::sampleSRGBToLab, nullptr, 0) &&
            cmsPipelineInsertStage(lut, cmsAT_BEGIN, clut);
  if (!ok && clut) cmsStageFree(clut);
  // lutAtoBType wants curves on both sides of the table: identity ones.
  ok = ok && cmsPipelineInsertStage(lut, cmsAT_BEGIN, cmsStageAllocToneCurves(nullptr, 3, nullptr)) &&
       cmsPipelineInsertStage(lut, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, nullptr));
  ok = ok && cmsWriteTag(p, cmsSigAToB0Tag, lut) && cmsWriteTag(p, cmsSigMediaWhitePointTag, cmsD50_XYZ());
  if (lut) cmsPipelineFree(lut);
  if (!ok) {
    cmsCloseProfile(p);
    return {};
  }
  setDescription(p, "Table-based RGB test");
  return takeBytes(p);
}

inline std::shared_ptr<const ColorSpace> sRGBv4() { return ColorSpace::fromICC(sRGBv4Bytes()); }
inline std::shared_ptr<const ColorSpace> sRGBv2() { return ColorSpace::fromICC(sRGBv2Bytes()); }
inline std::shared_ptr<const ColorSpace> sRGBv2Unadapted() { return ColorSpace::fromICC(sRGBv2UnadaptedBytes()); }
inline std::shared_ptr<const ColorSpace> adobeRGB1998() { return ColorSpace::fromICC(adobeRGB1998Bytes()); }
inline std::shared_ptr<const ColorSpace> grey() { return ColorSpace::fromICC(greyBytes()); }
inline std::shared_ptr<const ColorSpace> lab() { return ColorSpace::fromICC(labBytes()); }
inline std::shared_ptr<const ColorSpace> tableBasedRGB() { return ColorSpace::fromICC(tableBasedRGBBytes()); }

}  // namespace test_profiles
