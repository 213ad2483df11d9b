// ColorSpace: built-ins, parsing, identity and raw tag reads.
// The built-in spaces re-read from their own bytes, junk and truncated data, colorant tags read raw.
#include "ColorSpace.h"

#include <gtest/gtest.h>

// Checks the built-in spaces first, then uses their profile bytes as material for the other tests:
// parsed again they must give an equal space, and cut in half they must be refused. Raw tag reads
// are tried on both families, since a grey profile has no red colorant to find.
TEST(ColorSpace, BuiltInsHaveTheirFamilies) {
  ASSERT_TRUE(ColorSpace::sRGB());
  EXPECT_EQ(ColorSpace::sRGB()->model(), ColorSpace::Model::RGB);
  EXPECT_EQ(ColorSpace::sRGB()->numberOfColorComponents(), 3);
  ASSERT_TRUE(ColorSpace::genericGray());
  EXPECT_EQ(ColorSpace::genericGray()->model(), ColorSpace::Model::Grey);
  EXPECT_NE(*ColorSpace::sRGB(), *ColorSpace::genericGray());
}

TEST(ColorSpace, IdentityFollowsTheProfileNotTheObject) {
  auto a = ColorSpace::fromICC(ColorSpace::sRGB()->iccData());
  ASSERT_TRUE(a);
  EXPECT_EQ(*a, *ColorSpace::sRGB());
  EXPECT_TRUE(sameColorSpace(a, ColorSpace::sRGB()));
  EXPECT_FALSE(sameColorSpace(a, nullptr));
  EXPECT_TRUE(sameColorSpace(nullptr, nullptr));
}

TEST(ColorSpace, RefusesBytesThatAreNoProfile) {
  // Longer than the 128-byte ICC header, so the refusal has to come from the content and not from
  // a short length.
  std::vector<uint8_t> junk(400, 0x41);
  EXPECT_FALSE(ColorSpace::fromICC(junk));
  EXPECT_FALSE(ColorSpace::fromICC(nullptr, 0));
  auto truncated = ColorSpace::sRGB()->iccData();
  truncated.resize(truncated.size() / 2);
  EXPECT_FALSE(ColorSpace::fromICC(truncated));
}

TEST(ColorSpace, ReadsColorantTagsRaw) {
  auto r = ColorSpace::sRGB()->rawTag("rXYZ");
  ASSERT_TRUE(r);
  // An XYZ tag has a 4-byte type, 4 reserved bytes and three 4-byte numbers: 4 + 4 + 12 = 20.
  ASSERT_EQ(r->size(), 20u);
  EXPECT_EQ(std::string(r->begin(), r->begin() + 4), "XYZ ");
  EXPECT_FALSE(ColorSpace::sRGB()->rawTag("zzzz"));
  EXPECT_FALSE(ColorSpace::genericGray()->rawTag("rXYZ"));
}
