#include "typing/mk_type.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(MkTypeTest, ReadsTypesAsCataloguesWriteThem) {
  struct Case {
    const char* text;
    // A negative code marks text the parser must refuse; the luminosity beside it is not compared.
    double code;
    double luminosity;
  } cases[] = {
      {"G8 III", 48, 3},   {"B2.5 V", 12.5, 5}, {"K0 IIIb", 50, 3},  {"O7 I", 7, 1},
      {"O9Ib", 9, 1},      {"A0Iae", 20, 1},    {"F5Vawva", 35, 5},  {"IV-V", -1, 0},
      {"A6 IV-V", 26, 4.5}, {"G8III-IV", 48, 3.5}, {"B1-2III", 11, 3}, {"A5/A6V", 25, 5},
      {"M4.5E V", 64.5, 5}, {"MPF4 V", 34, 5},   {"B1/B2Ib", 11, 1},  {"A2Ib/II", 22, 1.5},
      {"K3", 53, 0},       {"A0 V (HB)", 20, 5}, {"sd:F", -1, 0},     {"KIIvw", -1, 0},
      {"M2III", 62, 3},    {"B0.5 Iae", 10.5, 1}, {"Ia-ab", -1, 0},   {"G2Ia-ab", 42, 1},
  };
  for (const Case& c : cases) {
    // Start from values no case expects, so a parse that reports success without setting a field
    // fails below.
    MkType type{-7, -7};
    bool parsed = parseMkType(c.text, type);
    if (c.code < 0) {
      EXPECT_FALSE(parsed) << c.text;
      continue;
    }
    ASSERT_TRUE(parsed) << c.text;
    EXPECT_DOUBLE_EQ(type.spectralCode, c.code) << c.text;
    EXPECT_DOUBLE_EQ(type.luminosity, c.luminosity) << c.text;
  }
}

TEST(MkTypeTest, WritesTypesAsTheFieldDoes) {
  struct Case {
    MkType type;
    const char* text;
  } cases[] = {
      {{48, 3}, "G8 III"},   {{12.5, 5}, "B2.5 V"}, {{7, 1}, "O7 I"},     {{26, 4.5}, "A6 IV-V"},
      {{48, 3.5}, "G8 III-IV"}, {{53, 0}, "K3"},    {{60, 2}, "M0 II"},   {{12.4, 5.1}, "B2.5 V"},
  };
  // Values between steps are rounded when written: 12.4 becomes B2.5 and 5.1 becomes V.
  for (const Case& c : cases) EXPECT_EQ(formatMkType(c.type), c.text);
}

TEST(MkTypeTest, LuminosityGroupsCountCompoundsByTheirBrighterPart) {
  EXPECT_EQ(luminosityGroup(1), 0);
  EXPECT_EQ(luminosityGroup(1.5), 0);  // Ib-II
  EXPECT_EQ(luminosityGroup(2), 1);
  EXPECT_EQ(luminosityGroup(3.5), 1);  // III-IV
  EXPECT_EQ(luminosityGroup(4), 2);
  EXPECT_EQ(luminosityGroup(5), 2);
}

TEST(MkTypeTest, LikeTypedIsWithinOneSubclassInOneLuminosityGroup) {
  const struct Case {
    MkType a, b;
    bool like;
  } cases[] = {
      {{48, 3}, {49, 3.5}, true},    // one subclass apart, both giants
      {{48, 3}, {49.5, 3}, false},   // one and a half apart
      {{48, 3}, {48, 5}, false},     // a giant and a dwarf
      {{48, 0}, {47, 5}, true},      // no luminosity class: in every group
      {{48, 5}, {47, 4}, true},      // a dwarf and a subgiant share a group
  };
  for (const Case& c : cases) {
    // Both orders are tried, since likeness must not depend on which type comes first.
    EXPECT_EQ(likeTyped(c.a, c.b), c.like) << formatMkType(c.a) << " / " << formatMkType(c.b);
    EXPECT_EQ(likeTyped(c.b, c.a), c.like) << formatMkType(c.b) << " / " << formatMkType(c.a);
  }
}
