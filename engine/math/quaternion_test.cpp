/*
 * Checks the rotation direction, the conversion to Euler angles and back, the inverse and the
 * halfway Slerp, all within small tolerances because the results are rounded floats.
 */
#include "engine/math/quaternion.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

void ExpectNear(Vector3 a, Vector3 b, float tol = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

TEST(QuaternionTest, RotatesAxesLeftHanded) {
  // Fixes the handedness: a quarter turn about y takes z to x. A sign slip in the product or in
  // AngleAxis would show here.
  ExpectNear(Quaternion::Euler(0, 90, 0) * Vector3::Forward(), Vector3::Right());
  ExpectNear(Quaternion::Euler(90, 0, 0) * Vector3::Forward(), -Vector3::Up());
  ExpectNear(Quaternion::Euler(0, 0, 90) * Vector3::Right(), Vector3::Up());
}

TEST(QuaternionTest, EulerRoundTripsThroughEulerAngles) {
  const Vector3 cases[] = {{10, 20, 30}, {0, 0, 0}, {45, 300, 5}, {350, 10, 180}, {89, 0, 0}};
  for (Vector3 e : cases) {
    Quaternion q = Quaternion::Euler(e);
    Quaternion back = Quaternion::Euler(q.EulerAngles());
    // Compares rotations instead of angles, since different Euler triples can describe one
    // rotation. The 89 degree pitch stays just below the gimbal lock branch, as its sine is about
    // 0.99985.
    EXPECT_LT(Quaternion::Angle(q, back), 0.05f) << e.x << "," << e.y << "," << e.z;
  }
}

TEST(QuaternionTest, InverseUndoesAndSlerpHalfway) {
  Quaternion q = Quaternion::Euler(30, 60, 90);
  ExpectNear(Quaternion::Inverse(q) * (q * Vector3{1, 2, 3}), Vector3{1, 2, 3});
  Quaternion half = Quaternion::Slerp(Quaternion::Identity(), Quaternion::Euler(0, 90, 0), 0.5f);
  EXPECT_NEAR(Quaternion::Angle(half, Quaternion::Euler(0, 45, 0)), 0.0f, 0.05f);
}

}  // namespace
}  // namespace engine
