// ShiftDepth keeps a point's place on the screen of the fixed camera at
// z = 500 while it moves along the view axis.
#include <gtest/gtest.h>

#include "app/ShiftDepth.h"

namespace {

TEST(ShiftDepth, PointsKeepTheirScreenPlaceAndTheirVectorScalesWithThem) {
  struct Case {
    ZVector3 point;
    float dz;
  };
  const Case cases[] = {
      {{100, 50, 0}, -100},   // behind the play field
      {{-40, 20, 100}, 200},  // towards the camera
      {{10, -10, -300}, 50},
      {{320, 240, 0}, -1000},
      {{-5, 7, 600}, 30},  // behind the camera
  };
  for (const Case& c : cases) {
    ZVector3 point = c.point;
    ZVector3 scale(2, 3, 4);
    ShiftDepth(&point, &scale, c.dz);
    const float s = (c.point.z - 500.0f + c.dz) / (c.point.z - 500.0f);
    EXPECT_FLOAT_EQ(point.z, c.point.z + c.dz);
    EXPECT_NEAR(point.x / (500.0f - point.z), c.point.x / (500.0f - c.point.z), 1e-5f);
    EXPECT_NEAR(point.y / (500.0f - point.z), c.point.y / (500.0f - c.point.z), 1e-5f);
    EXPECT_FLOAT_EQ(scale.x, 2 * s);
    EXPECT_FLOAT_EQ(scale.y, 3 * s);
    EXPECT_FLOAT_EQ(scale.z, 4 * s);
  }
}

TEST(ShiftDepth, APointAtTheEyeAndItsVectorAreLeftAsTheyAre) {
  ZVector3 point(30, 40, 500), scale(1, 2, 3);
  ShiftDepth(&point, &scale, -100);
  EXPECT_EQ(point, ZVector3(30, 40, 500));
  EXPECT_EQ(scale, ZVector3(1, 2, 3));
  ZVector3 other(1, 1, 0);
  ShiftDepth(&other, nullptr, 250);  // no vector to scale
  EXPECT_EQ(other, ZVector3(0.5f, 0.5f, 250));
}

}  // namespace
